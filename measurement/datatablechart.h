#pragma once
// A measurement chart's points as data-table rows and back: the rows are the
// two displayed traces, and a loaded table's rows are its raw traces too.
#include "records/datatable.h"

#include <vector>

class ChartModel;

// The rows of the displayed traces: every point, or only those strictly inside the
// shown x range.
std::vector<DataTableRow> DataTableRowsOf(const ChartModel& chart, bool visibleOnly);

// Puts a table on the chart: the sample name as its title, the axis titles,
// rows into the displayed and the raw traces. The chart's points are cleared first.
void ShowDataTable(ChartModel& chart, const DataTableText& table);

// The header fields that a chart itself carries: the sample name (its title)
// and the two y axis titles; date and time are now's, as the desktop shows them.
DataTableHeader ChartDataTableHeader(const ChartModel& chart);
