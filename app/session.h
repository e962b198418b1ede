#pragma once
// The state the main window's areas keep between handlers, one part per
// owning area. One instance lives for the whole run, created before the main
// window and handed to it; TForm1::FormCreate gives it its start values.

#include "evaluation/graphstate.h"
#include "evaluation/results.h"
#include "instrument/measuringstate.h"
#include "measurement/shownmeasurement.h"
#include "quality/qualitystate.h"
#include "records/recordsstate.h"

struct Session {
    MeasuringState measuring; // analyzer link, span and zoom, settings
    SampleGeometry geometry;  // evaluation
    Results results;          // evaluation
    GraphState graph;         // the measurement chart's mouse state
    QualityState quality;     // nominal values and tolerances
    RecordsState records;     // protocol and working folders
    // The measurement the "Measurement" page shows: set by a new spectrum,
    // more points and an opened file or record; stored by "Add Measured Data".
    ShownMeasurement shown;

    // Start values that do not depend on the window's fields. The oscillator
    // level and bias come from the fields' texts; TForm1::FormCreate sets them.
    void SetStartValues();
};
