/*
 * Formats and reads numbers as text, with a few small helpers beside them. FormatFixed rounds
 * twice: ToDecimal18 brings the value to 18 significant digits, and that digit string is then cut
 * and rounded at the wanted decimal, so the second rounding works on decimal characters and not on
 * a binary fraction. ParseReal only trims the text and leaves the reading to ScanDecimal.
 */
#include "base/misc.h"

#include "base/decimalscan.h"
#include "base/errors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>

std::string FormatInt(std::int32_t value) {
    return std::to_string(value);
}

namespace {

// The decimal digits of |value| rounded half away from zero to 18 significant
// digits, with the decimal exponent of the first digit. The 41 digits printed
// first are exact for every tie that can decide the 18th.
struct Decimal18 {
    std::string digits; // exactly 18 digits
    int exponent = 0;
};

// Expects a finite magnitude above zero, which FormatFixed ensures by handling NaN, infinity and
// zero itself.
Decimal18 ToDecimal18(double magnitude) {
    char buf[80];
    const char* end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 40).ptr;
    Decimal18 d;
    const char* p = buf;
    for (; p != end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    if (p != end) {
        if (*p == 'e') ++p;
        if (p != end && *p == '+') ++p;
        std::from_chars(p, end, d.exponent);
    }
    // The 19th digit alone decides, which is rounding half up on the magnitude and so half away
    // from zero for the signed value.
    const bool up = d.digits[18] >= '5';
    d.digits.resize(18);
    if (up) {
        int i = 17;
        for (; i >= 0 && d.digits[i] == '9'; --i)
            d.digits[i] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // All 18 digits were nines: 9.99... turns into 1.00... with the exponent one higher.
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.exponent;
        }
    }
    return d;
}

} // namespace

std::string FormatFixed(int width, int decimals, double value) {
    decimals = std::max(decimals, 0);
    std::string text;
    if (std::isnan(value)) {
        text = "NAN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-INF" : "INF";
    } else {
        std::string intPart = "0";
        std::string fracPart(decimals, '0');
        if (value != 0) {
            const Decimal18 d = ToDecimal18(std::fabs(value));
            // digits[i] has the weight 10^(exponent - i); keep those down to 10^-decimals
            const int kept = d.exponent + 1 + decimals;
            // 12.345 with 2 decimals has exponent 1, so kept is 4: "1234" is followed by a 5,
            // becomes "1235" and is split into "12" and "35". Below zero, even the first digit
            // lies too far right to round up, and the zeros set above stay.
            if (kept >= 0) {
                std::string all = d.digits.substr(0, std::min<std::size_t>(kept, d.digits.size()));
                // Places beyond the 18 known digits are filled with zeros.
                all.resize(kept, '0');
                // kept may be 0: 0.006 with 2 decimals keeps no digit, but its 6 rounds up, so a
                // "1" is inserted and the result is 0.01.
                const bool roundUp = kept < static_cast<int>(d.digits.size()) && d.digits[kept] >= '5';
                if (roundUp) {
                    int i = kept - 1;
                    for (; i >= 0 && all[i] == '9'; --i)
                        all[i] = '0';
                    if (i >= 0)
                        ++all[i];
                    else
                        all.insert(all.begin(), '1');
                }
                const int intLen = static_cast<int>(all.size()) - decimals;
                std::string integer = intLen > 0 ? all.substr(0, intLen) : "";
                // A negative intLen is the number of zeros missing after the point: "1" with 2
                // decimals gives the fraction "01".
                std::string fraction = intLen >= 0 ? all.substr(intLen) : std::string(-intLen, '0') + all;
                integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
                intPart = integer.empty() ? "0" : integer;
                fracPart = fraction;
            }
        }
        text = intPart;
        if (decimals > 0) text += "." + fracPart;
        // The sign comes from the value and not from the digits, so -0.001 with 2 decimals gives
        // "-0.00", while a negative zero gets no sign.
        if (value < 0) text.insert(text.begin(), '-');
    }
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

double ParseReal(std::string_view text) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto first = std::find_if(text.begin(), text.end(), isDigit);
    if (first == text.end()) return 0;
    // base() of the reverse iterator points just past the last digit, so "x-3.5 mm" is cut to
    // "3.5".
    const auto last = std::find_if(text.rbegin(), text.rend(), isDigit).base();
    const std::string_view s(first, last);

    return ScanDecimal(s).Value();
}

void WaitMs(std::uint16_t ms) {
    // Sleeping gives the same blocking wait as polling the clock, without
    // burning a core.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int32_t FileSizeKB(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return 0;
    // Opened only to find out whether the file can be read, as stat() needs no read permission on
    // the file itself.
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) throw EInOutError::FromErrno(errno, fileName);
    std::fclose(f);
    return static_cast<std::int32_t>(st.st_size / 1024);
}

std::string PadToMultiple(std::string_view text, int width) {
    width = std::max(width, 1);
    // Runs from 1 to width and is never 0: a text of 8 characters with width 8 gets 8 more spaces.
    const int n = width - static_cast<int>(text.size() % width);
    return std::string(text) + std::string(std::min(n, 67), ' ');
}
