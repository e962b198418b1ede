#pragma once
// Data tables straight from and to the bytes of a file: only the 20 header
// lines pass through QString, the rows are read and written as bytes. The
// results equal ParseDataTable(SplitWin1252Lines(bytes)) and the Windows-1252
// text of DataTableLines with CR LF after each line.
#include "records/datatable.h"

#include <QByteArray>
#include <QByteArrayView>

DataTableText ParseDataTableBytes(QByteArrayView bytes);

QByteArray DataTableBytes(const DataTableHeader& header, const std::vector<DataTableRow>& rows);

// The rows' lines appended to `out`.
void AppendDataTableRows(QByteArray& out, const DataTableRow* begin, const DataTableRow* end);
