#include "records/datatablebytes.h"

#include "app/textfile.h"
#include "records/tablenumber.h"

#include <array>
#include <cstring>

namespace {

constexpr int kHeaderLines = 20;
constexpr qsizetype kRowBytes = 3 * 16 + 2 + 2; // three numbers, two tabs, CR LF

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t';
}

// The offset behind the end of line `count` (CR, LF or CR LF), or the size.
qsizetype SkipLines(QByteArrayView bytes, int count) {
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    for (int line = 0; line < count && i < n; ++line) {
        while (i < n && !IsLineEnd(bytes[i]))
            ++i;
        if (i < n && bytes[i++] == '\r' && i < n && bytes[i] == '\n') ++i;
    }
    return i;
}

// Bytes whose character counts as white space when a line is trimmed.
const std::array<bool, 256>& BlankBytes() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            t[b] = FromWin1252(QByteArrayView(&c, 1)).at(0).isSpace();
        }
        return t;
    }();
    return table;
}

// Whether everything from p on is white space and line ends: blank lines at
// the end of a table are no rows.
bool OnlyBlankLinesFollow(const char* p, const char* end) {
    const std::array<bool, 256>& blank = BlankBytes();
    for (; p != end; ++p)
        if (!blank[static_cast<unsigned char>(*p)] && !IsLineEnd(*p)) return false;
    return true;
}

// The next item of a row at p (behind any blanks), its number in `value`.
// Returns the end of the item, or nullptr when the line has no further item
// or the item is no number.
const char* ReadItem(const char* p, const char* end, double& value) {
    while (p != end && IsSeparator(*p))
        ++p;
    if (p == end || IsLineEnd(*p)) return nullptr;
    // the table's own form, when a separator or the line's end follows it
    const qsizetype fixed = *p == '-' ? 16 : 15;
    if (end - p >= fixed && (end - p == fixed || IsSeparator(p[fixed]) || IsLineEnd(p[fixed])) &&
        ReadFixedTableItem(std::string_view(p, fixed), value))
        return p + fixed;
    const char* stop = p;
    while (stop != end && !IsSeparator(*stop) && !IsLineEnd(*stop))
        ++stop;
    const std::optional<double> v = ReadTableItem(std::string_view(p, stop - p));
    if (!v) return nullptr;
    value = *v;
    return stop;
}

} // namespace

DataTableText ParseDataTableBytes(QByteArrayView bytes) {
    DataTableText t;
    const qsizetype headerEnd = SkipLines(bytes, kHeaderLines);
    t.Header = ParseDataTableHeader(SplitWin1252Lines(bytes.first(headerEnd)));

    const char* p = bytes.data() + headerEnd;
    const char* const end = bytes.data() + bytes.size();
    t.Rows.reserve(static_cast<std::size_t>((end - p) / kRowBytes + 1));
    int lineNumber = kHeaderLines;
    while (p != end) {
        ++lineNumber;
        const char* const lineStart = p;
        DataTableRow row;
        const char* q = ReadItem(p, end, row.X);
        if (q) q = ReadItem(q, end, row.A);
        if (q) q = ReadItem(q, end, row.B);
        if (!q) {
            if (OnlyBlankLinesFollow(lineStart, end)) break;
            const char* lineEnd = lineStart;
            while (lineEnd != end && !IsLineEnd(*lineEnd))
                ++lineEnd;
            t.BadLine = lineNumber;
            t.BadText = FromWin1252(QByteArrayView(lineStart, lineEnd - lineStart));
            break;
        }
        t.Rows.push_back(row);
        // further items of the row are ignored
        while (q != end && !IsLineEnd(*q))
            ++q;
        if (q != end && *q++ == '\r' && q != end && *q == '\n') ++q;
        p = q;
    }
    return t;
}

QByteArray DataTableBytes(const DataTableHeader& header, const std::vector<DataTableRow>& rows) {
    QByteArray out;
    for (const QString& line : DataTableHeaderLines(header))
        out += ToWin1252(line) + "\r\n";
    AppendDataTableRows(out, rows.data(), rows.data() + rows.size());
    return out;
}

void AppendDataTableRows(QByteArray& out, const DataTableRow* begin, const DataTableRow* end) {
    const qsizetype start = out.size();
    out.resize(start + (end - begin) * kRowBytes);
    char* p = out.data() + start;
    for (const DataTableRow* r = begin; r != end; ++r) {
        p = PutTableNumber(p, r->X);
        *p++ = '\t';
        p = PutTableNumber(p, r->A);
        *p++ = '\t';
        p = PutTableNumber(p, r->B);
        *p++ = '\r';
        *p++ = '\n';
    }
}
