#include "records/datatablefile.h"

#include "base/textfile.h"
#include "records/datatablebytes.h"

#include <algorithm>

DataTableText ReadDataTableFile(const QString& fileName) {
    // Read in parts through one buffer that stays in the cache. Not mapped: a
    // mapped file cut short under the reader ends it with SIGBUS. Not read
    // whole: a fresh buffer of the file's size costs more than the parsing.
    constexpr qsizetype kPart = 256 * 1024;
    WholeFileReader file(fileName);
    DataTablePieceReader table(file.Size());
    file.ReadParts(kPart, [&table](QByteArrayView part) { return table.Add(part); });
    return table.Finish();
}

void WriteDataTableFile(const QString& fileName, const DataTableHeader& header,
                        const std::vector<DataTableRow>& rows) {
    // the header, then the rows in parts that stay in the cache, with no
    // buffer of the file's size
    constexpr std::size_t kPartRows = 4096;
    QByteArray part = DataTableBytes(header, {});
    std::size_t next = 0;
    bool headerDone = false;
    WriteFileParts(fileName, [&]() -> QByteArrayView {
        if (!headerDone) {
            headerDone = true;
            return part;
        }
        const std::size_t end = std::min(rows.size(), next + kPartRows);
        part.clear();
        AppendDataTableRows(part, rows.data() + next, rows.data() + end);
        next = end;
        return part;
    });
}
