#include "chart/pens.h"

#include <algorithm>

QColor ToQColor(TColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQColor(const QColor& c) {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

// Dash patterns of the one-pixel pen styles, in pixels.
static QVector<qreal> DashPattern(std::uint8_t style) {
    switch (style) {
    case psDash:
        return {18, 6};
    case psDot:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// A pen as the chart uses it: wider pens have round ends and joins, and the
// broken styles apply to one-pixel pens only (wider ones draw solid).
QPen ChartPen(TColor color, int width, std::uint8_t style) {
    if (style == psClear) return QPen(Qt::NoPen);
    width = std::max(width, 1);
    QPen pen(ToQColor(color));
    pen.setWidth(width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (width <= 1) {
        const QVector<qreal> dashes = DashPattern(style);
        if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    }
    return pen;
}
