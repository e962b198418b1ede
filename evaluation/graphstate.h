#pragma once
// The measurement chart under the mouse: the resonance markers, the cursor
// line, a dragged band, a pending manual pick and the text shown on the chart.

#include <QString>
#include <cstdint>

struct GraphState {
    bool ResonanceMarked = false;
    std::int32_t CursorX = 0;
    std::int32_t DragX0 = 0;
    std::int32_t DragX1 = 0;
    bool Dragging = false;
    bool PickMinPending = false;
    bool PickMaxPending = false;
    QString GraphMessage;
};
