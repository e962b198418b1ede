/*
 * Fills a chart model with fixed titles, ranges and scales for one of two charts, which share
 * their frequency range, and calls NotifyChanged last, when the fields are set.
 */
#include "chart/modeldesign.h"

#include "chart/chartmodel.h"

namespace {

void FullFrequencyRange(ChartModel& g) {
    g.XAxis.Min = 0.04;
    g.XAxis.Max = 110000;
}

} // namespace

void ApplyMeasurementChartDesign(ChartModel& g) {
    g.Title = QStringLiteral("Coupling Factor");
    g.XAxis.Title = QStringLiteral("Frequency [kHz]");
    FullFrequencyRange(g);
    g.YAxis.Title = QStringLiteral("|Z|");
    g.YAxis.Log = true;
    g.YAxis.Autoscale = true;
    g.Y2Axis.Title = QStringLiteral("theta [°]");
    g.Y2Axis.Autoscale = true;
    g.NotifyChanged();
}

void ApplyComparisonChartDesign(ChartModel& g) {
    g.Title = QStringLiteral("Curve Comparison");
    FullFrequencyRange(g);
    g.YAxis.Log = true;
    g.YAxis.Autoscale = true;
    g.Y2Axis.Autoscale = true;
    // While this axis is hidden, DrawSeries skips the series assigned to it.
    g.Y2Axis.Visible = false;
    g.NotifyChanged();
}
