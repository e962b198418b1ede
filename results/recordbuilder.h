#pragma once
// The one way a record is made: from a measurement, the values its
// evaluation gave and the sample type in force. The window's "Add Measured
// Data", `results add` and `results import` of a diagram or a data table and
// `measure --record` all come here, so that the same sample gives the same
// record whichever way it reaches the database.

#include "quality/sampletype.h"
#include "quality/verdict.h"
#include "results/resultrecord.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct DataTableHeader;
struct Measurement;

// What the evaluation of a measurement gave; a value missing was not found
// (or is not there: "---" in the window).
struct MeasurementValues {
    QString Mode; // k31, k33, kt, k15, kp
    std::optional<double> SpotKHz;
    std::optional<double> CNF, TanDeltaE4, EpsRel;
    std::optional<double> FMinKHz, FMaxKHz, ZMinOhm, KEffPercent, KModePercent, QMech;
};

// The equivalent circuit fitted to the measurement's spectrum.
struct FitValues {
    double R1Ohm = 0, L1H = 0, C1F = 0, C0F = 0, FsKHz = 0, FpKHz = 0;
};

// The values a data table's header holds, as they stand; the mode is the
// trimmed text of its mode line.
MeasurementValues ValuesOfHeader(const DataTableHeader& h);

// Each value as the window shows it and the data table writes it: C with 6
// decimals, tan delta, eps and Q(mech) with none, frequencies with 3, the
// coupling factors with 2, |Z| at f(min) with the table's 8 significant
// digits. Evaluated values go into a record so, and the record of a
// measurement equals that of its saved files; a table's header values are
// taken as they stand.
MeasurementValues AsShown(const MeasurementValues& v);

// The record: a new id, the time (ms since 1970, UTC) and station; the
// sample's texts and geometry, the conditions, the values as given (a
// Q(mech) of 0 is missing; |Z|min only with an f(min)), the spectrum as a
// diagram's bytes, the fit if any.
ResultRecord RecordOf(const Measurement& m, const MeasurementValues& values, const QByteArray& diagram,
                      qint64 timeMs, const QString& station, const std::optional<FitValues>& fit = {});

// A sample type as a measurement was judged against it: its name, the
// nominal values and tolerances in force, and the three verdicts (none where
// not judged).
struct JudgedType {
    QString Name;
    double CNominalNF = 0, CTolNF = 0, TanNominalE4 = 0, TanTolE4 = 0, KNominalPercent = 0, KTolPercent = 0;
    std::optional<RecordVerdict> VerdictC, VerdictTan, VerdictK;
};
void ApplyJudgedType(ResultRecord& r, const JudgedType& type);

// The type's name and tolerances into the record, and the verdicts of its
// C, tan delta and keff against them (none where not judged), as the window
// judges them.
void ApplyRecordType(ResultRecord& r, const SampleType& type);
// A verdict as a record keeps it: none for "not judged".
std::optional<RecordVerdict> RecordVerdictOf(Verdict v);

// The record as a data table's header: its texts, geometry, spot frequency
// and results as the window's fields and labels show them, its time as an
// ISO date and time (what the Results page opens, `results open ID OUT.txt`).
DataTableHeader RecordSampleHeader(const ResultRecord& r);
