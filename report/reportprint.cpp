#include "report/reportprint.h"

#include "report/reportpage.h"

#include <QPrinter>

namespace {

// Prints with `print(device, abort)` on the printer, or, for a printer that makes a
// PDF file, on a PDF writer with the printer's settings into memory: the file
// is replaced only when the whole document is there, so a failure (a full
// disk, no access) is reported with the system's reason and leaves an
// existing file as it was.
template <class F> void PrintOn(QPrinter& printer, F&& print) {
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) {
        print(static_cast<QPagedPaintDevice&>(printer), [&] { printer.abort(); });
        return;
    }
    PdfSettings settings;
    settings.Version = printer.pdfVersion();
    settings.Resolution = printer.resolution();
    settings.Layout = printer.pageLayout();
    settings.Title = printer.docName();
    settings.Creator = printer.creator();
    WritePdfFile(printer.outputFileName(), settings, [&](QPagedPaintDevice& writer) { print(writer, {}); });
}

} // namespace

void PrintReportPage(QPrinter& printer, const ReportFields& fields, ChartModel& chart, int language) {
    PrintOn(printer, [&](QPagedPaintDevice& device, const std::function<void()>& abort) {
        DrawReportPage(device, fields, chart, language, abort);
    });
}

void PrintTextLines(QPrinter& printer, const QStringList& lines) {
    PrintOn(printer, [&](QPagedPaintDevice& device, const std::function<void()>& abort) {
        DrawTextLines(device, lines, abort);
    });
}

void PrintResultsReport(QPrinter& printer, const ResultsReportData& data) {
    PrintOn(printer, [&](QPagedPaintDevice& device, const std::function<void()>& abort) {
        DrawResultsReport(device, data, abort);
    });
}
