/*
 * Copies a chart's fields into nested JSON objects: DiagramToJson builds the outer one and calls
 * the helpers for the three axes and for each series that has points. Axis limits, extents and
 * coordinates pass through Number, so a non-finite value does not end up as an invalid number.
 */
#include "cli/diagramjson.h"

#include "chart/chartmodel.h"

#include <QJsonArray>
#include <cmath>

namespace {

// A default QJsonValue is null. Returning it instead of dropping the value keeps the key in an
// object and keeps each point a pair.
QJsonValue Number(double v) {
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

QJsonObject AxisToJson(const tfastaxis& a) {
    return QJsonObject{
        {"title", a.Title},
        {"min", Number(a.Min)},
        {"max", Number(a.Max)},
        {"log", a.Log},
        {"autoscale", a.Autoscale},
        {"grid", a.Grid},
        {"centered", a.Centered},
        {"visible", a.Visible},
        {"titleColor", static_cast<qint64>(a.TitleColor)},
    };
}

// The extents are the ones stored in the series, not computed from its points. The count is
// written even when the points are not.
QJsonObject SeriesToJson(int number, const TFastSeries& s, bool withPoints) {
    QJsonObject o{
        {"number", number},
        {"visible", s.Visible},
        {"axis", s.Axis},
        {"color", static_cast<qint64>(s.Color)},
        {"style", s.Style},
        {"width", s.Width},
        {"xMax", Number(s.XMax)},
        {"xMin", Number(s.XMin)},
        {"yMax", Number(s.YMax)},
        {"yMin", Number(s.YMin)},
        {"xMinPos", Number(s.XMinPos)},
        {"yMinPos", Number(s.YMinPos)},
        {"count", s.Points.Count()},
    };
    if (withPoints) {
        QJsonArray points;
        for (const TFastPoint& p : s.Points)
            points.append(QJsonArray{Number(p.X), Number(p.Y)});
        o.insert("points", points);
    }
    return o;
}

} // namespace

QJsonObject DiagramToJson(const ChartModel& chart, bool withPoints) {
    QJsonArray series;
    // Series are numbered from 1 and empty ones are skipped, so the array position is not the
    // series number: with points in series 1 and 3, the second element has number 3.
    for (int n = 1; n <= kSeriesCount; ++n)
        if (!chart.Series[n].Points.empty()) series.append(SeriesToJson(n, chart.Series[n], withPoints));
    return QJsonObject{
        {"tag", chart.FormatTag},
        {"title", chart.Title},
        {"showPoints", chart.ShowPoints},
        {"backgroundColor", static_cast<qint64>(chart.BackgroundColor)},
        {"lineColor", static_cast<qint64>(chart.LineColor)},
        {"gridColor", static_cast<qint64>(chart.GridColor)},
        {"titleFontSize", chart.TitleFontSize},
        {"xAxis", AxisToJson(chart.XAxis)},
        {"yAxis", AxisToJson(chart.YAxis)},
        {"y2Axis", AxisToJson(chart.Y2Axis)},
        {"series", series},
        {"comments", QJsonArray::fromStringList(chart.Comments)},
    };
}
