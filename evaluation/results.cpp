/*
 * Maps a result item to the value and the decimals of its label. Values held as optionals are
 * passed on as they are; the plain doubles count only while their bit in Shown is set.
 */
#include "evaluation/results.h"

std::optional<double> ShownValue(const Results& r, ResultItem item) {
    const auto ifShown = [&](double value) { return r.Shown & item ? std::optional(value) : std::nullopt; };
    switch (item) {
    case kResultCapacitance:
        return r.CapacitanceNF;
    case kResultLossTangent:
        return r.LossTangentE4;
    case kResultPermittivity:
        return ifShown(r.PermittivityRel);
    case kResultFMin:
        return r.ShownFMinKHz;
    case kResultFMax:
        return r.ShownFMaxKHz;
    case kResultKEff:
        return r.KEffPercent;
    case kResultKMode:
        return ifShown(r.KModePercent);
    case kResultQMech:
        return ifShown(r.QMech);
    // A combination of bits such as kJudgedResults matches no case and gives nothing.
    default:
        return std::nullopt;
    }
}

int ResultDecimals(ResultItem item) {
    switch (item) {
    case kResultCapacitance:
        return 6;
    case kResultFMin:
    case kResultFMax:
        return 3;
    case kResultKEff:
    case kResultKMode:
        return 2;
    default:
        return 0;
    }
}
