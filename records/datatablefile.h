#pragma once
// Data tables as files: Windows-1252 text with CR LF line ends, written
// through a temporary file so that a failed write leaves an older file intact.
#include "records/datatable.h"

#include <QString>
#include <vector>

// Reads a whole table; a row that is not three numbers ends the rows (see
// DataTableText). A file that cannot be read throws EInOutError.
DataTableText ReadDataTableFile(const QString& fileName);

void WriteDataTableFile(const QString& fileName, const DataTableHeader& header,
                        const std::vector<DataTableRow>& rows);
