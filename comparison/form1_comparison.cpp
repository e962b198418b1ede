// The "Quality Control Spectrum" page: the comparison area's controller built
// over the page's controls, the controls joined to the handlers, and the
// handlers forwarded to the controller.
#include "app/form1.h"
#include "app/guard.h"
#include "comparison/comparisoncontroller.h"
#include "ui_form1.h"

// Builds the controller before joining any control, because every handler below reaches it through
// comparison_. The struct of control pointers is copied into the controller, so the local one may
// end with this function.
void TForm1::ConnectComparisonControls() {
    ComparisonControls c;
    c.Chart = ui_->qgraph;
    // The order here fixes the slot numbers, and the names do not run in step with them: there is
    // no CheckBox5 in the list, so slot 3 is CheckBox6.
    c.Slots = {ui_->CheckBox3, ui_->CheckBox4,  ui_->CheckBox6,  ui_->CheckBox7,  ui_->CheckBox8,
               ui_->CheckBox9, ui_->CheckBox10, ui_->CheckBox11, ui_->CheckBox12, ui_->CheckBox13};
    c.Kind = ui_->RadioGroup1;
    c.Logarithmic = ui_->CheckBox14;
    c.RangeStart = ui_->Edit18;
    c.RangeStop = ui_->Edit19;
    comparison_ = std::make_unique<ComparisonController>(dialogs_, OpenDialog1, SaveDialog1, c);

    // Turns a member function into a slot that runs inside Guarded. The handler is captured by
    // value, since the returned lambda outlives this call.
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); };
    };
    connect(ui_->Button19, &QAbstractButton::clicked, this, guarded(&TForm1::AddCurveToSet));
    connect(ui_->Button20, &QAbstractButton::clicked, this, guarded(&TForm1::NewSet));
    connect(ui_->Button21, &QAbstractButton::clicked, this, guarded(&TForm1::SaveSet));
    // Both radio buttons use clicked, which comes once per choice; toggled would come twice, from
    // the button switched off and the one switched on.
    connect(ui_->RadioGroup1_0, &QAbstractButton::clicked, this, guarded(&TForm1::ShowCurveKind));
    connect(ui_->RadioGroup1_1, &QAbstractButton::clicked, this, guarded(&TForm1::ShowCurveKind));
    connect(ui_->CheckBox14, &QAbstractButton::clicked, this, guarded(&TForm1::CheckBox14Click));
    // a box's reaction runs whenever its state changes, by the user or by the program
    for (int slot = 1; slot <= kSlotCount; ++slot)
        connect(c.Slots[static_cast<std::size_t>(slot - 1)], &QAbstractButton::toggled, this,
                [this, slot] { Guarded(dialogs_, [&] { SlotBoxClick(slot); }); });
    SetExitHandler(ui_->Edit18, [this] { Edit18Exit(); });
    SetExitHandler(ui_->Edit19, [this] { Edit19Exit(); });
}

void TForm1::AddCurveToSet() {
    comparison_->AddCurve();
}
void TForm1::NewSet() {
    comparison_->NewSet();
}
void TForm1::SaveSet() {
    comparison_->SaveSet();
}
void TForm1::ShowCurveKind() {
    comparison_->ShowCurveKind();
}
// Runs also while the controller itself sets boxes, in AddLoaded and NewSet, so SlotToggled must
// cope with being entered from within those calls.
void TForm1::SlotBoxClick(int slot) {
    comparison_->SlotToggled(slot);
}
void TForm1::CheckBox14Click() {
    comparison_->LogarithmicClicked();
}
// Edit18 sets the lower end of the frequency axis and Edit19 the upper, both when the field is
// left rather than at each keystroke.
void TForm1::Edit18Exit() {
    comparison_->RangeStartLeft();
}
void TForm1::Edit19Exit() {
    comparison_->RangeStopLeft();
}
