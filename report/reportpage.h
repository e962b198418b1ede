#pragma once
// Drawing the report and the protocol onto any paged device: a PDF writer
// (Qt Gui only, for the command line) or a printer (reportprint.h). Both throw
// std::runtime_error when the device cannot start the job; a job that fails
// part-way calls `abort` (a printer's abort) before ending the painter.

#include "report/reportlayout.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>

#include <functional>

class ChartModel;
class QPainter;
class QPaintDevice;

// The report of the measurement in the chart, one page in the device's
// orientation. The chart is drawn at the device's resolution with its X axis
// title in the report's language; the title it had before is given back.
void DrawReportPage(QPagedPaintDevice& device, const ReportFields& fields, ChartModel& chart, int language,
                    const std::function<void()>& abort = {});

// Each line after a tab, in "Courier New" 8 pt, as many pages as it takes.
void DrawTextLines(QPagedPaintDevice& device, const QStringList& lines,
                   const std::function<void()>& abort = {});

// One print job on the device: `draw` paints with a begun painter. Throws
// as above; an error inside `draw` calls `abort` and passes on.
void DrawJob(QPagedPaintDevice& device, const std::function<void()>& abort,
             const std::function<void(QPainter&)>& draw);

// The frame, the dividing lines and the texts of a laid-out page, in the
// device's pixels (tenths of a millimetre, y upwards, from the top-left
// corner of the printable area).
void DrawReportLayout(QPainter& painter, QPaintDevice& device, const ReportPage& page);

// The settings of a PDF document.
struct PdfSettings {
    QPagedPaintDevice::PdfVersion Version = QPagedPaintDevice::PdfVersion_1_4;
    int Resolution = 1200;
    QPageLayout Layout;
    QString Title;
    QString Creator;
};

// A PDF file drawn by `draw` in memory: the file is replaced only when the
// whole document is there, so a failure (a full disk, no access) throws
// EInOutError with the system's reason and leaves an existing file as it was.
void WritePdfFile(const QString& fileName, const PdfSettings& settings,
                  const std::function<void(QPagedPaintDevice&)>& draw);

// The settings a high-resolution PDF printer has for an A4 report page.
PdfSettings ReportPdfSettings(bool landscape, const QString& title);
