// The group "HP 4294A Settings": averaging, oscillator level and bias, sent
// by "Apply"; "Preset"; and the open/short compensation of the sample holder.
#include "app/busycursor.h"
#include "app/dialogs.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/numread.h"
#include "app/session.h"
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
    session_.Averaging = measuring::LimitAveraging(StrToInt(ui_->Edit12->text().toStdString()));
    ui_->Edit12->setText(QString::fromStdString(FormatInt(session_.Averaging)));
}

void TForm1::Edit14Exit() {
    session_.OscLevelVolts = measuring::LimitOscLevel(ReadDecimalStrict(ui_->Edit14->text().toStdString()));
    ui_->Edit14->setText(QString::fromStdString(Fixed3(session_.OscLevelVolts)));
}

void TForm1::Edit15Exit() {
    session_.BiasVolts = measuring::LimitBias(ReadDecimalStrict(ui_->Edit15->text().toStdString()));
    ui_->Edit15->setText(QString::fromStdString(Fixed3(session_.BiasVolts)));
}

void TForm1::Button17Click() {
    const std::string n = FormatInt(session_.Averaging);
    SendCommand(session_, "PAVERFACT " + n + ";PAVER ON;AVERREST");
    LogLine(QString::fromStdString("Average = " + n + " set."));
    const std::string osc = Fixed3(session_.OscLevelVolts);
    SendCommand(session_, "POWMOD VOLT;POWE " + osc);
    LogLine(QString::fromStdString("Voltagelevel = " + osc + " set."));
    const std::string bias = Fixed3(session_.BiasVolts);
    SendCommand(session_, "DCMOD VOLT;DCV " + bias + ";DCO");
    LogLine(QString::fromStdString("Biaslevel = " + bias + " set."));
}

void TForm1::Button13Click() {
    {
        BusyCursor busy;
        SendCommand(session_, "PRES");
        WaitComplete(session_, hp4294::kSweepTimeoutMs);
    }
    LogLine(QStringLiteral("Agilent 4294A set to Presets."));
}

// The hourglass shows only while the analyzer measures, not over the two
// message boxes.
void TForm1::Button11Click() {
    LogLine(QStringLiteral("Calibrating Sampleholder..."));
    if (dialogs_.MessageDlg(QStringLiteral("Calibration - Open Contacts"), MsgKind::Custom, mbOK) !=
        ModalResult::mrOK) {
        LogLine(QStringLiteral("Warning: Calibration Aborted!"));
        return;
    }
    {
        BusyCursor busy;
        SendCommand(session_, "COMA");
        WaitComplete(session_, hp4294::kSweepTimeoutMs);
    }
    LogLine(QStringLiteral("OPEN Calibration Complete..."));
    dialogs_.MessageDlg(QStringLiteral("Calibration - Close Contacts"), MsgKind::Custom, mbOK);
    {
        BusyCursor busy;
        SendCommand(session_, "COMB");
        WaitComplete(session_, hp4294::kSweepTimeoutMs);
    }
    LogLine(QStringLiteral("SHORT Calibration Complete..."));
    SendCommand(session_, "COMSTA ON");
    SendCommand(session_, "COMSTB ON");
    SendCommand(session_, "POIN 401");
    LogLine(QStringLiteral("Calibration Complete."));
}
