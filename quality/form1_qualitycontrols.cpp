// The quality area in the window: its controller built over the controls of
// the "Quality Control" boxes, the controls joined to the handlers, and the
// handlers forwarded to the controller.
#include "app/form1.h"
#include "app/guard.h"
#include "app/session.h"
#include "quality/qualitycontroller.h"
#include "ui_form1.h"

void TForm1::ConnectQualityControls() {
    quality_ = std::make_unique<QualityController>(
        session_.quality, session_.results, session_.records, dialogs_,
        QualityControls{ui_->ComboBox2, ui_->Edit21, ui_->Edit22, ui_->Edit23, ui_->Edit24, ui_->Edit20,
                        ui_->Edit26, ui_->Edit25, ui_->Label39, ui_->Label40, ui_->Label35, ui_->CheckBox15,
                        ui_->Edit4});
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); };
    };
    QComboBox* types = ui_->ComboBox2;
    // Names are compared exactly: no completion that changes what is typed,
    // and Enter adds no item to the list (adding is "Add / Replace Type").
    types->setCompleter(nullptr);
    types->setInsertPolicy(QComboBox::NoInsert);
    // the user's choice and typing only; the program's own changes do not run it
    connect(types, &QComboBox::activated, this, guarded(&TForm1::ComboBox2Change));
    connect(types->lineEdit(), &QLineEdit::textEdited, this, guarded(&TForm1::ComboBox2Change));
    connect(ui_->Edit26, &QLineEdit::textEdited, this, guarded(&TForm1::Edit26Change));
    connect(ui_->Button22, &QAbstractButton::clicked, this, guarded(&TForm1::Button22Click));
    connect(ui_->Button23, &QAbstractButton::clicked, this, guarded(&TForm1::Button23Click));
    connect(ui_->Button24, &QAbstractButton::clicked, this, guarded(&TForm1::Button24Click));

    const struct {
        QWidget* field;
        void (TForm1::*handler)();
    } exits[] = {
        {ui_->Edit21, &TForm1::Edit21Exit}, {ui_->Edit22, &TForm1::Edit22Exit},
        {ui_->Edit23, &TForm1::Edit23Exit}, {ui_->Edit24, &TForm1::Edit24Exit},
        {ui_->Edit20, &TForm1::Edit20Exit}, {ui_->Edit26, &TForm1::Edit26Exit},
    };
    for (const auto& e : exits)
        SetExitHandler(e.field, [this, handler = e.handler] { (this->*handler)(); });
}

void TForm1::qcontrol() {
    quality_->Check();
}
bool TForm1::ShowVerdicts() {
    return quality_->ShowVerdicts();
}
void TForm1::ComboBox2Change() {
    quality_->TypeChanged();
}
void TForm1::Edit21Exit() {
    quality_->CapNominalLeft();
}
void TForm1::Edit22Exit() {
    quality_->CapTolLeft();
}
void TForm1::Edit23Exit() {
    quality_->TanNominalLeft();
}
void TForm1::Edit24Exit() {
    quality_->TanTolLeft();
}
void TForm1::Edit20Exit() {
    quality_->KNominalLeft();
}
void TForm1::Edit26Exit() {
    quality_->KTolLeft();
}
void TForm1::Edit26Change() {
    quality_->KTolEdited();
}
void TForm1::Button22Click() {
    quality_->AddOrReplaceType();
}
void TForm1::Button23Click() {
    quality_->UseCurrentSampleData();
}
void TForm1::Button24Click() {
    quality_->DeleteType();
}
