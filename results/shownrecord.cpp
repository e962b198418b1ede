/*
 * Turns the texts of a measurement on screen into a record: the number texts go through
 * ShownNumber, which leaves an unreadable one unset, while verdicts are looked up by name and the
 * settings and fit values are copied as they are.
 */
#include "results/shownrecord.h"

#include <QRegularExpression>

std::optional<double> ShownNumber(const QString& text) {
    QString t = text.trimmed();
    // "12,5" reads as 12.5; "1,234.5" gets two points and counts as unreadable.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok); // QString::toDouble reads "." whatever the locale
    if (!ok) return std::nullopt;
    return v;
}

namespace {

// "kt         [%]" -> "kt"
QString ModeName(const QString& caption) {
    // SectionSkipEmpty passes over separators in front, so a caption starting with a blank still
    // gives its first word.
    return caption.section(QRegularExpression(QStringLiteral("[\\s\\[:]")), 0, 0, QString::SectionSkipEmpty);
}

} // namespace

ResultRecord RecordFromShown(const ShownSample& s, qint64 timeMs, const QString& station) {
    ResultRecord r;
    r.Id = NewRecordId();
    r.TimeMs = timeMs;
    r.Station = station;
    r.Operator = s.Operator;
    r.Material = s.Material;
    r.Sample = s.Sample;
    r.Notes = s.Notes;
    // Without a type the nominal values and tolerances stay unset, even when their fields hold
    // numbers.
    const bool typed = !s.Type.isEmpty() && s.Type != QLatin1String("none");
    if (typed) {
        r.Type = s.Type;
        r.CNominalNF = ShownNumber(s.CapNominal);
        r.CTolNF = ShownNumber(s.CapTol);
        r.TanNominalE4 = ShownNumber(s.TanNominal);
        r.TanTolE4 = ShownNumber(s.TanTol);
        r.KNominalPercent = ShownNumber(s.KNominal);
        r.KTolPercent = ShownNumber(s.KTol);
    }
    r.Mode = ModeName(s.ModeCaption);
    r.Shape = s.Shape;
    r.DistanceMM = ShownNumber(s.DistanceMM);
    r.AreaMM2 = ShownNumber(s.AreaMM2);
    r.SpotKHz = ShownNumber(s.SpotKHz);
    r.CNF = ShownNumber(s.C);
    r.TanDeltaE4 = ShownNumber(s.TanDelta);
    r.EpsRel = ShownNumber(s.Eps);
    r.FMinKHz = ShownNumber(s.FMin);
    r.FMaxKHz = ShownNumber(s.FMax);
    // The impedance belongs to f(min): with "---" there it is dropped too.
    r.ZMinOhm = r.FMinKHz ? s.ZMinOhm : std::nullopt;
    r.KEffPercent = ShownNumber(s.KEff);
    r.KModePercent = ShownNumber(s.KMode);
    r.QMech = RecordedQMech(ShownNumber(s.QMech));
    r.VerdictC = VerdictFromName(s.VerdictC);
    r.VerdictTan = VerdictFromName(s.VerdictTan);
    r.VerdictK = VerdictFromName(s.VerdictK);
    r.Averaging = s.Averaging;
    r.OscLevelV = s.OscLevelV;
    r.BiasV = s.BiasV;
    r.FitR1Ohm = s.FitR1Ohm;
    r.FitL1H = s.FitL1H;
    r.FitC1F = s.FitC1F;
    r.FitC0F = s.FitC0F;
    r.FitFsKHz = s.FitFsKHz;
    r.FitFpKHz = s.FitFpKHz;
    r.Spectrum = s.Spectrum;
    return r;
}
