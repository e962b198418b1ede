#pragma once
// Measurements for the command line: a diagram, or a data table shown on a
// chart set up as the window's measurement chart.
#include "measurement/measurement.h"

#include <QString>
#include <optional>

class ChartModel;

// Whether the file is taken as a data table (".txt", any case).
bool IsDataTableFile(const QString& fileName);

// Loads a diagram or a data table into the chart and returns the measurement
// it holds (the spot reading at a table's spot frequency, else at spotKHz).
// A data table sets the x range to its extents; a row that is not three
// numbers is an error naming its line and file, as the window names it.
Measurement LoadMeasurement(ChartModel& chart, const QString& fileName, double spotKHz = 1);

// The window a file's resonance is searched in unless one is given: a
// diagram's shown x range; for a data table none (its whole spectrum).
struct SearchWindow {
    std::optional<double> FromKHz, ToKHz;
};
SearchWindow FileSearchWindow(const ChartModel& chart, const QString& fileName);
