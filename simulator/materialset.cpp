#include "simulator/materialset.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sim {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double kEps0 = 8.8541878128e-12;

// The root of f between lo and hi, where f changes its sign.
template <class F> double Root(F f, double lo, double hi) {
    const bool rising = f(lo) < 0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((f(mid) < 0) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// eta J0(eta) - (1 - sigma) J1(eta): the radial modes of a free disc are its
// zeros.
double Radial(double eta, double sigma) {
    return eta * std::cyl_bessel_j(0.0, eta) - (1 - sigma) * std::cyl_bessel_j(1.0, eta);
}

// kp of a disc whose parallel resonance lies at x = eta1 fp / fs.
double PlanarK(double x, double sigma) {
    const double r = ((1 - sigma) * std::cyl_bessel_j(1.0, x) - x * std::cyl_bessel_j(0.0, x)) /
                     ((1 + sigma) * std::cyl_bessel_j(1.0, x));
    return std::sqrt(r / (1 + r));
}

// A sample whose modes have these series frequencies and Q, the first its
// effective coupling chosen so that the whole circuit's first antiresonance
// lies at fp, C0 so that the capacitance far below all modes is cFree and its
// loss tangent the material's.
Sample Calibrated(const std::string& name, const std::string& text, const SimulatedMaterial& m, double fs,
                  double fp, double cFree, std::vector<Mode> more) {
    Sample s;
    s.Name = name;
    s.Description = text;
    s.C0 = 1;
    s.TanDelta = m.TanDelta;
    s.Modes = {{fs, 0.5, m.QMech}};
    s.Modes.insert(s.Modes.end(), more.begin(), more.end());
    const double k = Root(
        [&](double k) {
            Sample t = s;
            t.Modes[0].Coupling = k;
            return AntiresonanceHz(t)[0] - fp;
        },
        1e-3, 0.99);
    s.Modes[0].Coupling = k;
    s.C0 = cFree / LowFrequencyCapacitance(s);
    // the loss sits in C0 alone; far below the modes it is the material's
    // tan delta of the whole free capacitance
    s.TanDelta = m.TanDelta * cFree / s.C0;
    return s;
}

} // namespace

double SimulatedMaterial::Poisson() const {
    return -S12E / S11E;
}

double SimulatedMaterial::K31() const {
    return std::abs(D31) / std::sqrt(S11E * Eps33T * kEps0);
}

double SimulatedMaterial::Kp() const {
    return K31() * std::sqrt(2 / (1 - Poisson()));
}

double SimulatedMaterial::K33() const {
    return D33 / std::sqrt(S33E * Eps33T * kEps0);
}

SimulatedMaterial MaterialOfSet() {
    return {};
}

std::vector<std::string> MaterialSetNames() {
    return {"material-disc", "material-bar", "material-rod", "material-plate"};
}

SetSample MaterialSetSample(const std::string& preset) {
    const SimulatedMaterial m = MaterialOfSet();
    const double rho = m.Density;
    SetSample s;
    s.Preset = preset;
    if (preset == "material-disc") {
        // radial mode: fs = eta1 / (pi D) / sqrt(rho s11E (1 - sigma²)); fp from
        // the planar frequency equation at kp; the overtone at eta2 / eta1 fs
        s.Shape = SetShape::Disc;
        s.DiameterMM = 10;
        s.ThicknessMM = 1;
        const double d = s.DiameterMM * 1e-3, t = s.ThicknessMM * 1e-3, sigma = m.Poisson();
        const double eta1 = Root([&](double e) { return Radial(e, sigma); }, 0.5, 2.404825557695773);
        const double eta2 =
            Root([&](double e) { return Radial(e, sigma); }, 3.8317059702075125, 5.520078110286311);
        s.FsHz = eta1 / (pi * d) / std::sqrt(rho * m.S11E * (1 - sigma * sigma));
        const double x =
            Root([&](double x) { return PlanarK(x, sigma) - m.Kp(); }, eta1 * (1 + 1e-9), 3.8317);
        s.FpHz = s.FsHz * x / eta1;
        s.OvertoneHz = s.FsHz * eta2 / eta1;
        s.FreeCapacitanceF = m.Eps33T * kEps0 * pi * d * d / 4 / t;
        s.Model =
            Calibrated(preset, "disc 10 mm x 1 mm of the simulated material: radial mode and its overtone", m,
                       s.FsHz, s.FpHz, s.FreeCapacitanceF, {{s.OvertoneHz, 0.2, m.QMech}});
    } else if (preset == "material-bar") {
        // length mode: fs = 1 / (2 l sqrt(rho s11E)); k31²/(1 - k31²) =
        // (pi/2)(fp/fs) tan((pi/2)(fp - fs)/fs)
        s.Shape = SetShape::Bar;
        s.LengthMM = 15;
        s.WidthMM = 3;
        s.ThicknessMM = 1;
        const double l = s.LengthMM * 1e-3, k2 = m.K31() * m.K31();
        s.FsHz = 1 / (2 * l * std::sqrt(rho * m.S11E));
        const double fs = s.FsHz;
        s.FpHz = Root(
            [&](double fp) { return pi / 2 * fp / fs * std::tan(pi / 2 * (fp - fs) / fs) - k2 / (1 - k2); },
            fs * (1 + 1e-9), 1.9 * fs);
        s.FreeCapacitanceF = m.Eps33T * kEps0 * l * s.WidthMM * 1e-3 / (s.ThicknessMM * 1e-3);
        s.Model = Calibrated(preset, "bar 15 x 3 x 1 mm of the simulated material: length mode", m, s.FsHz,
                             s.FpHz, s.FreeCapacitanceF, {});
    } else if (preset == "material-rod") {
        // length mode along the poling: fp = 1 / (2 l sqrt(rho s33D)), s33D =
        // s33E (1 - k33²); k33² = (pi/2)(fs/fp) tan((pi/2)(fp - fs)/fp)
        s.Shape = SetShape::Rod;
        s.LengthMM = 15;
        s.DiameterMM = 6;
        const double l = s.LengthMM * 1e-3, d = s.DiameterMM * 1e-3, k2 = m.K33() * m.K33();
        s.FpHz = 1 / (2 * l * std::sqrt(rho * m.S33E * (1 - k2)));
        const double fp = s.FpHz;
        s.FsHz = Root([&](double fs) { return pi / 2 * fs / fp * std::tan(pi / 2 * (fp - fs) / fp) - k2; },
                      1e-3 * fp, fp * (1 - 1e-9));
        s.FreeCapacitanceF = m.Eps33T * kEps0 * pi * d * d / 4 / l;
        s.Model =
            Calibrated(preset, "rod 15 mm x 6 mm of the simulated material: length mode along the poling", m,
                       s.FsHz, s.FpHz, s.FreeCapacitanceF, {});
    } else if (preset == "material-plate") {
        // thickness mode: fp = sqrt(c33D / rho) / (2 t); kt² as k33²
        s.Shape = SetShape::Plate;
        s.ThicknessMM = 1;
        s.AreaMM2 = 100;
        const double t = s.ThicknessMM * 1e-3, k2 = m.Kt * m.Kt;
        s.FpHz = std::sqrt(m.C33D / rho) / (2 * t);
        const double fp = s.FpHz;
        s.FsHz = Root([&](double fs) { return pi / 2 * fs / fp * std::tan(pi / 2 * (fp - fs) / fp) - k2; },
                      1e-3 * fp, fp * (1 - 1e-9));
        s.FreeCapacitanceF = m.Eps33T * kEps0 * s.AreaMM2 * 1e-6 / t;
        s.Model = Calibrated(preset, "plate 10 x 10 x 1 mm of the simulated material: thickness mode", m,
                             s.FsHz, s.FpHz, s.FreeCapacitanceF, {});
    } else {
        throw std::invalid_argument("unknown sample of the material set: " + preset);
    }
    return s;
}

} // namespace sim
