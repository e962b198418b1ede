#include "cli/measurementload.h"

#include "base/errors.h"
#include "chart/chartmodel.h"
#include "chart/modeldesign.h"
#include "instrument/measurechart.h"
#include "records/measurementload.h"

bool IsDataTableFile(const QString& fileName) {
    return MeasurementKindOf(fileName) == MeasurementKind::DataTable;
}

void LoadMeasurement(ChartModel& chart, const QString& fileName) {
    const MeasurementKind kind = MeasurementKindOf(fileName);
    if (kind == MeasurementKind::DataTable) {
        ApplyMeasurementChartDesign(chart);
        ApplyMeasurementChartStart(chart);
    }
    const LoadedMeasurement loaded = LoadMeasurement(chart, fileName, kind);
    if (loaded.BadLine)
        throw EConvertError(fileName.toStdString() + ": '" + loaded.BadText.toStdString() +
                            "' is not three numbers (line " + std::to_string(*loaded.BadLine) + ")");
    if (kind == MeasurementKind::DataTable) ShowTableRange(chart);
}
