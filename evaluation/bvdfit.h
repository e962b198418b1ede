#pragma once
// The equivalent circuit of one resonance: C0 in parallel with the series
// branch R1, L1, C1 (Butterworth-Van Dyke), fitted to the measured complex
// impedance inside a frequency window. A closed-form start from the
// conductance and resistance peaks, refined by a Levenberg-Marquardt fit of
// the complex admittance. The fitted circuit gives the resonance frequencies
// between the measured points, Q(mech) and the coupling factors.

#include "chart/chartmodel.h"
#include "evaluation/coupling.h"
#include "evaluation/planarcoupling.h"

#include <complex>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

struct Measurement;

struct BvdCircuit {
    double R1 = 0; // Ohm
    double L1 = 0; // H
    double C1 = 0; // F
    double C0 = 0; // F
    // Dielectric loss of C0 (its conductance is w C0 tan delta). Fitted along
    // with the four elements: without it the loss near the antiresonance
    // pulls R1 and fp off on real ceramics.
    double TanDelta = 0;
};

// Impedance of the circuit at f (Hz).
std::complex<double> BvdImpedance(const BvdCircuit& c, double fHz);

struct BvdFitRequest {
    double FromKHz = 0; // only points strictly inside the window count
    double ToKHz = 0;
    VibrationMode Mode = VibrationMode::kt;
    double Poisson = kDefaultPoissonRatio; // for kp
};

struct BvdFit {
    BvdCircuit Circuit;
    BvdCircuit Start; // the closed-form start of the fit
    double FsKHz = 0; // series resonance of the circuit, 1 / (2 pi sqrt(L1 C1))
    double FpKHz = 0; // parallel resonance, fs sqrt(1 + C1 / C0)
    double FmKHz = 0; // |Z| minimum of the fitted curve
    double FnKHz = 0; // |Z| maximum of the fitted curve
    double ZmOhm = 0; // |Z| at fm and fn
    double ZnOhm = 0;
    double QmModel = 0; // 1 / (2 pi fs R1 C1)
    // fs over the 3 dB bandwidth of the measured conductance peak; empty
    // when a half-power point lies outside the window.
    std::optional<double> QmBandwidth;
    double KEffPercent = 0; // sqrt(1 - fs^2 / fp^2)
    // The coupling factor of the mode from fs and fp (kp: the Bessel
    // relation); empty outside the formula's domain.
    std::optional<double> KModePercent;
    std::optional<double> KpApproxPercent; // kp only: the 2.51 approximation
    double RelativeRms = 0;                // |Y fit - Y measured| over |Y measured|, rms
    int Points = 0;
    int Evaluations = 0;
};

// Why there is no fit, as the text shown instead of results.
class BvdFitRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int kBvdMinPoints = 8;
inline constexpr const char* kBvdTooFewPoints =
    "Too few measured points in the window for a fit (at least 8 needed).";
inline constexpr const char* kBvdNoResonance =
    "No resonance in the window: no conductance peak with an antiresonance above it.";
inline constexpr const char* kBvdNoConvergence =
    "The fit did not converge; try a narrower window around one resonance.";
inline constexpr const char* kBvdMismatch = "The |Z| and theta traces do not have the same points.";

// Fits the circuit to |Z| (Ohm, series 3) and theta (degrees, series 4)
// against frequency (kHz). Throws BvdFitRefused.
BvdFit FitBvd(std::span<const TFastPoint> absZ, std::span<const TFastPoint> thetaDeg,
              const BvdFitRequest& request);
// The same on a measurement's spectrum (its spot reading takes no part).
BvdFit FitBvd(const Measurement& m, const BvdFitRequest& request);

// The fitted curve as (kHz, |Z| Ohm) and (kHz, theta degrees), n points
// evenly across the window.
struct BvdCurve {
    std::vector<TFastPoint> AbsZ;
    std::vector<TFastPoint> ThetaDeg;
};
BvdCurve BvdCurvePoints(const BvdCircuit& c, double fromKHz, double toKHz, int n);
