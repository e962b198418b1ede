#include "records/datatablefile.h"

#include "app/textfile.h"

DataTableText ReadDataTableFile(const QString& fileName) {
    return ParseDataTable(ReadTextLines(fileName));
}

void WriteDataTableFile(const QString& fileName, const DataTableHeader& header,
                        const std::vector<DataTableRow>& rows) {
    WriteTextLines(fileName, DataTableLines(header, rows));
}
