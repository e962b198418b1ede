#pragma once
// A set of standard resonators of one simulated piezoceramic whose constants
// are known: a disc (radial mode, with its first overtone), a bar (length
// mode), a rod (length mode along the poling) and a thickness plate. Each
// sample's series and parallel resonance follow from the material's constants
// by the resonance relations of IEEE 176, its free capacitance from eps33T and
// its dimensions; the sample model then holds exactly these frequencies.

#include "simulator/samplemodel.h"

#include <string>
#include <vector>

namespace sim {

// The simulated material: a soft PZT (PZT-5A-like).
struct SimulatedMaterial {
    double Density = 7750;   // kg/m³
    double S11E = 16.4e-12;  // m²/N
    double S12E = -5.74e-12; // m²/N
    double S33E = 18.8e-12;  // m²/N
    double D31 = -171e-12;   // C/N
    double D33 = 374e-12;    // C/N
    double Eps33T = 1700;    // relative
    double Kt = 0.486;       // thickness coupling
    double C33D = 14.7e10;   // N/m²
    double QMech = 80;
    double TanDelta = 0.02;
    // derived
    double Poisson() const; // -s12E / s11E
    double K31() const;     // |d31| / sqrt(s11E eps33T)
    double Kp() const;      // k31 sqrt(2 / (1 - sigma))
    double K33() const;     // d33 / sqrt(s33E eps33T)
};
SimulatedMaterial MaterialOfSet();

enum class SetShape { Disc, Bar, Rod, Plate };

// One sample of the set: its dimensions (mm), the resonances its material
// gives it, and the sample model that has them.
struct SetSample {
    std::string Preset; // "material-disc", ...
    SetShape Shape = SetShape::Disc;
    double DiameterMM = 0;  // disc, rod
    double LengthMM = 0;    // bar, rod
    double WidthMM = 0;     // bar
    double ThicknessMM = 0; // disc, bar, plate
    double AreaMM2 = 0;     // plate
    double FsHz = 0;
    double FpHz = 0;
    double OvertoneHz = 0; // disc: first radial overtone
    double FreeCapacitanceF = 0;
    Sample Model;
};

// "material-disc", "material-bar", "material-rod", "material-plate".
std::vector<std::string> MaterialSetNames();
// Throws std::invalid_argument for another name.
SetSample MaterialSetSample(const std::string& preset);

} // namespace sim
