#include "evaluation/evaluationcontroller.h"

#include "chart/fastgraph.h"
#include "evaluation/fitdialog.h"
#include "evaluation/materialcard.h"
#include "evaluation/results.h"

#include <QComboBox>
#include <algorithm>

EvaluationController::EvaluationController(Results& results, SampleGeometry& geometry, GraphState& graph,
                                           Dialogs& dialogs, const EvaluationControls& controls,
                                           const SamplePageControls& sample, EvaluationHooks hooks)
    : results_(results), geometry_(geometry), graph_(graph), dialogs_(dialogs), c_(controls),
      hooks_(std::move(hooks)), sample_(geometry, sample) {}

EvaluationController::~EvaluationController() = default;

void EvaluationController::OpenFitWindow() {
    if (!fit_) {
        FitDialogContext context;
        context.FoundMinMax = [this]() -> std::optional<std::pair<double, double>> {
            if (results_.FoundMin == results_.FoundMax) return std::nullopt;
            return std::pair{results_.FoundMin, results_.FoundMax};
        };
        context.ShowsAbsZTheta = hooks_.ShowsAbsZTheta;
        fit_ = new FitDialog(*c_.Chart, context, c_.Window);
    }
    fit_->SetMode(static_cast<VibrationMode>(std::clamp(c_.Mode->currentIndex(), 0, 4)));
    fit_->UseShownRange();
    fit_->show();
    fit_->raise();
    fit_->activateWindow();
}

QByteArray EvaluationController::ShownSpectrum() const {
    return SpectrumOf(*c_.Chart);
}
