/*
 * Lays out the statistics report as plain data, then draws it. LayoutResultsReport places the
 * texts of ResultsReportData and two chart boxes on a page measured in tenths of a millimetre,
 * where y grows upwards and positions down the page are therefore negative. DrawResultsReport
 * takes the page size from the device, fills the two charts, and inside DrawJob draws the page
 * first and the charts after it. The statistics arrive as finished texts, which StatisticsRows can
 * make; the layout only places them.
 */
#include "report/resultsreport.h"

#include "chart/chartmodel.h"
#include "report/reportpage.h"
#include "results/resultschart.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kTitleHeight = 70;
constexpr int kTextHeight = 45;
constexpr int kRow = 55;

QString Number(const std::optional<double>& v, char format = 'g', int precision = 6) {
    return v ? QString::number(*v, format, precision) : QStringLiteral("---");
}

// Printer pixels of a box in tenths of a millimetre.
QRect PixelBox(const QPaintDevice& device, const ReportBox& b) {
    // An inch is 254 tenths of a millimetre, so at 300 dpi the factor is about 1.181 and an X of
    // 120 becomes pixel 142. Y changes sign because the painter counts downwards from the top.
    const double sx = device.logicalDpiX() / 254.0, sy = device.logicalDpiY() / 254.0;
    return QRect(qRound(b.X * sx), qRound(-b.Y * sy), qRound(b.Width * sx), qRound(b.Height * sy));
}

} // namespace

QString ToleranceText(std::optional<ToleranceBand> band) {
    return band ? QString::number(band->Nominal, 'g', 6) + QStringLiteral(" \u00b1 ") +
                      QString::number(band->Tolerance, 'g', 6)
                : QStringLiteral("---");
}

std::vector<std::pair<QString, QString>> StatisticsRows(const ResultStats& s,
                                                        std::optional<ToleranceBand> band) {
    const QString tolerance = ToleranceText(band);
    // The share is a fraction: 0.0125 gives "1.25 %". A share of 0 gives "0.00 %", which stays
    // distinct from a missing one.
    const QString out = s.OutShare ? QString::number(*s.OutShare * 100, 'f', 2) + QStringLiteral(" %")
                                   : QStringLiteral("---");
    return {{QStringLiteral("n"), QString::number(s.N)},
            {QStringLiteral("mean"), Number(s.Mean)},
            {QStringLiteral("standard deviation"), Number(s.Sd)},
            {QStringLiteral("min"), Number(s.Min)},
            {QStringLiteral("max"), Number(s.Max)},
            {QStringLiteral("tolerance"), tolerance},
            {QStringLiteral("Cp"), Number(s.Cp, 'f', 3)},
            {QStringLiteral("Cpk"), Number(s.Cpk, 'f', 3)},
            {QStringLiteral("out of tolerance"), out}};
}

ResultsReportLayout LayoutResultsReport(const ResultsReportData& data, int W, int H) {
    ResultsReportLayout l;
    ReportPage& page = l.Page;
    // With W = 2100 and H = 2970 the frame runs from x 100 to 2070 and from y -30 down to -2870.
    const int left = 100, right = W - 30, bottom = 100 - H;
    page.Frame = {left, -30, right, bottom};
    auto text = [&](int x, int y, const QString& t, bool bold = false, bool underline = false,
                    int height = kTextHeight) {
        page.Texts.push_back({x, y, t, height, bold, underline});
    };

    const int x0 = left + 50;
    text(x0, -80, QStringLiteral("Statistics Report: ") + data.Quantity, true, true, kTitleHeight);
    text(x0, -180, QStringLiteral("Printed: ") + data.Printed);

    // the filters on the left, the statistics on the right
    const int middle = (left + right) / 2;
    int y = -280;
    text(x0, y, QStringLiteral("Filters"), true, true);
    const QStringList filters =
        data.Filters.isEmpty() ? QStringList{QStringLiteral("all records")} : data.Filters;
    int yl = y - kRow - 10;
    for (const QString& f : filters) {
        text(x0, yl, f);
        yl -= kRow;
    }
    const int xs = middle + 50, xv = xs + 450;
    text(xs, y, QStringLiteral("Statistics"), true, true);
    int yr = y - kRow - 10;
    for (const auto& [label, value] : data.Statistics) {
        text(xs, yr, label);
        text(xv, yr, QStringLiteral(": ") + value);
        yr -= kRow;
    }
    // The longer column decides, and the smaller y is the lower one. Nine statistics beside at
    // most nine filters end at -840 and put the line at -860; each further filter moves it down by
    // 55 and takes that height from the charts.
    const int below = std::min(yl, yr) - 20;
    page.Lines.push_back({left, below, right, below});
    page.Lines.push_back({middle, -260, middle, below});

    // the two charts share the rest of the page
    const int gap = 40;
    // For the same page chartsTop is -900 and chartsHeight 1930. The control chart gets 1061 by
    // integer division, the histogram the remaining 829 after another gap, ending at -2830, one
    // gap above the frame.
    const int chartsTop = below - gap, chartsHeight = chartsTop - bottom - gap;
    const int controlHeight = chartsHeight * 55 / 100;
    l.ControlChart = {left + 20, chartsTop, right - left - 40, controlHeight};
    l.Histogram = {left + 20, chartsTop - controlHeight - gap, right - left - 40,
                   chartsHeight - controlHeight - gap};
    return l;
}

void DrawResultsReport(QPagedPaintDevice& device, const ResultsReportData& data,
                       const std::function<void()>& abort) {
    const ResultsReportLayout l = LayoutResultsReport(data, device.widthMM() * 10, device.heightMM() * 10);
    ChartModel control, histogram;
    // Filled before DrawJob is called, so an exception from here comes before the job.
    BuildControlChart(control, data.Points, data.Band, data.Quantity);
    BuildHistogram(histogram, data.Points, data.Band, data.Quantity);
    control.Title = QStringLiteral("Control chart");
    histogram.Title = QStringLiteral("Histogram");
    control.TitleFontSize = histogram.TitleFontSize = 12;
    DrawJob(device, abort, [&](QPainter& p) {
        DrawReportLayout(p, device, l.Page);
        // Pointers, because the list copies its elements.
        for (const auto& [chart, box] :
             {std::pair{&control, l.ControlChart}, std::pair{&histogram, l.Histogram}}) {
            const QRect r = PixelBox(device, box);
            chart->Render(p, r.left(), r.top(), r.width(), r.height());
        }
    });
}
