/*
 * Paints a laid-out report page, the chart and plain text lines onto a paged device, and can
 * collect a PDF in memory before writing it to a file. The functions that own a painter begin it
 * with BeginJob and draw inside Job, which ends the painter and handles errors. PageUnits converts
 * layout coordinates to pixels, while the chart's place comes in pixels already. WritePdfFile only
 * supplies the device; its draw callback has to run the job on it.
 */
#include "report/reportpage.h"

#include "base/textfile.h"
#include "chart/chartmodel.h"
#include "report/printlabels.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <stdexcept>

namespace {

// Tenths of a millimetre (y upwards) to printer pixels (y downwards).
class PageUnits {
  public:
    explicit PageUnits(const QPaintDevice& printer)
        : dpiX_(printer.logicalDpiX()), dpiY_(printer.logicalDpiY()) {}
    // 254 tenths of a millimetre make an inch: at 600 dpi x = 254 is 600 pixels to the right and y
    // = -254 is 600 pixels down.
    double X(int x) const { return x * dpiX_ / 254.0; }
    double Y(int y) const { return -y * dpiY_ / 254.0; }
    // Uses the vertical resolution because it measures text heights; the pen width goes by it too.
    double Length(int units) const { return units * dpiY_ / 254.0; }

  private:
    double dpiX_, dpiY_;
};

// "Arial" whose character cell (ascent plus descent) is the given height.
QFont CellFont(QPaintDevice& device, double cellPixels, bool bold, bool underline) {
    QFont font(QStringLiteral("Arial"));
    font.setBold(bold);
    font.setUnderline(underline);
    font.setPixelSize(std::max(1, qRound(cellPixels)));
    const double natural = QFontMetricsF(font, &device).height();
    // The font's height grows roughly in proportion to its pixel size, so one correction is
    // enough: a cell of 100 pixels whose first font measures 115 gets 100 * 100 / 115, rounded to
    // 87. The lower limit of 1 is there because Qt rejects a pixel size of 0.
    if (natural > 0) font.setPixelSize(std::max(1, qRound(cellPixels * cellPixels / natural)));
    return font;
}

void DrawPage(QPainter& p, QPaintDevice& printer, const ReportPage& page) {
    const PageUnits u(printer);
    p.setPen(QPen(Qt::black, u.Length(2), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const ReportLine& f = page.Frame;
    p.drawRect(QRectF(QPointF(u.X(f.X1), u.Y(f.Y1)), QPointF(u.X(f.X2), u.Y(f.Y2))));
    for (const ReportLine& l : page.Lines)
        p.drawLine(QPointF(u.X(l.X1), u.Y(l.Y1)), QPointF(u.X(l.X2), u.Y(l.Y2)));
    for (const ReportText& t : page.Texts) {
        const QFont font = CellFont(printer, u.Length(t.Height), t.Bold, t.Underline);
        p.setFont(font);
        const QFontMetricsF fm(font, &printer);
        // drawText places the baseline, so the ascent is added to put the cell's top at Y.
        p.drawText(QPointF(u.X(t.X), u.Y(t.Y) + fm.ascent()), t.Text);
    }
}

void BeginJob(QPainter& p, QPaintDevice& device) {
    if (!p.begin(&device))
        throw std::runtime_error("The printer is not ready: the print job could not be started.");
}

// Runs the drawing of a begun job; an error aborts the job (abort, for a
// printer) and passes on.
template <class F> void Job(QPainter& p, const std::function<void()>& abort, F&& draw) {
    try {
        draw();
    } catch (...) {
        // Comes before end, since ending the painter first would let the printer finish the job.
        // The function is empty when there is nothing to abort, as for a PDF writer.
        if (abort) abort();
        p.end();
        throw;
    }
    // Stands outside the try block, so a failed end throws without calling abort.
    if (!p.end()) throw std::runtime_error("The printer did not finish the print job.");
}

// The chart's X axis title for the time of printing.
class PrintedAxisTitle {
  public:
    PrintedAxisTitle(ChartModel& chart, const QString& title) : chart_(chart), shown_(chart.XAxis.Title) {
        chart_.XAxis.Title = title;
    }
    // Runs during an exception too, so a failed print does not leave the printed title in the
    // chart.
    ~PrintedAxisTitle() { chart_.XAxis.Title = shown_; }
    PrintedAxisTitle(const PrintedAxisTitle&) = delete;
    PrintedAxisTitle& operator=(const PrintedAxisTitle&) = delete;

  private:
    ChartModel& chart_;
    QString shown_;
};

} // namespace

void DrawReportPage(QPagedPaintDevice& printer, const ReportFields& fields, ChartModel& chart, int language,
                    const std::function<void()>& abort) {
    const ReportOrientation orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                                              ? ReportOrientation::Landscape
                                              : ReportOrientation::Portrait;
    const int W = printer.widthMM() * 10;
    const int H = printer.heightMM() * 10;
    // Laid out before the job begins, so an unknown language throws from PrintLabel with nothing
    // started.
    const ReportPage page = LayoutReport(fields, orientation, W, H, language);
    QPainter p;
    BeginJob(p, printer);
    Job(p, abort, [&] {
        DrawPage(p, printer, page);
        const ChartPlace c = ReportChartPlace(printer.width(), printer.height(), orientation);
        const PrintedAxisTitle title(chart, language == kPrintEnglish ? QStringLiteral("Frequency [kHz]")
                                                                      : QStringLiteral("Frequenz [kHz]"));
        chart.Render(p, c.Left, c.Top, c.Width, c.Height);
    });
}

void DrawJob(QPagedPaintDevice& device, const std::function<void()>& abort,
             const std::function<void(QPainter&)>& draw) {
    QPainter p;
    BeginJob(p, device);
    Job(p, abort, [&] { draw(p); });
}

void DrawReportLayout(QPainter& painter, QPaintDevice& device, const ReportPage& page) {
    DrawPage(painter, device, page);
}

void DrawTextLines(QPagedPaintDevice& printer, const QStringList& lines, const std::function<void()>& abort) {
    QPainter p;
    BeginJob(p, printer);
    Job(p, abort, [&] {
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(8);
        p.setFont(font);
        const QFontMetricsF fm(font, &printer);
        const double tab = 8 * fm.horizontalAdvance(u' ');
        const double lineHeight = fm.lineSpacing();
        const double pageHeight = printer.height();
        double y = 0;
        for (const QString& line : lines) {
            // The test y > 0 lets a line taller than the page be drawn at the top of a page
            // instead of leaving a blank page before it.
            if (y > 0 && y + lineHeight > pageHeight) {
                if (!printer.newPage()) throw std::runtime_error("The printer could not begin a new page.");
                y = 0;
            }
            // a tab goes on to the next multiple of eight characters
            double x = 0;
            // The added tab makes the first part empty, which moves the text to column 8. Counted
            // in characters, "ab", a tab and "c" put "ab" at 8 and then "c" at (floor((8 + 2) / 8)
            // + 1) * 8 = 16.
            for (const QString& part : (u'\t' + line).split(u'\t')) {
                p.drawText(QPointF(x, y + fm.ascent()), part);
                x = (std::floor((x + fm.horizontalAdvance(part)) / tab) + 1) * tab;
            }
            y += lineHeight;
        }
    });
}

void WritePdfFile(const QString& fileName, const PdfSettings& settings,
                  const std::function<void(QPagedPaintDevice&)>& draw) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is read. If draw throws,
        // WriteFileBytes is not reached and the file stays untouched.
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(settings.Version);
        writer.setResolution(settings.Resolution);
        writer.setPageLayout(settings.Layout);
        writer.setTitle(settings.Title);
        writer.setCreator(settings.Creator);
        draw(writer);
    }
    WriteFileBytes(fileName, pdf.data());
}

PdfSettings ReportPdfSettings(bool landscape, const QString& title) {
    PdfSettings s;
    // The margins are in points, so 10 is about 3.5 mm. Version and Resolution keep the struct's
    // defaults.
    s.Layout =
        QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    s.Title = title;
    return s;
}
