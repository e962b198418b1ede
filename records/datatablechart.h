#pragma once
// A measurement chart's points as data-table rows and back: series 1 and 2
// hold the two displayed traces, series 3 and 4 the same points for the
// evaluation.
#include "records/datatable.h"

#include <vector>

class ChartModel;

// The rows of series 1 and 2: every point, or only those strictly inside the
// shown x range.
std::vector<DataTableRow> DataTableRowsOf(const ChartModel& chart, bool visibleOnly);

// Puts a table on the chart: the sample name as its title, the axis titles,
// the rows into series 1 to 4. The chart's points are cleared first.
void ShowDataTable(ChartModel& chart, const DataTableText& table);

// The header fields that a chart itself carries: the sample name (its title)
// and the two y axis titles; date and time are now's, as the desktop shows them.
DataTableHeader ChartDataTableHeader(const ChartModel& chart);
