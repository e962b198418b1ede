#pragma once
// What the measuring area keeps between handlers: the link to the analyzer,
// the range it reported, the displayed span with its zoom history, and the
// parameter, scale and analyzer settings of the "Options" page.

#include <array>
#include <cstdint>
#include <memory>

class TSicl;

struct ZoomEntry {
    double Stop = 0;  // kHz
    double Start = 0; // kHz
};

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
};
