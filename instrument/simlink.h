#pragma once
// The in-process simulated analyzer behind the interface names "sim0",
// "sim1", ... Each name has one analyzer whose state lasts for the run, as a
// real instrument's does; every session opened on it shares that state.
//   sim0  soft PZT disc (the default sample)
//   sim1  hard PZT disc
//   sim2  thickness-mode plate
//   sim3  bar with a single mode (exactly the four-element equivalent circuit)
//   sim4  disc of the simulated material (simulator/materialset.h): radial mode and overtone
//   sim5  bar of that material: length mode
//   sim6  rod of that material: length mode along the poling
//   sim7  thickness plate of that material
//         (sim4 to sim7 on a fixture without parasitics)
//   simN  (N > 7) soft PZT disc
// Each answers at GPIB address 17 with a sweep time of 0, unless configured.

#include "simulator/analyzer.h"

#include <string>

namespace sicl {

struct SimulatorSettings {
    sim::AnalyzerConfig Config;
    int GpibAddress = 17;
};

// The settings a name starts with.
SimulatorSettings DefaultSimulatorSettings(const std::string& interfaceName);

// Puts a fresh analyzer with these settings behind the name (e.g. "sim0").
// Sessions already open on the name keep talking to the old one.
void ConfigureSimulator(const std::string& interfaceName, const SimulatorSettings& settings);
// Changes the injected faults of the analyzer behind the name, keeping its state.
void SetSimulatorFaults(const std::string& interfaceName, const sim::Faults& faults);
// Forgets all configured analyzers; every name starts again with its defaults.
void ResetSimulators();

} // namespace sicl
