#include "records/datatablefile.h"

#include "app/textfile.h"
#include "records/datatablebytes.h"

DataTableText ReadDataTableFile(const QString& fileName) {
    return ParseDataTableBytes(ReadFileBytes(fileName));
}

void WriteDataTableFile(const QString& fileName, const DataTableHeader& header,
                        const std::vector<DataTableRow>& rows) {
    WriteFileBytes(fileName, DataTableBytes(header, rows));
}
