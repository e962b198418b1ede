#pragma once
// Measurements for the command line: a diagram, or a data table shown on a
// chart set up as the window's measurement chart.
#include <QString>

class ChartModel;

// Whether the file is taken as a data table (".txt", any case).
bool IsDataTableFile(const QString& fileName);

// Loads a diagram or a data table into the chart. A data table sets the x
// range to its extents; a row that is not three numbers is an error naming
// its line.
void LoadMeasurement(ChartModel& chart, const QString& fileName);
