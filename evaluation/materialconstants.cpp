/*
 * Computes piezoelectric material constants from a resonator's series and parallel resonance,
 * density and dimensions, and merges the results of several resonators. ComputeResonatorConstants
 * checks density and frequencies first, then passes the input to the function for its shape, which
 * converts millimetres to metres, derives the coupling factor and from it the elastic and, where a
 * permittivity is at hand, the piezoelectric constants. Input that cannot give a result throws
 * MaterialInputError, while a missing capacitance only leaves constants out and adds a note.
 * CombineCard then gathers equal symbols across resonators into mean and spread.
 */
#include "evaluation/materialconstants.h"

#include "base/misc.h"
#include "evaluation/coupling.h"
#include "evaluation/planarcoupling.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// Units by symbol, with "1" for a pure number. The map is sorted by key, so it cannot serve for
// the display order; MaterialSymbols holds that. A new symbol needs an entry in both.
const std::map<std::string_view, std::string_view>& Units() {
    static const std::map<std::string_view, std::string_view> units{
        {"kp", "1"},      {"k31", "1"},     {"k33", "1"},       {"kt", "1"},      {"k15", "1"},
        {"sigma", "1"},   {"s11E", "m²/N"}, {"s11D", "m²/N"},   {"s33E", "m²/N"}, {"s33D", "m²/N"},
        {"s55E", "m²/N"}, {"c33D", "N/m²"}, {"c55D", "N/m²"},   {"d31", "C/N"},   {"d33", "C/N"},
        {"d15", "C/N"},   {"g31", "V·m/N"}, {"g33", "V·m/N"},   {"g15", "V·m/N"}, {"eps33T", "1"},
        {"eps11T", "1"},  {"Np", "Hz·m"},   {"N31", "Hz·m"},    {"N33", "Hz·m"},  {"Nt", "Hz·m"},
        {"N15", "Hz·m"},  {"Qm", "1"},      {"tan_delta", "1"},
    };
    return units;
}

// The lowest root of f in [lo, hi] where f(lo) and f(hi) differ in sign.
template <class F> double Bisect(F f, double lo, double hi) {
    // Remembering the sign at lo lets the same loop serve rising and falling functions.
    const bool rising = f(lo) < 0;
    // Stops once the interval is narrow relative to hi. While lo is still 0 that test cannot be
    // met, because hi - lo equals hi, so the limit of 200 halvings ends the loop.
    for (int i = 0; i < 200 && hi - lo > 1e-15 * std::abs(hi); ++i) {
        const double mid = 0.5 * (lo + hi);
        // The same sign as at lo means the sign change lies above mid.
        if ((f(mid) < 0) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Shortest text of up to six significant digits, with a decimal point whatever the locale.
std::string Number(double v) {
    // Six significant digits with sign and exponent, as in -1.23457e+308, fit easily into 32
    // characters.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
    return std::string(buf, end);
}

// A dimension the shape needs: given and above 0, in metres.
double Needed(const std::optional<double>& mm, std::string_view shape, std::string_view what,
              double scale = 1e-3) {
    if (!mm) throw MaterialInputError(std::string(shape) + ": the " + std::string(what) + " is missing");
    // Written as !(x > 0) so that NaN is refused as well; infinity needs the separate test.
    if (!(*mm > 0) || !std::isfinite(*mm))
        throw MaterialInputError(std::string(shape) + ": the " + std::string(what) +
                                 " must be above 0 (it is " + Number(*mm) + ")");
    // The default scale turns 25 mm into 0.025 m. Areas pass 1e-6, which turns 10 mm² into 1e-5
    // m².
    return *mm * scale;
}

// A dimension the shape may have: when given, above 0.
void CheckOptional(const std::optional<double>& mm, std::string_view shape, std::string_view what) {
    // Needed is called only for its checks; the converted value is dropped.
    if (mm) Needed(mm, shape, what);
}

// Appends constants in the order of the Add calls and looks up their units. It keeps a reference,
// so the ResonatorConstants must outlive it.
class Builder {
  public:
    explicit Builder(ResonatorConstants& out) : out_(out) {}
    void Add(std::string_view symbol, double value) {
        out_.Constants.push_back({std::string(symbol), value, MaterialUnit(symbol)});
    }

  private:
    ResonatorConstants& out_;
};

// The coupling factor of the shape's mode from fs and fp; refused when the
// ratio of the two gives no real value.
double Coupling(std::optional<double> k, std::string_view shape, std::string_view symbol, double fs,
                double fp) {
    // An empty k means the frequency formula had no solution. The bounds are strict because later
    // formulas divide by 1 - k², and the negated comparisons also catch NaN.
    if (!k || !(*k > 0) || !(*k < 1))
        throw MaterialInputError(std::string(shape) + ": fp/fs = " + FormatFixed(1, 4, fp / fs) +
                                 " gives no real " + std::string(symbol) + "; is this the " +
                                 std::string(shape) + "'s resonance?");
    return *k;
}

// Takes a given ratio first, then one from the radial overtone, then the default, and records in
// out which it was. A given or overtone value out of range throws and does not fall through to the
// next source, so a wrong entry is not hidden by an assumed one.
double PoissonOf(const ResonatorInput& in, ResonatorConstants& out) {
    if (in.Poisson) {
        if (!(*in.Poisson >= 0 && *in.Poisson < 0.5))
            throw MaterialInputError("disc: the Poisson ratio sigma must lie from 0 up to 0.5 (it is " +
                                     Number(*in.Poisson) + ")");
        out.Poisson = PoissonSource::Given;
        return *in.Poisson;
    }
    if (in.OvertoneHz) {
        // With fs at 100 kHz an overtone at 260 kHz gives 2.6, which lies between the limits of
        // about 2.506 and 2.896. One at 300 kHz gives 3.0 and is refused.
        const double ratio = *in.OvertoneHz / in.FsHz;
        const auto sigma = PoissonFromOvertoneRatio(ratio);
        if (!sigma)
            throw MaterialInputError("disc: the overtone at " + FormatFixed(1, 4, ratio) +
                                     " x fs gives no Poisson ratio from 0 up to 0.5; give sigma");
        out.Poisson = PoissonSource::Overtone;
        return *sigma;
    }
    out.Poisson = PoissonSource::Assumed;
    out.Notes.push_back("sigma " + FormatFixed(1, 2, kDefaultPoissonRatio) +
                        " assumed: not given, and no radial overtone in the spectrum");
    return kDefaultPoissonRatio;
}

// eps33T / eps0 of electrodes `area` (m²) apart by `distance` (m).
std::optional<double> Permittivity(const ResonatorInput& in, double distance, double area,
                                   ResonatorConstants& out, std::string_view leftOut) {
    // Not an error: the elastic constants need no capacitance. The caller names in leftOut what it
    // will skip.
    if (!in.CapacitanceF || !(*in.CapacitanceF > 0)) {
        out.Notes.push_back("no capacitance at the spot frequency: " + std::string(leftOut) + " left out");
        return std::nullopt;
    }
    // Plate capacitor formula solved for the relative permittivity: 1 nF across 1 mm with 1e-4 m²
    // of electrode gives about 1129.
    return *in.CapacitanceF * distance / (kEps0 * area);
}

void Losses(const ResonatorInput& in, Builder& b) {
    if (in.QMech) b.Add("Qm", *in.QMech);
    if (in.TanDelta) b.Add("tan_delta", *in.TanDelta);
}

// Radial mode of a thin disc. The Poisson ratio comes first because both the coupling factor and
// the compliance depend on it.
void Disc(const ResonatorInput& in, ResonatorConstants& out) {
    const double d = Needed(in.DiameterMM, "disc", "diameter D (mm)");
    const double t = Needed(in.ThicknessMM, "disc", "thickness t (mm)");
    const double sigma = PoissonOf(in, out);
    const double fs = in.FsHz, fp = in.FpHz, rho = in.DensityKgM3;
    const double kp = Coupling(PlanarCouplingBessel(fs, fp, sigma), "disc", "kp", fs, fp);
    // fs = eta1 / (pi D) / sqrt(rho s11E (1 - sigma²))
    const double eta = PlanarRoot(sigma);
    // The relation above solved for s11E. With D = 20 mm, fs = 100 kHz, density 7700 kg/m³ and
    // sigma 0.3, where eta is about 2.049, it gives about 1.52e-11 m²/N.
    const double s11E = eta * eta / (pi * pi * d * d * fs * fs * rho * (1 - sigma * sigma));
    Builder b(out);
    b.Add("kp", kp);
    b.Add("sigma", sigma);
    b.Add("s11E", s11E);
    b.Add("Np", fs * d);
    if (const auto eps = Permittivity(in, t, pi * d * d / 4, out, "eps33T, d31, g31")) {
        // kp² = 2 k31² / (1 - sigma), k31² = d31² / (s11E eps33T); d31 < 0 for a
        // ceramic poled along its thickness
        const double d31 = -kp * std::sqrt((1 - sigma) / 2 * *eps * kEps0 * s11E);
        b.Add("eps33T", *eps);
        b.Add("d31", d31);
        // g is d divided by the absolute permittivity, so the relative value is multiplied by
        // kEps0 again.
        b.Add("g31", d31 / (*eps * kEps0));
    }
    Losses(in, b);
}

// Length mode of a bar poled across its thickness. Here fs fixes the compliance at constant field,
// and the coupling factor leads from it to s11D.
void Bar(const ResonatorInput& in, ResonatorConstants& out) {
    const double l = Needed(in.LengthMM, "bar", "length l (mm)");
    const double w = Needed(in.WidthMM, "bar", "width w (mm)");
    const double t = Needed(in.ThicknessMM, "bar", "thickness t (mm)");
    const double fs = in.FsHz, fp = in.FpHz, rho = in.DensityKgM3;
    // the relation holds for the first length mode only, (pi/2)(fp/fs) below pi
    const auto k = fp < 2 * fs ? ModeCouplingFactor(fs, fp, VibrationMode::k31) : std::nullopt;
    // From fp = 2 fs upwards k is empty, so this throws the same message as a ratio without a
    // solution.
    const double k31 = Coupling(k, "bar", "k31", fs, fp);
    // Follows from fs = 1 / (2 l sqrt(rho s11E)): 20 mm, 80 kHz and 7700 kg/m³ give about 1.27e-11
    // m²/N.
    const double s11E = 1 / (4 * rho * l * l * fs * fs);
    Builder b(out);
    b.Add("k31", k31);
    b.Add("s11E", s11E);
    // With k31 = 0.35 the factor is 0.8775, so s11D is the smaller of the two.
    b.Add("s11D", s11E * (1 - k31 * k31));
    b.Add("N31", fs * l);
    if (const auto eps = Permittivity(in, t, l * w, out, "eps33T, d31, g31")) {
        const double d31 = -k31 * std::sqrt(*eps * kEps0 * s11E);
        b.Add("eps33T", *eps);
        b.Add("d31", d31);
        b.Add("g31", d31 / (*eps * kEps0));
    }
    Losses(in, b);
}

// Length mode of a rod poled along its length. Unlike in the bar, fp fixes the compliance s33D,
// and s33E is derived from it.
void Rod(const ResonatorInput& in, ResonatorConstants& out) {
    const double l = Needed(in.LengthMM, "rod", "length l (mm)");
    if (!in.DiameterMM && !in.AreaMM2)
        throw MaterialInputError("rod: the diameter d (mm) or area A (mm²) is missing");
    // The area wins when both are given, and the diameter is then neither used nor checked.
    const double area = in.AreaMM2 ? Needed(in.AreaMM2, "rod", "area A (mm²)", 1e-6)
                                   : pi * std::pow(Needed(in.DiameterMM, "rod", "diameter d (mm)"), 2) / 4;
    const double fs = in.FsHz, fp = in.FpHz, rho = in.DensityKgM3;
    const double k33 = Coupling(ModeCouplingFactor(fs, fp, VibrationMode::k33), "rod", "k33", fs, fp);
    const double s33D = 1 / (4 * rho * l * l * fp * fp);
    // The step runs opposite to the bar's: with k33 = 0.7, s33E is s33D / 0.51, nearly twice as
    // large.
    const double s33E = s33D / (1 - k33 * k33);
    Builder b(out);
    b.Add("k33", k33);
    b.Add("s33E", s33E);
    b.Add("s33D", s33D);
    b.Add("N33", fs * l);
    if (const auto eps = Permittivity(in, l, area, out, "eps33T, d33, g33")) {
        const double d33 = k33 * std::sqrt(*eps * kEps0 * s33E);
        b.Add("eps33T", *eps);
        b.Add("d33", d33);
        b.Add("g33", d33 / (*eps * kEps0));
    }
    Losses(in, b);
}

// Thickness mode of a plate. The capacitance adds only eps33T here; no d or g constant is derived.
void Plate(const ResonatorInput& in, ResonatorConstants& out) {
    const double t = Needed(in.ThicknessMM, "plate", "thickness t (mm)");
    if (!in.DiameterMM && !in.AreaMM2)
        throw MaterialInputError("plate: the area A (mm²) or diameter D (mm) is missing");
    const double area = in.AreaMM2 ? Needed(in.AreaMM2, "plate", "area A (mm²)", 1e-6)
                                   : pi * std::pow(Needed(in.DiameterMM, "plate", "diameter D (mm)"), 2) / 4;
    const double fs = in.FsHz, fp = in.FpHz, rho = in.DensityKgM3;
    const double kt = Coupling(ModeCouplingFactor(fs, fp, VibrationMode::kt), "plate", "kt", fs, fp);
    Builder b(out);
    b.Add("kt", kt);
    // With t = 1 mm, fp = 2.2 MHz and 7700 kg/m³ this gives about 1.49e11 N/m².
    b.Add("c33D", 4 * rho * t * t * fp * fp);
    b.Add("Nt", fs * t);
    if (const auto eps = Permittivity(in, t, area, out, "eps33T")) b.Add("eps33T", *eps);
    Losses(in, b);
}

// Thickness shear mode. Its permittivity is typed in and not taken from the capacitance, so d15
// and g15 are present whenever the function returns. Length and width enter no formula here, yet a
// given value must still be above 0.
void Shear(const ResonatorInput& in, ResonatorConstants& out) {
    const double t = Needed(in.ThicknessMM, "shear", "thickness t (mm)");
    CheckOptional(in.LengthMM, "shear", "length l (mm)");
    CheckOptional(in.WidthMM, "shear", "width w (mm)");
    if (!in.Eps11Rel) throw MaterialInputError("shear: the permittivity eps11 (eps11T / eps0) is missing");
    if (!(*in.Eps11Rel >= 1) || !std::isfinite(*in.Eps11Rel))
        throw MaterialInputError("shear: the permittivity eps11 must be at least 1 (it is " +
                                 Number(*in.Eps11Rel) + ")");
    const double fs = in.FsHz, fp = in.FpHz, rho = in.DensityKgM3;
    const double k15 = Coupling(ModeCouplingFactor(fs, fp, VibrationMode::k15), "shear", "k15", fs, fp);
    const double c55D = 4 * rho * t * t * fp * fp;
    // The stiffness at constant field is c55D (1 - k15²), and the compliance is its inverse. With
    // k15 = 0.6 the factor is 0.64.
    const double s55E = 1 / (c55D * (1 - k15 * k15));
    const double d15 = k15 * std::sqrt(*in.Eps11Rel * kEps0 * s55E);
    Builder b(out);
    b.Add("k15", k15);
    b.Add("s55E", s55E);
    b.Add("c55D", c55D);
    b.Add("N15", fs * t);
    b.Add("d15", d15);
    b.Add("g15", d15 / (*in.Eps11Rel * kEps0));
    Losses(in, b);
}

} // namespace

// The names appear in error messages and in the window's shape list, and ShapeFromName reads them
// back. Shear leaves the switch so that the function ends in a return on every path.
std::string_view ShapeName(ResonatorShape shape) {
    switch (shape) {
    case ResonatorShape::Disc:
        return "disc";
    case ResonatorShape::Bar:
        return "bar";
    case ResonatorShape::Rod:
        return "rod";
    case ResonatorShape::Plate:
        return "plate";
    case ResonatorShape::Shear:
        break;
    }
    return "shear";
}

// Matches exactly, so "Disc" with a capital gives nullopt. Going through ShapeName keeps both
// directions in step, but a new shape must be added to this list too.
std::optional<ResonatorShape> ShapeFromName(std::string_view name) {
    for (const auto s : {ResonatorShape::Disc, ResonatorShape::Bar, ResonatorShape::Rod,
                         ResonatorShape::Plate, ResonatorShape::Shear})
        if (ShapeName(s) == name) return s;
    return std::nullopt;
}

std::string_view PoissonSourceName(PoissonSource source) {
    switch (source) {
    case PoissonSource::Given:
        return "given";
    case PoissonSource::Overtone:
        return "overtone";
    case PoissonSource::Assumed:
        break;
    }
    return "assumed";
}

// This order is the order of the entries CombineCard returns. A symbol absent from it is dropped
// there.
const std::vector<std::string_view>& MaterialSymbols() {
    static const std::vector<std::string_view> symbols{
        "kp",   "k31",    "k33",  "kt",   "k15", "sigma", "s11E", "s11D", "s33E",
        "s33D", "s55E",   "c33D", "c55D", "d31", "d33",   "d15",  "g31",  "g33",
        "g15",  "eps33T", "Np",   "N31",  "N33", "Nt",    "N15",  "Qm",   "tan_delta"};
    return symbols;
}

// An unknown symbol gives an empty view, which differs from the "1" of a pure number.
std::string_view MaterialUnit(std::string_view symbol) {
    const auto it = Units().find(symbol);
    return it == Units().end() ? std::string_view() : it->second;
}

double PlanarOvertoneRoot(double poisson) {
    // eta J0 - (1 - sigma) J1 is negative at the first zero of J1 (3.8317)
    // and positive at the second zero of J0 (5.5201)
    return Bisect(
        [&](double eta) {
            // At the lower end J1 vanishes and J0 is about -0.403, which leaves a negative value.
            // At the upper end J0 vanishes and J1 is about -0.340, so the second term is positive
            // for a sigma below 1.
            return eta * std::cyl_bessel_j(0.0, eta) - (1 - poisson) * std::cyl_bessel_j(1.0, eta);
        },
        3.8317059702075125, 5.520078110286311);
}

std::optional<double> PoissonFromOvertoneRatio(double ratio) {
    // the ratio falls as sigma rises: 2.896 at 0, 2.506 just below 0.5
    const auto of = [](double sigma) { return PlanarOvertoneRoot(sigma) / PlanarRoot(sigma); };
    constexpr double lo = 0, hi = 0.4999;
    // Outside these limits the function below does not change sign, and Bisect would return a
    // meaningless end of the interval. Infinity and NaN are refused here as well.
    if (!std::isfinite(ratio) || ratio > of(lo) || ratio < of(hi)) return std::nullopt;
    // Nested search: each trial sigma solves for the overtone root anew. Subtracting the falling
    // ratio gives a function that rises with sigma.
    return Bisect([&](double sigma) { return ratio - of(sigma); }, lo, hi);
}

// The shared checks come before the switch because the shape functions divide by density and
// frequencies without testing them. The caller gets a full result or an exception.
ResonatorConstants ComputeResonatorConstants(const ResonatorInput& in) {
    const std::string shape(ShapeName(in.Shape));
    if (!(in.DensityKgM3 >= kMinDensity && in.DensityKgM3 <= kMaxDensity))
        throw MaterialInputError("the density " + Number(in.DensityKgM3) +
                                 " kg/m³ lies outside 1000 to 20000 kg/m³");
    // Catches a NaN fs too. An infinite fs passes here but fails the next test, since a finite fp
    // cannot lie above it.
    if (!(in.FsHz > 0) || !std::isfinite(in.FpHz))
        throw MaterialInputError(shape + ": no series resonance fs above 0 Hz");
    if (!(in.FpHz > in.FsHz))
        throw MaterialInputError(shape + ": fp (" + FormatFixed(1, 3, in.FpHz / 1e3) +
                                 " kHz) must lie above fs (" + FormatFixed(1, 3, in.FsHz / 1e3) + " kHz)");
    ResonatorConstants out;
    switch (in.Shape) {
    case ResonatorShape::Disc:
        Disc(in, out);
        break;
    case ResonatorShape::Bar:
        Bar(in, out);
        break;
    case ResonatorShape::Rod:
        Rod(in, out);
        break;
    case ResonatorShape::Plate:
        Plate(in, out);
        break;
    case ResonatorShape::Shear:
        Shear(in, out);
        break;
    }
    return out;
}

std::vector<CardEntry> CombineCard(const std::vector<LabelledConstants>& resonators) {
    std::vector<CardEntry> card;
    for (const std::string_view symbol : MaterialSymbols()) {
        CardEntry e{std::string(symbol), MaterialUnit(symbol), {}, 0, 0};
        // Constants is dereferenced unchecked, so the pointer in each LabelledConstants must be
        // valid. Values keep the order of the resonators.
        for (const LabelledConstants& r : resonators)
            for (const MaterialConstant& c : r.Constants->Constants)
                if (c.Symbol == symbol) e.Values.push_back({r.Label, c.Value});
        // A symbol that no resonator gave gets no entry, which also makes reading Values[0] below
        // valid.
        if (e.Values.empty()) continue;
        double sum = 0, lo = e.Values[0].Value, hi = lo;
        for (const CardValue& v : e.Values) {
            sum += v.Value;
            lo = std::min(lo, v.Value);
            hi = std::max(hi, v.Value);
        }
        e.Mean = sum / static_cast<double>(e.Values.size());
        // Full range relative to the mean: 0.60 and 0.62 have mean 0.61 and spread about 3.3 %.
        // The absolute value keeps it positive for negative constants such as d31, a mean of 0
        // gives 0 to avoid the division, and a single value gives 0.
        e.SpreadPercent = e.Mean != 0 ? 100 * (hi - lo) / std::abs(e.Mean) : 0;
        card.push_back(std::move(e));
    }
    return card;
}
