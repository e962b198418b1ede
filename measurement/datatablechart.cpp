/*
 * Moves measurement data between a chart's traces and the rows and header of a data table.
 * DataTableRowsOf pairs traces A and B by index, taking X from A, and ShowDataTable fills a
 * cleared chart from such rows. The titles it sets come from the same header fields that
 * ChartDataTableHeader fills from a chart.
 */
#include "measurement/datatablechart.h"

#include "chart/chartmodel.h"
#include "measurement/measurementchart.h"

#include <QDateTime>
#include <QLocale>

std::vector<DataTableRow> DataTableRowsOf(const ChartModel& chart, bool visibleOnly) {
    const std::span<const TFastPoint> a = TracePoints(chart, Trace::A);
    const std::span<const TFastPoint> b = TracePoints(chart, Trace::B);
    std::vector<DataTableRow> rows;
    rows.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Both bounds are exclusive: with an axis from 0 to 10, points at exactly 0 and 10 are
        // left out.
        if (visibleOnly && !(chart.XAxis.Min < a[i].X && a[i].X < chart.XAxis.Max)) continue;
        // A shorter B trace gives 0 for its missing values; B points beyond the end of A get no
        // row.
        rows.push_back({a[i].X, a[i].Y, i < b.size() ? b[i].Y : 0});
    }
    return rows;
}

void ShowDataTable(ChartModel& chart, const DataTableText& table) {
    chart.ClearAll();
    chart.SetTitle(table.Header.SampleName);
    chart.YAxis.SetTitle(table.Header.YTitle);
    chart.Y2Axis.SetTitle(table.Header.Y2Title);
    // As AddPoint of every row into series 1 to 4, in one allocation per
    // series: 3 and 4 are copies of 1 and 2.
    TFastSeries& a = TraceSeries(chart, Trace::A);
    TFastSeries& b = TraceSeries(chart, Trace::B);
    a.Points.reserve(table.Rows.size());
    b.Points.reserve(table.Rows.size());
    for (const DataTableRow& r : table.Rows) {
        a.Points.Append(r.X, r.A);
        a.Widen(r.X, r.A);
        b.Points.Append(r.X, r.B);
        b.Widen(r.X, r.B);
    }
    TraceSeries(chart, Trace::RawZ).CopyPointsFrom(a);
    TraceSeries(chart, Trace::RawTheta).CopyPointsFrom(b);
}

DataTableHeader ChartDataTableHeader(const ChartModel& chart) {
    DataTableHeader h;
    // Date and time come from one clock reading, so they cannot disagree around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system(); // date and time are for people
    h.Date = locale.toString(now.date(), QLocale::ShortFormat);
    h.Time = locale.toString(now.time(), QLocale::LongFormat);
    h.SampleName = chart.Title;
    h.YTitle = chart.YAxis.Title;
    h.Y2Title = chart.Y2Axis.Title;
    return h;
}
