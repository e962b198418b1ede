// Feeds arbitrary bytes to the data table reader. Nothing may crash or
// allocate beyond the input; what was read must write and read back the same.
#include "app/textfile.h"
#include "records/datatable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines = SplitWin1252Lines(QByteArrayView(reinterpret_cast<const char*>(data), size));
    const DataTableText t = ParseDataTable(lines);
    const DataTableText again = ParseDataTable(DataTableLines(t.Header, t.Rows));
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
