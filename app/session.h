#pragma once
// The one record of measurement state that all handlers of the main window
// share. One instance lives for the whole run, created before the main window
// and handed to it; TForm1::FormCreate gives it its start values.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class TSicl;

struct ZoomEntry {
    double Stop = 0;  // kHz
    double Start = 0; // kHz
};

struct Session {
    static constexpr int kTracePoints = 401;
    static constexpr int kMaxZoomLevel = 50;

    // Instrument connection
    std::shared_ptr<TSicl> Sicl; // created at the first "Connect...", kept to the end
    QString ControllerName;
    std::int32_t DeviceAddress = 0;
    std::int32_t DeviceId = 0;
    double DeviceStartKHz = 0;
    double DeviceStopKHz = 0;

    // Transfer buffers between analyzer and chart
    std::array<double, kTracePoints> TraceA{};
    std::array<double, kTracePoints> TraceB{};
    std::array<double, kTracePoints> SpotTrace{};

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

    // Sample geometry
    double ElectrodeDistanceMM = 0;
    double ElectrodeAreaMM2 = 0;

    // Results. The three that the tolerance check judges are empty while
    // their labels show "---", so that no verdict outlives its value.
    double SpotZ = 0;
    double SpotTheta = 0;
    std::optional<double> CapacitanceNF;
    std::optional<double> LossTangentE4;
    double PermittivityRel = 0;
    double FoundMin = 0;
    double FoundMax = 0;
    double FoundMinZ = 0;
    double FoundMaxZ = 0;
    double FMinKHz = 0;
    double FMaxKHz = 0;
    std::optional<double> KEffPercent;
    double KModePercent = 0;
    double QMech = 0;

    // Graph interaction
    bool ResonanceMarked = false;
    std::int32_t CursorX = 0;
    std::int32_t DragX0 = 0;
    std::int32_t DragX1 = 0;
    bool Dragging = false;
    bool PickMinPending = false;
    bool PickMaxPending = false;
    QString GraphMessage;

    // Quality control
    double QcCapNominal = 0;
    double QcCapTol = 0;
    double QcTanNominal = 0;
    double QcTanTol = 0;
    double QcKNominal = 0;
    double QcKTol = 0;
    QString HullCurveFile;
    // The program's pseudo-random generator, seeded with 0 at start and never
    // reseeded; it numbers sample types added without a name.
    std::uint32_t RandSeed = 0;

    // Protocol
    QString ProtocolFileName;
    bool ProtocolDirty = false;
    bool ProtocolHeaderDue = false;

    // Working folders, each with a trailing "/"
    QString AppDir;
    QString BackupDir;
    QString DataDir;

    // Start values that do not depend on the window's fields. The oscillator
    // level and bias come from the fields' texts; TForm1::FormCreate sets them.
    void SetStartValues();
};
