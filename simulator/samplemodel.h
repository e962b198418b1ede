#pragma once
// Physical model of a piezoceramic sample on the analyzer's test fixture.
//
// The sample is a Butterworth-Van Dyke circuit: the clamped capacitance C0
// with dielectric loss (tan delta) in parallel with one series R-L-C branch
// per vibration mode. A mode is described by what a lab engineer measures:
// its series resonance frequency, its effective coupling factor and its
// mechanical quality; the branch elements follow from these, so the exact
// resonance and antiresonance frequencies are known to tests.
//
// The fixture adds a series resistance and inductance in front of a stray
// capacitance across the sample; open/short compensation removes it again.

#include <complex>
#include <string>
#include <vector>

namespace sim {

using Complex = std::complex<double>;

struct Mode {
    double SeriesHz = 0; // series (motional) resonance frequency fs
    double Coupling = 0; // effective coupling keff, keff^2 = 1 - fs^2 / fa^2 of the mode alone
    double QMech = 0;    // mechanical quality of the branch at fs
};

struct MotionalBranch {
    double R = 0; // Ohm
    double L = 0; // H
    double C = 0; // F
};

struct Sample {
    std::string Name;
    std::string Description;
    double C0 = 0;       // clamped capacitance, F
    double TanDelta = 0; // dielectric loss of C0
    std::vector<Mode> Modes;
};

struct Fixture {
    double StrayC = 0;  // F, across the sample
    double SeriesR = 0; // Ohm, in the leads
    double SeriesL = 0; // H, in the leads
};

// The branch of one mode: C = C0 k^2 / (1 - k^2), L = 1 / (ws^2 C), R = ws L / Q.
MotionalBranch BranchOf(const Sample& sample, const Mode& mode);

// Impedance of the bare sample at f (Hz, above 0).
Complex SampleImpedance(const Sample& sample, double f);

// What the analyzer sees through the fixture: Zs + 1 / (Yo + 1 / Zdut).
Complex ThroughFixture(const Fixture& fixture, Complex zDut, double f);
Complex FixtureSeries(const Fixture& fixture, double f); // Zs
Complex FixtureOpen(const Fixture& fixture, double f);   // Yo

// Removes the fixture again from a measured impedance: open compensation
// takes away the stray admittance, short compensation the series impedance.
Complex Compensate(const Fixture& fixture, Complex zMeasured, double f, bool open, bool shorted);

// Capacitance seen far below all modes: C0 plus every motional capacitance.
double LowFrequencyCapacitance(const Sample& sample);

// Resonance frequencies of the loss-free circuit: the series frequencies of
// the modes (|Z| = 0 there), ascending.
std::vector<double> ResonanceHz(const Sample& sample);

// Antiresonance frequencies of the loss-free circuit: the zeros of the total
// susceptance, one above each series frequency, ascending.
std::vector<double> AntiresonanceHz(const Sample& sample);

// The built-in samples.
std::vector<std::string> PresetNames();
// One of PresetNames() or of the material set (simulator/materialset.h).
// Throws std::invalid_argument for an unknown name.
Sample Preset(const std::string& name);
// The fixture a preset sits on: the material set's samples on one without
// parasitics, so that a measurement without compensation gives their
// capacitance (the rod's 28 pF would otherwise take the fixture's 2 pF), the
// others on DefaultFixture().
Fixture PresetFixture(const std::string& name);
Sample DefaultSample();
Fixture DefaultFixture();

} // namespace sim
