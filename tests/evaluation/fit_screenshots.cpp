// Pictures of the equivalent-circuit window over the "Measurement" page: the
// soft disc's planar mode (sim0) read with 401 more points over 180 .. 260
// kHz, "Coupling Factor", then the fit with the dashed curve:
//   QT_QPA_PLATFORM=offscreen fit_screenshots <folder>
// Not a test; ctest does not run it.
#include "app/form1.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/fitdialog.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

namespace {

void Type(QLineEdit* field, const QString& text) {
    field->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &press);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString interfaceName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("sim0");
    const QString from = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("180");
    const QString to = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("260");
    QDir().mkpath(dir);
    TempAppDir appDir;
    Session session;
    ScriptedDialogs dialogs;
    dialogs.MessageAnswers = {ModalResult::mrOK, ModalResult::mrOK, ModalResult::mrIgnore};
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    form.resize(1000, 700);
    form.show();
    Ui::TForm1* ui = form.ui();
    ui->Edit17->setText(interfaceName);
    ui->Button12->click(); // "Connect..."
    ui->PageControl1->setCurrentIndex(2);
    ui->Button6->click(); // "Read New Spectrum"
    Type(ui->Edit1, from);
    Type(ui->Edit2, to);
    ui->Button7->click(); // "Read More Points"
    Type(ui->Edit1, from);
    Type(ui->Edit2, to);
    ui->ComboBox4->setCurrentIndex(4); // kp
    ui->Button10->click();             // "Coupling Factor"
    ui->buttonFitCircuit->click();
    auto* fit = form.findChild<FitDialog*>();
    fit->move(form.geometry().right() + 10, form.geometry().top());
    fit->FitButton()->click();
    QApplication::processEvents();
    ui->fastgraph1->Repaint();
    // the main window with the fit's window beside it, in one picture
    const auto picture = [&](const QString& name) {
        const QPixmap main = form.grab(), side = fit->grab();
        QPixmap both(main.width() + side.width() + 8, std::max(main.height(), side.height()));
        both.fill(Qt::darkGray);
        QPainter p(&both);
        p.drawPixmap(0, 0, main);
        p.drawPixmap(main.width() + 8, 0, side);
        p.end();
        return both.save(dir + "/" + name);
    };
    bool ok = picture("fit.png");
    const QString fitted = fit->ResultText();
    // another spectrum: the fit of the one before is gone
    ui->Button6->click();
    QApplication::processEvents();
    ok = picture("fit-after-new-spectrum.png") && ok;
    std::printf("%s/fit.png, fit-after-new-spectrum.png\nCoupling Factor: f(min) %s kHz, f(max) %s kHz, keff %s %%, Q(mech) %s\n%s",
                qPrintable(dir), qPrintable(ui->Label28->text()), qPrintable(ui->Label29->text()),
                qPrintable(ui->Label30->text()), qPrintable(ui->Label31->text()),
                qPrintable(fitted));
    return ok ? 0 : 1;
}
