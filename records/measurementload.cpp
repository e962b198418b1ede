#include "records/measurementload.h"

#include "chart/chartmodel.h"
#include "records/datatablechart.h"
#include "records/datatablefile.h"

#include <QFileInfo>

MeasurementKind MeasurementKindOf(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0
               ? MeasurementKind::DataTable
               : MeasurementKind::Diagram;
}

LoadedMeasurement LoadMeasurement(ChartModel& chart, const QString& fileName, MeasurementKind kind,
                                  const std::function<void(const DataTableHeader&)>& onHeader) {
    LoadedMeasurement loaded;
    loaded.Kind = kind;
    if (kind == MeasurementKind::Diagram) {
        chart.LoadFromFile(fileName);
        return loaded;
    }
    chart.ClearAll();
    const DataTableText table = ReadDataTableFile(fileName);
    loaded.Header = table.Header;
    loaded.BadLine = table.BadLine;
    loaded.BadText = table.BadText;
    if (onHeader) onHeader(table.Header);
    ShowDataTable(chart, table);
    return loaded;
}

void ShowTableRange(ChartModel& chart) {
    if (chart.Series[1].Points.empty()) return;
    chart.XAxis.Min = chart.Series[1].XMin;
    chart.XAxis.Max = chart.Series[1].XMax;
}

std::string BadRowText(const LoadedMeasurement& loaded, const QString& fileName) {
    return "'" + loaded.BadText.toStdString() + "' is not three numbers (line " +
           std::to_string(loaded.BadLine.value_or(0)) + " of " + fileName.toStdString() + ")";
}
