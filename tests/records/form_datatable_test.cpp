// The data table on the real window: what is written and read back, the
// point selection, a damaged row, the backups, and the program's end going on
// after a failing data-table backup.
#include "app/controls.h"
#include "app/form1.h"
#include "app/session.h"
#include "base/errors.h"
#include "base/textfile.h"
#include "chart/fastgraph.h"
#include "tests/instrument/measuringform.h"
#include "tests/support/backupnames.h"
#include "tests/support/filesizelimit.h"
#include "ui_form1.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct TableForm : MeasuringForm {
    TableForm() {
        ui->Edit3->setText("PZT-5A");
        ui->Edit4->setText(QString(100, u's')); // 100 characters
        ui->Edit6->setText("batch: 7");
        ui->Edit8->setText("A. Smith");
        ui->Edit9->setText("2.000");
        ui->Edit11->setText("50.000");
        ui->Edit7->setText("1.000");
        ui->Label24->setText("1.300000");
        ui->Label25->setText("150");
        ui->Label28->setText("200.000");
        ui->Label21->setText("kp        [%]");
        ui->Label26->setText("51.09");
        graph->YAxis.SetTitle("|Z| [Ohm]");
        graph->Y2Axis.SetTitle(QString::fromUtf8("theta [°]"));
        for (const double x : {100.0, 100.5, 150.0, 200.0})
            graph->AddPoint(1, x, x * 10), graph->AddPoint(2, x, -x / 10);
        graph->XAxis.Min = 100;
        graph->XAxis.Max = 200;
    }
    ~TableForm() { session.records.ProtocolDirty = false; }
};

TEST(DataTableWindow, WrittenAndReadBack) {
    TableForm f;
    const QString file = f.appDir.file("t.txt");
    f.form->savetotext(file);
    const QStringList lines = ReadTextLines(file);
    ASSERT_EQ(lines.size(), 24); // "All Points"
    EXPECT_TRUE(lines[0].endsWith(" by A. Smith"));
    EXPECT_EQ(lines[16], "kp            [%]: 51.09");

    TableForm g; // another window reads it
    g.graph->ClearAll();
    for (QLineEdit* e : {g.ui->Edit3, g.ui->Edit4, g.ui->Edit6, g.ui->Edit8})
        e->clear();
    g.ui->ComboBox3->setCurrentIndex(1);
    g.form->LoadDataTable(file);
    EXPECT_EQ(g.ui->Edit3->text(), "PZT-5A");
    EXPECT_EQ(g.ui->Edit4->text(), QString(100, u's'));
    EXPECT_EQ(g.graph->Title, QString(80, u's'));
    EXPECT_EQ(g.ui->Edit6->text(), "batch: 7");
    EXPECT_EQ(g.ui->Edit8->text(), "A. Smith");
    EXPECT_EQ(g.ui->ComboBox3->currentIndex(), 0); // the geometry comes back as "Arbitrary Geometry"
    EXPECT_EQ(g.ui->Edit9->text(), "2.000");
    EXPECT_EQ(g.session.geometry.ElectrodeDistanceMM, 2);
    EXPECT_EQ(g.session.geometry.ElectrodeAreaMM2, 50);
    EXPECT_EQ(g.ui->Label24->text(), "1.300000");
    EXPECT_EQ(g.session.results.CapacitanceNF, 1.3);
    EXPECT_EQ(g.session.results.PermittivityRel, 0); // "---"
    EXPECT_EQ(g.ui->Label26->text(), "51.09");
    EXPECT_EQ(g.graph->YAxis.Title, "|Z| [Ohm]");
    EXPECT_EQ(g.graph->Y2Axis.Title, QString::fromUtf8("theta [°]"));
    for (int s = 1; s <= 4; ++s)
        ASSERT_EQ(g.graph->Series[s].Points.Count(), 4) << s;
    EXPECT_EQ(g.graph->Series[3].Points[1].X, 100.5);
    EXPECT_EQ(g.graph->Series[4].Points[3].Y, -20);
}

// A table edited by hand: each result label shows its caption as the file
// holds it, and the value behind it is read from that text ("---" and text
// that is not a number give none, so no verdict).
TEST(DataTableWindow, HandEditedCaptionsShowAsWrittenWithTheirValues) {
    struct Case {
        int line; // 0-based line of the caption
        const char* caption;
        QLabel* Ui::TForm1::*label;
        std::optional<double> Results::*value;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {10, "1.3", &Ui::TForm1::Label24, &Results::CapacitanceNF, 1.3},
        {10, "2.5e-1", &Ui::TForm1::Label24, &Results::CapacitanceNF, 0.25},
        {10, "n/a", &Ui::TForm1::Label24, &Results::CapacitanceNF, std::nullopt},
        {11, "150.75", &Ui::TForm1::Label25, &Results::LossTangentE4, 150.75},
        {15, "52.1", &Ui::TForm1::Label30, &Results::KEffPercent, 52.1},
        {15, "---", &Ui::TForm1::Label30, &Results::KEffPercent, std::nullopt},
    };
    TableForm f;
    const QString written = f.appDir.file("t.txt");
    f.form->savetotext(written);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        QStringList lines = ReadTextLines(written);
        lines[c.line] = lines[c.line].left(19) + c.caption;
        const QString file = f.appDir.file("edited.txt");
        WriteTextLines(file, lines);
        TableForm g;
        g.form->LoadDataTable(file);
        EXPECT_EQ((g.ui->*c.label)->text(), c.caption);
        EXPECT_EQ(g.session.results.*c.value, c.expected);
    }
}

TEST(DataTableWindow, VisiblePointsOnlyWritesTheShownRangeWithoutItsEnds) {
    TableForm f;
    SetItemIndex(f.ui->RadioGroup2, 1); // "Visible Points Only"
    const QString file = f.appDir.file("v.txt");
    f.form->savetotext(file);
    const QStringList lines = ReadTextLines(file);
    ASSERT_EQ(lines.size(), 22); // 100.5 and 150; not 100 and 200
    EXPECT_TRUE(lines[20].startsWith(" 1.0050000E+0002"));
    EXPECT_TRUE(lines[21].startsWith(" 1.5000000E+0002"));
}

TEST(DataTableWindow, ADamagedRowStopsTheLoadAndKeepsWhatCameBefore) {
    TableForm f;
    const QString file = f.appDir.file("d.txt");
    f.form->savetotext(file);
    QStringList lines = ReadTextLines(file);
    lines[22] = "1,5\t2\t3";
    WriteTextLines(file, lines);
    TableForm g;
    try {
        g.form->LoadDataTable(file);
        FAIL() << "a damaged row must stop the load";
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("line 23"), std::string::npos) << e.what();
    }
    EXPECT_EQ(g.graph->Series[1].Points.Count(), 2);
    EXPECT_EQ(g.ui->Edit3->text(), "PZT-5A");
}

TEST(DataTableWindow, BackupBeforeANewSpectrumOnlyWithPoints) {
    MeasuringForm f;
    f.Connect("sim0");
    f.ui->Edit4->setText("a/b");
    f.ui->Button6->click(); // empty chart: no backup
    EXPECT_TRUE(QDir(f.session.records.BackupDir).entryList({"*_dia.txt"}).isEmpty());
    f.ui->Button6->click(); // the spectrum on screen is backed up first
    const QStringList backups = QDir(f.session.records.BackupDir).entryList({"*_dia.txt"});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].endsWith("_a_b_dia.txt"));
    EXPECT_EQ(ReadTextLines(f.session.records.BackupDir + backups[0]).size(), 20 + 803);
}

bool AnyError(const ScriptedDialogs& d) {
    for (const AskedMessage& m : d.Messages)
        if (m.Kind == MsgKind::Error) {
            ADD_FAILURE() << m.Text.toStdString();
            return true;
        }
    return false;
}

// Two spectra read within one second: the backup of the first is not
// replaced by the second's.
TEST(DataTableWindow, BackupsOfTheSameSecondKeepEverySpectrum) {
    MeasuringForm f;
    f.Connect("sim0");
    f.ui->Edit4->setText("s1");
    f.ui->Button6->click(); // "Read New Spectrum"
    f.ui->Button7->click(); // "Read More Points"
    ASSERT_EQ(f.Count(1), 1204);
    const QStringList earlier = OccupyBackupNames(f.session.records.BackupDir, "_s1_dia.txt");
    ASSERT_FALSE(earlier.isEmpty());
    f.ui->Button6->click();
    f.ui->Button6->click();
    EXPECT_FALSE(AnyError(f.dialogs));
    EXPECT_EQ(f.Count(1), 803);
    EXPECT_TRUE(AllEarlier(earlier));
    QList<qsizetype> rows;
    for (const QString& name : QDir(f.session.records.BackupDir).entryList({"*_dia.txt"}))
        if (!earlier.contains(f.session.records.BackupDir + name)) {
            EXPECT_TRUE(name.contains(QRegularExpression("^\\d{8}-\\d{6}_\\d+_s1_dia\\.txt$")))
                << name.toStdString();
            rows << ReadTextLines(f.session.records.BackupDir + name).size() - 20;
        }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<qsizetype>{803, 1204}));
}

// A sample name too long for a file name: the backups carry as much of it as
// fits, and the measurement goes on.
TEST(DataTableWindow, LongSampleNameShortensTheBackupNames) {
    MeasuringForm f;
    f.Connect("sim0");
    const QString name = QString(300, u'x');
    f.ui->Edit4->setText(name);
    f.ui->Button6->click();
    f.ui->Button6->click();                  // backs up the first spectrum
    f.ui->Button1->click();                  // a protocol for the end's backup
    f.session.records.ProtocolDirty = false; // no question at the end
    f.form->FormDestroy();
    EXPECT_FALSE(AnyError(f.dialogs));
    EXPECT_EQ(f.Count(1), 803);
    const QStringList backups = QDir(f.session.records.BackupDir).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 3); // new spectrum, and the end's data table and protocol
    for (const QString& file : backups) {
        EXPECT_EQ(QFile::encodeName(file).size(), 255) << file.toStdString();
        EXPECT_TRUE(file.contains(QRegularExpression("^\\d{8}-\\d{6}(_\\d+)?_x+_(dia|prt)\\.txt$")))
            << file.toStdString();
    }
    const QStringList table = ReadTextLines(f.session.records.BackupDir + backups.filter("_dia.txt")[0]);
    EXPECT_TRUE(table[3].endsWith(name)); // the file holds the whole name
}

// The data table is far larger than the protocol: a file size limit between
// the two makes only the data-table backup fail.
TEST(DataTableWindow, EndOfProgramGoesOnAfterAFailingDataTableBackup) {
    TableForm f;
    for (int i = 0; i < 2000; ++i)
        f.graph->AddPoint(1, 300 + i, 1), f.graph->AddPoint(2, 300 + i, 1);
    f.ui->Button1->click(); // a protocol with unsaved changes
    f.dialogs.MessageAnswers = {ModalResult::mrOK, ModalResult::mrNo};
    {
        FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.Active());
        f.form->FormDestroy();
    }
    QStringList asked;
    for (const AskedMessage& m : f.dialogs.Messages)
        asked << m.Text;
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Error); // the failed data-table backup
    EXPECT_EQ(asked[1], "Save Changes in Protocol?");
    const QDir backup(f.session.records.BackupDir);
    EXPECT_TRUE(backup.entryList({"*_dia.txt"}).isEmpty()); // nothing half-written left
    EXPECT_EQ(backup.entryList({"*_prt.txt"}).size(), 1);
}

} // namespace
