/*
 * Brings a measurement from a file or from bytes in memory onto a chart, as a diagram or a data
 * table. Both table paths end in ShowTable, which hands over the header, fills the chart and
 * returns the header with any bad row. A bad row is reported in the result, not thrown, so the
 * caller can finish the display first and build the message with BadRowText.
 */
#include "records/measurementload.h"

#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "records/datatablebytes.h"
#include "records/datatablechart.h"
#include "records/datatablefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

// Only the last extension counts, in either case: "a.TXT" is a table, while "a.dia" and a name
// without extension are diagrams.
MeasurementKind MeasurementKindOf(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0
               ? MeasurementKind::DataTable
               : MeasurementKind::Diagram;
}

namespace {

LoadedMeasurement ShowTable(ChartModel& chart, const DataTableText& table,
                            const std::function<void(const DataTableHeader&)>& onHeader) {
    LoadedMeasurement loaded;
    loaded.Kind = MeasurementKind::DataTable;
    loaded.Header = table.Header;
    loaded.BadLine = table.BadLine;
    loaded.BadText = table.BadText;
    // Runs before the rows reach the chart. The test is needed because calling an empty
    // std::function throws.
    if (onHeader) onHeader(table.Header);
    ShowDataTable(chart, table);
    return loaded;
}

} // namespace

LoadedMeasurement LoadMeasurement(ChartModel& chart, const QString& fileName, MeasurementKind kind,
                                  const std::function<void(const DataTableHeader&)>& onHeader) {
    LoadedMeasurement loaded;
    loaded.Kind = kind;
    if (kind == MeasurementKind::Diagram) {
        chart.LoadFromFile(fileName);
        return loaded;
    }
    // Cleared before the file is read, so a table that cannot be read leaves an empty chart.
    chart.ClearAll();
    return ShowTable(chart, ReadDataTableFile(fileName), onHeader);
}

LoadedMeasurement LoadMeasurementBytes(ChartModel& chart, const QByteArray& bytes, const QString& fileName,
                                       MeasurementKind kind) {
    chart.ClearAll();
    if (kind == MeasurementKind::DataTable) {
        DataTablePieceReader reader(bytes.size());
        reader.Add(bytes);
        return ShowTable(chart, reader.Finish(), {});
    }
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    diagram::Read(chart, in, fileName);
    return {}; // a diagram
}

// The file lies in the caller's temporary folder, which must live as long as the returned path is
// used.
QString WriteRecordDiagram(const QTemporaryDir& dir, const QByteArray& diagram) {
    const QString file = dir.filePath(QStringLiteral("record.dia"));
    QFile out(file);
    // The flush brings out write errors while they can still be reported; the destructor would
    // close the file silently.
    if (!dir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(diagram) != diagram.size() ||
        !out.flush())
        throw std::runtime_error(
            ("cannot write the record's spectrum to " + file + ": " + out.errorString()).toStdString());
    return file;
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
