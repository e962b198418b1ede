/*
 * Turns records and statistics into the texts of the page's tables. ResultsColumns() fixes the
 * columns, and ResultsCellText uses a column's key to find the record's field and its type to
 * choose the format.
 */
#include "results/resultsview.h"

#include <QDateTime>

namespace {

QString Number(const std::optional<double>& v, int decimals) {
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("---");
}

} // namespace

const std::vector<ResultsColumn>& ResultsColumns() {
    // The verdict has to stay last, as ResultsVerdictColumn() counts from the end.
    static const std::vector<ResultsColumn> columns{
        {"time", "Time"},
        {"sample", "Sample"},
        {"type", "Type"},
        {"material", "Material"},
        {"operator", "Operator"},
        {"station", "Station"},
        {"c_nF", "C [nF]", 6},
        {"tan_delta_e4", "tan delta [1e-4]", 0},
        {"eps_rel", "eps(rel)", 0},
        {"fmin_kHz", "f(min) [kHz]", 3},
        {"fmax_kHz", "f(max) [kHz]", 3},
        {"keff_percent", "keff [%]", 2},
        {"kmode_percent", "mode factor [%]", 2},
        {"qmech", "Q(mech)", 0},
        {"verdict", "Verdict"},
    };
    return columns;
}

int ResultsVerdictColumn() {
    return static_cast<int>(ResultsColumns().size()) - 1;
}

QString ResultsCellText(const ResultRecord& r, const ResultsColumn& column) {
    const QString key = QLatin1String(column.Key);
    if (key == QLatin1String("time"))
        return QDateTime::fromMSecsSinceEpoch(r.TimeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Time and verdict are handled before the field lookup: one is formatted from TimeMs, the
    // other worked out by OverallVerdict.
    if (key == QLatin1String("verdict")) {
        const std::optional<RecordVerdict> v = OverallVerdict(r);
        return v ? VerdictName(*v) : QStringLiteral("---");
    }
    const RecordField* f = FindRecordField(key);
    // A key that names no field gives an empty cell, not "---".
    if (!f) return {};
    return std::visit(
        [&](auto member) -> QString {
            // Member holds a pointer to a member, whose type picks the branch at compile time.
            // decltype(v) is a const reference, so decay_t has to strip it before the comparisons
            // can match.
            const auto& v = r.*member;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::optional<RecordVerdict>>) {
                return v ? VerdictName(*v) : QStringLiteral("---");
            } else if constexpr (std::is_same_v<T, std::optional<int>>) {
                return v ? QString::number(*v) : QStringLiteral("---");
            } else {
                // A number in a column without decimals gets 6 of them.
                return Number(v, column.Decimals < 0 ? 6 : column.Decimals);
            }
        },
        f->Member);
}

const QStringList& ResultsStatsTitles() {
    static const QStringList titles{"n",  "mean", "standard deviation", "min", "max",
                                    "Cp", "Cpk",  "out of tolerance"};
    return titles;
}

QStringList ResultsStatsTexts(const ResultStats& s) {
    const auto g = [](const std::optional<double>& v) {
        return v ? QString::number(*v, 'g', 7) : QStringLiteral("---");
    };
    // Same order as ResultsStatsTitles(), row for row. Figures have 7 significant digits,
    // 1234.56789 reading "1234.568"; a share of 0.125 reads "12.5 %".
    return {QString::number(s.N),
            g(s.Mean),
            g(s.Sd),
            g(s.Min),
            g(s.Max),
            g(s.Cp),
            g(s.Cpk),
            s.OutShare ? QString::number(*s.OutShare * 100, 'f', 1) + " %" : QStringLiteral("---")};
}
