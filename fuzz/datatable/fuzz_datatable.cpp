// Feeds arbitrary bytes to the data table readers. Nothing may crash or
// allocate beyond the input; the byte reader, whole and in pieces, must give
// exactly what the line reader gives, and what was read must write (both ways, to the same bytes)
// and read back the same.
#include "base/textfile.h"
#include "records/datatable.h"
#include "records/datatablebytes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameBits(double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

bool SameHeader(const DataTableHeader& a, const DataTableHeader& b) {
    return a.Operator == b.Operator && a.Material == b.Material && a.SampleName == b.SampleName &&
           a.Notes == b.Notes && a.Geometry == b.Geometry && a.DistanceMM == b.DistanceMM &&
           a.AreaMM2 == b.AreaMM2 && a.SpotKHz == b.SpotKHz && a.Capacity == b.Capacity &&
           a.LossTangent == b.LossTangent && a.Permittivity == b.Permittivity && a.FMin == b.FMin &&
           a.FMax == b.FMax && a.KEff == b.KEff && a.ModeName == b.ModeName && a.KMode == b.KMode &&
           a.QMech == b.QMech && a.YTitle == b.YTitle && a.Y2Title == b.Y2Title;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DataTableText t = ParseDataTable(SplitWin1252Lines(bytes));

    const DataTableText fast = ParseDataTableBytes(bytes);
    if (fast.BadLine != t.BadLine || fast.BadText != t.BadText || fast.Rows.size() != t.Rows.size() ||
        !SameHeader(fast.Header, t.Header))
        std::abort();
    for (std::size_t i = 0; i < t.Rows.size(); ++i)
        if (!SameBits(fast.Rows[i].X, t.Rows[i].X) || !SameBits(fast.Rows[i].A, t.Rows[i].A) ||
            !SameBits(fast.Rows[i].B, t.Rows[i].B))
            std::abort();

    // the same in pieces, as a file is read: a size from the input
    DataTablePieceReader pieces;
    const qsizetype step = size ? 1 + data[size - 1] % 29 : 1;
    for (qsizetype i = 0; i < bytes.size(); i += step)
        if (!pieces.Add(bytes.sliced(i, std::min(step, bytes.size() - i)))) break;
    const DataTableText inPieces = pieces.Finish();
    if (inPieces.BadLine != t.BadLine || inPieces.BadText != t.BadText ||
        inPieces.Rows.size() != t.Rows.size() || !SameHeader(inPieces.Header, t.Header))
        std::abort();
    for (std::size_t i = 0; i < t.Rows.size(); ++i)
        if (!SameBits(inPieces.Rows[i].X, t.Rows[i].X) || !SameBits(inPieces.Rows[i].A, t.Rows[i].A) ||
            !SameBits(inPieces.Rows[i].B, t.Rows[i].B))
            std::abort();

    const QStringList lines = DataTableLines(t.Header, t.Rows);
    QByteArray written;
    for (const QString& line : lines)
        written += ToWin1252(line) + "\r\n";
    if (DataTableBytes(t.Header, t.Rows) != written) std::abort();

    const DataTableText again = ParseDataTable(lines);
    if (again.BadLine || again.Rows.size() != t.Rows.size()) std::abort();
    for (std::size_t i = 0; i < t.Rows.size(); ++i) {
        const DataTableRow& a = t.Rows[i];
        const DataTableRow& b = again.Rows[i];
        // eight significant digits survive; NaN stays NaN
        auto same = [](double x, double y) {
            return (x != x && y != y) || x == y || std::abs(x - y) <= 1e-7 * std::abs(x);
        };
        if (!same(a.X, b.X) || !same(a.A, b.A) || !same(a.B, b.B)) std::abort();
    }
    return 0;
}
