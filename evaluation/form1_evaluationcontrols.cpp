// The evaluation controls of the main window joined to their handlers, each
// run inside the handler guard.
#include "app/form1.h"
#include "app/guard.h"
#include "chart/fastgraph.h"
#include "ui_form1.h"

void TForm1::ConnectEvaluationControls() {
    connect(ui_->Button10, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { Button10Click(); }); });
    connect(ui_->Button9, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { Button9Click(); }); });
    connect(ui_->buttonFitCircuit, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { FitCircuitClick(); }); });
    // the user's choice only; the start-up selection does not run it
    connect(ui_->ComboBox4, &QComboBox::activated, this,
            [this] { Guarded(dialogs_, [&] { ComboBox4Change(); }); });
    connect(ui_->ComboBox3, &QComboBox::activated, this,
            [this] { Guarded(dialogs_, [&] { ComboBox3Change(); }); });
    connect(ui_->Button8, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { Button8Click(); }); });
    connect(ui_->Button18, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { Button18Click(); }); });

    const struct {
        QWidget* field;
        void (TForm1::*handler)();
    } exits[] = {
        {ui_->Edit4, &TForm1::Edit4Exit},   {ui_->Edit5, &TForm1::Edit5Exit},
        {ui_->Edit7, &TForm1::Edit7Exit},   {ui_->Edit9, &TForm1::Edit9Exit},
        {ui_->Edit10, &TForm1::Edit10Exit}, {ui_->Edit11, &TForm1::Edit11Exit},
    };
    for (const auto& e : exits)
        SetExitHandler(e.field, [this, handler = e.handler] { (this->*handler)(); });

    TFastGraph& g = *ui_->fastgraph1;
    g.OnMouseDown = [this](TFastGraph* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                           int Y) {
        Guarded(dialogs_, [&] { FastGraph1MouseDown(sender, button, shift, X, Y); });
    };
    g.OnMouseMove = [this](TFastGraph* sender, Qt::KeyboardModifiers shift, int X, int Y) {
        Guarded(dialogs_, [&] { FastGraph1MouseMove(sender, shift, X, Y); });
    };
    g.OnMouseUp = [this](TFastGraph* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                         int Y) {
        Guarded(dialogs_, [&] { FastGraph1MouseUp(sender, button, shift, X, Y); });
    };
}
