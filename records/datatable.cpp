/*
 * Writes a measurement as header lines and fixed-width number rows, and parses such lines back.
 * Header fields are found by line position, not by label, so DataTableHeaderLines and
 * ParseDataTableHeader must change together. Reading does not fail on a bad row: it stops there
 * and hands back what came before, along with that line.
 */
#include "records/datatable.h"

#include "records/tablenumber.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr qsizetype kMaxValue = 255;
constexpr int kHeaderLines = 20;

// The number is 1-based and must be at least 1. A number past the end gives an empty text, so a
// short header needs no checks in the parser.
QString Line(const QStringList& lines, int number) {
    return number <= lines.size() ? lines[number - 1] : QString();
}

QString ValueOf(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    // In "Capacity     [nF]: 47.30" one blank follows the colon, so colon + 2 is where "47.30"
    // begins. Later colons belong to the value.
    return (colon < 0 ? line.mid(1) : line.mid(colon + 2)).left(kMaxValue);
}

// A text as one line of the header: a line break would shift every later
// line of the table, so it becomes a blank, as a one-line field shows it.
QString OneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n') c = u' ';
    return text;
}

std::optional<double> Number(QStringView item) {
    return ReadTableItem(item.toString().toStdString());
}

} // namespace

std::string TableNumber(double v) {
    // Thirteen blanks before three letters, or twelve before four, keep the 16-character width of
    // ordinary numbers.
    if (std::isnan(v)) return std::string(13, ' ') + "NAN";
    if (std::isinf(v)) return std::string(v < 0 ? 12 : 13, ' ') + (v < 0 ? "-INF" : "INF");
    char buf[40];
    // The sign is left out here and put back at the end. For -0.05 the buffer holds
    // "5.0000000e-02", the exponent is read as -2 and its digit is padded to "0002", giving
    // "-5.0000000E-0002". Negative zero gets a blank, because it is not below 0.
    char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 7).ptr;
    const std::string text(buf, end); // d.ddddddde+XX
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    char exp[8];
    std::string digits(exp, std::to_chars(exp, exp + sizeof exp, std::abs(exponent)).ptr);
    digits.insert(0, 4 - std::min<std::size_t>(digits.size(), 4), '0');
    return std::string(v < 0 ? "-" : " ") + text.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") + digits;
}

QStringList DataTableHeaderLines(const DataTableHeader& header) {
    DataTableHeader h = header;
    for (QString* text :
         {&h.Date,       &h.Time,    &h.Operator, &h.Material, &h.SampleName,  &h.Notes,        &h.Geometry,
          &h.DistanceMM, &h.AreaMM2, &h.SpotKHz,  &h.Capacity, &h.LossTangent, &h.Permittivity, &h.FMin,
          &h.FMax,       &h.KEff,    &h.ModeName, &h.KMode,    &h.QMech,       &h.YTitle,       &h.Y2Title})
        *text = OneLine(*text);
    QStringList l;
    l << "Impedance Measurement on " + h.Date + " at " + h.Time + " by " + h.Operator << QString()
      << "Material              : " + h.Material << "Sample Name           : " + h.SampleName
      << "Notes                 : " + h.Notes << "Sample Geometrie      : " + h.Geometry
      << "Electrode Distance[mm]: " + h.DistanceMM
      << QString::fromUtf8("Electrode Area   [mm²]: ") + h.AreaMM2 << QString()
      << "Frequency   [kHz]: " + h.SpotKHz << "Capacity     [nF]: " + h.Capacity
      << "tand       [1e-4]: " + h.LossTangent << "eps(rel)         : " + h.Permittivity
      << "f(min)      [kHz]: " + h.FMin << "f(max)      [kHz]: " + h.FMax << "keff          [%]: " + h.KEff
      << h.ModeName.leftJustified(4, u' ', true) + "          [%]: " + h.KMode
      << "Q(mech)          : " + h.QMech << QString()
      << "Frequency [kHz]\t" + h.YTitle.left(80) + "\t" + h.Y2Title.left(80);
    return l;
}

QStringList DataTableLines(const DataTableHeader& header, const std::vector<DataTableRow>& rows) {
    QStringList l = DataTableHeaderLines(header);
    for (const DataTableRow& r : rows)
        l << QString::fromStdString(TableNumber(r.X) + "\t" + TableNumber(r.A) + "\t" + TableNumber(r.B));
    return l;
}

std::optional<double> CaptionValue(const QString& caption) {
    const std::optional<double> v = Number(caption.trimmed());
    // Rows take whatever number the item reader returns; a caption must also be finite.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

DataTableHeader ParseDataTableHeader(const QStringList& lines) {
    DataTableHeader h;
    const QString first = Line(lines, 1);
    // Searched apart from the date and time, so a first line that does not match the pattern below
    // can still yield its operator.
    const qsizetype by = first.indexOf(QStringLiteral(" by "));
    h.Operator = by < 0 ? QString() : first.mid(by + 4).left(kMaxValue);
    // "Impedance Measurement on DATE at TIME by OPERATOR"
    static const QRegularExpression when(QStringLiteral(" on (.*) at (.*) by "));
    if (const QRegularExpressionMatch m = when.match(first); m.hasMatch()) {
        h.Date = m.captured(1);
        h.Time = m.captured(2);
    }
    h.Material = ValueOf(Line(lines, 3));
    h.SampleName = ValueOf(Line(lines, 4));
    h.Notes = ValueOf(Line(lines, 5));
    h.Geometry = ValueOf(Line(lines, 6));
    h.DistanceMM = ValueOf(Line(lines, 7));
    h.AreaMM2 = ValueOf(Line(lines, 8));
    h.SpotKHz = ValueOf(Line(lines, 10));
    h.Capacity = ValueOf(Line(lines, 11));
    h.LossTangent = ValueOf(Line(lines, 12));
    h.Permittivity = ValueOf(Line(lines, 13));
    h.FMin = ValueOf(Line(lines, 14));
    h.FMax = ValueOf(Line(lines, 15));
    h.KEff = ValueOf(Line(lines, 16));
    // Kept with its padding blanks, unlike a trimmed label, so it can be written again unchanged.
    h.ModeName = Line(lines, 17).left(4);
    h.KMode = ValueOf(Line(lines, 17));
    h.QMech = ValueOf(Line(lines, 18));
    const QString titles = Line(lines, 20);
    const qsizetype tab1 = titles.indexOf(u'\t');
    // For "Frequency [kHz]", tab, "Z", tab, "Phase" the tabs are at 15 and 17, so the first title
    // has 17 - 15 - 1 = 1 character. With one tab the rest of the line is the first title; with
    // none both stay empty.
    const qsizetype tab2 = tab1 < 0 ? -1 : titles.indexOf(u'\t', tab1 + 1);
    if (tab1 >= 0) {
        h.YTitle = tab2 < 0 ? titles.mid(tab1 + 1) : titles.mid(tab1 + 1, tab2 - tab1 - 1);
        h.Y2Title = tab2 < 0 ? QString() : titles.mid(tab2 + 1).left(kMaxValue);
    }
    return h;
}

DataTableText ParseDataTable(const QStringList& lines) {
    DataTableText t;
    t.Header = ParseDataTableHeader(lines);

    qsizetype last = lines.size(); // blank lines at the end are no rows
    // Stopping at the header's length keeps its own blank lines out of this trimming. With fewer
    // than 20 lines the row loop does not run at all. A blank line between rows is not trimmed and
    // counts as a bad line.
    while (last > kHeaderLines && lines[last - 1].trimmed().isEmpty())
        --last;
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    for (qsizetype i = kHeaderLines; i < last; ++i) {
        const QStringList items = lines[i].split(blanks, Qt::SkipEmptyParts);
        std::optional<double> v[3];
        for (int k = 0; k < 3 && k < items.size(); ++k)
            v[k] = Number(items[k]);
        if (!v[0] || !v[1] || !v[2]) {
            t.BadLine = static_cast<int>(i + 1);
            t.BadText = lines[i];
            break;
        }
        t.Rows.push_back({*v[0], *v[1], *v[2]});
    }
    return t;
}
