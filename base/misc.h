#pragma once
// Number text helpers used all over the program: numbers are always written and
// read with a decimal point, whatever the locale, and input is read leniently.

#include <cstdint>
#include <string>
#include <string_view>

// Decimal digits with a leading "-" for negative values; no padding.
std::string FormatInt(std::int32_t value);

// Fixed-point text with `decimals` decimals, rounded half away from zero on
// the value's 18 significant decimal digits; "-" for every negative value,
// even when the rounded digits are all zero; spaces in front up to `width`.
std::string FormatFixed(int width, int decimals, double value);

// Lenient reading: everything before the first and after the last digit is
// dropped (so the result is never negative), then digits, an optional point
// with digits and an optional exponent are read. A character that does not fit
// stops the reading, and the digits read so far count as a whole number.
double ParseReal(std::string_view text);

// Blocks the calling thread for the given milliseconds without handling events.
void WaitMs(std::uint16_t ms);

// Size of the file in KiB, rounded down; 0 when the file does not exist.
// Throws EInOutError when it exists but cannot be opened.
std::int32_t FileSizeKB(const std::string& fileName);

// Appends width - (length mod width) spaces (width below 1 counts as 1),
// at most 67.
std::string PadToMultiple(std::string_view text, int width);
