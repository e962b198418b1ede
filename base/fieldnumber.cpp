/*
 * Each reader turns commas into points before it hands the text to ParseReal, ReadDecimalStrict or
 * from_chars, so "1,5" reads as 1.5 in all three.
 */
#include "base/fieldnumber.h"

#include "base/misc.h"
#include "base/numread.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string WithDecimalPoints(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

double FieldReal(std::string_view text) {
    return ParseReal(WithDecimalPoints(text));
}

double FieldDecimalStrict(std::string_view text) {
    return ReadDecimalStrict(WithDecimalPoints(text));
}

std::optional<double> FieldExactNumber(std::string_view text) {
    const std::string s = WithDecimalPoints(text);
    const std::size_t first = s.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = s.find_last_not_of(" \t\r\n\v\f");
    const char* begin = s.data() + first;
    const char* end = s.data() + last + 1;
    double v = 0;
    const auto [stop, ec] = std::from_chars(begin, end, v);
    // The number must end at the last character that is not blank, so "1,5 mm" gives none. The
    // finite test is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc{} || stop != end || !std::isfinite(v)) return std::nullopt;
    return v;
}
