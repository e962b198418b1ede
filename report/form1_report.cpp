// "Print..." in the "File" menu and the hidden "Print Protocol".
#include "app/form1.h"
#include "app/guard.h"
#include "chart/fastgraph.h"
#include "report/printlabels.h"
#include "report/reportprint.h"
#include "ui_form1.h"

#include <QDateTime>
#include <QLocale>
#include <QPrinter>

void TForm1::PrintReport() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Quarvex Report"));
    if (!dialogs_.PrintSetup(printer)) return;

    // the shape's name as the report words it ("Plate" where the page says "Disc")
    ui_->ComboBox5->setCurrentIndex(ui_->ComboBox3->currentIndex());
    ReportFields f;
    f.Material = ui_->Edit3->text();
    f.SampleName = ui_->Edit4->text();
    f.Notes = ui_->Edit6->text();
    f.Operator = ui_->Edit8->text();
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system(); // date and time are for people
    f.DateTime = locale.toString(now.date(), QLocale::ShortFormat) + " / " +
                 locale.toString(now.time(), QLocale::LongFormat);
    f.GeometryName =
        kPrintLanguage == kPrintEnglish ? ui_->ComboBox5->currentText() : ui_->ComboBox3->currentText();
    f.DistanceMM = ui_->Edit9->text();
    f.AreaMM2 = ui_->Edit11->text();
    f.Averaging = ui_->Edit12->text();
    f.VoltageV = ui_->Edit14->text();
    f.BiasV = ui_->Edit15->text();
    f.SpotKHz = ui_->Edit7->text();
    f.Capacity = ui_->Label24->text();
    f.LossTangent = ui_->Label25->text();
    f.Permittivity = ui_->Label27->text();
    f.FMin = ui_->Label28->text();
    f.FMax = ui_->Label29->text();
    f.QMech = ui_->Label31->text();
    f.KEff = ui_->Label30->text();
    f.ModeCaption = ui_->Label21->text();
    f.KMode = ui_->Label26->text();
    f.VerdictCapacity = ui_->Label39->text();
    f.VerdictLossTangent = ui_->Label40->text();
    f.VerdictKEff = ui_->Label35->text();

    TFastGraph& chart = *ui_->fastgraph1;
    try {
        PrintReportPage(printer, f, chart, kPrintLanguage);
    } catch (...) {
        chart.Repaint();
        throw;
    }
    // the printer's rendering left its plot area and axis values behind
    chart.Repaint();
}

void TForm1::PrintProtocol() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Quarvex Protocol"));
    const QString text = ui_->Memo1->toPlainText();
    PrintTextLines(printer, text.isEmpty() ? QStringList() : text.split(u'\n'));
}

void TForm1::ConnectReportControls() {
    connect(ui_->Drucken1, &QAction::triggered, this, [this] { Guarded(dialogs_, [&] { PrintReport(); }); });
    connect(ui_->Button14, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { PrintProtocol(); }); });
}
