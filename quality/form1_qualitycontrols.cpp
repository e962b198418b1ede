// The controls of the "Quality Control" box joined to their handlers, each
// run inside the handler guard.
#include "app/form1.h"
#include "app/guard.h"
#include "ui_form1.h"

void TForm1::ConnectQualityControls() {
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
