#pragma once
// A chart's stored fields as JSON, for quarvex-cli info.

#include <QJsonObject>

class ChartModel;

// tag, title, flags, colours (0x00BBGGRR as numbers), title font size, the
// three axes, every series with points (number, attributes, extents, count
// and, when asked, the points as [x, y] pairs) and the comment lines.
// Numbers that JSON cannot hold (NaN, infinities) become null.
QJsonObject DiagramToJson(const ChartModel& chart, bool withPoints);
