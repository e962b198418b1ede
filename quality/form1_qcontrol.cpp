// The tolerance check: the verdict labels of the "Quality Control" box of the
// "Measurement" page.
#include "app/controls.h"
#include "app/dialogs.h"
#include "app/form1.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "quality/verdict.h"
#include "ui_form1.h"

#include <algorithm>
#include <array>

namespace {

void ShowVerdict(QLabel* label, Verdict v) {
    label->setText(VerdictText(v));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ToQColor(VerdictColor(v)));
    label->setPalette(p);
}

} // namespace

void TForm1::qcontrol() {
    if (ShowVerdicts() && ui_->CheckBox15->isChecked())
        dialogs_.MessageDlg(NonComplianceWarning(ui_->ComboBox2->currentText()), MsgKind::Warning, mbOK);
}

bool TForm1::ShowVerdicts() {
    const Results& s = session_.results;
    const QualityState& q = session_.quality;
    // a typed name that selects no item counts as no type
    const bool typeSelected = ItemIndex(ui_->ComboBox2) > 0;
    std::array<Verdict, 3> verdicts{Verdict::NotJudged, Verdict::NotJudged, Verdict::NotJudged};
    if (typeSelected)
        verdicts = {Judge(s.CapacitanceNF, q.QcCapNominal, q.QcCapTol),
                    Judge(s.LossTangentE4, q.QcTanNominal, q.QcTanTol),
                    Judge(s.KEffPercent, q.QcKNominal, q.QcKTol)};
    ShowVerdict(ui_->Label39, verdicts[0]);
    ShowVerdict(ui_->Label40, verdicts[1]);
    ShowVerdict(ui_->Label35, verdicts[2]);
    return std::count(verdicts.begin(), verdicts.end(), Verdict::Defect) > 0;
}
