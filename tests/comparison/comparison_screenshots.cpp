// Pictures of the "Quality Control Spectrum" page with the given measurements
// added (|Z| and theta, one slot unchecked), and the window's report of the
// first of them printed to PDF in both orientations:
//   QT_QPA_PLATFORM=offscreen comparison_screenshots <folder> FILE.dia|FILE.txt ...
// Not a test; ctest does not run it.
#include "app/form1.h"
#include "app/session.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    TempAppDir appDir;
    Session session;
    ScriptedDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    form.resize(1000, 700);
    form.show();
    Ui::TForm1* ui = form.ui();
    for (int i = 2; i < argc; ++i) {
        const QString file = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        dialogs.FileAnswers.push_back(FileAnswer{file, file.endsWith(".txt") ? 2 : 1});
        ui->Button19->click();
    }
    ui->PageControl1->setCurrentIndex(4);
    bool ok = true;
    const auto shot = [&](const QString& name) {
        QApplication::processEvents();
        const QString path = dir + "/" + name;
        ok = form.grab().save(path) && ok;
        std::printf("%s\n", qPrintable(path));
    };
    shot("comparison-impedance.png");
    if (argc > 3) ui->CheckBox4->click();
    ui->RadioGroup1_1->click();
    shot("comparison-phase.png");

    // the report of the first file, as "Print..." makes it
    if (argc > 2) {
        form.LoadDataTable(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
        ui->Label39->setText("OK");
        ui->Label40->setText("DEFECT");
        ui->Label35->setText("OK");
        for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
            const QString pdf = dir + (orientation == QPageLayout::Portrait ? "/report-portrait.pdf"
                                                                            : "/report-landscape.pdf");
            dialogs.OnPrintSetup = [pdf, orientation](QPrinter& p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(pdf);
                p.setPageSize(QPageSize(QPageSize::A4));
                p.setPageOrientation(orientation);
            };
            dialogs.PrintSetupAnswers.push_back(true);
            ui->Drucken1->trigger();
            std::printf("%s\n", qPrintable(pdf));
        }
        ui->PageControl1->setCurrentIndex(2);
        shot("measurement-after-print.png");
    }
    for (const AskedMessage& m : dialogs.Messages)
        std::printf("message: %s\n", qPrintable(m.Text));
    return ok ? 0 : 1;
}
