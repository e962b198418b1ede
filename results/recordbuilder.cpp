/*
 * Converts between measured values, result records and data table headers. Evaluated values go
 * through AsShown before RecordOf, which stores what it is given without rounding; values read by
 * ValuesOfHeader go to RecordOf directly. The sample type is added afterwards, either judged here
 * by ApplyRecordType or copied with its verdicts by ApplyJudgedType. RecordSampleHeader goes the
 * other way and writes a record with the decimals AsShown rounds to, so the two must change
 * together.
 */
#include "results/recordbuilder.h"

#include "base/fieldnumber.h"
#include "base/misc.h"
#include "measurement/measurement.h"
#include "quality/verdict.h"
#include "records/datatable.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

// The number a text of `decimals` decimals shows, read back. A number that
// is not finite stays as it is, not missing: a record of it is refused
// (RecordProblem), naming the field.
std::optional<double> Shown(std::optional<double> v, int decimals) {
    if (!v || !std::isfinite(*v)) return v;
    // Going through the text makes the stored number equal the displayed one: 12.34567 with 3
    // decimals becomes "12.346" and then 12.346.
    return FieldReal(FormatFixed(1, decimals, *v));
}

std::optional<double> TableShown(std::optional<double> v) {
    if (!v || !std::isfinite(*v)) return v;
    return FieldReal(TableNumber(*v));
}

} // namespace

// ZMinOhm is not filled from the header, so a record made from these values has no |Z| minimum.
MeasurementValues ValuesOfHeader(const DataTableHeader& h) {
    MeasurementValues v;
    v.Mode = h.ModeName.trimmed();
    v.SpotKHz = CaptionValue(h.SpotKHz);
    v.CNF = CaptionValue(h.Capacity);
    v.TanDeltaE4 = CaptionValue(h.LossTangent);
    v.EpsRel = CaptionValue(h.Permittivity);
    v.FMinKHz = CaptionValue(h.FMin);
    v.FMaxKHz = CaptionValue(h.FMax);
    v.KEffPercent = CaptionValue(h.KEff);
    v.KModePercent = CaptionValue(h.KMode);
    v.QMech = CaptionValue(h.QMech);
    return v;
}

MeasurementValues AsShown(const MeasurementValues& v) {
    // Starts from a copy so that Mode, which needs no rounding, is carried over.
    MeasurementValues s = v;
    s.SpotKHz = Shown(v.SpotKHz, 3);
    s.CNF = Shown(v.CNF, 6);
    s.TanDeltaE4 = Shown(v.TanDeltaE4, 0);
    s.EpsRel = Shown(v.EpsRel, 0);
    s.FMinKHz = Shown(v.FMinKHz, 3);
    s.FMaxKHz = Shown(v.FMaxKHz, 3);
    s.ZMinOhm = TableShown(v.ZMinOhm);
    s.KEffPercent = Shown(v.KEffPercent, 2);
    s.KModePercent = Shown(v.KModePercent, 2);
    s.QMech = Shown(v.QMech, 0);
    return s;
}

// Leaves the type, its tolerances and verdicts, and the source fields untouched; they are for the
// caller to add. Each call draws a new id, so two calls for one measurement give two different
// records.
ResultRecord RecordOf(const Measurement& m, const MeasurementValues& values, const QByteArray& diagram,
                      qint64 timeMs, const QString& station, const std::optional<FitValues>& fit) {
    const MeasurementValues& v = values;
    ResultRecord r;
    r.Id = NewRecordId();
    r.TimeMs = timeMs;
    r.Station = station;
    r.Operator = m.Sample.Operator;
    r.Material = m.Sample.Material;
    r.Sample = m.Sample.Name;
    r.Notes = m.Sample.Notes;
    r.Mode = v.Mode;
    r.Shape = m.Sample.Shape;
    r.DistanceMM = m.Sample.DistanceMM;
    r.AreaMM2 = m.Sample.AreaMM2;
    r.SpotKHz = v.SpotKHz;
    r.CNF = v.CNF;
    r.TanDeltaE4 = v.TanDeltaE4;
    r.EpsRel = v.EpsRel;
    r.FMinKHz = v.FMinKHz;
    r.FMaxKHz = v.FMaxKHz;
    r.ZMinOhm = v.FMinKHz ? v.ZMinOhm : std::nullopt;
    r.KEffPercent = v.KEffPercent;
    r.KModePercent = v.KModePercent;
    r.QMech = RecordedQMech(v.QMech);
    const MeasurementConditions& c = m.Conditions;
    r.Averaging = c.Averaging;
    r.OscLevelV = c.OscLevelV;
    r.BiasV = c.BiasV;
    // Without a fit the record's fit fields keep their initial state.
    if (fit) {
        r.FitR1Ohm = fit->R1Ohm;
        r.FitL1H = fit->L1H;
        r.FitC1F = fit->C1F;
        r.FitC0F = fit->C0F;
        r.FitFsKHz = fit->FsKHz;
        r.FitFpKHz = fit->FpKHz;
    }
    r.Spectrum = diagram;
    return r;
}

// Copies the verdicts as they were reached, without judging the record's values again.
void ApplyJudgedType(ResultRecord& r, const JudgedType& t) {
    r.Type = t.Name;
    r.CNominalNF = t.CNominalNF;
    r.CTolNF = t.CTolNF;
    r.TanNominalE4 = t.TanNominalE4;
    r.TanTolE4 = t.TanTolE4;
    r.KNominalPercent = t.KNominalPercent;
    r.KTolPercent = t.KTolPercent;
    r.VerdictC = t.VerdictC;
    r.VerdictTan = t.VerdictTan;
    r.VerdictK = t.VerdictK;
}

// Judges the values already in the record, so RecordOf has to fill C, tan delta and keff first.
// Everything is gathered in a local JudgedType, so an exception from FieldReal leaves the record
// as it was.
void ApplyRecordType(ResultRecord& r, const SampleType& type) {
    const auto value = [](const QString& text) { return FieldReal(text.toStdString()); };
    JudgedType t;
    t.Name = type.Name;
    t.CNominalNF = value(type.CapNominal);
    t.CTolNF = value(type.CapTol);
    t.TanNominalE4 = value(type.TanNominal);
    t.TanTolE4 = value(type.TanTol);
    t.KNominalPercent = value(type.KNominal);
    t.KTolPercent = value(type.KTol);
    t.VerdictC = RecordVerdictOf(Judge(r.CNF, t.CNominalNF, t.CTolNF));
    t.VerdictTan = RecordVerdictOf(Judge(r.TanDeltaE4, t.TanNominalE4, t.TanTolE4));
    t.VerdictK = RecordVerdictOf(Judge(r.KEffPercent, t.KNominalPercent, t.KTolPercent));
    ApplyJudgedType(r, t);
}

// Whatever is neither OK nor Defect becomes no verdict.
std::optional<RecordVerdict> RecordVerdictOf(Verdict v) {
    if (v == Verdict::OK) return RecordVerdict::OK;
    if (v == Verdict::Defect) return RecordVerdict::Defect;
    return std::nullopt;
}

namespace {

QString HeaderNumber(const std::optional<double>& v, int decimals) {
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("---");
}

// Writes the fewest digits that read back as the same double, so 0.1 stays "0.1" and nothing is
// lost to rounding. Unlike HeaderNumber, a missing value gives an empty text instead of dashes.
QString HeaderShortest(const std::optional<double>& v) {
    return v ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : QString();
}

} // namespace

DataTableHeader RecordSampleHeader(const ResultRecord& r) {
    DataTableHeader h;
    // The stored time is UTC, but this QDateTime is in local time, so date and time follow the
    // time zone of the computer showing them.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(r.TimeMs);
    h.Date = t.toString(QStringLiteral("yyyy-MM-dd"));
    h.Time = t.toString(QStringLiteral("HH:mm:ss"));
    h.Operator = r.Operator;
    h.Material = r.Material;
    h.SampleName = r.Sample;
    h.Notes = r.Notes;
    h.Geometry = r.Shape;
    h.DistanceMM = HeaderShortest(r.DistanceMM);
    h.AreaMM2 = HeaderShortest(r.AreaMM2);
    h.SpotKHz = HeaderShortest(r.SpotKHz);
    h.Capacity = HeaderNumber(r.CNF, 6);
    h.LossTangent = HeaderNumber(r.TanDeltaE4, 0);
    h.Permittivity = HeaderNumber(r.EpsRel, 0);
    h.FMin = HeaderNumber(r.FMinKHz, 3);
    h.FMax = HeaderNumber(r.FMaxKHz, 3);
    h.KEff = HeaderNumber(r.KEffPercent, 2);
    // Exactly four characters: "kt" gets two spaces, and a longer text is cut. ValuesOfHeader
    // trims the padding off again.
    h.ModeName = r.Mode.leftJustified(4, ' ', true);
    h.KMode = HeaderNumber(r.KModePercent, 2);
    h.QMech = HeaderNumber(r.QMech, 0);
    return h;
}
