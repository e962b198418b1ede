// The material card in the window: "Material Card..." on the "Measurement"
// page opens its window, which takes the measurement shown, its spot
// frequency and the sample's name from the evaluation controller.
#include "app/form1.h"
#include "app/guard.h"
#include "evaluation/evaluationcontroller.h"
#include "evaluation/materialcardwindow.h"
#include "ui_form1.h"

void TForm1::ConnectMaterialCardControls() {
    connect(ui_->buttonMaterialCard, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { MaterialCardClick(); }); });
}

void TForm1::MaterialCardClick() {
    if (!materialCard_) {
        MaterialCardHooks hooks;
        hooks.ShownSpectrum = [this] { return evaluation_->ShownSpectrum(); };
        hooks.SpotKHz = [this] { return evaluation_->SpotKHz(); };
        hooks.SampleName = [this] { return evaluation_->Sample().Name(); };
        materialCard_ = new MaterialCardWindow(dialogs_, std::move(hooks), this);
    }
    materialCard_->show();
    materialCard_->raise();
    materialCard_->activateWindow();
}
