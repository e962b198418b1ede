// The "Quality Control" box of the "Sample" page in the real window: loading
// the list, choosing and typing a type, the value fields, adding, replacing
// and deleting with their questions, and the catalogue's backups and failures.
#include "base/timestamp.h"
#include "tests/quality/qualityform.h"
#include "tests/support/ordinaryuser.h"

#include <QRegularExpression>
#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace {

// The numbers are written with nine decimals, the form the window gives a value when its field is
// left or a type is stored. A record loaded from here and stored again therefore comes out byte
// for byte the same, which the replace test relies on.
const SampleType kPztA{"PZT-A",        "12.500000000", "1.250000000", "150.000000000",
                       "15.000000000", "60.000000000", "6.000000000", ""};

// The values other than the capacitance are fixed: C tolerance 1, tan delta 100 +/- 10, keff 50
// +/- 5. Their short form differs from the nine decimals the window writes, so a test can tell
// text taken from the file from text the program has formatted.
SampleType Typed(const QString& name, const QString& cap, const QString& hull = "") {
    return SampleType{name, cap, "1", "100", "10", "50", "5", hull};
}

// There is no common SetUp: each test calls Start itself, because the catalogue is read while the
// window starts and has to be in place by then. Start takes either a list of records or a pointer
// to the raw bytes of the file.
class SampleTypesTest : public QualityForm {};

TEST_F(SampleTypesTest, FirstStartCreatesAnEmptyCatalogue) {
    Start();
    EXPECT_TRUE(QFile::exists(appDir.file("QC.txt")));
    EXPECT_EQ(Catalogue(), QByteArray());
    EXPECT_EQ(Types(), QStringList{"none"});
    EXPECT_EQ(ui->ComboBox2->currentIndex(), 0);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(SampleTypesTest, TheListHoldsTheNamesInFileOrder) {
    // Two records share the name "B" and both are listed, not merged. Since "none" takes index 0,
    // record n of the file, counted from 1, stands at index n, which the Choose calls of the later
    // tests build on.
    Start({Typed("B", "1"), kPztA, Typed("B", "2")});
    EXPECT_EQ(Types(), (QStringList{"none", "B", "PZT-A", "B"}));
    EXPECT_EQ(ui->ComboBox2->currentText(), "none");
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// The start goes on after the error box: the session gets its start values.
TEST_F(SampleTypesTest, DamagedCatalogueAtStart) {
    // One whole record of eight lines is followed by the first two lines of another, which gives
    // the "2 of its 8 lines" in the message.
    const QByteArray damaged = Bytes({kPztA}) + "B\r\n1\r\n";
    Start(&damaged);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_EQ(dialogs.Messages[0].Text,
              "Damaged sample-type catalogue, the last record ends after 2 of its 8 lines: " +
                  appDir.file("QC.txt"));
    // The whole record before the damage is still offered; the cut-off "B" is not.
    EXPECT_EQ(Types(), (QStringList{"none", "PZT-A"}));
    EXPECT_EQ(session.measuring.ParamIndex, 1);
    EXPECT_EQ(session.measuring.Averaging, 1);
    EXPECT_EQ(form->OpenDialog1.InitialDir, session.records.DataDir);
    // Reporting the damage leaves the file as it was, so the cut-off record can still be repaired
    // by hand.
    EXPECT_EQ(Catalogue(), damaged);
}

// A FIFO in place of the catalogue would block the start for good: it is
// refused with a message and the window opens with the list empty.
TEST_F(SampleTypesTest, ACatalogueThatIsAFifoIsRefusedAtStart) {
    // The FIFO must exist before Start, which reads the catalogue. Opening a FIFO for reading
    // waits until some process opens it for writing, so the kind of file has to be checked before
    // it is opened. Mode 0600 lets the owner read it, so the refusal does not come from missing
    // rights.
    ASSERT_EQ(mkfifo(QFile::encodeName(appDir.file("QC.txt")).constData(), 0600), 0);
    Start();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_EQ(dialogs.Messages[0].Text,
              "Not a regular file, so not a sample-type catalogue: " + appDir.file("QC.txt"));
    EXPECT_EQ(Types(), QStringList{"none"});
    EXPECT_EQ(form->OpenDialog1.InitialDir, session.records.DataDir); // the start went on
}

TEST_F(SampleTypesTest, ChoosingATypeFillsTheFieldsAsTheyStand) {
    Start({Typed("B", "1.5", "hull.dia"), kPztA, Typed("B", " 2,5 nF", "other.dia")});
    // With the last "B" (C 2.5 +/- 1) the value 3.5 lies exactly on the upper limit, and a limit
    // itself counts as DEFECT. The two zeros below are outside 90 .. 110 and 45 .. 55: a measured
    // 0 is judged, while a nominal value of 0 is not.
    session.results.CapacitanceNF = 3.5;
    session.results.LossTangentE4 = 0; // measured as 0, which is judged
    session.results.KEffPercent = 0;
    Choose(1); // the first "B": the last record of that name wins
    // The leading blank, the comma and the unit stay in the field: choosing a type shows the text
    // of the file and does not format it.
    EXPECT_EQ(Fields(), (QStringList{" 2,5 nF", "1", "100", "10", "50", "5"}));
    // the value of the text the field shows, its comma a decimal mark
    EXPECT_EQ(Values(), (std::vector<double>{2.5, 1, 100, 10, 50, 5}));
    // The hull curve comes from the same last record as the values, so the two "B" records are not
    // mixed.
    EXPECT_EQ(session.quality.HullCurveFile, "other.dia");
    EXPECT_EQ(ui->Edit25->text(), "other.dia");
    EXPECT_EQ(Verdicts(), (QStringList{"DEFECT", "DEFECT", "DEFECT"})); // C 3.5 is on the limit 2.5 + 1
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    Choose(2);
    EXPECT_EQ(Fields(), (QStringList{"12.500000000", "1.250000000", "150.000000000", "15.000000000",
                                     "60.000000000", "6.000000000"}));
    EXPECT_EQ(Values(), (std::vector<double>{12.5, 1.25, 150, 15, 60, 6}));
    // This type has no hull curve file, so the "other.dia" of the type before must be gone.
    EXPECT_EQ(session.quality.HullCurveFile, "");

    Choose(0); // "none" zeroes all
    EXPECT_EQ(Fields(), QStringList(6, "0.000000000"));
    EXPECT_EQ(Values(), std::vector<double>(6, 0.0));
    EXPECT_EQ(ui->Edit25->text(), "");
    EXPECT_EQ(Verdicts(), QStringList(3, "---"));
}

TEST_F(SampleTypesTest, TypingANameOfTheCatalogueLoadsIt) {
    // "PZT" is also the beginning of "PZT-A", which stands first in the file. Loading 3 for "PZT"
    // shows that the whole name is compared and that a longer name in front does not win.
    Start({kPztA, Typed("PZT", "3")});
    TypeName("PZT");
    EXPECT_EQ(ui->Edit21->text(), "3");
    TypeName("PZT-A");
    EXPECT_EQ(ui->Edit21->text(), "12.500000000");
    EXPECT_EQ(session.quality.QcKNominal, 60);
    // Typing loads the values but leaves the index at 0. That is why the verdicts below are "---"
    // although a nominal capacitance of 12.5 is loaded: the check goes by the selected item, not
    // by the values.
    EXPECT_EQ(ui->ComboBox2->currentIndex(), 0); // nothing chosen from the list
    // a name without a record changes nothing; exact names only
    TypeName("pzt-a");
    EXPECT_EQ(ui->Edit21->text(), "12.500000000");
    EXPECT_EQ(session.quality.QcCapNominal, 12.5);
    EXPECT_EQ(Verdicts(), QStringList(3, "---")); // a typed name that selects no item
    // Enter adds nothing to the list
    QTest::keyClick(ui->ComboBox2->lineEdit(), Qt::Key_Return);
    // An editable QComboBox by default inserts the typed text as a new item on Return. Such an
    // item would have no record in the catalogue.
    EXPECT_EQ(Types(), (QStringList{"none", "PZT-A", "PZT"}));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(SampleTypesTest, LeavingAValueFieldRewritesItWithNineDecimals) {
    Start();
    // Each field is paired with the session value it feeds. The numbers of the fields do not
    // follow the order of a record: keff is in Edit20 (nominal) and Edit26 (tolerance), C and tan
    // delta in Edit21 to Edit24.
    const struct {
        QLineEdit* field;
        double* value;
    } fields[] = {{ui->Edit21, &session.quality.QcCapNominal}, {ui->Edit22, &session.quality.QcCapTol},
                  {ui->Edit23, &session.quality.QcTanNominal}, {ui->Edit24, &session.quality.QcTanTol},
                  {ui->Edit20, &session.quality.QcKNominal},   {ui->Edit26, &session.quality.QcKTol}};
    // A sign is dropped and a unit ignored, so " -3 nF" becomes 3, and text without a number
    // becomes 0. In the last case the field shows 1.234567891, rounded to nine decimals, while the
    // session keeps the typed 1.2345678906: the value is taken from the typed text, not from the
    // rewritten one.
    const struct {
        const char* typed;
        const char* shown;
        double value;
    } cases[] = {
        {"12.5", "12.500000000", 12.5},
        {"12,5", "12.500000000", 12.5}, // a comma is a decimal mark, whatever the locale
        {" -3 nF", "3.000000000", 3},
        {"abc", "0.000000000", 0},
        {"2E3", "2000.000000000", 2000},
        {"1.2345678906", "1.234567891", 1.2345678906},
    };
    for (const auto& f : fields) {
        for (const auto& c : cases) {
            Enter(f.field, c.typed);
            EXPECT_EQ(f.field->text(), c.shown) << f.field->objectName().toStdString() << " " << c.typed;
            EXPECT_EQ(*f.value, c.value) << f.field->objectName().toStdString() << " " << c.typed;
        }
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// The keff tolerance follows every keystroke, and what is typed stays as
// typed until the field is left.
TEST_F(SampleTypesTest, TheKeffToleranceCanBeTypedKeyByKey) {
    // The nominal values of C and tan delta are 0, so only keff is judged. The measured 70 is 10
    // away from the nominal 60: a tolerance of 1 allows 59 .. 61 and gives DEFECT, 15 allows 45 ..
    // 75 and gives OK.
    Start({SampleType{"T", "0", "0", "0", "0", "60", "1", ""}});
    session.results.KEffPercent = 70;
    Choose(1);
    EXPECT_EQ(ui->Label35->text(), "DEFECT");
    TypeInto(ui->Edit26, "");
    const struct {
        QChar key;
        const char* text;
        double value;
        const char* verdict;
    } steps[] = {{'1', "1", 1, "DEFECT"},
                 {'5', "15", 15, "OK"},
                 {'.', "15.", 15, "OK"},
                 {'2', "15.2", 15.2, "OK"},
                 {'5', "15.25", 15.25, "OK"}};
    for (const auto& s : steps) {
        QTest::keyClick(ui->Edit26, s.key.toLatin1());
        // If the field were formatted at each key, the first "1" would turn into "1.000000000" and
        // the next key would no longer make it "15".
        EXPECT_EQ(ui->Edit26->text(), s.text);
        EXPECT_EQ(session.quality.QcKTol, s.value) << s.text;
        EXPECT_EQ(ui->Label35->text(), s.verdict) << s.text;
    }
    // correcting with Backspace works as well
    QTest::keyClick(ui->Edit26, Qt::Key_Backspace);
    // Two Backspaces take "15.25" back to "15.", so that typing "75" gives "15.75".
    QTest::keyClick(ui->Edit26, Qt::Key_Backspace);
    QTest::keyClicks(ui->Edit26, "75");
    EXPECT_EQ(ui->Edit26->text(), "15.75");
    EXPECT_EQ(session.quality.QcKTol, 15.75);
    Leave(ui->Edit26);
    EXPECT_EQ(ui->Edit26->text(), "15.750000000");
    EXPECT_EQ(session.quality.QcKTol, 15.75);
    // the program's own changes of the field do not count as typing
    ui->Edit26->setText("2");
    // QLineEdit reports setText by textChanged but not by textEdited. A tolerance that followed
    // textChanged would read 2 here.
    EXPECT_EQ(session.quality.QcKTol, 15.75);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(SampleTypesTest, AddingAppendsTheEightLines) {
    Start({Typed("B", "1")});
    TypeName("PZT-A");
    EXPECT_EQ(Fields(), QStringList(6, "0.000000000")); // no such type: the fields stay
    Enter(ui->Edit21, "12.5");
    Enter(ui->Edit22, "1.25");
    Enter(ui->Edit23, "150");
    Enter(ui->Edit24, "15");
    Enter(ui->Edit20, "60");
    Enter(ui->Edit26, "6");
    QTest::mouseClick(ui->Button22, Qt::LeftButton);
    // The old records keep their bytes and the new one follows them. Its eighth line is empty, as
    // no hull curve file is set, but it must be written: a record is counted by its eight lines.
    EXPECT_EQ(Catalogue(), Bytes({Typed("B", "1")}) +
                               "PZT-A\r\n12.500000000\r\n1.250000000\r\n150.000000000\r\n15.000000000\r\n"
                               "60.000000000\r\n6.000000000\r\n\r\n");
    EXPECT_EQ(Said(MsgKind::Information), QStringList{"Type PZT-A added."});
    EXPECT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(Types(), (QStringList{"none", "B", "PZT-A"}));
    // QC_backup.txt holds the new catalogue while the change is under way, as the message in the
    // read-only folder test shows. After a successful add it must not be left over.
    EXPECT_FALSE(QFile::exists(appDir.file("QC_backup.txt")));
    ASSERT_EQ(Backups().size(), 1);
    // The backup holds the catalogue as it was before the add, without PZT-A.
    EXPECT_EQ(Read(appDir.file("backup/") + Backups()[0]), Bytes({Typed("B", "1")}));
    EXPECT_TRUE(QRegularExpression("^QC_\\d{8}-\\d{6}\\.txt$").match(Backups()[0]).hasMatch())
        << Backups()[0].toStdString();
}

// A type just added stands selected, and its verdicts show at once.
TEST_F(SampleTypesTest, AnAddedTypeIsJudgedAtOnce) {
    const struct {
        const char* name;
        bool fromSample; // "Use Current Sample Data [+/-10%]", else typed values and "Add / Replace Type"
        QStringList verdicts;
    } cases[] = {{"typed", false, {"OK", "DEFECT", "DEFECT"}}, {"from the sample", true, {"OK", "OK", "OK"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window of the case before is destroyed before Start opens the next, and the messages
        // are cleared so that "Type S1 added." is found just once in each case.
        form.reset();
        dialogs.Messages.clear();
        Start({Typed("B", "1")});
        // Against the typed type, C 12.5 is the nominal value itself, tan delta 200 is outside 135
        // .. 165 and keff 47 outside 54 .. 66: OK, DEFECT, DEFECT. Made from the sample, the type
        // has these measured values as its nominal values, so all three are OK.
        session.results.CapacitanceNF = 12.5;
        session.results.LossTangentE4 = 200;
        session.results.KEffPercent = 47;
        // Button23 names the new type after the text of Edit4; Button22 takes the name from the
        // combo box, which the typed case fills with the same name.
        ui->Edit4->setText("S1");
        if (c.fromSample) {
            QTest::mouseClick(ui->Button23, Qt::LeftButton);
        } else {
            TypeName("S1");
            Enter(ui->Edit21, "12.5");
            Enter(ui->Edit22, "1.25");
            Enter(ui->Edit23, "150");
            Enter(ui->Edit24, "15");
            Enter(ui->Edit20, "60");
            Enter(ui->Edit26, "6");
            EXPECT_EQ(Verdicts(), QStringList(3, "---")); // a typed name selects no type yet
            QTest::mouseClick(ui->Button22, Qt::LeftButton);
        }
        EXPECT_EQ(Said(MsgKind::Information), QStringList{"Type S1 added."});
        EXPECT_EQ(ui->ComboBox2->currentText(), "S1");
        EXPECT_EQ(Verdicts(), c.verdicts);
    }
}

TEST_F(SampleTypesTest, ReplacingAsksAndKeepsThePosition) {
    Start({Typed("A", "1"), kPztA, Typed("B", "2")});
    Choose(2);
    Enter(ui->Edit21, "13");
    // The answer is for the replace question; the second message only reports the result.
    dialogs.MessageAnswers = {ModalResult::mrOK};
    QTest::mouseClick(ui->Button22, Qt::LeftButton);
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_EQ(dialogs.Messages[0].Text, "Type PZT-A does already exist. Replace?");
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);
    EXPECT_EQ(dialogs.Messages[0].Buttons, mbOK | mbAbort);
    EXPECT_EQ(dialogs.Messages[1].Text, "Type PZT-A added.");
    // Only the capacitance differs from kPztA. The other five numbers are already in nine-decimal
    // form, so storing them again changes nothing.
    SampleType replaced = kPztA;
    replaced.CapNominal = "13.000000000";
    EXPECT_EQ(Catalogue(), Bytes({Typed("A", "1"), replaced, Typed("B", "2")}));
    EXPECT_EQ(Types(), (QStringList{"none", "A", "PZT-A", "B"}));
    EXPECT_EQ(Backups().size(), 1);
}

TEST_F(SampleTypesTest, AbortAtAQuestionChangesNothing) {
    // The name occurs twice, at the first and the third record, and each of them is asked about
    // separately.
    const QByteArray before = Bytes({kPztA, Typed("B", "2"), kPztA});
    Start(&before);
    Choose(1);
    Enter(ui->Edit21, "13");
    // replace: abort at the second record of the name
    dialogs.MessageAnswers = {ModalResult::mrOK, ModalResult::mrAbort};
    QTest::mouseClick(ui->Button22, Qt::LeftButton);
    // The first question was answered with OK, yet nothing may be written: one abort cancels the
    // whole change, including the record already agreed to.
    EXPECT_EQ(dialogs.Messages.size(), 2);
    // delete: abort at the first
    dialogs.MessageAnswers = {ModalResult::mrAbort};
    QTest::mouseClick(ui->Button24, Qt::LeftButton);
    ASSERT_EQ(dialogs.Messages.size(), 3);
    EXPECT_EQ(dialogs.Messages[2].Text, "Do you really want to delete Type PZT-A ?");
    EXPECT_EQ(dialogs.Messages[2].Kind, MsgKind::Warning);
    EXPECT_EQ(dialogs.Messages[2].Buttons, mbOK | mbAbort);

    EXPECT_TRUE(Said(MsgKind::Information).isEmpty());
    EXPECT_EQ(Catalogue(), before);
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_FALSE(QFile::exists(appDir.file("QC_backup.txt")));
    EXPECT_EQ(Types(), (QStringList{"none", "PZT-A", "B", "PZT-A"}));
    EXPECT_EQ(ui->ComboBox2->currentText(), "PZT-A");
}

TEST_F(SampleTypesTest, DeletingRemovesTheTypeFromFileAndList) {
    Start({Typed("A", "1"), kPztA, Typed("B", "2"), kPztA});
    session.results.CapacitanceNF = 12.5;
    Choose(2);
    // Kept from before the deletion, to show below that deleting does not run the check again.
    const QStringList verdicts = Verdicts();
    QTest::mouseClick(ui->Button24, Qt::LeftButton);
    EXPECT_EQ(dialogs.Messages.size(), 2); // asked for both records, no message after
    EXPECT_EQ(Said(MsgKind::Warning), QStringList(2, "Do you really want to delete Type PZT-A ?"));
    EXPECT_EQ(Catalogue(), Bytes({Typed("A", "1"), Typed("B", "2")}));
    EXPECT_EQ(Types(), (QStringList{"none", "A", "B"}));
    EXPECT_EQ(ui->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(ui->ComboBox2->currentText(), "none");
    // Deleting puts a plain "0" in the fields, unlike choosing "none", which shows nine decimals.
    EXPECT_EQ(Fields(), QStringList(6, "0"));
    EXPECT_EQ(ui->Edit25->text(), "");
    // the session's values and the verdicts stay until the next check
    EXPECT_EQ(session.quality.QcCapNominal, 12.5);
    EXPECT_EQ(Verdicts(), verdicts);
    EXPECT_EQ(Backups().size(), 1);

    // a typed name goes as well
    TypeName("B");
    QTest::mouseClick(ui->Button24, Qt::LeftButton);
    EXPECT_EQ(Catalogue(), Bytes({Typed("A", "1")}));
    EXPECT_EQ(Types(), (QStringList{"none", "A"}));
}

TEST_F(SampleTypesTest, NoneAndEmptyNamesAreRefused) {
    const QByteArray before = Bytes({kPztA});
    Start(&before);
    for (const char* name : {"none", "None", "NONE", "nOnE"}) {
        TypeName(name);
        QTest::mouseClick(ui->Button22, Qt::LeftButton);
        QTest::mouseClick(ui->Button24, Qt::LeftButton);
    }
    // Only deleting is tried with an empty name. Adding with an empty name is allowed and gives a
    // numbered name, as the next test shows.
    TypeName("");
    QTest::mouseClick(ui->Button24, Qt::LeftButton);
    // a name that one line of the file cannot hold
    ui->ComboBox2->setEditText("two\nlines");
    // A line break in the name would make nine lines of the record's eight and shift every line
    // after it.
    QTest::mouseClick(ui->Button22, Qt::LeftButton);
    // Four spellings of "none" with two buttons each make 8, the empty name and the two-line name
    // one each.
    EXPECT_EQ(dialogs.Messages.size(), 10);
    for (const AskedMessage& m : dialogs.Messages) {
        EXPECT_EQ(m.Text, "Type Name Invalid.");
        EXPECT_EQ(m.Kind, MsgKind::Error);
        EXPECT_EQ(m.Buttons, mbOK);
    }
    EXPECT_EQ(Catalogue(), before);
    EXPECT_TRUE(Backups().isEmpty());
}

TEST_F(SampleTypesTest, TypesWithoutANameAreNumberedByTheProgramsGenerator) {
    Start();
    for (int i = 0; i < 3; ++i) {
        TypeName("");
        QTest::mouseClick(ui->Button22, Qt::LeftButton);
    }
    // The numbers are the same at every run as long as the generator starts from the same state
    // and nothing else draws from it in between.
    EXPECT_EQ(Types(), (QStringList{"none", "unnamed 0", "unnamed 3137", "unnamed 86104"}));
    EXPECT_EQ(ui->ComboBox2->currentText(), "unnamed 86104");
    EXPECT_EQ(Said(MsgKind::Information), (QStringList{"Type unnamed 0 added.", "Type unnamed 3137 added.",
                                                       "Type unnamed 86104 added."}));
    // Splitting at the line feed leaves the carriage return at the end of each line. With eight
    // lines to a record the names stand at 0, 8 and 16.
    const QList<QByteArray> lines = Catalogue().split('\n');
    EXPECT_EQ(lines[0], "unnamed 0\r");
    EXPECT_EQ(lines[8], "unnamed 3137\r");
    EXPECT_EQ(lines[16], "unnamed 86104\r");
}

TEST_F(SampleTypesTest, CurrentSampleDataWithTenPerCent) {
    Start();
    session.results.CapacitanceNF = 2.5;
    session.results.LossTangentE4 = 150;
    session.results.KEffPercent = 60;
    ui->Edit4->setText("S1");
    QTest::mouseClick(ui->Button23, Qt::LeftButton);
    EXPECT_EQ(ui->ComboBox2->currentText(), "S1");
    // Each tolerance is a tenth of the measured value: 2.5 gives 0.25, 150 gives 15 and 60 gives
    // 6.
    EXPECT_EQ(Fields(), (QStringList{"2.500000000", "0.250000000", "150.000000000", "15.000000000",
                                     "60.000000000", "6.000000000"}));
    EXPECT_EQ(Values(), (std::vector<double>{2.5, 0.25, 150, 15, 60, 6}));
    EXPECT_EQ(Catalogue(), Bytes({SampleType{"S1", "2.500000000", "0.250000000", "150.000000000",
                                             "15.000000000", "60.000000000", "6.000000000", ""}}));
    EXPECT_EQ(Said(MsgKind::Information), QStringList{"Type S1 added."});
    EXPECT_EQ(Types(), (QStringList{"none", "S1"}));

    // a second time: the replace question
    session.results.CapacitanceNF = 3;
    QTest::mouseClick(ui->Button23, Qt::LeftButton);
    EXPECT_EQ(Said(MsgKind::Warning), QStringList{"Type S1 does already exist. Replace?"});
    // The tolerance is worked out anew with the nominal value: 3 gives 0.3.
    EXPECT_TRUE(Catalogue().startsWith("S1\r\n3.000000000\r\n0.300000000\r\n"));
    EXPECT_EQ(Types(), (QStringList{"none", "S1"}));
}

// Backups of the same second are never replaced: the next free name is used.
TEST_F(SampleTypesTest, AddsWithinOneSecondKeepEveryBackup) {
    Start();
    // The names for this second and the four after it are taken beforehand, so an add within that
    // time is sure to meet an existing backup.
    const std::time_t now = std::time(nullptr);
    QStringList taken;
    for (int s = 0; s < 5; ++s) {
        const std::time_t t = now + s;
        std::tm local{};
        localtime_r(&t, &local);
        taken << "QC_" + QString::fromStdString(TimeStampOf(local)) + ".txt";
        Write(appDir.file("backup/") + taken.back(), "earlier");
    }
    TypeName("A");
    QTest::mouseClick(ui->Button22, Qt::LeftButton);
    TypeName("B");
    QTest::mouseClick(ui->Button22, Qt::LeftButton);
    // From now + 5 on, a backup could get a time stamp that was not taken, and the test would pass
    // without any clash of names.
    ASSERT_LT(std::time(nullptr), now + 5) << "too slow to show the same second";
    for (const QString& name : taken)
        EXPECT_EQ(Read(appDir.file("backup/") + name), "earlier") << name.toStdString();
    QStringList made = Backups();
    for (const QString& name : taken)
        made.removeOne(name);
    ASSERT_EQ(made.size(), 2);
    QList<QByteArray> kept{Read(appDir.file("backup/") + made[0]), Read(appDir.file("backup/") + made[1])};
    // The names do not have to sort in the order of the adds, so the contents are compared sorted:
    // the empty catalogue from before "A" comes first, then the one holding "A" from before "B".
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (QList<QByteArray>{
                        QByteArray(), Bytes({SampleType{"A", "0.000000000", "0.000000000", "0.000000000",
                                                        "0.000000000", "0.000000000", "0.000000000", ""}})}));
    EXPECT_EQ(Types(), (QStringList{"none", "A", "B"}));
}

TEST_F(SampleTypesTest, ReadOnlyBackupFolderGivesAnErrorAndKeepsTheCatalogue) {
    const QByteArray before = Bytes({kPztA});
    Start(&before);
    // The application folder is opened to everybody so that the new catalogue can be written
    // there, while the backup folder loses its write permission. The failure then comes at the
    // step of keeping the old catalogue, not earlier.
    ASSERT_EQ(chmod(QFile::encodeName(appDir.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(appDir.file("backup")).constData(), 0555), 0);
    TypeName("B");
    {
        // Permission bits do not stop root, so the click is made while this object lives. The
        // block ends it before the chmod further down.
        OrdinaryUser user;
        ASSERT_TRUE(user.Active());
        QTest::mouseClick(ui->Button22, Qt::LeftButton);
    }
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_TRUE(dialogs.Messages[0].Text.startsWith("The old catalogue could not be kept as " +
                                                    appDir.file("backup/QC_")))
        << dialogs.Messages[0].Text.toStdString();
    EXPECT_TRUE(dialogs.Messages[0].Text.endsWith(" is unchanged; the new catalogue is in " +
                                                  appDir.file("QC_backup.txt") + "."));
    EXPECT_EQ(Catalogue(), before);
    EXPECT_EQ(Types(), (QStringList{"none", "PZT-A"})); // the list follows the file
    EXPECT_TRUE(Backups().isEmpty());

    // once the folder can be written again, the same add goes through
    ASSERT_EQ(chmod(QFile::encodeName(appDir.file("backup")).constData(), 0755), 0);
    // The name "B" still stands in the combo box. The QC_backup.txt left by the failed attempt
    // must not get in the way of this one.
    QTest::mouseClick(ui->Button22, Qt::LeftButton);
    EXPECT_EQ(Said(MsgKind::Information), QStringList{"Type B added."});
    EXPECT_EQ(Types(), (QStringList{"none", "PZT-A", "B"}));
    EXPECT_EQ(Backups().size(), 1);
}

// A catalogue that cannot be read whole is never written back smaller.
TEST_F(SampleTypesTest, DamagedCatalogueStopsEveryChange) {
    // The start reads a good catalogue and the file is damaged only afterwards. The list therefore
    // still offers PZT-A for Choose(1), and the errors show that each action reads the file anew.
    Start({kPztA});
    const QByteArray damaged = Bytes({kPztA}) + QByteArray(5000, 'x') + "\r\n";
    Write(appDir.file("QC.txt"), damaged);
    const QString error =
        "Damaged sample-type catalogue, line 9 is longer than 4096 characters: " + appDir.file("QC.txt");
    TypeName("C");
    QTest::mouseClick(ui->Button22, Qt::LeftButton);
    Choose(1);
    QTest::mouseClick(ui->Button24, Qt::LeftButton);
    // typing the name, adding, choosing a type, deleting
    EXPECT_EQ(Said(MsgKind::Error), QStringList(4, error));
    EXPECT_EQ(dialogs.Messages.size(), 4);
    EXPECT_EQ(Catalogue(), damaged);
    EXPECT_TRUE(Backups().isEmpty());
}

} // namespace
