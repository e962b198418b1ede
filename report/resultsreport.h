#pragma once
// The one-page statistics report of the Results page: the filters as text,
// the statistics of the chosen quantity, its control chart and its histogram.
// The page is laid out as data (reportlayout.h) and drawn onto any paged
// device; printing on a printer is in reportprint.h.

#include "report/reportlayout.h"
#include "results/resultpoint.h"
#include "results/resultstats.h"

#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct ResultsReportData {
    QString Quantity;    // the quantity's title with its unit, e.g. "keff [%]"
    QStringList Filters; // one line per filter, e.g. "Sample type: PZT-A"
    // the statistics table as (label, value) rows, as StatisticsRows or the window shows them
    std::vector<std::pair<QString, QString>> Statistics;
    std::optional<ToleranceBand> Band;
    std::vector<ResultPoint> Points; // in time order
    QString Printed;                 // date and time of printing, as people read them
};

// The statistics as (label, value) rows, numbers with "." whatever the
// locale, "---" for a figure that is not there.
std::vector<std::pair<QString, QString>> StatisticsRows(const ResultStats& stats,
                                                        std::optional<ToleranceBand> band);
// The band as "nominal ± tolerance", "---" without one.
QString ToleranceText(std::optional<ToleranceBand> band);

// A rectangle of the page in tenths of a millimetre (y upwards, top edge).
struct ReportBox {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

struct ResultsReportLayout {
    ReportPage Page;
    ReportBox ControlChart, Histogram;
};

// W and H: the printable width and height in tenths of a millimetre.
ResultsReportLayout LayoutResultsReport(const ResultsReportData& data, int W, int H);

// Draws the report on one page of the device.
void DrawResultsReport(QPagedPaintDevice& device, const ResultsReportData& data,
                       const std::function<void()>& abort = {});
