/*
 * Computes the figures of one quantity and, given a band, the share out of it and the capability.
 * AddCapability comes last because it works from the Mean, Sd, Min and Max already set.
 */
#include "results/resultstats.h"

#include <algorithm>
#include <cmath>

namespace {

// A standard deviation at most this share of the values' size is rounding,
// not spread: sums of squares of doubles lose some 1e-13 of it.
constexpr double kRoundingLevel = 1e-9;

} // namespace

ResultStats ComputeStats(const std::vector<double>& values, std::optional<ToleranceBand> band) {
    ResultStats s;
    s.N = static_cast<long long>(values.size());
    if (values.empty()) return s;
    double sum = 0;
    for (double v : values)
        sum += v;
    const double mean = sum / static_cast<double>(values.size());
    s.Mean = mean;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    s.Min = *lo;
    s.Max = *hi;
    if (values.size() > 1) {
        double squares = 0;
        for (double v : values)
            squares += (v - mean) * (v - mean);
        // Divided by n - 1: for 1, 2, 3 the squares sum to 2 and Sd is 1.
        s.Sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    }
    if (!band) return s;
    const auto out =
        std::count_if(values.begin(), values.end(), [&](double v) { return OutOfBand(v, *band); });
    s.OutShare = static_cast<double>(out) / static_cast<double>(values.size());
    AddCapability(s, *band);
    return s;
}

void AddCapability(ResultStats& s, const ToleranceBand& band) {
    s.Cp.reset();
    s.Cpk.reset();
    if (!s.Sd || !s.Mean || !s.Min || !s.Max) return;
    const double scale = std::max(std::abs(*s.Min), std::abs(*s.Max));
    // Written as a negated comparison so that a NaN deviation leaves Cp and Cpk empty too.
    if (!(*s.Sd > kRoundingLevel * scale)) return;
    const double lower = band.Nominal - band.Tolerance;
    const double upper = band.Nominal + band.Tolerance;
    s.Cp = (upper - lower) / (6 * *s.Sd);
    // The nearer limit decides: for 10 ± 3, mean 11 and Sd 0.5, Cp is 6 / 3 = 2 and Cpk is 2 / 1.5
    // = 1.33.
    s.Cpk = std::min(upper - *s.Mean, *s.Mean - lower) / (3 * *s.Sd);
}
