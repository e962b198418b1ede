/*
 * Sets the cursor, size and visibility of the chart widgets and leaves the data settings of two of
 * them to the ChartModel overloads.
 */
#include "chart/chartdesign.h"

#include "chart/fastgraph.h"

void ApplyMeasurementChartDesign(TFastGraph& g) {
    g.setCursor(Qt::CrossCursor);
    // The cast selects the ChartModel overload; without it the call would pick this same function
    // and recurse without end.
    ApplyMeasurementChartDesign(static_cast<ChartModel&>(g));
}

void ApplyComparisonChartDesign(TFastGraph& g) {
    ApplyComparisonChartDesign(static_cast<ChartModel&>(g));
}

void ApplyBufferChartDesign(TFastGraph& g) {
    g.Title = QStringLiteral("FastGraph v1.0d");
    g.resize(129, 43);
    g.setVisible(false);
}

void ApplyChartDesign(QObject& root) {
    auto* fastgraph1 = root.findChild<TFastGraph*>(QStringLiteral("fastgraph1"));
    auto* qgraph = root.findChild<TFastGraph*>(QStringLiteral("qgraph"));
    auto* tmpgraph = root.findChild<TFastGraph*>(QStringLiteral("tmpgraph"));
    if (fastgraph1) ApplyMeasurementChartDesign(*fastgraph1);
    if (qgraph) ApplyComparisonChartDesign(*qgraph);
    if (tmpgraph) ApplyBufferChartDesign(*tmpgraph);
}
