#include "chart/chartdesign.h"

#include "chart/fastgraph.h"

namespace {

void FullFrequencyRange(TFastGraph& g) {
    g.XAxis.Min = 0.04;
    g.XAxis.Max = 110000;
}

} // namespace

void ApplyMeasurementChartDesign(TFastGraph& g) {
    g.setCursor(Qt::CrossCursor);
    g.Title = QStringLiteral("Coupling Factor");
    g.XAxis.Title = QStringLiteral("Frequency [kHz]");
    FullFrequencyRange(g);
    g.YAxis.Title = QStringLiteral("|Z|");
    g.YAxis.Log = true;
    g.YAxis.Autoscale = true;
    g.Y2Axis.Title = QStringLiteral("theta [°]");
    g.Y2Axis.Autoscale = true;
    g.Invalidate();
}

void ApplyComparisonChartDesign(TFastGraph& g) {
    g.Title = QStringLiteral("Curve Comparison");
    FullFrequencyRange(g);
    g.YAxis.Log = true;
    g.YAxis.Autoscale = true;
    g.Y2Axis.Autoscale = true;
    g.Y2Axis.Visible = false;
    g.Invalidate();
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
