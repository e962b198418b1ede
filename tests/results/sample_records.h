#pragma once
// Records for the database tests: one with every field filled, one with
// every missing value missing.
#include "results/resultrecord.h"

#include <QDateTime>

inline ResultRecord FullRecord() {
    ResultRecord r;
    r.Id = NewRecordId();
    r.TimeMs = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 589), Qt::UTC).toMSecsSinceEpoch();
    r.Station = "lab-2";
    r.Operator = "A. Meier";
    r.Material = "PZT-A";
    r.Sample = "disc 7/12";
    r.Notes = "after poling";
    r.Type = "PZT-A 10x1";
    r.CNominalNF = 1.25;
    r.CTolNF = 0.125;
    r.TanNominalE4 = 150;
    r.TanTolE4 = 30;
    r.KNominalPercent = 47.5;
    r.KTolPercent = 2.5;
    r.Mode = "kt";
    r.Shape = "disc";
    r.DistanceMM = 1.0;
    r.AreaMM2 = 78.5398;
    r.SpotKHz = 1.0;
    r.CNF = 1.2345678;
    r.TanDeltaE4 = 143.25;
    r.EpsRel = 1776.3;
    r.FMinKHz = 2031.125;
    r.FMaxKHz = 2280.5;
    r.ZMinOhm = 0.987654321;
    r.KEffPercent = 45.678;
    r.KModePercent = 48.9;
    r.QMech = 81.25;
    r.VerdictC = RecordVerdict::OK;
    r.VerdictTan = RecordVerdict::OK;
    r.VerdictK = RecordVerdict::Defect;
    r.Averaging = 16;
    r.OscLevelV = 0.5;
    r.BiasV = -2.0;
    r.FitR1Ohm = 1.5;
    r.FitL1H = 2.5e-3;
    r.FitC1F = 3.25e-12;
    r.FitC0F = 1.1e-9;
    r.FitFsKHz = 2031.0;
    r.FitFpKHz = 2281.0;
    static constexpr char kBytes[] = "FG1.0f\0\x01\x02\xff binary";
    r.Spectrum = QByteArray(kBytes, sizeof kBytes - 1); // the NUL inside too
    r.Source = "/data/disc7.txt";
    r.SourceHash = ContentHash("disc 7");
    return r;
}

// Nothing measured but the time and the id: every number and verdict missing.
inline ResultRecord EmptyRecord() {
    ResultRecord r;
    r.Id = NewRecordId();
    r.TimeMs = 1;
    return r;
}
