// "CT / eps / tand": the spot measurement through the acquisition engine,
// on its own and as the first step of "Read New Spectrum", and the spot
// point that carries its values into the new spectrum.
#include "app/fieldnumber.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "instrument/acquisition.h"
#include "ui_form1.h"

void TForm1::Button8Click() {
    if (SequenceRunning()) return;
    RunSpotMeasurement();
}

bool TForm1::RunSpotMeasurement() {
    const double spotKHz = FieldReal(ui_->Edit7->text().toStdString());
    const acquisition::Display display = MeasuringDisplay();
    acquisition::SpotReading reading;
    const bool completed =
        RunSequence([&](acquisition::Run& run) { reading = acquisition::Spot(run, spotKHz, display); },
                    hp4294::DeviceOf(session_.measuring), acquisition::kSpotProgress);
    if (!completed) return false;
    session_.results.SpotZ = reading.ZOhm;
    session_.results.SpotTheta = reading.ThetaDeg;
    EvaluateSpot(true);
    ShowRestoredDisplay();
    session_.graph.GraphMessage.clear();
    ui_->fastgraph1->Invalidate();
    return true;
}

// Only a spot value that was measured: 0 Ohm or 0 degrees never were.
void TForm1::AddSpotPoint() {
    if (session_.results.SpotZ == 0 || session_.results.SpotTheta == 0) return;
    const double x = FieldReal(ui_->Edit7->text().toStdString());
    ui_->fastgraph1->AddPoint(3, x, session_.results.SpotZ);
    ui_->fastgraph1->AddPoint(4, x, session_.results.SpotTheta);
}
