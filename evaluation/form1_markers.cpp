// The resonance search of the measurement chart and its "MIN"/"MAX" markers.
#include "app/busycursor.h"
#include "app/form1.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/chartevaluation.h"
#include "evaluation/resonance.h"
#include "ui_form1.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <span>

int TForm1::getminmax() {
    return SearchResonance().Distance;
}

// A window without a measured point changes nothing: the search's refusal
// (RefuseUnusableSearch) is what the caller shows.
MinMaxSearch TForm1::SearchResonance() {
    BusyCursor busy;
    const TFastGraph& graph = *ui_->fastgraph1;
    const MinMaxSearch r = SearchChart(graph, graph.XAxis.Min, graph.XAxis.Max);
    if (r.MinX && r.MaxX) {
        session_.results.FoundMinZ = r.MinY;
        session_.results.FoundMin = *r.MinX;
        session_.results.FoundMax = *r.MaxX;
    }
    return r;
}

// Dash-dot lines over the plot's full height at FMaxKHz and FMinKHz, each
// with its label two text heights above the plot's bottom, centred on x + 3.
// The columns follow the x axis linearly; frequencies outside the window
// give lines outside the plot, drawn all the same.
void TForm1::DrawResonanceMarkers(TFastGraph& graph) {
    const TPlotRect& r = graph.PlotRect;
    const double span = graph.XAxis.Max - graph.XAxis.Min;
    auto column = [&](double f) {
        return r.Left + static_cast<int>(std::nearbyint((f - graph.XAxis.Min) * (r.Right - r.Left) / span));
    };
    graph.DrawOnCanvas([&](QPainter& p) {
        const double dpiY = p.device() ? p.device()->logicalDpiY() : 96;
        const int h = static_cast<int>(std::nearbyint(8 * dpiY / 72));
        QFont font = graph.font();
        font.setBold(false);
        font.setPixelSize(h);
        const QFontMetrics fm(font, p.device());
        p.setFont(font);
        p.setBackgroundMode(Qt::TransparentMode);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const auto& [f, label] : {std::pair{session_.results.FMaxKHz, QStringLiteral("MAX")},
                                       std::pair{session_.results.FMinKHz, QStringLiteral("MIN")}}) {
            const int x = column(f);
            p.setPen(QPen(Qt::black, 1, Qt::DashDotLine, Qt::FlatCap));
            p.drawLine(x, r.Top, x, r.Bottom);
            const int top = r.Bottom - 2 * h;
            p.setPen(Qt::black);
            p.drawText(x + 3 - fm.horizontalAdvance(label) / 2, top + fm.ascent(), label);
        }
    });
}
