#pragma once
// Data tables straight from and to the bytes of a file: only the 20 header
// lines pass through QString, the rows are read and written as bytes. The
// results equal ParseDataTable(SplitWin1252Lines(bytes)) and the Windows-1252
// text of DataTableLines with CR LF after each line.
#include "records/datatable.h"

#include <QByteArray>
#include <QByteArrayView>

DataTableText ParseDataTableBytes(QByteArrayView bytes);

// The same for bytes that come in pieces (a file read part by part into one
// buffer): Add() takes the pieces in order, of any size, and says whether
// more can change the result; Finish() gives the table. Only a line begun in
// one piece and ended in a later one is copied.
class DataTablePieceReader {
  public:
    explicit DataTablePieceReader(qsizetype sizeHint = 0); // the bytes expected, to size the rows
    bool Add(QByteArrayView piece);
    DataTableText Finish();

  private:
    bool TakeHeader(QByteArrayView bytes, bool last);
    void Rows(QByteArrayView bytes);

    DataTableText text_;
    QByteArray pending_; // the header or a line, not yet complete
    int lineNumber_ = 20;
    bool headerDone_ = false;
    bool blankLine_ = false; // the bad line so far is blank, and only blank lines followed
    bool done_ = false;      // a bad line that is not blank ended the rows
};

QByteArray DataTableBytes(const DataTableHeader& header, const std::vector<DataTableRow>& rows);

// The rows' lines appended to `out`.
void AppendDataTableRows(QByteArray& out, const DataTableRow* begin, const DataTableRow* end);
