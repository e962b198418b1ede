// Diagrams to data tables and back, through the reader and writer the window
// uses.
#include "cli/datatablecommands.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "cli/measurementload.h"
#include "records/datatablechart.h"
#include "records/datatablefile.h"

#include <QTextStream>
#include <map>

int ToTextCommand(const QStringList& args, QTextStream& err) {
    std::map<QString, QString> fields;
    bool visibleOnly = false;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--visible") {
            visibleOnly = true;
        } else if (a == "--sample" || a == "--operator" || a == "--material" || a == "--notes") {
            if (i + 1 >= args.size()) return CliRefuse(err, a + " needs a text");
            fields[a] = args[++i];
        } else if (a.startsWith("--")) {
            return CliRefuse(err, "unknown option " + a);
        } else {
            files << a;
        }
    }
    if (files.size() != 2) return CliRefuse(err, "totext takes a diagram file and a data table file");
    ChartModel chart;
    chart.LoadFromFile(files[0]);
    DataTableHeader h = ChartDataTableHeader(chart);
    if (fields.count("--sample")) h.SampleName = fields["--sample"];
    h.Operator = fields["--operator"];
    h.Material = fields["--material"];
    h.Notes = fields["--notes"];
    WriteDataTableFile(files[1], h, DataTableRowsOf(chart, visibleOnly));
    return kCliOk;
}

int FromTextCommand(const QStringList& args, QTextStream& err) {
    if (args.size() != 2 || args[0].startsWith("--") || args[1].startsWith("--"))
        return CliRefuse(err, "fromtext takes a data table file and a diagram file");
    ChartModel chart;
    LoadMeasurement(chart, args[0]);
    chart.SaveToFile(args[1]);
    return kCliOk;
}
