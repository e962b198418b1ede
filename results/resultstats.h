#pragma once
// The statistics of one quantity over a set of records: n, mean, standard
// deviation, extremes, and the process capability against the sample type's
// tolerance.

#include <optional>
#include <vector>

// nominal ± tolerance, the tolerance absolute in the quantity's unit; a
// value on a limit is out of tolerance, as the verdicts count it.
struct ToleranceBand {
    double Nominal = 0;
    double Tolerance = 0;
};

// Whether a value lies out of the band; a value on a limit is out.
inline bool OutOfBand(double value, const ToleranceBand& band) {
    return value <= band.Nominal - band.Tolerance || value >= band.Nominal + band.Tolerance;
}

struct ResultStats {
    long long N = 0;
    std::optional<double> Mean, Sd, Min, Max; // Sd: sample standard deviation, from two values on
    std::optional<double> Cp, Cpk;            // with a band and a standard deviation above 0
    std::optional<double> OutShare;           // share (0 to 1) out of tolerance, with a band
};

ResultStats ComputeStats(const std::vector<double>& values, std::optional<ToleranceBand> band);

// Cp and Cpk of the figures against the band, the one definition for every
// back end: none while the standard deviation is nil or at the rounding level
// of the values (equal values give some 1e-16, and Cp 1e16 means nothing).
void AddCapability(ResultStats& s, const ToleranceBand& band);
