#include "records/tablenumber.h"

#include "records/datatable.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Powers of ten that double holds exactly.
constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow = 22;

bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// value * 10^k with a single rounding, for |k| <= 22.
double Scale(double value, int k) {
    return k >= 0 ? value * kPow10[k] : value / kPow10[-k];
}

void PutDigits(char* out, std::uint32_t v, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

} // namespace

std::optional<double> ReadTableItem(std::string_view item) {
    const char* begin = item.data();
    const char* end = begin + item.size();
    if (begin != end && *begin == '+') ++begin;
    if (begin == end) return std::nullopt;
    double v = 0;
    const auto [stop, ec] = std::from_chars(begin, end, v);
    if (stop != end || (ec != std::errc{} && ec != std::errc::result_out_of_range)) return std::nullopt;
    return v;
}

bool ReadFixedTableItem(std::string_view item, double& value) {
    const char* s = item.data();
    const bool negative = item.size() == 16 && s[0] == '-';
    if (negative) ++s;
    else if (item.size() != 15)
        return false;
    // d.dddddddE+dddd
    if (s[1] != '.' || s[9] != 'E' || (s[10] != '+' && s[10] != '-')) return false;
    std::uint32_t mantissa = 0;
    for (int i : {0, 2, 3, 4, 5, 6, 7, 8}) {
        if (!IsDigit(s[i])) return false;
        mantissa = mantissa * 10 + static_cast<std::uint32_t>(s[i] - '0');
    }
    int exponent = 0;
    for (int i = 11; i < 15; ++i) {
        if (!IsDigit(s[i])) return false;
        exponent = exponent * 10 + (s[i] - '0');
    }
    const int k = (s[10] == '-' ? -exponent : exponent) - 7;
    if (k < -kMaxExactPow || k > kMaxExactPow) return false;
    // both factors are exact, so the one rounding gives the nearest double,
    // the same value from_chars finds
    const double v = Scale(static_cast<double>(mantissa), k);
    value = negative ? -v : v;
    return true;
}

char* PutTableNumber(char* out, double v) {
    const double a = std::fabs(v);
    if (a == 0 || !std::isfinite(a)) {
        const std::string text = TableNumber(v);
        std::memcpy(out, text.data(), 16);
        return out + 16;
    }
    // the eight significant digits as an integer: a * 10^k in [1e7, 1e8)
    int e2 = 0;
    std::frexp(a, &e2); // a in [2^(e2-1), 2^e2)
    const int low = ((e2 - 1) * 78913) >> 18; // floor((e2 - 1) * log10(2))
    int k = 7 - low;
    double m = 0;
    if (k <= kMaxExactPow && k >= -kMaxExactPow) {
        m = Scale(a, k);
        if (m >= 1e8 && --k >= -kMaxExactPow) m = Scale(a, k);
    }
    // m is within 1.2e-8 of the exact product; near a decade's edge or a
    // rounding tie the quick way cannot decide, and TableNumber does it
    constexpr double kTolerance = 1e-7;
    const double whole = std::floor(m);
    const double fraction = m - whole;
    if (k > kMaxExactPow || k < -kMaxExactPow || m < 1e7 + kTolerance || m >= 1e8 - kTolerance ||
        std::fabs(fraction - 0.5) < kTolerance) {
        const std::string text = TableNumber(v);
        std::memcpy(out, text.data(), 16);
        return out + 16;
    }
    auto digits = static_cast<std::uint32_t>(whole) + (fraction > 0.5 ? 1u : 0u);
    int exponent = 7 - k;
    if (digits == 100000000u) { // 9.99999995 and up carry into the next decade
        digits = 10000000u;
        ++exponent;
    }
    out[0] = v < 0 ? '-' : ' ';
    out[1] = static_cast<char>('0' + digits / 10000000u);
    out[2] = '.';
    PutDigits(out + 3, digits % 10000000u, 7);
    out[10] = 'E';
    out[11] = exponent < 0 ? '-' : '+';
    PutDigits(out + 12, static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent), 4);
    return out + 16;
}
