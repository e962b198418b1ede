#pragma once
// Strict readers of numbers typed into fields (unlike ParseReal, they respect
// a sign and stop at trailing text).

#include <cstdint>
#include <string_view>

// Leading blanks and a sign allowed, then digits, an optional point with
// digits and an optional exponent. When a character does not fit, the digits
// read so far count as a whole number without sign. Empty text gives 0.
double ReadDecimalStrict(std::string_view text);

// Leading blanks and a sign allowed, "$" or "0x" for hexadecimal. When a
// character does not fit, the digits read so far count. No digits give 0.
std::int64_t ReadIntegerLenient(std::string_view text);

// A whole number (leading blanks, sign, "$"/"0x" hexadecimal); anything else
// raises EConvertError "'text' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
