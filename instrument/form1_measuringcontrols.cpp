// The measuring controls of the main window joined to their handlers, each
// run inside the handler guard.
#include "app/form1.h"
#include "app/guard.h"
#include "chart/fastgraph.h"
#include "ui_form1.h"

void TForm1::ConnectMeasuringControls() {
    const auto onClick = [this](QAbstractButton* control, void (TForm1::*handler)()) {
        connect(control, &QAbstractButton::clicked, this,
                [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); });
    };
    // connection and acquisition
    onClick(ui_->Button12, &TForm1::Button12Click);
    onClick(ui_->Button6, &TForm1::Button6Click);
    onClick(ui_->Button7, &TForm1::Button7Click);
    // parameter, span, visual options
    onClick(ui_->CheckBox1, &TForm1::CheckBox1Click);
    onClick(ui_->CheckBox2, &TForm1::CheckBox2Click);
    onClick(ui_->Button15, &TForm1::Button15Click);
    onClick(ui_->Button16, &TForm1::Button16Click);
    onClick(ui_->CheckBox5, &TForm1::CheckBox5Click);
    // the user's choice only; the program's own selections do not run it
    connect(ui_->ComboBox1, &QComboBox::activated, this,
            [this] { Guarded(dialogs_, [&] { ComboBox1Change(); }); });
    // analyzer settings
    onClick(ui_->Button17, &TForm1::Button17Click);
    onClick(ui_->Button13, &TForm1::Button13Click);
    onClick(ui_->Button11, &TForm1::Button11Click);

    const struct {
        QWidget* field;
        void (TForm1::*handler)();
    } exits[] = {
        {ui_->Edit1, &TForm1::Edit1Exit},   {ui_->Edit2, &TForm1::Edit2Exit},
        {ui_->Edit12, &TForm1::Edit12Exit}, {ui_->Edit13, &TForm1::Edit13Exit},
        {ui_->Edit14, &TForm1::Edit14Exit}, {ui_->Edit15, &TForm1::Edit15Exit},
        {ui_->Edit16, &TForm1::Edit16Exit},
    };
    for (const auto& e : exits)
        SetExitHandler(e.field, [this, handler = e.handler] { (this->*handler)(); });

    ui_->fastgraph1->OnAfterPaint = [this](TFastGraph* sender) { fastgraph1AfterPaint(sender); };
    InitTranscriptMenu();
    InitSequenceRunner();
}
