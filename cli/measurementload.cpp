/*
 * Fills a chart from a saved file and takes the measurement from it; a diagram's search window is
 * then read off that same chart, so the load has to come first.
 */
#include "cli/measurementload.h"

#include "base/errors.h"
#include "chart/chartmodel.h"
#include "chart/modeldesign.h"
#include "measurement/measurementchart.h"
#include "measurement/measurementload.h"

bool IsDataTableFile(const QString& fileName) {
    return MeasurementKindOf(fileName) == MeasurementKind::DataTable;
}

Measurement LoadMeasurement(ChartModel& chart, const QString& fileName, double spotKHz) {
    const MeasurementKind kind = MeasurementKindOf(fileName);
    if (kind == MeasurementKind::DataTable) {
        ApplyMeasurementChartDesign(chart);
        ApplyMeasurementChartStart(chart);
    }
    const LoadedMeasurement loaded = LoadMeasurement(chart, fileName, kind);
    if (loaded.BadLine) throw EConvertError(BadRowText(loaded, fileName));
    // The extents come from the rows, so this waits until the load has passed the bad row check.
    if (kind == MeasurementKind::DataTable) ShowTableRange(chart);
    return MeasurementOfLoaded(chart, loaded, spotKHz);
}

SearchWindow FileSearchWindow(const ChartModel& chart, const QString& fileName) {
    if (IsDataTableFile(fileName)) return {};
    return {chart.XAxis.Min, chart.XAxis.Max};
}
