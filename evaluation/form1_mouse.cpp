// The mouse on the measurement chart: the XOR cursor line, the rubber band
// that zooms in, any other button zooming out, and the manual pick of f(min)
// and f(max) started by "Coupling Factor Manual".
#include "app/form1.h"
#include "app/misc.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/graphmouse.h"
#include "ui_form1.h"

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

void TForm1::FastGraph1MouseDown(TFastGraph* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int X,
                                 int) {
    TFastGraph& g = *sender;
    if (button != Qt::LeftButton) {
        // zoom out one step; the rendering shows the new span at once
        if (!PopZoom(session_.measuring.ZoomLevel)) return;
        const ZoomEntry& shown =
            session_.measuring.ZoomStack[static_cast<std::size_t>(session_.measuring.ZoomLevel)];
        zoom(shown.Start, shown.Stop);
        g.Repaint();
        return;
    }
    const int x = PressColumn(X, g.PlotRect);
    XorCursorLine(g, session_.graph.CursorX); // removes the cursor line
    session_.graph.Dragging = true;
    session_.graph.DragX0 = session_.graph.DragX1 = session_.graph.CursorX = x;
}

void TForm1::FastGraph1MouseMove(TFastGraph* sender, Qt::KeyboardModifiers, int X, int) {
    TFastGraph& g = *sender;
    const int x = MoveColumn(X, g.PlotRect);
    if (session_.graph.Dragging) {
        session_.graph.DragX1 = x;
        XorBand(g, session_.graph.DragX0, session_.graph.CursorX); // the band of the last move goes
        XorBand(g, session_.graph.DragX0, session_.graph.DragX1);
    } else {
        XorCursorLine(g, session_.graph.CursorX);
        XorCursorLine(g, x);
    }
    session_.graph.CursorX = x;
}

void TForm1::FastGraph1MouseUp(TFastGraph* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int X,
                               int) {
    if (button != Qt::LeftButton) return;
    TFastGraph& g = *sender;
    const int x = ReleaseColumn(X, g.PlotRect);
    session_.graph.DragX1 = x;

    if (session_.graph.PickMinPending || session_.graph.PickMaxPending) {
        session_.graph.Dragging = false;
        const double f = KHzAt(g, x);
        if (session_.graph.PickMinPending) {
            session_.graph.PickMaxPending = true;
            session_.graph.PickMinPending = false;
            session_.results.FMinKHz = f;
            session_.results.FMaxKHz = 0;
            session_.graph.ResonanceMarked = true;
            session_.results.ShownFMinKHz = f;
            ShowResults(session_.results, kResultFMin);
            session_.graph.GraphMessage = QStringLiteral("Please click on |Z| Maximum f(max)... ");
            g.Repaint();
            return;
        }
        session_.graph.PickMaxPending = false;
        session_.results.FMaxKHz = f;
        // the pick is over also when the evaluation fails: no prompt stays behind
        const auto endPick = [this] {
            session_.graph.GraphMessage.clear();
            ruecksetzen();
        };
        try {
            koppelfaktor(session_.results.FMaxKHz, session_.results.FMinKHz);
        } catch (...) {
            endPick();
            throw;
        }
        endPick();
        return;
    }

    if (!session_.graph.Dragging) return;
    session_.graph.Dragging = false;
    const ColumnBand band = OrderedBand(session_.graph.DragX0, session_.graph.DragX1);
    if (!ZoomsIn(band)) {
        // a click: the band drawn by the last move goes, and with it any line
        XorBand(g, session_.graph.DragX0, session_.graph.CursorX);
        session_.graph.DragX0 = band.From;
        session_.graph.DragX1 = band.To;
        session_.graph.CursorX = -200;
        return;
    }
    session_.graph.DragX0 = band.From;
    session_.graph.DragX1 = band.To;
    session_.graph.CursorX = band.To;
    const double f0 = KHzAt(g, band.From);
    const double f1 = KHzAt(g, band.To);
    PushZoom(session_.measuring.ZoomStack, session_.measuring.ZoomLevel, f0, f1);
    zoom(f0, f1);
    g.Repaint(); // wipes the band
}

void TForm1::Button9Click() {
    TFastGraph& g = *ui_->fastgraph1;
    if (g.Series[1].Points.empty()) {
        dialogs_.MessageDlg(QStringLiteral("No Measurement Data!"), MsgKind::Error, mbOK);
        return;
    }
    session_.results.FMaxKHz = session_.results.FMinKHz = -200;
    session_.graph.ResonanceMarked = true;
    session_.graph.PickMinPending = true;
    session_.graph.PickMaxPending = false;
    // the pick is made on |Z|
    ui_->ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    session_.graph.GraphMessage = QStringLiteral("Please click |Z| Minimum f(min)... ");
    fastgraph1AfterPaint(&g);
}
