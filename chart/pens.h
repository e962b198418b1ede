#pragma once
// The pens of the chart: colour, width in pixels and pen style code. Lines
// end square (half the width beyond their end points), so that segments drawn
// one by one join without gaps; the broken styles apply to one-pixel pens
// only (wider ones draw solid); the clear style draws nothing.

#include "chart/chartmodel.h"

#include <QColor>
#include <QPen>

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

QPen ChartPen(TColor color, int width, std::uint8_t style = psSolid);
