#pragma once
// The design-time settings of the main window's three charts: the measurement
// chart, the comparison chart and the hidden chart that files are loaded into.
// The data part of the first two is in modeldesign.h.

#include "chart/modeldesign.h"

class QObject;
class TFastGraph;

void ApplyMeasurementChartDesign(TFastGraph& fastgraph1);
void ApplyComparisonChartDesign(TFastGraph& qgraph);
void ApplyBufferChartDesign(TFastGraph& tmpgraph);
// Finds the charts "fastgraph1", "qgraph" and "tmpgraph" below root and gives
// each its settings; a chart that is not there is skipped.
void ApplyChartDesign(QObject& root);
