// The spot values: capacitance, loss tangent and relative permittivity from
// |Z| and theta at the spot frequency, measured or read from a loaded chart.
#include "app/fieldnumber.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/spot.h"
#include "ui_form1.h"

namespace {

QString Fixed(int decimals, double v) {
    return QString::fromStdString(FormatFixed(1, decimals, v));
}

} // namespace

void TForm1::EvaluateSpot(bool withPermittivity) {
    // an analyzer that answered nothing leaves zeros, which the formulas
    // would divide by: the results stay as they were
    if (session_.results.SpotZ == 0 || session_.results.SpotTheta == 0) {
        LogLine(QStringLiteral("Spot values not evaluated: the analyzer returned no |Z| or theta."));
        return;
    }
    const double spotKHz = FieldReal(ui_->Edit7->text().toStdString());
    if (!(spotKHz > 0)) {
        LogLine(QStringLiteral("Spot values not evaluated: the spot frequency must be above 0 kHz."));
        return;
    }
    const SpotValues v = SpotFromImpedance(session_.results.SpotZ, session_.results.SpotTheta, spotKHz);
    Results& r = session_.results;
    r.CapacitanceNF = v.CapacitanceNF;
    r.LossTangentE4 = v.LossTangentE4;
    unsigned shown = kResultCapacitance | kResultLossTangent;
    if (withPermittivity) {
        r.PermittivityRel = RelativePermittivity(v.CapacitanceNF, session_.geometry.ElectrodeDistanceMM,
                                                 session_.geometry.ElectrodeAreaMM2);
        // no permittivity (no geometry) shows "---"
        r.Shown = r.PermittivityRel != 0 ? r.Shown | kResultPermittivity : r.Shown & ~kResultPermittivity;
        shown |= kResultPermittivity;
    }
    ShowResults(r, shown);
    qcontrol();
}

void TForm1::EvaluateLoadedSpot(bool withPermittivity) {
    const double f = FieldReal(ui_->Edit7->text().toStdString());
    const TFastPointList& z = ui_->fastgraph1->Series[1].Points;
    const TFastPointList& theta = ui_->fastgraph1->Series[2].Points;
    const auto spot = FindSpotPoint({z.data(), z.size()}, {theta.data(), theta.size()}, f);
    if (!spot) return; // no point at the spot frequency, or the analyzer returned nothing there
    session_.results.SpotZ = spot->ZOhm;
    session_.results.SpotTheta = spot->ThetaDeg;
    EvaluateSpot(withPermittivity);
}

void TForm1::Edit7Exit() {
    ui_->Edit7->setText(Fixed(3, FieldReal(ui_->Edit7->text().toStdString())));
}
