#include "cli/measurementload.h"

#include "app/errors.h"
#include "chart/chartdesign.h"
#include "chart/fastgraph.h"
#include "instrument/measurechart.h"
#include "records/datatablechart.h"
#include "records/datatablefile.h"

#include <QFileInfo>

bool IsDataTableFile(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
}

void LoadMeasurement(TFastGraph& chart, const QString& fileName) {
    if (!IsDataTableFile(fileName)) {
        chart.LoadFromFile(fileName);
        return;
    }
    const DataTableText table = ReadDataTableFile(fileName);
    if (table.BadLine)
        throw EConvertError(fileName.toStdString() + ": '" + table.BadText.toStdString() +
                            "' is not three numbers (line " + std::to_string(*table.BadLine) + ")");
    ApplyMeasurementChartDesign(chart);
    ApplyMeasurementChartStart(chart);
    ShowDataTable(chart, table);
    if (!table.Rows.empty()) {
        chart.XAxis.Min = chart.Series[1].XMin;
        chart.XAxis.Max = chart.Series[1].XMax;
    }
}
