/*
 * Formats an evaluated card as table rows, list lines, CSV and plain text. CardRows flattens the
 * combined entries to one row per value, and CardTextLines lays those rows out below the lines
 * that ResonatorLine builds. CardCsv goes its own way, with the constants of each resonator first
 * and the combined means after them. Nothing is computed anew here, so the evaluated card must
 * belong to the card passed with it.
 */
#include "evaluation/materialcardtext.h"

#include "base/csv.h"

#include <QRegularExpression>

namespace {

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Six significant digits for reading, so 1234567 becomes "1.23457e+06"; the CSV uses CsvNumber
// with ten.
QString Number(double v) {
    return QString::number(v, 'g', 6);
}

QString Spread(const CardEntry& c) {
    return c.Values.size() > 1 ? QString::number(c.SpreadPercent, 'f', 3) + " %" : QString();
}

QString CsvNumber(double v) {
    return QString::number(v, 'g', 10);
}

} // namespace

std::vector<CardRow> CardRows(const EvaluatedCard& evaluated) {
    std::vector<CardRow> rows;
    // The spread belongs to the constant, so it repeats on the row of each of its values.
    for (const CardEntry& c : evaluated.Entries)
        for (const CardValue& v : c.Values)
            rows.push_back({QString::fromStdString(c.Symbol), Number(v.Value), Text(c.Unit),
                            QString::fromStdString(v.Source), Spread(c)});
    return rows;
}

QString ResonatorLine(const CardResonator& r, const EvaluatedResonator& e) {
    QStringList dims;
    for (const auto& [key, value] : r.Dimensions)
        dims << QString::fromStdString(key) + "=" + Number(value);
    QString line =
        QString::fromStdString(r.Label) + " (" + Text(ShapeName(r.Shape)) + "; " + dims.join(", ") + ")";
    // Comes before the frequencies, so a refused resonator shows only its reason even if it was
    // measured.
    if (!e.Problem.empty()) return line + ": refused: " + QString::fromStdString(e.Problem);
    if (e.Measurement)
        line += ": fs " + Number(e.Measurement->FsHz / 1e3) + " kHz, fp " +
                Number(e.Measurement->FpHz / 1e3) + " kHz (" +
                Text(FrequencySourceName(e.Measurement->Source)) + ")";
    return line;
}

QString CardCsv(const MaterialCard& card, const QStringList& files, const EvaluatedCard& evaluated) {
    QString out = "resonator,file,frequency_source,symbol,value,unit,spread_percent\r\n";
    for (std::size_t i = 0; i < card.Resonators.size() && i < evaluated.Resonators.size(); ++i) {
        const EvaluatedResonator& e = evaluated.Resonators[i];
        // Skipping does not shift the files, because i still counts the refused resonators.
        if (!e.Constants || !e.Measurement) continue;
        const QString file =
            static_cast<qsizetype>(i) < files.size() ? files[static_cast<qsizetype>(i)] : QString();
        // The comma at the end of each row leaves spread_percent empty, as a single resonator has
        // none.
        for (const MaterialConstant& c : e.Constants->Constants)
            out += Text(ShapeName(card.Resonators[i].Shape)) + ',' + CsvText(file) + ',' +
                   Text(FrequencySourceName(e.Measurement->Source)) + ',' + QString::fromStdString(c.Symbol) +
                   ',' + CsvNumber(c.Value) + ',' + Text(c.Unit) + ",\r\n";
    }
    // "card" stands in the resonator column, with file and frequency_source left empty to keep
    // seven columns.
    for (const CardEntry& c : evaluated.Entries)
        out += "card,,," + QString::fromStdString(c.Symbol) + ',' + CsvNumber(c.Mean) + ',' + Text(c.Unit) +
               ',' + (c.Values.size() > 1 ? CsvNumber(c.SpreadPercent) : QString()) + "\r\n";
    return out;
}

QStringList CardTextLines(const MaterialCard& card, const EvaluatedCard& evaluated) {
    QStringList lines{"Material: " + QString::fromStdString(card.Material),
                      "Batch: " + QString::fromStdString(card.Batch),
                      "Density: " + Number(card.DensityKgM3) + " kg/m³", "", "Resonators:"};
    for (std::size_t i = 0; i < card.Resonators.size() && i < evaluated.Resonators.size(); ++i)
        lines << "  " + ResonatorLine(card.Resonators[i], evaluated.Resonators[i]);
    // in columns, for a fixed-width font
    const auto row = [](const CardRow& r) {
        // leftJustified pads but does not cut, so an entry longer than its column pushes the rest
        // of its row to the right. Trimming removes the padding left by an empty spread.
        return (r.Symbol.leftJustified(10) + ' ' + r.Value.leftJustified(13) + ' ' + r.Unit.leftJustified(7) +
                ' ' + r.Resonator.leftJustified(16) + ' ' + r.Spread)
            .trimmed();
    };
    lines << "" << row({"Symbol", "Value", "Unit", "Resonator", "Spread"});
    for (const CardRow& r : CardRows(evaluated))
        lines << row(r);
    return lines;
}
