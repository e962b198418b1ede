#pragma once
// The design-time data of the program's measurement and comparison charts:
// titles, axis ranges and scales. chartdesign.h adds the controls' own settings.

class ChartModel;

void ApplyMeasurementChartDesign(ChartModel& chart);
void ApplyComparisonChartDesign(ChartModel& chart);
