#pragma once
// Reads a number that the program wrote, with a decimal point whatever the
// locale (std::stod would follow the C library's locale). NaN when the whole
// text is not a number.
#include <charconv>
#include <cmath>
#include <string_view>

inline double RealText(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc{} && end == text.data() + text.size() ? v : NAN;
}
