// What the measurement chart shows on top of every rendering: the resonance
// markers and the prompt or progress text GraphMessage in its middle.
#include "app/form1.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "ui_form1.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kMessagePoints = 10;

} // namespace

void TForm1::fastgraph1AfterPaint(TFastGraph* sender) {
    // the rendering has painted over any cursor line
    session_.graph.CursorX = -200;
    if (session_.graph.ResonanceMarked) DrawResonanceMarkers(*sender);
    DrawGraphMessage(*sender);
}

// Bold red 10-point text on white, centred on the chart's middle with its top
// edge there. An empty text draws nothing.
void TForm1::DrawGraphMessage(TFastGraph& graph) {
    const QString text = session_.graph.GraphMessage;
    if (text.isEmpty()) return;
    QRect placed;
    graph.DrawOnCanvas([&](QPainter& p) {
        const double dpiY = p.device() ? p.device()->logicalDpiY() : 96;
        QFont font = graph.font();
        font.setBold(true);
        font.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(kMessagePoints * dpiY / 72))));
        const QFontMetrics fm(font, p.device());
        const int w = fm.horizontalAdvance(text);
        const QRect box(graph.width() / 2 - w / 2, graph.height() / 2, w, fm.height());
        p.fillRect(box, Qt::white);
        p.setFont(font);
        p.setPen(Qt::red);
        p.drawText(box.left(), box.top() + fm.ascent(), text);
        placed = box;
    });
    if (SequenceRunning()) PlaceStopButton(placed);
}

void TForm1::ShowGraphMessageNow(const QString& text) {
    session_.graph.GraphMessage = text;
    ui_->fastgraph1->Repaint();
}
