#include "evaluation/evaluationcontroller.h"

#include "chart/fastgraph.h"
#include "evaluation/fitdialog.h"
#include "evaluation/materialcard.h"
#include "evaluation/results.h"
#include "results/shownrecord.h"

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
        context.Fitted = [this](const std::optional<BvdFit>& fit) {
            keptFit_.reset();
            if (fit)
                keptFit_ = KeptFit{*fit, c_.Chart->Series[3].Points.Revision(),
                                   c_.Chart->Series[4].Points.Revision()};
        };
        fit_ = new FitDialog(*c_.Chart, context, c_.Window);
    }
    fit_->SetMode(static_cast<VibrationMode>(std::clamp(c_.Mode->currentIndex(), 0, 4)));
    fit_->UseShownRange();
    fit_->show();
    fit_->raise();
    fit_->activateWindow();
}

void EvaluationController::AddShownFit(ShownSample& s) const {
    if (!keptFit_ || keptFit_->ZRevision != c_.Chart->Series[3].Points.Revision() ||
        keptFit_->ThetaRevision != c_.Chart->Series[4].Points.Revision())
        return;
    const BvdFit& f = keptFit_->Fit;
    s.FitR1Ohm = f.Circuit.R1;
    s.FitL1H = f.Circuit.L1;
    s.FitC1F = f.Circuit.C1;
    s.FitC0F = f.Circuit.C0;
    s.FitFsKHz = f.FsKHz;
    s.FitFpKHz = f.FpKHz;
}

QByteArray EvaluationController::ShownSpectrum() const {
    return SpectrumOf(*c_.Chart);
}
