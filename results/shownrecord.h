#pragma once
// The record of the sample as the window shows it when "Add Measured Data"
// is pressed: the texts of its fields and labels go in, a ResultRecord comes
// out. A number shown as "---" (or not readable) is missing, never 0.

#include "results/resultrecord.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct ShownSample {
    // the "Sample" page
    QString Operator, Material, Sample, Notes;
    QString Shape, DistanceMM, AreaMM2, SpotKHz;
    // the result labels and the mode's caption (e.g. "kt         [%]")
    QString ModeCaption;
    QString C, TanDelta, Eps, FMin, FMax, KEff, KMode, QMech;
    std::optional<double> ZMinOhm; // |Z| at f(min), when a resonance was found
    // the quality area: the selected type ("none" for none), its tolerances
    // as the fields show them and the three verdict labels
    QString Type;
    QString CapNominal, CapTol, TanNominal, TanTol, KNominal, KTol;
    QString VerdictC, VerdictTan, VerdictK;
    // the analyzer's settings of the measurement
    std::optional<int> Averaging;
    std::optional<double> OscLevelV, BiasV;
    QByteArray Spectrum; // the measurement chart as a diagram's bytes
    // the equivalent-circuit fit made for this spectrum, if any
    std::optional<double> FitR1Ohm, FitL1H, FitC1F, FitC0F, FitFsKHz, FitFpKHz;
};

// A number as a field or label shows it ("." or "," as the decimal mark);
// none for "---", an empty or an unreadable text.
std::optional<double> ShownNumber(const QString& text);

// The record with a new id, the given time (ms since 1970, UTC) and station.
ResultRecord RecordFromShown(const ShownSample& s, qint64 timeMs, const QString& station);
