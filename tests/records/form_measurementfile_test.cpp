// "Open..." and "Save..." of the File menu and the diagram named on the
// command line, on the real window with scripted dialogs.
#include "app/form1.h"
#include "app/session.h"
#include "base/textfile.h"
#include "chart/fastgraph.h"
#include "records/measurementfile.h"
#include "tests/instrument/measuringform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// |Z| of 1 nF at 1 kHz, so that a spot point there gives 1 nF back.
const double kOneNanofaradAt1kHz = 1 / (2 * std::numbers::pi * 1000 * 1e-9);

QByteArray Bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Backups(const Session& s) {
    return QDir(s.records.BackupDir).entryList({"*_dia.txt"}, QDir::Files);
}

QStringList ResultCaptions(Ui::TForm1* ui) {
    QStringList c;
    for (QLabel* l : {ui->Label24, ui->Label25, ui->Label26, ui->Label27, ui->Label28, ui->Label29,
                      ui->Label30, ui->Label31})
        c << l->text();
    return c;
}

// A diagram with a point at the 1 kHz spot frequency (1 nF, tan delta 17e-4)
// and its range 0.5 .. 123.4567 kHz.
QString WriteSpotDiagram(const QString& file, double spotTheta = -89.9) {
    MeasuringForm f;
    f.graph->YAxis.SetLog(true);
    f.graph->Y2Axis.SetLog(true);
    for (const double x : {0.5, 1.0, 50.0, 123.4567}) {
        f.graph->AddPoint(1, x, x == 1.0 ? kOneNanofaradAt1kHz : 1000);
        f.graph->AddPoint(2, x, x == 1.0 ? spotTheta : -80);
    }
    f.graph->XAxis.Min = 0.5;
    f.graph->XAxis.Max = 123.4567;
    f.graph->SaveToFile(file);
    return file;
}

// A chart with points and results on screen, as after a measurement.
struct ShownForm : MeasuringForm {
    ShownForm() {
        ui->Edit4->setText("../../x");
        ui->Edit7->setText("1.000");
        for (const double x : {100.0, 200.0})
            graph->AddPoint(1, x, 5), graph->AddPoint(2, x, -50);
        for (QLabel* l : {ui->Label24, ui->Label25, ui->Label30})
            l->setText("7");
        session.results.KEffPercent = 7;
        session.results.CapacitanceNF = 7;
        session.results.QMech = 7;
    }
};

} // namespace

TEST(MeasurementFileTypes, DefaultExtensionFollowsThePickedType) {
    struct Case {
        int entry;
        const char* open; // after the open dialog's reaction
        const char* save; // after the save dialog's reaction, starting from "xyz"
    };
    for (const Case c :
         {Case{1, "dia", "dia"}, Case{2, "txt", "txt"}, Case{3, "txt", "wmf"}, Case{4, "txt", "bmp"},
          Case{5, "txt", "jpg"}, Case{6, "txt", "xyz"}, Case{0, "txt", "xyz"}}) {
        QString open = "xyz", save = "xyz";
        measurementfile::OpenTypeChanged(c.entry, open);
        measurementfile::SaveTypeChanged(c.entry, save);
        EXPECT_EQ(open, c.open) << c.entry;
        EXPECT_EQ(save, c.save) << c.entry;
    }
}

TEST(OpenMeasurement, CancelChangesNothing) {
    ShownForm f;
    f.dialogs.FileAnswers = {std::nullopt};
    f.ui->Oeffnen1->trigger();
    ASSERT_EQ(f.dialogs.Files.size(), 1);
    const FileDialogRequest& r = f.dialogs.Files[0].Request;
    EXPECT_EQ(r.Title, "Open Diagram...");
    EXPECT_EQ(r.Filter, "Diagram (dia)|*.dia|Datatable (txt)|*.txt");
    EXPECT_EQ(r.FilterIndex, 2);
    EXPECT_EQ(r.DefaultExt, "txt"); // the preselected type's
    EXPECT_EQ(r.InitialDir, f.session.records.DataDir);
    EXPECT_EQ(f.ui->Label24->text(), "7");
    EXPECT_EQ(f.session.results.KEffPercent, 7);
    EXPECT_TRUE(Backups(f.session).isEmpty());
    EXPECT_EQ(f.Count(1), 2);
}

TEST(OpenMeasurement, EmptyChartWritesNoBackup) {
    MeasuringForm f;
    const QString file = WriteSpotDiagram(f.appDir.file("a.dia"));
    f.dialogs.FileAnswers = {FileAnswer{file, measurementfile::Diagram}};
    f.ui->Oeffnen1->trigger();
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_TRUE(Backups(f.session).isEmpty());
    EXPECT_EQ(f.Count(1), 4);
}

// The backup comes before the new file is read, also when that fails; its
// name keeps the sample's name inside the backup folder. The results are
// cleared with the values behind them, so that nothing of the old
// measurement is judged.
TEST(OpenMeasurement, BackupBeforeAFailingLoad) {
    ShownForm f;
    const QString bad = f.appDir.file("bad.dia");
    WriteTextLines(bad, {"not a diagram"});
    f.dialogs.FileAnswers = {FileAnswer{bad, measurementfile::Diagram}};
    f.ui->Oeffnen1->trigger();
    ASSERT_EQ(f.dialogs.Messages.size(), 1);
    EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Error);
    const QStringList backups = Backups(f.session);
    ASSERT_EQ(backups.size(), 1);
    // the time stamp, then the name made file-safe, without an underscore between
    EXPECT_TRUE(QRegularExpression("^\\d{8}-\\d{6}\\.\\._\\.\\._x_dia\\.txt$").match(backups[0]).hasMatch())
        << backups[0].toStdString();
    EXPECT_EQ(ReadTextLines(f.session.records.BackupDir + backups[0]).size(), 22);
    EXPECT_EQ(QDir(f.appDir.path()).entryList({"*x_dia.txt"}).size(), 0);
    EXPECT_EQ(ResultCaptions(f.ui), QStringList(8, "---"));
    EXPECT_FALSE(f.session.results.KEffPercent);
    EXPECT_FALSE(f.session.results.CapacitanceNF);
    EXPECT_EQ(f.session.results.QMech, 0);
}

// Opening a diagram: the spot point recomputes capacitance and loss tangent
// (not the permittivity), the log flags follow the check boxes, the range
// fields and zoom entry 1 take the file's range.
TEST(OpenMeasurement, DiagramWithSpotPoint) {
    ShownForm f;
    f.ui->Edit9->setText("1.000");
    f.form->Edit9Exit();
    f.ui->Edit11->setText("100.000");
    f.form->Edit11Exit();
    const QString file = WriteSpotDiagram(f.appDir.file("s.dia"));
    f.ui->PageControl1->setCurrentIndex(0);
    if (f.ui->CheckBox2->isChecked()) f.ui->CheckBox2->click(); // theta linear, |Z| logarithmic
    ASSERT_TRUE(f.ui->CheckBox1->isChecked());
    f.dialogs.FileAnswers = {FileAnswer{file, measurementfile::Diagram}};
    f.ui->Oeffnen1->trigger();
    ASSERT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_EQ(f.ui->PageControl1->currentWidget(), f.ui->TabSheet3);
    EXPECT_EQ(f.Count(1), 4);
    EXPECT_TRUE(f.graph->YAxis.Log); // the check boxes, whatever the file stored
    EXPECT_FALSE(f.graph->Y2Axis.Log);
    EXPECT_EQ(f.ui->Label24->text(), "1.000002");
    EXPECT_EQ(f.ui->Label25->text(), "17");
    EXPECT_EQ(f.ui->Label27->text(), "---");
    EXPECT_EQ(f.ui->Edit1->text(), "0.500");
    EXPECT_EQ(f.ui->Edit2->text(), "123.457");
    EXPECT_EQ(f.session.measuring.ZoomLevel, 1);
    EXPECT_EQ(f.session.measuring.ZoomStack[1].Start, 0.5);
    EXPECT_EQ(f.session.measuring.ZoomStack[1].Stop, f.graph->XAxis.Max);
    EXPECT_DOUBLE_EQ(f.graph->XAxis.Max, 123.457);
}

TEST(OpenMeasurement, DiagramWithoutPointAtTheSpotFrequency) {
    ShownForm f;
    f.ui->CheckBox1->click(); // |Z| linear
    f.ui->Edit7->setText("1.001");
    const QString file = WriteSpotDiagram(f.appDir.file("s.dia"));
    f.dialogs.FileAnswers = {FileAnswer{file, measurementfile::Diagram}};
    f.ui->Oeffnen1->trigger();
    EXPECT_FALSE(f.graph->YAxis.Log); // the file stored it logarithmic
    EXPECT_EQ(f.ui->Label24->text(), "---");
    EXPECT_FALSE(f.session.results.CapacitanceNF);
    EXPECT_FALSE(f.session.results.LossTangentE4);
}

// A data table sets the X axis to the file's extents before the range
// fields' reactions, which round it to the fields' three decimals; the type
// picked in the dialog decides, whatever the name's extension.
TEST(OpenMeasurement, DataTableTakesItsExtents) {
    ShownForm f;
    const QString file = f.appDir.file("table.dia");
    {
        MeasuringForm w;
        for (const double x : {150.0, 123.4567, 180.98765})
            w.graph->AddPoint(1, x, 1), w.graph->AddPoint(2, x, 2);
        w.ui->Edit4->setText("T-1");
        w.form->savetotext(file);
    }
    f.dialogs.FileAnswers = {FileAnswer{file, measurementfile::DataTable}};
    f.ui->Oeffnen1->trigger();
    ASSERT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_EQ(f.ui->Edit4->text(), "T-1");
    EXPECT_EQ(f.Count(3), 3);
    EXPECT_EQ(f.session.measuring.ZoomLevel, 1);
    EXPECT_EQ(f.session.measuring.ZoomStack[1].Start, 123.4567);
    EXPECT_EQ(f.session.measuring.ZoomStack[1].Stop, 180.98765);
    EXPECT_EQ(f.ui->Edit1->text(), "123.457");
    EXPECT_EQ(f.ui->Edit2->text(), "180.988");
    EXPECT_DOUBLE_EQ(f.graph->XAxis.Min, 123.457);
    EXPECT_DOUBLE_EQ(f.graph->XAxis.Max, 180.988);
    EXPECT_EQ(Backups(f.session).size(), 1); // the chart had points
}

TEST(SaveMeasurement, EveryTypeWritesItsFormat) {
    struct Case {
        int entry;
        const char* name; // typed without extension
        const char* ext;  // what the type change makes of it
        QByteArray magic; // the file's first bytes
        int magicOffset;
    };
    const Case cases[] = {
        {measurementfile::DataTable, "t", "txt", QByteArray(), 0},
        {measurementfile::Diagram, "d", "dia", QByteArray(), 0},
        {measurementfile::Metafile, "m", "wmf", QByteArray(" EMF"), 40},
        {measurementfile::Bitmap, "b", "bmp", QByteArray("BM"), 0},
        {measurementfile::Jpeg, "j", "jpg", QByteArray("\xFF\xD8\xFF"), 0},
    };
    ShownForm f;
    f.form->resize(900, 700);
    for (const Case& c : cases) {
        f.dialogs.FileAnswers = {FileAnswer{c.name, c.entry == 2 ? 0 : c.entry}};
        f.ui->Speichern1->trigger();
        const FileDialogRequest& r = f.dialogs.Files.last().Request;
        EXPECT_EQ(r.Title, "Save Diagram...");
        EXPECT_EQ(r.FilterIndex, 2);
        EXPECT_EQ(r.DefaultExt, "txt"); // the preselected type's
        const QString file = f.session.records.DataDir + c.name + '.' + c.ext;
        const QByteArray bytes = Bytes(file);
        ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
        EXPECT_EQ(bytes.mid(c.magicOffset, c.magic.size()), c.magic) << c.ext;
    }
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_EQ(ReadTextLines(f.session.records.DataDir + "t.txt").size(), 22);
    // the diagram reads back with its points
    MeasuringForm g;
    g.graph->LoadFromFile(f.session.records.DataDir + "d.dia");
    EXPECT_EQ(g.Count(1), 2);
    EXPECT_TRUE(Backups(f.session).isEmpty()); // saving writes no backup
    EXPECT_EQ(f.ui->Label24->text(), "7");
}

TEST(SaveMeasurement, ReplacingAFileAsksFirst) {
    ShownForm f;
    const QString file = f.session.records.DataDir + "keep.txt";
    WriteTextLines(file, {"old"});
    struct Case {
        ModalResult answer;
        bool replaced;
    };
    for (const Case c : {Case{ModalResult::mrCancel, false}, Case{ModalResult::mrNone, false},
                         Case{ModalResult::mrOK, true}}) {
        f.dialogs.Messages.clear();
        f.dialogs.FileAnswers = {FileAnswer{"keep.txt"}};
        f.dialogs.MessageAnswers = {c.answer};
        f.ui->Speichern1->trigger();
        ASSERT_EQ(f.dialogs.Messages.size(), 1);
        EXPECT_EQ(f.dialogs.Messages[0].Text, "Replace Existing File?");
        EXPECT_EQ(f.dialogs.Messages[0].Buttons, mbOKCancel);
        EXPECT_EQ(ReadTextLines(file).size(), c.replaced ? 22 : 1);
    }
}

// A diagram named on the command line opens at start; its spot point also
// gives the permittivity. An argument that names no file is ignored.
TEST(OpenStartupFile, DiagramOnTheCommandLine) {
    QString file;
    {
        MeasuringForm w;
        file = WriteSpotDiagram(w.appDir.file("start.dia"));
        // a name of this process: the test runs under two locales at once
        const QString started = QDir::temp().filePath(
            QString("quarvex_start_test_%1.dia").arg(QCoreApplication::applicationPid()));
        QFile::copy(file, started);
        file = started;
    }
    TempAppDir appDir;
    Session session;
    ScriptedDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {file}});
    QFile::remove(file);
    Ui::TForm1* ui = form.ui();
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_EQ(ui->fastgraph1->Series[1].Points.Count(), 4);
    EXPECT_EQ(ui->PageControl1->currentWidget(), ui->TabSheet3);
    const QStringList log = ui->Memo2->toPlainText().split('\n');
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(log.size() - 4), QStringList({appDir.file("quarvex"), file, session.records.BackupDir,
                                                    session.records.DataDir}));
    EXPECT_EQ(ui->Label24->text(), "1.000002");
    // permittivity 1.0000015 nF d / (eps0 A) from the sample page's start values
    EXPECT_EQ(ui->Label27->text(),
              QString::number(std::round(1.0000015 * session.geometry.ElectrodeDistanceMM /
                                         (8.85e-6 * session.geometry.ElectrodeAreaMM2))));
    EXPECT_NE(ui->Label27->text(), "0");
    EXPECT_EQ(session.measuring.ZoomLevel, 1);
    EXPECT_TRUE(QDir(session.records.BackupDir).entryList(QDir::Files).isEmpty());
}

TEST(OpenStartupFile, ArgumentsThatOpenNothingOrFail) {
    TempAppDir appDir;
    const QString bad = appDir.file("bad.dia");
    WriteTextLines(bad, {"not a diagram"});
    struct Case {
        QString argument;
        int errors;
    };
    for (const Case& c :
         {Case{"", 0}, Case{appDir.file("missing.dia"), 0}, Case{appDir.path(), 0}, Case{bad, 1}}) {
        Session session;
        ScriptedDialogs dialogs;
        TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {c.argument}});
        EXPECT_EQ(dialogs.Messages.size(), c.errors) << c.argument.toStdString();
        EXPECT_EQ(form.ui()->fastgraph1->Series[1].Points.Count(), 0);
        EXPECT_EQ(form.ui()->Label24->text(), "---");
        EXPECT_EQ(session.measuring.ZoomLevel, 0);
    }
}
