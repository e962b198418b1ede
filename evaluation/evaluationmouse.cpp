// The mouse on the measurement chart: the XOR cursor line, the rubber band
// that zooms in, any other button zooming out, and the manual pick of f(min)
// and f(max) started by "Coupling Factor Manual".
#include "app/dialogs.h"
#include "chart/fastgraph.h"
#include "evaluation/evaluationcontroller.h"
#include "evaluation/graphmouse.h"
#include "evaluation/graphstate.h"
#include "evaluation/results.h"
#include "measurement/measurementchart.h"

namespace {

// XOR drawing: drawing the same twice restores the picture.
void XorCursorLine(TFastGraph& g, int x) {
    g.XorLine(x, g.PlotRect.Bottom, x, g.PlotRect.Top);
}

void XorBand(TFastGraph& g, int x0, int x1) {
    g.XorRectangle(x0, g.PlotRect.Top, x1, g.PlotRect.Bottom - 1);
}

double KHzAt(const TFastGraph& g, int x) {
    return ColumnToKHz(x, g.PlotRect, g.XAxis.Min, g.XAxis.Max);
}

} // namespace

void EvaluationController::MousePressed(Qt::MouseButton button, int pointerX) {
    TFastGraph& g = *c_.Chart;
    if (button != Qt::LeftButton) {
        // zoom out one step; the rendering shows the new span at once
        if (hooks_.ZoomOut()) g.Repaint();
        return;
    }
    const int x = PressColumn(pointerX, g.PlotRect);
    XorCursorLine(g, graph_.CursorX); // removes the cursor line
    graph_.Dragging = true;
    graph_.DragX0 = graph_.DragX1 = graph_.CursorX = x;
}

void EvaluationController::MouseMoved(int pointerX) {
    TFastGraph& g = *c_.Chart;
    const int x = MoveColumn(pointerX, g.PlotRect);
    if (graph_.Dragging) {
        graph_.DragX1 = x;
        XorBand(g, graph_.DragX0, graph_.CursorX); // the band of the last move goes
        XorBand(g, graph_.DragX0, graph_.DragX1);
    } else {
        XorCursorLine(g, graph_.CursorX);
        XorCursorLine(g, x);
    }
    graph_.CursorX = x;
}

void EvaluationController::MouseReleased(Qt::MouseButton button, int pointerX) {
    if (button != Qt::LeftButton) return;
    TFastGraph& g = *c_.Chart;
    const int x = ReleaseColumn(pointerX, g.PlotRect);
    graph_.DragX1 = x;

    if (graph_.PickMinPending) {
        graph_.Dragging = false;
        const double f = KHzAt(g, x);
        graph_.PickMaxPending = true;
        graph_.PickMinPending = false;
        results_.FMinKHz = f;
        results_.FMaxKHz = 0;
        graph_.ResonanceMarked = true;
        results_.ShownFMinKHz = f;
        ShowResults(results_, kResultFMin);
        graph_.GraphMessage = QStringLiteral("Please click on |Z| Maximum f(max)... ");
        g.Repaint();
        return;
    }
    if (graph_.PickMaxPending) {
        graph_.Dragging = false;
        EndManualPick(KHzAt(g, x));
        return;
    }

    if (!graph_.Dragging) return;
    graph_.Dragging = false;
    const ColumnBand band = OrderedBand(graph_.DragX0, graph_.DragX1);
    if (!ZoomsIn(band)) {
        // a click: the band drawn by the last move goes, and with it any line
        XorBand(g, graph_.DragX0, graph_.CursorX);
        graph_.DragX0 = band.From;
        graph_.DragX1 = band.To;
        graph_.CursorX = -200;
        return;
    }
    graph_.DragX0 = band.From;
    graph_.DragX1 = band.To;
    graph_.CursorX = band.To;
    hooks_.ZoomIn(KHzAt(g, band.From), KHzAt(g, band.To));
    g.Repaint(); // wipes the band
}

// The pick is over also when the evaluation fails: no prompt stays behind.
void EvaluationController::EndManualPick(double fMaxKHz) {
    graph_.PickMaxPending = false;
    results_.FMaxKHz = fMaxKHz;
    const auto endPick = [this] {
        graph_.GraphMessage.clear();
        hooks_.RestoreDisplay();
    };
    try {
        ShowCoupling(results_.FMaxKHz, results_.FMinKHz);
    } catch (...) {
        endPick();
        throw;
    }
    endPick();
}

void EvaluationController::StartManualPick() {
    TFastGraph& g = *c_.Chart;
    if (!ShowsSpectrum(g)) {
        dialogs_.MessageDlg(QStringLiteral("No Measurement Data!"), MsgKind::Error, mbOK);
        return;
    }
    results_.FMaxKHz = results_.FMinKHz = -200;
    graph_.ResonanceMarked = true;
    graph_.PickMinPending = true;
    graph_.PickMaxPending = false;
    // the pick is made on |Z|
    hooks_.ShowAbsZTheta();
    graph_.GraphMessage = QStringLiteral("Please click |Z| Minimum f(min)... ");
    hooks_.DrawOverChart();
}
