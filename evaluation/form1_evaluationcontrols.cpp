// The evaluation controls of the main window joined to their handlers, each
// run inside the handler guard.
#include "app/form1.h"
#include "app/guard.h"
#include "ui_form1.h"

void TForm1::ConnectEvaluationControls() {
    connect(ui_->Button10, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { Button10Click(); }); });
    // the user's choice only; the start-up selection does not run it
    connect(ui_->ComboBox4, &QComboBox::activated, this,
            [this] { Guarded(dialogs_, [&] { ComboBox4Change(); }); });
}
