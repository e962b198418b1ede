// The group "HP 4294A Settings": averaging, oscillator level and bias, sent
// by "Apply"; "Preset"; and the open/short compensation of the sample holder.
#include "app/dialogs.h"
#include "app/fieldnumber.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/numread.h"
#include "app/session.h"
#include "instrument/acquisition.h"
#include "instrument/hp4294.h"
#include "instrument/measuring.h"
#include "ui_form1.h"

namespace {

std::string Fixed3(double v) {
    return FormatFixed(1, 3, v);
}

} // namespace

// Leaving a field only stores and shows the limited value; the analyzer gets
// it with "Apply".

void TForm1::Edit12Exit() {
    // a text that is not a whole number raises the conversion error and changes nothing
    session_.measuring.Averaging = measuring::LimitAveraging(StrToInt(ui_->Edit12->text().toStdString()));
    ui_->Edit12->setText(QString::fromStdString(FormatInt(session_.measuring.Averaging)));
}

void TForm1::Edit14Exit() {
    session_.measuring.OscLevelVolts =
        measuring::LimitOscLevel(FieldDecimalStrict(ui_->Edit14->text().toStdString()));
    ui_->Edit14->setText(QString::fromStdString(Fixed3(session_.measuring.OscLevelVolts)));
}

void TForm1::Edit15Exit() {
    session_.measuring.BiasVolts =
        measuring::LimitBias(FieldDecimalStrict(ui_->Edit15->text().toStdString()));
    ui_->Edit15->setText(QString::fromStdString(Fixed3(session_.measuring.BiasVolts)));
}

void TForm1::Button17Click() {
    if (SequenceRunning()) return;
    const acquisition::Settings settings{session_.measuring.Averaging, session_.measuring.OscLevelVolts,
                                         session_.measuring.BiasVolts};
    RunSequence([&](acquisition::Run& run) { acquisition::ApplySettings(run, settings); },
                hp4294::DeviceOf(session_.measuring));
}

void TForm1::Button13Click() {
    if (SequenceRunning()) return;
    RunSequence([](acquisition::Run& run) { acquisition::Preset(run); },
                hp4294::DeviceOf(session_.measuring));
}

// The hourglass shows only while the analyzer measures, not over the two
// message boxes.
void TForm1::Button11Click() {
    if (SequenceRunning()) return;
    RunSequence([](acquisition::Run& run) { acquisition::Compensate(run); },
                hp4294::DeviceOf(session_.measuring));
}
