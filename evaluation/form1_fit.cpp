// "Equivalent Circuit..." on the "Measurement" page: opens the fit's window
// over the measurement chart, with the mode of the mode list.
#include "app/form1.h"
#include "app/session.h"
#include "evaluation/fitdialog.h"
#include "ui_form1.h"

#include <algorithm>

void TForm1::FitCircuitClick() {
    if (!fitDialog_) {
        FitDialogContext context;
        context.FoundMinMax = [this]() -> std::optional<std::pair<double, double>> {
            if (session_.results.FoundMin == session_.results.FoundMax) return std::nullopt;
            return std::pair{session_.results.FoundMin, session_.results.FoundMax};
        };
        // the first entry of the parameter list is |Z| - theta
        context.ShowsAbsZTheta = [this] { return ui_->ComboBox1->currentIndex() == 0; };
        fitDialog_ = new FitDialog(*ui_->fastgraph1, context, this);
    }
    fitDialog_->SetMode(static_cast<VibrationMode>(std::clamp(ui_->ComboBox4->currentIndex(), 0, 4)));
    fitDialog_->UseShownRange();
    fitDialog_->show();
    fitDialog_->raise();
    fitDialog_->activateWindow();
}
