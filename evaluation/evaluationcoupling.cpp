// The resonance search of the measurement chart with its "MIN"/"MAX"
// markers, "Coupling Factor", the mode list, and the coupling display that
// the manual pick shares.
#include "app/busycursor.h"
#include "app/dialogs.h"
#include "base/errors.h"
#include "chart/fastgraph.h"
#include "evaluation/chartevaluation.h"
#include "evaluation/evaluationcontroller.h"
#include "evaluation/graphstate.h"
#include "evaluation/results.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

VibrationMode Mode(int index) {
    return static_cast<VibrationMode>(std::clamp(index, 0, 4));
}

// Fewer points than this between f(min) and f(max) bring the question about
// reading more.
constexpr int kFewPoints = 20;

} // namespace

void EvaluationController::KeepFound(const MinMaxSearch& search) {
    if (!search.MinX || !search.MaxX) return;
    results_.FoundMinZ = search.MinY;
    results_.FoundMin = *search.MinX;
    results_.FoundMax = *search.MaxX;
}

// A window without a measured point changes nothing.
int EvaluationController::SearchResonance() {
    BusyCursor busy;
    const TFastGraph& chart = *c_.Chart;
    const MinMaxSearch search = SearchChart(chart, chart.XAxis.Min, chart.XAxis.Max);
    KeepFound(search);
    return search.Distance;
}

void EvaluationController::ShowCoupling(double fA, double fB) {
    if (fA == fB) {
        QGuiApplication::restoreOverrideCursor();
        dialogs_.MessageDlg(QStringLiteral("Minimum = Maximum is not valid!"), MsgKind::Error, mbOK);
        return;
    }
    // Q(mech) is 0 without a capacitance
    const CouplingResult r =
        Couple(fA, fB, Mode(c_.Mode->currentIndex()), results_.FoundMinZ, results_.CapacitanceNF.value_or(0));
    results_.KEffPercent = r.KEffPercent;
    // a ratio of the frequencies that the mode's formula cannot take ends the
    // evaluation here: keff is new, everything else stays as it was
    if (!r.KModePercent) throw EMathError("Invalid floating point operation");
    results_.KModePercent = *r.KModePercent;
    results_.QMech = r.QMech;
    results_.ShownFMinKHz = r.FMinKHz;
    results_.ShownFMaxKHz = r.FMaxKHz;
    results_.Shown |= kResultKMode | kResultQMech;
    ShowResults(results_, kResultFMin | kResultFMax | kResultKEff | kResultKMode | kResultQMech);
    graph_.ResonanceMarked = true;
    hooks_.CheckTolerances();
}

// The search of EvaluateChart over the shown window, with the question about
// too few points between the search and its refusals. A refusal, an
// "Abort" and a stop of the read of more points leave the results as they
// were; a stopped read forgets the coarse search too.
void EvaluationController::EvaluateCouplingFactor() {
    const struct { double Min, Max, MinZ; } found{results_.FoundMin, results_.FoundMax, results_.FoundMinZ};
    std::optional<BusyCursor> busy(std::in_place); // while searching, not while asking
    bool asked = false;
    const SearchCheck askForMorePoints = [&](const MinMaxSearch& search) {
        busy.reset();
        KeepFound(search);
        if (asked || search.Distance >= kFewPoints || !hooks_.MorePointsReadable()) return SearchAnswer::Use;
        asked = true;
        switch (dialogs_.MessageDlg(QStringLiteral("Very Few Measurement Points!\nRead More?"),
                                    MsgKind::Warning, mbOK | mbAbort | mbIgnore)) {
        case ModalResult::mrOK:
            if (!hooks_.ReadMorePoints()) {
                results_.FoundMin = found.Min;
                results_.FoundMax = found.Max;
                results_.FoundMinZ = found.MinZ;
                return SearchAnswer::End;
            }
            busy.emplace();
            return SearchAnswer::SearchAgain;
        case ModalResult::mrIgnore:
            return SearchAnswer::Use;
        default: // Abort, or the box closed without an answer
            return SearchAnswer::End;
        }
    };
    std::optional<ChartSearch> s;
    try {
        s = SearchChartWindow(*c_.Chart, ChartEvaluationRequest{}, askForMorePoints);
    } catch (const EvaluationRefused& refused) {
        busy.reset();
        dialogs_.MessageDlg(QString::fromUtf8(refused.what()), MsgKind::Error, mbOK);
        return;
    }
    if (!s) return;
    ShowCoupling(*s->Search.MaxX, *s->Search.MinX);
    // the markers move also when ShowCoupling refused equal frequencies
    results_.FMaxKHz = *s->Search.MaxX;
    results_.FMinKHz = *s->Search.MinX;
    hooks_.DrawOverChart();
}

void EvaluationController::ModeChanged() {
    c_.ModeCaption->setText(QString::fromUtf8(ModeText(Mode(c_.Mode->currentIndex())).Caption));
    if (results_.FoundMax != results_.FoundMin) ShowCoupling(results_.FoundMax, results_.FoundMin);
    hooks_.ProtocolHeaderDue();
}

// Dash-dot lines over the plot's full height at FMaxKHz and FMinKHz, each
// with its label two text heights above the plot's bottom, centred on x + 3.
// The columns follow the x axis linearly; frequencies outside the window
// give lines outside the plot, drawn all the same.
void EvaluationController::DrawResonanceMarkers(TFastGraph& graph) {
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
        for (const auto& [f, label] : {std::pair{results_.FMaxKHz, QStringLiteral("MAX")},
                                       std::pair{results_.FMinKHz, QStringLiteral("MIN")}}) {
            const int x = column(f);
            p.setPen(QPen(Qt::black, 1, Qt::DashDotLine, Qt::FlatCap));
            p.drawLine(x, r.Top, x, r.Bottom);
            const int top = r.Bottom - 2 * h;
            p.setPen(Qt::black);
            p.drawText(x + 3 - fm.horizontalAdvance(label) / 2, top + fm.ascent(), label);
        }
    });
}
