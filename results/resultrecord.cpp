/*
 * Gives a measurement record its id, the names of its fields and verdicts, and the checks that
 * tell whether it can be stored. One table pairs a key with a pointer to the ResultRecord member
 * it stands for; the lookup and both checks walk that table, so a field added there is covered by
 * them too. The checks only read the record, and apart from the fixed table nothing is kept
 * between calls.
 */
#include "results/resultrecord.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

QString NewRecordId() {
    // A time-ordered UUID (version 7, RFC 9562): the time in ms, then 74
    // random bits. Records made one after another get neighbouring ids, so
    // an insert adds to the end of the id indexes instead of rewriting a
    // random page of them.
    std::array<quint32, 4> words;
    // All 128 bits are filled first; time, version and variant then overwrite 48 + 4 + 2 of them,
    // which leaves the 74 random ones.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<char, 16> bytes;
    std::memcpy(bytes.data(), words.data(), bytes.size());
    const quint64 ms = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    // The most significant byte goes first, so that ids sort by time both as bytes and as text: i
    // = 0 shifts by 40, i = 5 by 0. Within one millisecond the random bits decide the order.
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<char>(ms >> (40 - 8 * i));
    // The masks clear just the bits that version and variant need: the upper half of byte 6
    // becomes 7, the two top bits of byte 8 become binary 10.
    bytes[6] = static_cast<char>(0x70 | (bytes[6] & 0x0f));
    bytes[8] = static_cast<char>(0x80 | (bytes[8] & 0x3f));
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size())).toString(QUuid::WithoutBraces);
}

std::optional<double> RecordedQMech(std::optional<double> qMech) {
    // A missing value stays missing, and a NaN passes unchanged, to be reported by RecordProblem.
    if (qMech && *qMech == 0) return std::nullopt;
    return qMech;
}

QString StationName() {
    return QSysInfo::machineHostName();
}

QString VerdictName(RecordVerdict v) {
    return v == RecordVerdict::OK ? QStringLiteral("OK") : QStringLiteral("DEFECT");
}

std::optional<RecordVerdict> VerdictFromName(const QString& text) {
    if (text == QLatin1String("OK")) return RecordVerdict::OK;
    if (text == QLatin1String("DEFECT")) return RecordVerdict::Defect;
    return std::nullopt;
}

std::optional<RecordVerdict> OverallVerdict(const ResultRecord& r) {
    std::optional<RecordVerdict> overall;
    // An empty optional never equals Defect, so a quantity that was not judged has no say. A
    // Defect decides at once; an OK is only noted, because a later verdict can still overrule it.
    for (const auto& v : {r.VerdictC, r.VerdictTan, r.VerdictK}) {
        if (v == RecordVerdict::Defect) return RecordVerdict::Defect;
        if (v) overall = RecordVerdict::OK;
    }
    return overall;
}

const std::vector<RecordField>& RecordFields() {
    using R = ResultRecord;
    // The type of the member pointer selects the variant's alternative, and by that the checks
    // below pick their fields, not by key.
    static const std::vector<RecordField> fields{
        {"station", &R::Station},
        {"operator", &R::Operator},
        {"material", &R::Material},
        {"sample", &R::Sample},
        {"notes", &R::Notes},
        {"type", &R::Type},
        {"c_nominal_nF", &R::CNominalNF},
        {"c_tolerance_nF", &R::CTolNF},
        {"tan_delta_nominal_e4", &R::TanNominalE4},
        {"tan_delta_tolerance_e4", &R::TanTolE4},
        {"keff_nominal_percent", &R::KNominalPercent},
        {"keff_tolerance_percent", &R::KTolPercent},
        {"mode", &R::Mode},
        {"shape", &R::Shape},
        {"distance_mm", &R::DistanceMM},
        {"area_mm2", &R::AreaMM2},
        {"spot_kHz", &R::SpotKHz},
        {"c_nF", &R::CNF},
        {"tan_delta_e4", &R::TanDeltaE4},
        {"eps_rel", &R::EpsRel},
        {"fmin_kHz", &R::FMinKHz},
        {"fmax_kHz", &R::FMaxKHz},
        {"zmin_ohm", &R::ZMinOhm},
        {"keff_percent", &R::KEffPercent},
        {"kmode_percent", &R::KModePercent},
        {"qmech", &R::QMech},
        {"verdict_c", &R::VerdictC},
        {"verdict_tan_delta", &R::VerdictTan},
        {"verdict_keff", &R::VerdictK},
        {"averaging", &R::Averaging},
        {"osc_level_V", &R::OscLevelV},
        {"bias_V", &R::BiasV},
        {"fit_r1_ohm", &R::FitR1Ohm},
        {"fit_l1_H", &R::FitL1H},
        {"fit_c1_F", &R::FitC1F},
        {"fit_c0_F", &R::FitC0F},
        {"fit_fs_kHz", &R::FitFsKHz},
        {"fit_fp_kHz", &R::FitFpKHz},
    };
    return fields;
}

const RecordField* FindRecordField(const QString& key) {
    // The first match wins, so two keys that differ only in case would hide the second one.
    for (const RecordField& f : RecordFields())
        if (key.compare(QLatin1String(f.Key), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

QString ColumnName(const RecordField& f) {
    return QString::fromLatin1(f.Key).toLower();
}

QString ContentHash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256).toHex());
}

QString RecordTextProblem(const ResultRecord& r) {
    // Other_Control is the Unicode category Cc, which covers U+0000 to U+001F and U+007F to
    // U+009F; U+0085 is refused just as a line break is.
    const auto refused = [](QChar c) { return c.category() == QChar::Other_Control && c != u'\t'; };
    const auto problem = [&refused](const char* key, const QString& text) -> QString {
        const auto bad = std::find_if(text.begin(), text.end(), refused);
        if (bad == text.end()) return {};
        QString shown = text; // the text as a message can show it
        std::replace_if(shown.begin(), shown.end(), refused, u'?');
        // The three texts go into a single arg call, so a "%3" inside the field's text is not
        // taken for a placeholder. The code comes from the original text, not from the copy with
        // the question marks: a line feed gives U+000A.
        return QString("the %1 \"%2\" holds the control character U+%3; a record's texts take none but tab")
            .arg(QLatin1String(key), shown,
                 QString::number(bad->unicode(), 16).rightJustified(4, u'0').toUpper());
    };
    // get_if gives null for members that are not texts, which skips them. The table's order
    // decides which problem is reported; Source has no entry there and is checked last.
    for (const RecordField& f : RecordFields())
        if (const auto* member = std::get_if<QString ResultRecord::*>(&f.Member))
            if (QString p = problem(f.Key, r.**member); !p.isEmpty()) return p;
    return problem("source", r.Source);
}

QString RecordProblem(const ResultRecord& r) {
    if (QString p = RecordTextProblem(r); !p.isEmpty()) return p;
    // A missing value passes. Averaging is an integer, which cannot be infinite or NaN, and so is
    // not looked at.
    for (const RecordField& f : RecordFields())
        if (const auto* member = std::get_if<std::optional<double> ResultRecord::*>(&f.Member))
            if (const std::optional<double>& v = r.**member; v && !std::isfinite(*v))
                return QString("the %1 value %2 is not a finite number")
                    .arg(QLatin1String(f.Key), QString::number(*v));
    return {};
}
