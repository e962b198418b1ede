/*
 * Reads signed numbers from text. ReadDecimalStrict takes off blanks and sign itself and leaves
 * the rest to ScanDecimal, while both integer readers share ScanInteger, which reports magnitude,
 * sign and completeness without judging them. ReadIntegerLenient takes whatever was read; StrToInt
 * throws unless the whole text fitted and the value is within 32 bits.
 */
#include "base/numread.h"

#include "base/decimalscan.h"
#include "base/errors.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the space counts as a blank; a leading tab stops the reading before any digit.
std::size_t SkipBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return i;
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct IntegerScan {
    std::int64_t value = 0; // magnitude, saturated
    bool negative = false;
    bool anyDigit = false;
    bool complete = false; // the whole text fitted
};

IntegerScan ScanInteger(std::string_view s) {
    IntegerScan r;
    std::size_t i = SkipBlanks(s);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    constexpr std::int64_t kCap = std::numeric_limits<std::int32_t>::max() + std::int64_t{1};
    for (; i < s.size(); ++i) {
        const int d = base == 16 ? HexValue(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
        if (d < 0) break;
        r.anyDigit = true;
        // Saturates at 2^35, small enough that the next step cannot overflow 64 bits and large
        // enough that StrToInt still sees the value as out of range.
        r.value = std::min(r.value * base + d, kCap * 16);
    }
    // A bare "$" or "0x" is not complete, because the prefix does not count as a digit.
    r.complete = i == s.size() && r.anyDigit;
    return r;
}

} // namespace

double ReadDecimalStrict(std::string_view s) {
    std::size_t i = SkipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const DecimalScan r = ScanDecimal(s.substr(i));
    const double v = r.Value();
    // The sign counts only for a complete number: "-5" gives -5, but "-5x" gives 5.
    return negative && r.Complete ? -v : v;
}

std::int64_t ReadIntegerLenient(std::string_view text) {
    const IntegerScan r = ScanInteger(text);
    return r.negative ? -r.value : r.value;
}

std::int32_t StrToInt(std::string_view text) {
    const IntegerScan r = ScanInteger(text);
    const std::int64_t v = r.negative ? -r.value : r.value;
    // Compared with its sign in 64 bits, so -2147483648 passes and 2147483648 does not.
    if (!r.complete || v > std::numeric_limits<std::int32_t>::max() ||
        v < std::numeric_limits<std::int32_t>::min())
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return static_cast<std::int32_t>(v);
}
