#pragma once
// The data table: 20 header lines with the sample description and the results
// as the window shows them, then one row per point with the frequency and the
// two displayed traces. Windows-1252 text with CR LF line ends.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

struct DataTableHeader {
    QString Date; // line 1: the date and time as the desktop shows them
    QString Time;
    QString Operator; // "Measured by"
    QString Material;
    QString SampleName;
    QString Notes;
    QString Geometry;
    QString DistanceMM; // the texts of the fields and captions, as shown
    QString AreaMM2;
    QString SpotKHz;
    QString Capacity;
    QString LossTangent;
    QString Permittivity;
    QString FMin;
    QString FMax;
    QString KEff;
    QString ModeName; // the first four characters of the mode's caption, e.g. "kt  "
    QString KMode;
    QString QMech;
    QString YTitle;
    QString Y2Title;
};

struct DataTableRow {
    double X = 0; // kHz
    double A = 0; // first displayed trace
    double B = 0; // second displayed trace
};

// A number in the table's 16-character form: a blank or "-", one digit, a
// point, seven digits, "E", the exponent's sign and four digits, rounded to
// eight significant digits (" 1.2345000E+0003"). NaN and infinities are
// written right-aligned as "NAN", "INF", "-INF".
std::string TableNumber(double v);

// Lines 1 to 20 and the rows.
QStringList DataTableLines(const DataTableHeader& header, const std::vector<DataTableRow>& rows);

// The value behind a result caption of the header ("47.30", "-12"): none for
// "---" or any other text that is not one finite number.
std::optional<double> CaptionValue(const QString& caption);

// Lines 1 to 20 alone. A line break in a text becomes a blank.
QStringList DataTableHeaderLines(const DataTableHeader& header);

// A table as read: the header fields, the rows read, and - when a row was not
// three numbers - the number and text of that line; the rows before it stay.
struct DataTableText {
    DataTableHeader Header;
    std::vector<DataTableRow> Rows;
    std::optional<int> BadLine; // 1-based
    QString BadText;
};

// Reads the lines of a table: a header value starts two characters behind the
// first colon of its line (a line without colon gives its text from the
// second character), at most 255 characters; the operator is what follows the
// first " by " of line 1 (empty without one); date and time are read from
// line 1's " on DATE at TIME by " (up to its last " at " and " by "; both
// empty when line 1 has no such part); the axis titles come from line 20.
// Each row needs three numbers separated by blanks or tabs; more items are
// ignored, blank lines at the end are not rows.
DataTableText ParseDataTable(const QStringList& lines);

// The header fields from lines 1 to 20 (fewer lines leave fields empty).
DataTableHeader ParseDataTableHeader(const QStringList& lines);
