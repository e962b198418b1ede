/*
 * Reads a decimal number in two stages. ScanDecimal walks the text once, copying what fits into
 * Number and the digits before the exponent into Digits, and sets Complete only if the walk
 * reaches the end. Value then converts one of the two strings, and OutOfRange picks infinity or
 * zero when the result does not fit a double.
 */
#include "base/decimalscan.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// from_chars leaves the value alone when it is out of range: overflow or
// underflow follows from the decimal order of the first significant digit.
double OutOfRange(std::string_view text) {
    const std::size_t e = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) return 0.0;
    // "123.4" gives order 3 and "0.001" gives -2; the exponent is added below.
    long long order =
        first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
    if (e < text.size()) {
        const char* p = text.data() + e + 1;
        const char* end = text.data() + text.size();
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '+' || *p == '-')) ++p;
        long long exponent = 0;
        // An exponent too long even for a long long decides alone, by its sign.
        if (std::from_chars(p, end, exponent).ec != std::errc{}) return negative ? 0.0 : HUGE_VAL;
        order += negative ? -exponent : exponent;
    }
    return order > 0 ? HUGE_VAL : 0.0;
}

} // namespace

double DecimalScan::Value() const {
    // "1.5x" is incomplete, so its Digits "15" are read and the result is 15.
    const std::string& text = Complete ? Number : Digits;
    double v = 0;
    if (text.empty()) return v;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) return OutOfRange(text);
    return v;
}

DecimalScan ScanDecimal(std::string_view s) {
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
        // "1e" or "1e+" ends here with Complete still false, so Value falls back to the digits
        // "1".
        if (i == start) return r;
    }
    r.Complete = i == s.size() && !r.Digits.empty();
    return r;
}
