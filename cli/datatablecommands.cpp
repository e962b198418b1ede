// Diagrams to data tables and back, through the reader and writer the window
// uses.
#include "cli/datatablecommands.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "measurement/datatablechart.h"
#include "measurement/measurementload.h"
#include "records/datatablefile.h"

#include <QTextStream>

// The header starts from what the chart supplies. The sample name is replaced only when --sample
// is given, while operator, material and notes are set from the options in every case.
int ToTextCommand(const CliArgs& args, QTextStream& /*out*/, QTextStream& /*err*/) {
    const bool visibleOnly = args.Has("visible");
    const QStringList& files = args.Files;
    ChartModel chart;
    chart.LoadFromFile(files[0]);
    DataTableHeader h = ChartDataTableHeader(chart);
    if (args.Has("sample")) h.SampleName = args.Text("sample");
    h.Operator = args.Text("operator");
    h.Material = args.Text("material");
    h.Notes = args.Text("notes");
    WriteDataTableFile(files[1], h, DataTableRowsOf(chart, visibleOnly));
    return kCliOk;
}

// The loader fills the chart as it reads the file, and that chart is what gets saved, so its
// returned measurement is not needed here.
int FromTextCommand(const CliArgs& args, QTextStream& /*out*/, QTextStream& /*err*/) {
    ChartModel chart;
    LoadMeasurementFile(chart, args.Files[0]);
    chart.SaveToFile(args.Files[1]);
    return kCliOk;
}
