#pragma once
// Material constants of a piezoceramic from its standard resonators (disc,
// bar, rod, thickness plate, shear plate): their series and parallel
// resonance, dimensions, density and free capacitance, by the resonance
// formulas of IEEE 176 / EN 50324-2. Dimensions come in mm, everything that
// comes out is in SI base units; permittivities relative to eps0.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline constexpr double kEps0 = 8.8541878128e-12; // F/m
inline constexpr double kMinDensity = 1000;       // kg/m³
inline constexpr double kMaxDensity = 20000;

enum class ResonatorShape {
    Disc,  // radial mode of a thin disc: kp
    Bar,   // length mode of a bar poled through its thickness: k31
    Rod,   // length mode of a rod poled along its length: k33
    Plate, // thickness mode of a plate or disc: kt
    Shear, // thickness shear of a plate poled along its length: k15
};

// "disc", "bar", "rod", "plate", "shear"; the names the command line takes.
std::string_view ShapeName(ResonatorShape shape);
std::optional<ResonatorShape> ShapeFromName(std::string_view name);

// Bad input: the message says what is wrong, and nothing is computed.
class MaterialInputError : public std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Where the Poisson ratio of a disc came from.
enum class PoissonSource { Given, Overtone, Assumed };
std::string_view PoissonSourceName(PoissonSource source); // "given", "overtone", "assumed"

struct ResonatorInput {
    ResonatorShape Shape = ResonatorShape::Disc;
    // mm; which ones a shape needs: disc D, t; bar l, w, t; rod l and d or A;
    // plate t and A or D; shear t (l and w are checked when given).
    std::optional<double> DiameterMM;
    std::optional<double> ThicknessMM;
    std::optional<double> LengthMM;
    std::optional<double> WidthMM;
    std::optional<double> AreaMM2;
    std::optional<double> Poisson;    // disc: given
    std::optional<double> OvertoneHz; // disc: series frequency of the first radial overtone
    std::optional<double> Eps11Rel;   // shear: eps11T / eps0, given
    double DensityKgM3 = 0;
    double FsHz = 0;
    double FpHz = 0;
    std::optional<double> CapacitanceF; // free capacitance, well below the resonance
    std::optional<double> QMech;
    std::optional<double> TanDelta;
};

struct MaterialConstant {
    std::string Symbol;    // "kp", "s11E", "eps33T", ...
    double Value = 0;      // SI base units
    std::string_view Unit; // "m²/N", "1", ...
};

struct ResonatorConstants {
    std::vector<MaterialConstant> Constants;      // in the order of MaterialSymbols()
    PoissonSource Poisson = PoissonSource::Given; // disc only
    std::vector<std::string> Notes;               // what was left out and why
};

// Every symbol in the order a card lists them, and its unit.
const std::vector<std::string_view>& MaterialSymbols();
std::string_view MaterialUnit(std::string_view symbol);

// Throws MaterialInputError.
ResonatorConstants ComputeResonatorConstants(const ResonatorInput& input);

// The second positive root of eta J0(eta) = (1 - sigma) J1(eta): the first
// radial overtone of a disc (the fundamental is PlanarRoot).
double PlanarOvertoneRoot(double poisson);
// The Poisson ratio whose overtone-to-fundamental ratio is `ratio`; empty
// when no ratio in [0, 0.5) gives it.
std::optional<double> PoissonFromOvertoneRatio(double ratio);

// The material card: every constant its resonators determine, each with the
// values of all resonators that give it.
struct CardValue {
    std::string Source; // the resonator's label
    double Value = 0;
};
struct CardEntry {
    std::string Symbol;
    std::string_view Unit;
    std::vector<CardValue> Values;
    double Mean = 0;
    // (max - min) / |mean| in percent; 0 with one value
    double SpreadPercent = 0;
};
struct LabelledConstants {
    std::string Label;
    const ResonatorConstants* Constants = nullptr;
};
std::vector<CardEntry> CombineCard(const std::vector<LabelledConstants>& resonators);
