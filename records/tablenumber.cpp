#include "records/tablenumber.h"

#include "records/datatable.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Eight ASCII digits in memory order (little-endian word) as their value;
// false when a byte is no digit.
bool EightDigits(std::uint64_t word, std::uint32_t& value) {
    static_assert(std::endian::native == std::endian::little);
    if (((word + 0x4646464646464646) | (word - 0x3030303030303030)) & 0x8080808080808080) return false;
    word -= 0x3030303030303030;
    word = word * 10 + (word >> 8); // pairs
    word = ((word & 0x000000FF000000FF) * (100 + (1000000ull << 32)) +
            ((word >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32))) >>
           32;
    value = static_cast<std::uint32_t>(word);
    return true;
}

// "00" to "99".
constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

void PutPair(char* out, std::uint32_t v) {
    std::memcpy(out, &kPairs[2 * v], 2);
}

// Whether a number text that from_chars found out of range is too large for
// a double rather than too small: the power of ten of its first significant
// digit is not negative.
bool TooLarge(const char* p, const char* end) {
    if (p != end && *p == '-') ++p;
    long magnitude = -1;
    bool seen = false;
    for (; p != end && IsDigit(*p); ++p) // the whole part
        if (seen || *p != '0') {
            seen = true;
            ++magnitude;
        }
    if (p != end && *p == '.') {
        ++p;
        if (!seen) magnitude = 0; // the fraction's first digit is a tenth
        for (; p != end && IsDigit(*p) && !seen; ++p) {
            --magnitude;
            seen = *p != '0';
        }
    }
    while (p != end && IsDigit(*p))
        ++p;
    if (!seen) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+')) ++p;
        long exponent = 0;
        for (; p != end && IsDigit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 100000L);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude >= 0;
}

void PutFallback(char* out, double v) {
    const std::string text = TableNumber(v);
    std::memcpy(out, text.data(), 16);
}

} // namespace

std::optional<double> ReadTableItem(std::string_view item) {
    const char* begin = item.data();
    const char* end = begin + item.size();
    if (begin != end && *begin == '+') ++begin;
    if (begin == end) return std::nullopt;
    double v = 0;
    const auto [stop, ec] = std::from_chars(begin, end, v);
    if (stop != end) return std::nullopt;
    // too small a value is 0, too large a one is no number
    if (ec == std::errc::result_out_of_range)
        return TooLarge(begin, end) ? std::nullopt : std::optional(*begin == '-' ? -0.0 : 0.0);
    if (ec != std::errc{}) return std::nullopt;
    return v;
}

bool ReadFixedTableItem(std::string_view item, double& value) {
    const char* s = item.data();
    const bool negative = item.size() == 16 && s[0] == '-';
    if (negative)
        ++s;
    else if (item.size() != 15)
        return false;
    // d.dddddddE+dddd
    if (s[1] != '.' || s[9] != 'E' || (s[10] != '+' && s[10] != '-')) return false;
    // the eight digits as one word, the first digit in place of the point
    std::uint64_t digits = 0;
    std::memcpy(&digits, s + 1, 8);
    digits = (digits & ~std::uint64_t{0xFF}) | static_cast<unsigned char>(s[0]);
    std::uint32_t mantissa = 0;
    if (!EightDigits(digits, mantissa)) return false;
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
    // the eight significant digits as an integer: a * 10^k in [1e7, 1e8)
    const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
    const int low = (e2 * 78913) >> 18; // floor(e2 * log10(2)), a in [2^e2, 2^(e2+1))
    int k = 7 - low;
    if (a == 0 || !std::isfinite(a) || k > kMaxExactPow || k < -kMaxExactPow) {
        PutFallback(out, v);
        return out + 16;
    }
    double m = Scale(a, k);
    if (m >= 1e8) {
        if (--k < -kMaxExactPow) {
            PutFallback(out, v);
            return out + 16;
        }
        m = Scale(a, k);
    }
    // m is within 1.2e-8 of the exact product; near a decade's edge or a
    // rounding tie the quick way cannot decide, and TableNumber does it
    constexpr double kTolerance = 1e-7;
    const auto whole = static_cast<std::uint32_t>(m);
    const double fraction = m - whole;
    if (m < 1e7 + kTolerance || m >= 1e8 - kTolerance || std::fabs(fraction - 0.5) < kTolerance) {
        PutFallback(out, v);
        return out + 16;
    }
    std::uint32_t digits = whole + (fraction > 0.5 ? 1u : 0u);
    int exponent = 7 - k;
    if (digits == 100000000u) { // 9.99999995 and up carry into the next decade
        digits = 10000000u;
        ++exponent;
    }
    out[0] = v < 0 ? '-' : ' ';
    out[1] = static_cast<char>('0' + digits / 10000000u);
    out[2] = '.';
    const std::uint32_t rest = digits % 10000000u; // seven digits
    out[3] = static_cast<char>('0' + rest / 1000000u);
    PutPair(out + 4, rest / 10000u % 100u);
    PutPair(out + 6, rest / 100u % 100u);
    PutPair(out + 8, rest % 100u);
    out[10] = 'E';
    out[11] = exponent < 0 ? '-' : '+';
    const auto e = static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent);
    PutPair(out + 12, e / 100u);
    PutPair(out + 14, e % 100u);
    return out + 16;
}
