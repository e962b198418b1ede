#pragma once
// Loading a measurement into a chart model: a diagram file, or a data table
// whose rows become the displayed and the raw traces. One path for the
// window's "Open...", stored records, the comparison set, the material card
// and quarvex-cli.

#include "measurement/measurement.h"
#include "records/datatable.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class ChartModel;

enum class MeasurementKind { Diagram, DataTable };

// A file name's kind as the command line takes it: ".txt" (any case) is a
// data table, anything else a diagram.
MeasurementKind MeasurementKindOf(const QString& fileName);

struct LoadedMeasurement {
    MeasurementKind Kind = MeasurementKind::Diagram;
    DataTableHeader Header; // a data table's header
    // A data table's first row that is not three numbers; the rows before it
    // are loaded.
    std::optional<int> BadLine;
    QString BadText;
};

// Loads the file into the chart. A diagram replaces the chart's content
// (ChartModel::LoadFromFile). A data table clears the series, is read, hands
// its header to `onHeader` (while the chart is still empty), then shows its
// rows with its sample name as the title and its axis titles. A file that
// cannot be read throws EInOutError; a bad row does not throw.
LoadedMeasurement LoadMeasurement(ChartModel& chart, const QString& fileName, MeasurementKind kind,
                                  const std::function<void(const DataTableHeader&)>& onHeader = {});

// The same for a file's bytes already read (`fileName` names it in messages):
// an importer that hashes a file reads it once.
LoadedMeasurement LoadMeasurementBytes(ChartModel& chart, const QByteArray& bytes, const QString& fileName,
                                       MeasurementKind kind);

// A loaded table's x range: the extents of its first trace, when it has points.
void ShowTableRange(ChartModel& chart);

// The sample a data table's header describes; a number it lacks or holds
// unreadable is missing.
SampleInfo SampleOfHeader(const DataTableHeader& header);

// The measurement a loaded chart holds: the raw traces, the spot reading at
// the data table's spot frequency (else at spotKHz) and a table's sample.
Measurement MeasurementOfLoaded(const ChartModel& chart, const LoadedMeasurement& loaded, double spotKHz = 1);

// A measurement file as the command line and the material card load it: a
// data table on a chart set up as the window's measurement chart, its x range
// its extents; a row that is not three numbers throws EConvertError
// (BadRowText). Returns the measurement it holds (MeasurementOfLoaded).
Measurement LoadMeasurementFile(ChartModel& chart, const QString& fileName, double spotKHz = 1);

// The window a file's resonance is searched in unless one is given: a
// diagram's shown x range; for a data table none (its whole spectrum).
struct SearchWindow {
    std::optional<double> FromKHz, ToKHz;
};
SearchWindow FileSearchWindow(const ChartModel& chart, const QString& fileName);

// The window's text for a bad row: "'...' is not three numbers (line N of FILE)".
std::string BadRowText(const LoadedMeasurement& loaded, const QString& fileName);
