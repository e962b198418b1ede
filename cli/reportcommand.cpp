#include "cli/reportcommand.h"

#include "app/errors.h"
#include "app/textfile.h"
#include "chart/chartmodel.h"
#include "chart/modeldesign.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "instrument/measurechart.h"
#include "records/datatable.h"
#include "report/printlabels.h"
#include "report/reportpage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>
#include <map>

namespace {

// The measurement chart as the window shows a loaded data table, and the
// fields the table carries.
void LoadTable(const QString& fileName, ChartModel& chart, ReportFields& f) {
    const QStringList lines = ReadTextLines(fileName);
    const DataTableText t = ParseDataTable(lines);
    if (t.BadLine)
        throw EConvertError("'" + t.BadText.toStdString() + "' is not three numbers (line " +
                            std::to_string(*t.BadLine) + " of " + fileName.toStdString() + ")");
    const DataTableHeader& h = t.Header;
    chart.Title = h.SampleName.left(ChartModel::MaxTitleLength);
    chart.YAxis.Title = h.YTitle;
    chart.Y2Axis.Title = h.Y2Title;
    for (const DataTableRow& r : t.Rows) {
        chart.AddPoint(1, r.X, r.A);
        chart.AddPoint(2, r.X, r.B);
        chart.AddPoint(3, r.X, r.A);
        chart.AddPoint(4, r.X, r.B);
    }
    static const QStringList pageShapes{"Arbitrary Geometry", "Circular Disc / Rod", "Rectangular Disc / Rod",
                                        "Ring"};
    f.Material = h.Material;
    f.SampleName = h.SampleName;
    f.Notes = h.Notes;
    f.Operator = h.Operator;
    // line 1: "Impedance Measurement on DATE at TIME by OPERATOR"
    static const QRegularExpression when(QStringLiteral(" on (.*) at (.*) by "));
    if (const auto m = when.match(lines.value(0)); m.hasMatch())
        f.DateTime = m.captured(1) + " / " + m.captured(2);
    f.GeometryName = ReportGeometryName(static_cast<int>(pageShapes.indexOf(h.Geometry)));
    f.DistanceMM = h.DistanceMM;
    f.AreaMM2 = h.AreaMM2;
    f.SpotKHz = h.SpotKHz;
    f.Capacity = h.Capacity;
    f.LossTangent = h.LossTangent;
    f.Permittivity = h.Permittivity;
    f.FMin = h.FMin;
    f.FMax = h.FMax;
    f.QMech = h.QMech;
    f.KEff = h.KEff;
    f.ModeCaption = h.ModeName;
    f.KMode = h.KMode;
}

} // namespace

int ReportCommand(const CliArgs& args, QTextStream& /*out*/, QTextStream& /*err*/) {
    ReportFields f;
    const std::map<QString, QString*> textOptions{
        {"material", &f.Material}, {"sample", &f.SampleName},   {"notes", &f.Notes},
        {"operator", &f.Operator}, {"averaging", &f.Averaging}, {"voltage", &f.VoltageV},
        {"bias", &f.BiasV},
    };
    const bool landscape = args.Has("landscape");
    const QStringList& files = args.Files;
    if (!files[1].endsWith(".pdf", Qt::CaseInsensitive))
        throw CliUsageError("report takes a diagram or data table and a .pdf file");

    ChartModel chart;
    ApplyMeasurementChartDesign(chart);
    ApplyMeasurementChartStart(chart);
    if (QFileInfo(files[0]).suffix().compare("txt", Qt::CaseInsensitive) == 0)
        LoadTable(files[0], chart, f);
    else
        chart.LoadFromFile(files[0]);
    for (const auto& [option, field] : textOptions)
        if (args.Has(option)) *field = args.Text(option);
    if (f.DateTime.isEmpty()) {
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale = QLocale::system(); // date and time are for people
        f.DateTime = locale.toString(now.date(), QLocale::ShortFormat) + " / " +
                     locale.toString(now.time(), QLocale::LongFormat);
    }

    WritePdfFile(files[1], ReportPdfSettings(landscape, QFileInfo(files[0]).fileName()),
                 [&](QPagedPaintDevice& pdf) { DrawReportPage(pdf, f, chart, kPrintLanguage); });
    return kCliOk;
}
