/*
 * Gathers what the window shows into a ReportFields and prints it with the chart, or sends the
 * protocol text to the printer line by line. PrintReport asks for the printer settings first, then
 * brings ReportShape into step with Shape, copies the texts and has the page drawn. Each call
 * makes its own QPrinter, so no print settings are kept here between jobs.
 */
#include "report/reportcontroller.h"

#include "app/dialogs.h"
#include "chart/fastgraph.h"
#include "report/printlabels.h"
#include "report/reportprint.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>

ReportController::ReportController(Dialogs& dialogs, const ReportControls& controls)
    : dialogs_(dialogs), c_(controls) {}

void ReportController::PrintReport() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Quarvex Report"));
    // A refused setup returns here, before ReportShape is touched or a job begun.
    if (!dialogs_.PrintSetup(printer)) return;

    // the shape's name as the report words it ("Plate" where the page says "Disc")
    c_.ReportShape->setCurrentIndex(c_.Shape->currentIndex());
    ReportFields f;
    f.Material = c_.Material->text();
    f.SampleName = c_.SampleName->text();
    f.Notes = c_.Notes->text();
    f.Operator = c_.Operator->text();
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system(); // date and time are for people
    f.DateTime = locale.toString(now.date(), QLocale::ShortFormat) + " / " +
                 locale.toString(now.time(), QLocale::LongFormat);
    // ReportShape was just given Shape's index, so both lists must hold the shapes in the same
    // order.
    f.GeometryName =
        kPrintLanguage == kPrintEnglish ? c_.ReportShape->currentText() : c_.Shape->currentText();
    f.DistanceMM = c_.DistanceMM->text();
    f.AreaMM2 = c_.AreaMM2->text();
    f.Averaging = c_.Averaging->text();
    f.VoltageV = c_.VoltageV->text();
    f.BiasV = c_.BiasV->text();
    f.SpotKHz = c_.SpotKHz->text();
    f.Capacity = c_.Capacity->text();
    f.LossTangent = c_.LossTangent->text();
    f.Permittivity = c_.Permittivity->text();
    f.FMin = c_.FMin->text();
    f.FMax = c_.FMax->text();
    f.QMech = c_.QMech->text();
    f.KEff = c_.KEff->text();
    f.ModeCaption = c_.ModeCaption->text();
    f.KMode = c_.KMode->text();
    f.VerdictCapacity = c_.VerdictCapacity->text();
    f.VerdictLossTangent = c_.VerdictLossTangent->text();
    f.VerdictKEff = c_.VerdictKEff->text();

    TFastGraph& chart = *c_.Chart;
    try {
        PrintReportPage(printer, f, chart, kPrintLanguage);
    } catch (...) {
        // A failed job may already have rendered the chart, so it is repainted here too before the
        // error goes on.
        chart.Repaint();
        throw;
    }
    // the printer's rendering left its plot area and axis values behind
    chart.Repaint();
}

void ReportController::PrintProtocol() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Quarvex Protocol"));
    const QString text = c_.Protocol->toPlainText();
    // Splitting an empty text would give one empty string; the empty list still begins a job but
    // draws no line.
    PrintTextLines(printer, text.isEmpty() ? QStringList() : text.split(u'\n'));
}
