/*
 * Turns records into CSV text, one row at a time as the database yields them, so an export does
 * not hold all records in memory. The header and the rows both walk RecordFields() between the
 * same outer columns, which keeps names and values aligned; a column added to one must be added to
 * the other.
 */
#include "results/resultscsv.h"

#include "base/csv.h"
#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString CsvNumber(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString RecordLocalTime(qint64 ms) {
    // The offset is the one valid at that moment, so summer and winter records differ. It is set
    // explicitly because ISODate writes none for plain local time.
    return QDateTime::fromMSecsSinceEpoch(ms)
        .toOffsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc())
        .toString(Qt::ISODate);
}

QJsonValue RecordValue(const ResultRecord& r, const RecordField& f) {
    return std::visit(
        [&](auto member) -> QJsonValue {
            const auto& v = r.*member;
            using T = std::decay_t<decltype(v)>;
            // The member's type picks the branch; an empty optional becomes JSON null.
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::optional<RecordVerdict>>) {
                return v ? QJsonValue(VerdictName(*v)) : QJsonValue();
            } else {
                return v ? QJsonValue(*v) : QJsonValue();
            }
        },
        f.Member);
}

QString ResultsCsvHeader() {
    QStringList names{"id", "time"};
    for (const RecordField& f : RecordFields())
        names << f.Key;
    return (names << "source").join(',') + "\r\n";
}

QString ResultsCsvRow(const ResultRecord& r) {
    QStringList cells{r.Id, RecordLocalTime(r.TimeMs)};
    for (const RecordField& f : RecordFields()) {
        const QJsonValue v = RecordValue(r, f);
        // JSON holds an int as a double, so 16 passes through CsvNumber as "16"; null gives an
        // empty cell.
        cells << (v.isString() ? CsvText(v.toString()) : v.isDouble() ? CsvNumber(v.toDouble()) : QString());
    }
    cells << CsvText(r.Source);
    return cells.join(',') + "\r\n";
}

qint64 WriteResultsCsv(ResultsDb& db, const ResultsFilter& f, const ResultsOrder& order, QIODevice& out) {
    qint64 n = 0;
    // Written even when no record matches; the count is then 0.
    out.write(ResultsCsvHeader().toUtf8());
    db.ForEach(f, order, [&](const ResultRecord& r) {
        out.write(ResultsCsvRow(r).toUtf8());
        ++n;
    });
    return n;
}
