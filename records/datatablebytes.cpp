#include "records/datatablebytes.h"

#include "base/textfile.h"
#include "records/tablenumber.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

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

// Whether the line from p to its end is white space only.
bool BlankLine(const char* p, const char* end) {
    const std::array<bool, 256>& blank = BlankBytes();
    for (; p != end && !IsLineEnd(*p); ++p)
        if (!blank[static_cast<unsigned char>(*p)]) return false;
    return true;
}

// The offset behind the end of line `count`, or nothing while the bytes end
// before that end is known (a CR last may still be followed by its LF).
std::optional<qsizetype> LinesEnd(QByteArrayView bytes, int count) {
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    for (int line = 0; line < count; ++line) {
        while (i < n && !IsLineEnd(bytes[i]))
            ++i;
        if (i == n) return std::nullopt;
        if (bytes[i++] == '\r') {
            if (i == n) return std::nullopt;
            if (bytes[i] == '\n') ++i;
        }
    }
    return i;
}

// The length of the complete lines at the start of the bytes: up to the last
// line end whose line is over (a CR last may still be followed by its LF).
qsizetype CompleteLines(QByteArrayView bytes) {
    for (qsizetype j = bytes.size() - 1; j >= 0; --j)
        if (bytes[j] == '\n' || (bytes[j] == '\r' && j + 1 < bytes.size())) return j + 1;
    return 0;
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

DataTablePieceReader::DataTablePieceReader(qsizetype sizeHint) {
    text_.Rows.reserve(static_cast<std::size_t>(std::max<qsizetype>(sizeHint, 0) / kRowBytes + 1));
}

bool DataTablePieceReader::Add(QByteArrayView piece) {
    if (done_) return false;
    if (!headerDone_) {
        if (pending_.isEmpty() && TakeHeader(piece, false)) {
            piece = piece.sliced(*LinesEnd(piece, kHeaderLines));
        } else {
            pending_ += piece;
            if (!TakeHeader(pending_, false)) return true;
            const QByteArray rest = pending_.sliced(*LinesEnd(pending_, kHeaderLines));
            pending_.clear();
            return Add(rest);
        }
    }
    if (!pending_.isEmpty()) {
        // the line begun in the last piece, up to its end in this one
        qsizetype firstEnd = 0;
        while (firstEnd < piece.size() && !IsLineEnd(piece[firstEnd]))
            ++firstEnd;
        if (firstEnd == piece.size() || (piece[firstEnd] == '\r' && firstEnd + 1 == piece.size())) {
            pending_ += piece;
            return true;
        }
        ++firstEnd;
        if (piece[firstEnd - 1] == '\r' && piece[firstEnd] == '\n') ++firstEnd;
        pending_ += piece.first(firstEnd);
        piece = piece.sliced(firstEnd);
        const QByteArray line = std::move(pending_);
        pending_.clear();
        Rows(line);
        if (done_) return false;
    }
    const qsizetype complete = CompleteLines(piece);
    Rows(piece.first(complete));
    if (!done_) pending_ = piece.sliced(complete).toByteArray();
    return !done_;
}

DataTableText DataTablePieceReader::Finish() {
    if (!headerDone_) {
        TakeHeader(pending_, true);
        pending_ = pending_.sliced(std::min(pending_.size(), SkipLines(pending_, kHeaderLines)));
    }
    if (!done_) Rows(pending_);
    pending_.clear();
    if (blankLine_ && !done_) { // only blank lines after the last row
        text_.BadLine.reset();
        text_.BadText.clear();
    }
    return std::move(text_);
}

bool DataTablePieceReader::TakeHeader(QByteArrayView bytes, bool last) {
    const std::optional<qsizetype> end = LinesEnd(bytes, kHeaderLines);
    if (!end && !last) return false;
    text_.Header =
        ParseDataTableHeader(SplitWin1252Lines(bytes.first(end ? *end : SkipLines(bytes, kHeaderLines))));
    headerDone_ = true;
    return true;
}

// The rows of complete lines (the last one may lack its end at the end of the
// table). A line that is not three numbers ends the rows: when it is blank
// and only blank lines follow it, without a damage; else it is the bad line.
void DataTablePieceReader::Rows(QByteArrayView bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // locals in the loop, which the stores of the rows do not make reload
    std::vector<DataTableRow>& rows = text_.Rows;
    int lineNumber = lineNumber_;
    while (p != end) {
        ++lineNumber;
        const char* const lineStart = p;
        DataTableRow row;
        const char* q = blankLine_ ? nullptr : ReadItem(p, end, row.X);
        if (q) q = ReadItem(q, end, row.A);
        if (q) q = ReadItem(q, end, row.B);
        if (!q) {
            const bool blank = BlankLine(lineStart, end);
            if (!blank || !blankLine_) {
                const char* lineEnd = lineStart;
                while (lineEnd != end && !IsLineEnd(*lineEnd))
                    ++lineEnd;
                if (!blankLine_) {
                    text_.BadLine = lineNumber;
                    text_.BadText = FromWin1252(QByteArrayView(lineStart, lineEnd - lineStart));
                }
                if (!blank) {
                    done_ = true; // the bad line stands
                    break;
                }
                blankLine_ = true; // the bad line is blank: so far only blank lines
            }
            q = lineStart;
        } else {
            rows.push_back(row);
        }
        // further items of the row are ignored
        while (q != end && !IsLineEnd(*q))
            ++q;
        if (q != end && *q++ == '\r' && q != end && *q == '\n') ++q;
        p = q;
    }
    lineNumber_ = lineNumber;
}

DataTableText ParseDataTableBytes(QByteArrayView bytes) {
    DataTablePieceReader reader(bytes.size());
    reader.Add(bytes);
    return reader.Finish();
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
