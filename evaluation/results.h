#pragma once
// The evaluation's values: the sample's electrode geometry and the results
// of the "Measurement" page.

#include <optional>

struct SampleGeometry {
    double ElectrodeDistanceMM = 0;
    double ElectrodeAreaMM2 = 0;
};
// The geometry the "Sample" page's fields hold at start.
constexpr double kStartDistanceMM = 1.0;
constexpr double kStartAreaMM2 = 100.0;

// The result labels of the "Measurement" page, one bit each.
enum ResultItem : unsigned {
    kResultCapacitance = 1u << 0,  // C [nF], 6 decimals
    kResultLossTangent = 1u << 1,  // tan delta [1e-4], 0 decimals
    kResultPermittivity = 1u << 2, // eps(rel), 0 decimals
    kResultFMin = 1u << 3,         // f(min) [kHz], 3 decimals
    kResultFMax = 1u << 4,         // f(max) [kHz], 3 decimals
    kResultKEff = 1u << 5,         // keff [%], 2 decimals
    kResultKMode = 1u << 6,        // the mode's coupling factor [%], 2 decimals
    kResultQMech = 1u << 7,        // Q(mech), 0 decimals
    kAllResults = (1u << 8) - 1,
    kJudgedResults = kResultCapacitance | kResultLossTangent | kResultKEff,
};

// The values behind the result labels; a label shows "---" for a value that
// is not there. The three that the tolerance check judges are empty while
// their labels show "---", so that no verdict outlives its value.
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
    // f(min) and f(max) as the labels show them: the lower and the higher
    // frequency of the last coupling, or the first click of a manual pick
    std::optional<double> ShownFMinKHz;
    std::optional<double> ShownFMaxKHz;
    // Which of eps(rel), the mode's coupling factor and Q(mech) the labels
    // show (ResultItem bits); their values are 0 while they show "---".
    unsigned Shown = 0;
};

// What the label of one result shows for these values: the number with the
// label's decimals, or "---".
std::optional<double> ShownValue(const Results& r, ResultItem item);
int ResultDecimals(ResultItem item);
