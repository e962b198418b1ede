/*
 * Gives parts of measuring, graph, records and geometry their start values; results, quality and
 * shown are left untouched.
 */
#include "app/session.h"

void Session::SetStartValues() {
    // ZoomLevel 0 goes with this entry, so change both together.
    measuring.ZoomStack[0] = ZoomEntry{110000, 0.04};
    measuring.ZoomLevel = 0;
    measuring.ParamIndex = 1;
    measuring.Averaging = 1;
    measuring.LogTraceA = true;
    measuring.LogTraceB = false;
    measuring.DeviceId = 0;
    graph.CursorX = -200;
    graph.ResonanceMarked = false;
    graph.PickMinPending = false;
    graph.PickMaxPending = false;
    graph.GraphMessage.clear();
    records.ProtocolHeaderDue = true;
    geometry.ElectrodeDistanceMM = kStartDistanceMM;
    geometry.ElectrodeAreaMM2 = kStartAreaMM2; // the area field's start text
}
