#pragma once
// Numbers typed into the window's fields. No field uses a thousands
// separator, so a comma can only be a decimal mark: every reader here takes
// "," exactly as "." and otherwise reads like the reader it is named after.
// Analyzer replies and file lines keep their own readers.

#include <optional>
#include <string>
#include <string_view>

// The text with every "," turned into ".".
std::string WithDecimalPoints(std::string_view text);

// Lenient, as ParseReal: never negative, trailing text ignored.
double FieldReal(std::string_view text);

// Strict, as ReadDecimalStrict: a sign counts, trailing text ends the number.
double FieldDecimalStrict(std::string_view text);

// The whole text (blanks around it allowed) is one finite number; otherwise none.
std::optional<double> FieldExactNumber(std::string_view text);
