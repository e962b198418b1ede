#include "chart/fastgraph.h"

#include <QPainter>

void TFastGraph::Render(QPainter& painter, int L0, int T0, int W, int H) {
    painter.save();
    painter.fillRect(QRect(L0, T0, W, H), ToQColor(BackgroundColor));
    painter.restore();
    if (OnAfterPaint) OnAfterPaint(this);
}
