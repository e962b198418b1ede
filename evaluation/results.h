#pragma once
// The evaluation's values: the sample's electrode geometry and the results
// of the "Measurement" page.

#include <optional>

struct SampleGeometry {
    double ElectrodeDistanceMM = 0;
    double ElectrodeAreaMM2 = 0;
};

// The three that the tolerance check judges are empty while their labels
// show "---", so that no verdict outlives its value.
struct Results {
    // |Z| and theta at the spot frequency
    double SpotZ = 0;
    double SpotTheta = 0;
    std::optional<double> CapacitanceNF;
    std::optional<double> LossTangentE4;
    double PermittivityRel = 0;
    // the last resonance search: f(min), f(max) and |Z| at f(min)
    double FoundMin = 0;
    double FoundMax = 0;
    double FoundMinZ = 0;
    // the frequencies of the "MIN" and "MAX" markers
    double FMinKHz = 0;
    double FMaxKHz = 0;
    std::optional<double> KEffPercent;
    double KModePercent = 0;
    double QMech = 0;
};
