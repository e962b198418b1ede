#pragma once
// One measured sample as the results database keeps it: who, what and when,
// the sample type with the tolerances in force, the results and verdicts, the
// fit when one was made, and the spectrum (the diagram's bytes). A value the
// window shows as "---" is missing here and stored as NULL, never as 0.

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

enum class RecordVerdict { OK, Defect };

struct ResultRecord {
    QString Id;        // a UUID made on the station, so a repeated delivery is one record
    qint64 TimeMs = 0; // milliseconds since 1970, UTC
    QString Station;   // host name
    QString Operator;
    QString Material;
    QString Sample;
    QString Notes;
    QString Type; // the sample type and its tolerances in force
    std::optional<double> CNominalNF, CTolNF, TanNominalE4, TanTolE4, KNominalPercent, KTolPercent;
    QString Mode;  // k31, k33, kt, k15, kp
    QString Shape; // the geometry
    std::optional<double> DistanceMM, AreaMM2;
    std::optional<double> SpotKHz, CNF, TanDeltaE4, EpsRel;
    std::optional<double> FMinKHz, FMaxKHz, ZMinOhm, KEffPercent, KModePercent, QMech;
    std::optional<RecordVerdict> VerdictC, VerdictTan, VerdictK;
    std::optional<int> Averaging;
    std::optional<double> OscLevelV, BiasV;
    std::optional<double> FitR1Ohm, FitL1H, FitC1F, FitC0F, FitFsKHz, FitFpKHz; // equivalent circuit
    QByteArray Spectrum; // the diagram file's bytes; empty for none
    QString Source;      // the file a record was imported from
    QString SourceHash;  // BLAKE2b-256 of that file's bytes; empty for a measured record

    bool operator==(const ResultRecord&) const = default;
};

// A new record id: a time-ordered UUID (version 7) without braces.
QString NewRecordId();
// Q(mech) as a record keeps it: the evaluation's 0 means "cannot be computed"
// (no capacitance measured, or a manual pick before any search) and is kept
// as missing, so that it never enters a statistic as a quality of 0.
std::optional<double> RecordedQMech(std::optional<double> qMech);
// This station's name for the records: the host name.
QString StationName();

// "OK", "DEFECT"; and back (anything else: none).
QString VerdictName(RecordVerdict v);
std::optional<RecordVerdict> VerdictFromName(const QString& text);
// DEFECT when any verdict is DEFECT, OK when at least one is OK and none
// DEFECT, none when nothing was judged.
std::optional<RecordVerdict> OverallVerdict(const ResultRecord& r);

// The fields of a record by their names: the database column, the key of
// --json and the column of --csv. Numbers keep the names quarvex-cli
// evaluate gives them (c_nF, keff_percent, ...). Id, time, spectrum and
// source are handled apart.
using RecordMember =
    std::variant<QString ResultRecord::*, std::optional<double> ResultRecord::*,
                 std::optional<int> ResultRecord::*, std::optional<RecordVerdict> ResultRecord::*>;
struct RecordField {
    const char* Key;
    RecordMember Member;
};
const std::vector<RecordField>& RecordFields();
// The field of that key (the column's lower-case name also matches); null for none.
const RecordField* FindRecordField(const QString& key);
// The column name of a field: its key in lower case (PostgreSQL folds names).
QString ColumnName(const RecordField& f);

// Why a record cannot be stored as it is: the first of its text fields
// holding a control character other than tab (a NUL, a line break), named
// by its key ("sample", ... "source") with that character; empty when none.
// A server refuses some of them, and none belongs in a one-line field.
QString RecordTextProblem(const ResultRecord& r);
// Why a record cannot be stored as it is: RecordTextProblem, else the first
// number field that is not finite (an infinite C of a damaged file), named by
// its key with its value ("the c_nF value -inf is not a finite number").
// Statistics of an infinity or NaN mean nothing, and JSON cannot hold them.
QString RecordProblem(const ResultRecord& r);

// The content hash of an imported file: BLAKE2b-256 of its bytes, in hex
// (as safe as SHA-256 against collisions, over twice as fast here).
QString ContentHash(const QByteArray& bytes);
