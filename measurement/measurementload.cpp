/*
 * Reads a diagram or a data table into a chart and turns the filled chart into a measurement. The
 * loaders return a LoadedMeasurement, which carries a table's header and first bad row beside the
 * chart. MeasurementOfLoaded needs that result together with the same chart, because a table's
 * spot frequency and sample come from the header and the points from the chart.
 * LoadMeasurementFile runs the whole chain and turns a bad row into an exception.
 */
#include "measurement/measurementload.h"

#include "base/errors.h"
#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "chart/modeldesign.h"
#include "measurement/datatablechart.h"
#include "measurement/measurementchart.h"
#include "records/datatablebytes.h"
#include "records/datatablefile.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

MeasurementKind MeasurementKindOf(const QString& fileName) {
    // Only the part after the last dot counts: "a.b.TXT" is a data table, while a file named just
    // "txt" has no suffix and is a diagram.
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
    // The callback is optional, and calling an empty std::function would throw.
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
    // Cleared before the file is read, so a table that cannot be read does not leave the previous
    // points on the chart.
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
    diagram::FromBytes(chart, bytes, fileName);
    return {}; // a diagram
}

void ShowTableRange(ChartModel& chart) {
    // Without points there are no extents to take, so the x range stays as it is.
    if (!ShowsSpectrum(chart)) return;
    const TFastSeries& a = TraceSeries(chart, Trace::A);
    chart.XAxis.Min = a.XMin;
    chart.XAxis.Max = a.XMax;
}

SampleInfo SampleOfHeader(const DataTableHeader& h) {
    SampleInfo s;
    s.Name = h.SampleName;
    s.Material = h.Material;
    s.Notes = h.Notes;
    s.Operator = h.Operator;
    s.Shape = h.Geometry;
    s.DistanceMM = CaptionValue(h.DistanceMM);
    s.AreaMM2 = CaptionValue(h.AreaMM2);
    return s;
}

Measurement MeasurementOfLoaded(const ChartModel& chart, const LoadedMeasurement& loaded, double spotKHz) {
    if (loaded.Kind == MeasurementKind::DataTable) {
        const std::optional<double> tableSpot = CaptionValue(loaded.Header.SpotKHz);
        // The table's own spot frequency wins over the argument only when it is above 0. With 2 in
        // the header and 1 passed in, the spot is looked for at 2 kHz; with 0 or nothing readable
        // in the header, at 1 kHz.
        if (tableSpot && *tableSpot > 0) spotKHz = *tableSpot;
    }
    Measurement m = MeasurementOfChart(chart, spotKHz);
    // A diagram's measurement keeps an empty sample; only its title and points come from the
    // chart.
    if (loaded.Kind == MeasurementKind::DataTable) m.Sample = SampleOfHeader(loaded.Header);
    return m;
}

std::string BadRowText(const LoadedMeasurement& loaded, const QString& fileName) {
    return "'" + loaded.BadText.toStdString() + "' is not three numbers (line " +
           std::to_string(loaded.BadLine.value_or(0)) + " of " + fileName.toStdString() + ")";
}

Measurement LoadMeasurementFile(ChartModel& chart, const QString& fileName, double spotKHz) {
    const MeasurementKind kind = MeasurementKindOf(fileName);
    if (kind == MeasurementKind::DataTable) {
        ApplyMeasurementChartDesign(chart);
        // Applied after the design, so these colors and axis settings hold where both set the same
        // property.
        ApplyMeasurementChartStart(chart);
    }
    const LoadedMeasurement loaded = LoadMeasurement(chart, fileName, kind);
    // Thrown after the rows before the bad one are already on the chart, and before the x range is
    // set to them.
    if (loaded.BadLine) throw EConvertError(BadRowText(loaded, fileName));
    if (kind == MeasurementKind::DataTable) ShowTableRange(chart);
    return MeasurementOfLoaded(chart, loaded, spotKHz);
}

SearchWindow FileSearchWindow(const ChartModel& chart, const QString& fileName) {
    if (MeasurementKindOf(fileName) == MeasurementKind::DataTable) return {};
    // Reads the range from the chart, so the diagram has to be loaded before this is called.
    return {chart.XAxis.Min, chart.XAxis.Max};
}
