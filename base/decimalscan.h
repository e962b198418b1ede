#pragma once
// The decimal number form shared by the lenient and the strict readers:
// digits, an optional point with digits, an optional exponent.

#include <string>
#include <string_view>

struct DecimalScan {
    std::string Number;    // the text read
    std::string Digits;    // the digits of the number part, point ignored
    bool Complete = false; // the whole text has the form

    // The number when the whole text fits; otherwise the digits read before
    // the first character that does not fit, as a whole number. Always read
    // with a decimal point; out of range gives infinity or zero.
    double Value() const;
};

// Scans the form from the start of s.
DecimalScan ScanDecimal(std::string_view s);
