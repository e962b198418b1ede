// Result labels of the "Measurement" page cleared together with the values
// behind them, so that the verdicts, "Use Current Sample Data" and a change of
// the vibration mode never work on a value that is no longer shown.
#include "app/form1.h"
#include "app/session.h"
#include "ui_form1.h"

void TForm1::ClearResults(std::initializer_list<QLabel*> labels) {
    Results& s = session_.results;
    const auto judged = [&] {
        return s.CapacitanceNF.has_value() + s.LossTangentE4.has_value() + s.KEffPercent.has_value();
    };
    const int judgedBefore = judged();
    for (QLabel* label : labels) {
        label->setText(QStringLiteral("---"));
        if (label == ui_->Label24) {
            s.CapacitanceNF.reset();
        } else if (label == ui_->Label25) {
            s.LossTangentE4.reset();
        } else if (label == ui_->Label27) {
            s.PermittivityRel = 0;
        } else if (label == ui_->Label30) {
            s.KEffPercent.reset();
        } else if (label == ui_->Label26) {
            s.KModePercent = 0;
        } else if (label == ui_->Label31) {
            s.QMech = 0;
        } else if (label == ui_->Label28 || label == ui_->Label29) {
            // the search behind f(min) and f(max): a mode change recomputes nothing
            // and a manual pick's Q(mech) has no |Z|min until the next search
            s.FoundMin = s.FoundMax = 0;
            s.FoundMinZ = 0;
        }
    }
    // a verdict whose value went is re-judged at once: "---"
    if (judged() != judgedBefore) qcontrol();
}
