#include "app/session.h"

void Session::SetStartValues() {
    ZoomStack[0] = ZoomEntry{110000, 0.04};
    ZoomLevel = 0;
    ParamIndex = 1;
    Averaging = 1;
    LogTraceA = true;
    LogTraceB = false;
    CursorX = -200;
    ProtocolHeaderDue = true;
    DeviceId = 0;
    ElectrodeDistanceMM = 1.0;
    ElectrodeAreaMM2 = 100.0; // the area field's start text
    ResonanceMarked = false;
    PickMinPending = false;
    PickMaxPending = false;
    GraphMessage.clear();
}
