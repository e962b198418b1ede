#pragma once
// The decimal number form shared by the lenient and the strict readers:
// digits, an optional point with digits, an optional exponent.

#include <cstdlib>
#include <string>
#include <string_view>

struct DecimalScan {
    std::string Number;    // the text read, for strtod
    std::string Digits;    // the digits of the number part, point ignored
    bool Complete = false; // the whole text has the form

    // The number when the whole text fits; otherwise the digits read before
    // the first character that does not fit, as a whole number.
    double Value() const {
        const std::string& text = Complete ? Number : Digits;
        return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
    }
};

inline DecimalScan ScanDecimal(std::string_view s) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    DecimalScan r;
    std::size_t i = 0;
    auto digitsOnward = [&](bool countAsDigits) {
        while (i < s.size() && isDigit(s[i])) {
            if (countAsDigits) r.Digits.push_back(s[i]);
            r.Number.push_back(s[i++]);
        }
    };
    digitsOnward(true);
    if (i < s.size() && s[i] == '.') {
        r.Number.push_back(s[i++]);
        digitsOnward(true);
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        r.Number.push_back(s[i++]);
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.Number.push_back(s[i++]);
        const std::size_t start = i;
        digitsOnward(false);
        if (i == start) return r;
    }
    r.Complete = i == s.size() && !r.Digits.empty();
    return r;
}
