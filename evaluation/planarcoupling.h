#pragma once
// The planar coupling factor kp of a thin disc from its series and parallel
// resonance, by the disc's radial frequency equation (Bessel functions) for a
// given Poisson ratio. The "2.51" approximation of the mode list is the small
// Poisson-ratio-0.31 form of the same relation.

#include <optional>

constexpr double kDefaultPoissonRatio = 0.31;

// The lowest positive root eta1 of eta J0(eta) = (1 - sigma) J1(eta): the
// radial resonance of a disc in units of its radius and sound speed.
// sigma in [0, 0.5).
double PlanarRoot(double poisson);

// kp (0..1) from fs < fp with kp^2 / (1 - kp^2) = ((1 - sigma) J1(x) - x J0(x)) / ((1 + sigma) J1(x)),
// x = eta1 fp / fs. Empty when the ratio of the frequencies leaves the formula's
// domain (or fs, fp, sigma are unusable).
std::optional<double> PlanarCouplingBessel(double fs, double fp, double poisson);
