// The spot values: capacitance, loss tangent and relative permittivity from
// |Z| and theta at the spot frequency, measured by "CT / eps / tand" (on its
// own and as the first step of "Read New Spectrum") or read from a loaded
// chart, and the reading that a new spectrum carries.
#include "app/dialogs.h"
#include "base/fieldnumber.h"
#include "base/misc.h"
#include "chart/fastgraph.h"
#include "evaluation/chartevaluation.h"
#include "evaluation/evaluationcontroller.h"
#include "evaluation/graphstate.h"
#include "evaluation/results.h"
#include "instrument/acquisition.h"
#include "measurement/measurement.h"
#include "measurement/measurementchart.h"

#include <QLineEdit>

double EvaluationController::SpotKHz() const {
    return FieldReal(c_.SpotFrequency->text().toStdString());
}

void EvaluationController::EvaluateSpot(bool withPermittivity) {
    // an analyzer that answered nothing leaves zeros, which the formulas
    // would divide by: the results stay as they were
    if (results_.SpotZ == 0 || results_.SpotTheta == 0) {
        hooks_.Log(QStringLiteral("Spot values not evaluated: the analyzer returned no |Z| or theta."));
        return;
    }
    const double spotKHz = SpotKHz();
    if (!(spotKHz > 0)) {
        hooks_.Log(QStringLiteral("Spot values not evaluated: the spot frequency must be above 0 kHz."));
        return;
    }
    const SpotEvaluation e = ::EvaluateSpot(SpotReading{spotKHz, results_.SpotZ, results_.SpotTheta},
                                            geometry_.ElectrodeDistanceMM, geometry_.ElectrodeAreaMM2);
    if (!e.Spot) return; // a reading that is not a number
    Results& r = results_;
    r.CapacitanceNF = e.Spot->CapacitanceNF;
    r.LossTangentE4 = e.Spot->LossTangentE4;
    unsigned shown = kResultCapacitance | kResultLossTangent;
    if (withPermittivity) {
        r.PermittivityRel = e.PermittivityRel.value_or(0);
        // no permittivity (no geometry) shows "---"
        r.Shown = r.PermittivityRel != 0 ? r.Shown | kResultPermittivity : r.Shown & ~kResultPermittivity;
        shown |= kResultPermittivity;
    }
    ShowResults(r, shown);
    hooks_.CheckTolerances();
}

void EvaluationController::EvaluateLoadedSpot(bool withPermittivity) {
    const std::optional<SpotReading> spot = ShownSpot(*c_.Chart, SpotKHz());
    if (!spot) return; // no point at the spot frequency, or the analyzer returned nothing there
    results_.SpotZ = spot->ZOhm;
    results_.SpotTheta = spot->ThetaDeg;
    EvaluateSpot(withPermittivity);
}

void EvaluationController::ApplySpotFrequency() {
    c_.SpotFrequency->setText(QString::fromStdString(FormatFixed(1, 3, SpotKHz())));
}

void EvaluationController::MeasureSpot() {
    if (hooks_.SequenceRunning()) return;
    RunSpotMeasurement();
}

bool EvaluationController::RunSpotMeasurement() {
    const double spotKHz = SpotKHz();
    // nothing is sent for a frequency the analyzer cannot measure at
    const auto [lowKHz, highKHz] = hooks_.AnalyzerRange();
    if (highKHz > lowKHz && !(spotKHz >= lowKHz && spotKHz <= highKHz)) {
        dialogs_.MessageDlg(QStringLiteral("The spot frequency must lie between %1 and %2 kHz!")
                                .arg(QString::fromStdString(FormatFixed(1, 3, lowKHz)),
                                     QString::fromStdString(FormatFixed(1, 3, highKHz))),
                            MsgKind::Error, mbOK);
        return false;
    }
    const acquisition::Display display = hooks_.MeasuringDisplay();
    acquisition::SpotReading reading;
    const bool completed =
        hooks_.RunSequence([&](acquisition::Run& run) { reading = acquisition::Spot(run, spotKHz, display); },
                           acquisition::kSpotProgress);
    if (!completed) return false;
    results_.SpotZ = reading.ZOhm;
    results_.SpotTheta = reading.ThetaDeg;
    EvaluateSpot(true);
    hooks_.ShowRestoredDisplay();
    graph_.GraphMessage.clear();
    c_.Chart->Invalidate();
    return true;
}

// Only a spot value that was measured: 0 Ohm or 0 degrees never were.
std::optional<SpotReading> EvaluationController::NewSpectrumSpot() const {
    const SpotReading reading{SpotKHz(), results_.SpotZ, results_.SpotTheta};
    if (!reading.Measured()) return std::nullopt;
    return reading;
}
