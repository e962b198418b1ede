/*
 * Loads one measurement file into a chart, gathers the texts and values around it in a
 * ReportFields, and draws both onto a PDF page. The fields fill in layers: the table's header
 * during the load, then the command line's options, then the current time if no date was found.
 * Bad input throws before the PDF is begun.
 */
#include "cli/reportcommand.h"

#include "base/errors.h"
#include "chart/chartmodel.h"
#include "chart/modeldesign.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "measurement/measurementchart.h"
#include "measurement/measurementload.h"
#include "report/printlabels.h"
#include "report/reportpage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <map>

namespace {

// The fields a data table carries, as the report words them.
void TakeTableFields(const DataTableHeader& h, ReportFields& f) {
    // The position in this list is the number handed to ReportGeometryName, so the order matters:
    // "Ring" gives 3, and a text not listed gives -1.
    static const QStringList pageShapes{"Arbitrary Geometry", "Circular Disc / Rod", "Rectangular Disc / Rod",
                                        "Ring"};
    f.Material = h.Material;
    f.SampleName = h.SampleName;
    f.Notes = h.Notes;
    f.Operator = h.Operator;
    // One of the two is enough, and the slash stays even if the other is empty; with both empty,
    // ReportCommand fills in the current time.
    if (!h.Date.isEmpty() || !h.Time.isEmpty()) f.DateTime = h.Date + " / " + h.Time;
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
    // Checked before the load, so a wrong output name fails without reading the measurement.
    if (!files[1].endsWith(".pdf", Qt::CaseInsensitive))
        throw CliUsageError("report takes a diagram or data table and a .pdf file");

    ChartModel chart;
    ApplyMeasurementChartDesign(chart);
    ApplyMeasurementChartStart(chart);
    // a data table shows as the window shows a loaded one, with the fields it carries
    const LoadedMeasurement loaded =
        LoadMeasurement(chart, files[0], MeasurementKindOf(files[0]),
                        [&f](const DataTableHeader& h) { TakeTableFields(h, f); });
    if (loaded.BadLine) throw EConvertError(BadRowText(loaded, files[0]));
    // Must follow the load: TakeTableFields writes some of the same fields and would overwrite the
    // options. An option not given leaves the field as it is.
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
