/*
 * Opens the equivalent-circuit window on demand and keeps the last fit it reports, stamped with
 * the revision of the measurement shown. ShownFit hands that fit out only while the revision still
 * matches, so nothing has to clear it when the spectrum changes.
 */
#include "evaluation/evaluationcontroller.h"

#include "chart/fastgraph.h"
#include "evaluation/fitdialog.h"
#include "evaluation/materialcard.h"
#include "evaluation/results.h"

#include <QComboBox>
#include <algorithm>

EvaluationController::EvaluationController(Results& results, SampleGeometry& geometry, GraphState& graph,
                                           const ShownMeasurement& shown, Dialogs& dialogs,
                                           const EvaluationControls& controls,
                                           const SamplePageControls& sample, EvaluationHooks hooks)
    : results_(results), geometry_(geometry), graph_(graph), shown_(shown), dialogs_(dialogs), c_(controls),
      hooks_(std::move(hooks)), sample_(geometry, sample) {}

EvaluationController::~EvaluationController() = default;

void EvaluationController::OpenFitWindow() {
    if (!fit_) {
        FitDialogContext context;
        // Reads the results when the window asks, not when it is made; equal values stand for no
        // resonance found.
        context.FoundMinMax = [this]() -> std::optional<std::pair<double, double>> {
            if (results_.FoundMin == results_.FoundMax) return std::nullopt;
            return std::pair{results_.FoundMin, results_.FoundMax};
        };
        context.ShowsAbsZTheta = hooks_.ShowsAbsZTheta;
        context.Fitted = [this](const std::optional<BvdFit>& fit) {
            // Dropped first, so a report without a fit also discards the earlier one.
            keptFit_.reset();
            if (fit) keptFit_ = KeptFit{*fit, shown_.Revision()};
        };
        fit_ = new FitDialog(*c_.Chart, shown_, context, c_.Window);
    }
    // An empty selection has index -1 and becomes k31; the list order must match the VibrationMode
    // values. Mode and range are set again at every opening, because the window is reused.
    fit_->SetMode(static_cast<VibrationMode>(std::clamp(c_.Mode->currentIndex(), 0, 4)));
    fit_->UseShownRange();
    fit_->show();
    fit_->raise();
    fit_->activateWindow();
}

std::optional<FitValues> EvaluationController::ShownFit() const {
    if (!keptFit_ || keptFit_->Revision != shown_.Revision()) return std::nullopt;
    const BvdFit& f = keptFit_->Fit;
    return FitValues{f.Circuit.R1, f.Circuit.L1, f.Circuit.C1, f.Circuit.C0, f.FsKHz, f.FpKHz};
}

QByteArray EvaluationController::ShownSpectrum() const {
    return SpectrumOf(*c_.Chart);
}
