#pragma once
// The quality area's state: the selected sample type's nominal values and
// tolerances, which the verdicts judge against.

#include <QString>
#include <cstdint>

struct QualityState {
    double QcCapNominal = 0;
    double QcCapTol = 0;
    double QcTanNominal = 0;
    double QcTanTol = 0;
    double QcKNominal = 0;
    double QcKTol = 0;
    QString HullCurveFile;
    // The program's pseudo-random generator, seeded with 0 at start and never
    // reseeded; it numbers sample types added without a name.
    std::uint32_t RandSeed = 0;
};
