// Coupling factors and Q(mech): the "Coupling Factor" button, the mode list
// and koppelfaktor, which the manual pick uses as well.
#include "app/errors.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/chartevaluation.h"
#include "evaluation/coupling.h"
#include "ui_form1.h"

#include <QGuiApplication>
#include <algorithm>

namespace {

VibrationMode Mode(int index) {
    return static_cast<VibrationMode>(std::clamp(index, 0, 4));
}

} // namespace

void TForm1::koppelfaktor(double fA, double fB) {
    if (fA == fB) {
        QGuiApplication::restoreOverrideCursor();
        dialogs_.MessageDlg(QStringLiteral("Minimum = Maximum is not valid!"), MsgKind::Error, mbOK);
        return;
    }
    // Q(mech) is 0 without a capacitance
    const CouplingResult r = Couple(fA, fB, Mode(ui_->ComboBox4->currentIndex()), session_.results.FoundMinZ,
                                    session_.results.CapacitanceNF.value_or(0));
    session_.results.KEffPercent = r.KEffPercent;
    // a ratio of the frequencies that the mode's formula cannot take ends the
    // evaluation here: keff is new, everything else stays as it was
    if (!r.KModePercent) throw EMathError("Invalid floating point operation");
    Results& shown = session_.results;
    shown.KModePercent = *r.KModePercent;
    shown.QMech = r.QMech;
    shown.ShownFMinKHz = r.FMinKHz;
    shown.ShownFMaxKHz = r.FMaxKHz;
    shown.Shown |= kResultKMode | kResultQMech;
    ShowResults(shown, kResultFMin | kResultFMax | kResultKEff | kResultKMode | kResultQMech);
    session_.graph.ResonanceMarked = true;
    qcontrol();
}

// A refusal, and a stop of the read of more points, leave the results as
// they were.
void TForm1::Button10Click() {
    if (ui_->fastgraph1->Series[1].Points.empty()) {
        dialogs_.MessageDlg(QStringLiteral("No Data!"), MsgKind::Error, mbOK);
        return;
    }
    const Results& s = session_.results;
    const struct { double Min, Max, MinZ; } found{s.FoundMin, s.FoundMax, s.FoundMinZ};
    MinMaxSearch search = SearchResonance();
    if (search.Distance < 20 && ui_->Button7->isEnabled()) {
        switch (dialogs_.MessageDlg(QStringLiteral("Very Few Measurement Points!\nRead More?"),
                                    MsgKind::Warning, mbOK | mbAbort | mbIgnore)) {
        case ModalResult::mrOK:
            if (!ReadMorePoints()) {
                // stopped: the whole sequence ends, the coarse search is forgotten
                session_.results.FoundMin = found.Min;
                session_.results.FoundMax = found.Max;
                session_.results.FoundMinZ = found.MinZ;
                return;
            }
            search = SearchResonance();
            break;
        case ModalResult::mrIgnore:
            break;
        default: // Abort, or the box closed without an answer
            return;
        }
    }
    try {
        RefuseUnusableSearch(search);
    } catch (const EvaluationRefused& refused) {
        dialogs_.MessageDlg(QString::fromUtf8(refused.what()), MsgKind::Error, mbOK);
        return;
    }
    koppelfaktor(*search.MaxX, *search.MinX);
    // the markers move also when koppelfaktor refused equal frequencies
    session_.results.FMaxKHz = *search.MaxX;
    session_.results.FMinKHz = *search.MinX;
    fastgraph1AfterPaint(ui_->fastgraph1);
}

void TForm1::ComboBox4Change() {
    ui_->Label21->setText(QString::fromUtf8(ModeText(Mode(ui_->ComboBox4->currentIndex())).Caption));
    if (session_.results.FoundMax != session_.results.FoundMin)
        koppelfaktor(session_.results.FoundMax, session_.results.FoundMin);
    session_.records.ProtocolHeaderDue = true;
}
