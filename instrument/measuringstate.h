#pragma once
// What the measuring area keeps between handlers: the link to the analyzer,
// the range it reported, the displayed span with its zoom history, and the
// parameter, scale and analyzer settings of the "Options" page.

#include "instrument/acquisition.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

class TSicl;

struct ZoomEntry {
    double Stop = 0;  // kHz
    double Start = 0; // kHz
};

// The zoom history: entry 0 is the analyzer's full range, level the entry
// shown. Zooming in goes one level up and stores the span there; at the last
// entry the level stays and that entry is replaced.
inline void PushZoom(std::span<ZoomEntry> stack, std::int32_t& level, double startKHz, double stopKHz) {
    if (stack.empty()) return;
    const auto top = static_cast<std::int32_t>(stack.size() - 1);
    level = std::clamp(level + 1, 0, top);
    stack[static_cast<std::size_t>(level)] = ZoomEntry{stopKHz, startKHz};
}
// Zooming out goes one level down; at level 0 nothing changes (false).
inline bool PopZoom(std::int32_t& level) {
    if (level <= 0) return false;
    --level;
    return true;
}

struct MeasuringState {
    static constexpr int kMaxZoomLevel = 50;

    // Analyzer link
    std::shared_ptr<TSicl> Sicl; // created at the first "Connect...", kept to the end
    std::int32_t DeviceId = 0;
    double DeviceStartKHz = 0;
    double DeviceStopKHz = 0;

    // Display span and zoom
    double SpanStart = 0; // kHz
    double SpanStop = 0;  // kHz
    std::array<ZoomEntry, kMaxZoomLevel + 1> ZoomStack{};
    std::int32_t ZoomLevel = 0;

    // Parameter, display and analyzer settings
    std::int32_t ParamIndex = 0;
    bool LogTraceA = false;
    bool LogTraceB = false;
    std::int32_t Averaging = 0;
    double OscLevelVolts = 0;
    double BiasVolts = 0;
    // What the analyzer was last set to (by its preset, "Apply" and the
    // compensation), which a measurement's conditions are.
    acquisition::Applied Applied;
};
