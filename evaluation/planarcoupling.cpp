#include "evaluation/planarcoupling.h"

#include <cmath>

namespace {

// eta J0(eta) - (1 - sigma) J1(eta); positive near 0, negative at the first zero of J0.
double RadialEquation(double eta, double poisson) {
    return eta * std::cyl_bessel_j(0.0, eta) - (1 - poisson) * std::cyl_bessel_j(1.0, eta);
}

bool UsablePoisson(double poisson) {
    return poisson >= 0 && poisson < 0.5;
}

} // namespace

double PlanarRoot(double poisson) {
    double lo = 0.5, hi = 2.404825557695773; // first zero of J0
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (RadialEquation(mid, poisson) > 0)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

std::optional<double> PlanarCouplingBessel(double fs, double fp, double poisson) {
    if (!UsablePoisson(poisson) || !(fs > 0) || !(fp > fs) || !std::isfinite(fp)) return std::nullopt;
    const double x = PlanarRoot(poisson) * fp / fs;
    // J1 has its first zero at 3.8317; beyond it the relation no longer
    // describes the first radial mode.
    if (x >= 3.8317) return std::nullopt;
    const double j1 = std::cyl_bessel_j(1.0, x);
    const double ratio = ((1 - poisson) * j1 - x * std::cyl_bessel_j(0.0, x)) / ((1 + poisson) * j1);
    if (!(ratio >= 0) || !std::isfinite(ratio)) return std::nullopt;
    return std::sqrt(ratio / (1 + ratio));
}
