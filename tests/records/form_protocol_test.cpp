// The protocol page on the real window: lines from what the window shows,
// the questions of saving, loading and deleting, and the end of the program.
#include "app/form1.h"
#include "app/session.h"
#include "tests/instrument/measuringform.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The window of these tests; when it goes, the program's end does not ask
// about the protocol again.
struct ProtocolForm : MeasuringForm {
    ~ProtocolForm() { session.ProtocolDirty = false; }
};

QStringList MemoLines(MeasuringForm& f) {
    return f.ui->Memo1->toPlainText().split(u'\n');
}

QStringList Texts(const ScriptedDialogs& d) {
    QStringList t;
    for (const AskedMessage& m : d.Messages)
        t << m.Text;
    return t;
}

void WriteBytes(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray line(63, 'x');
    line += '\n';
    for (qint64 n = 0; n < size; n += line.size())
        f.write(line.left(std::min<qint64>(line.size(), size - n)));
}

TEST(ProtocolPage, FirstDataLineBringsTheHeaderAndOneHeading) {
    ProtocolForm f;
    f.ui->Edit3->setText("PZT");
    f.ui->Edit4->setText("s1");
    f.ui->Edit8->setText("A. Smith");
    f.ui->Button2->click(); // "Add Measured Data"
    QStringList lines = MemoLines(f);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], " ");
    EXPECT_EQ(lines[1], "Material         : PZT");
    EXPECT_TRUE(lines[4].startsWith("Measurement on ") && lines[4].endsWith(" by A. Smith"));
    EXPECT_TRUE(lines[5].startsWith("Sample  \tf(min)[kHz]"));
    EXPECT_TRUE(lines[5].contains("\tkt  [%]\t"));
    EXPECT_EQ(lines[6],
              "s1\t---        \t---        \t---            \t--- \t---     \t---      \t---    \t---    ");
    EXPECT_TRUE(f.session.ProtocolDirty);

    // a second sample: one more line under the same heading
    f.ui->Button2->click();
    EXPECT_EQ(MemoLines(f).size(), 8);
    // a new mode: a heading with its name before the next line
    f.ui->ComboBox4->setCurrentIndex(0);
    f.form->ComboBox4Change();
    f.ui->Button2->click();
    lines = MemoLines(f);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[8].contains("\tk31 [%]\t"));
    // "Add Header" brings the five lines and a heading
    f.ui->Button1->click();
    EXPECT_EQ(MemoLines(f).size(), 16);
}

TEST(ProtocolPage, SaveAskAndOverwrite) {
    ProtocolForm f;
    f.ui->Button1->click();
    const QString file = f.appDir.file("protocol.txt");
    // a new file: saved, no question
    f.dialogs.FileAnswers = {FileAnswer{file}};
    f.ui->Button4->click();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(f.session.ProtocolDirty);
    EXPECT_EQ(f.session.ProtocolFileName, file);
    EXPECT_EQ(f.dialogs.Files.back().Request.Title, "Save Protocol...");
    EXPECT_EQ(f.dialogs.Files.back().Request.Filter, "Protocol (txt)|*.txt");
    // the file exists: Cancel writes nothing and keeps the changes unsaved
    f.ui->Button1->click();
    const QByteArray before = [&] {
        QFile r(file);
        r.open(QIODevice::ReadOnly);
        return r.readAll();
    }();
    f.dialogs.FileAnswers = {FileAnswer{file}};
    f.dialogs.MessageAnswers = {ModalResult::mrCancel};
    f.ui->Button4->click();
    EXPECT_EQ(Texts(f.dialogs).back(), "Overwrite Existing File ?");
    EXPECT_EQ(f.dialogs.Files.back().Request.FileName, "protocol.txt"); // preset with the last name
    QFile r(file);
    r.open(QIODevice::ReadOnly);
    EXPECT_EQ(r.readAll(), before);
    EXPECT_TRUE(f.session.ProtocolDirty);
}

TEST(ProtocolPage, LoadRefusesFilesOf30KiB) {
    ProtocolForm f;
    const QString fits = f.appDir.file("fits.txt"), large = f.appDir.file("large.txt");
    WriteBytes(fits, 31743);
    WriteBytes(large, 31744);
    f.dialogs.FileAnswers = {FileAnswer{fits}};
    f.dialogs.MessageAnswers = {ModalResult::mrNo}; // "Add Current Header?"
    f.ui->Button5->click();
    EXPECT_EQ(Texts(f.dialogs), QStringList{"Add Current Header?"}); // nothing unsaved: no first question
    EXPECT_EQ(MemoLines(f).size(), 31743 / 64 + 1);
    EXPECT_FALSE(f.session.ProtocolDirty);
    const QStringList loaded = MemoLines(f);

    f.dialogs.Messages.clear();
    f.dialogs.FileAnswers = {FileAnswer{large}};
    f.ui->Button5->click();
    EXPECT_EQ(Texts(f.dialogs), QStringList{"File is too large!"});
    EXPECT_EQ(MemoLines(f), loaded);
    EXPECT_EQ(f.session.ProtocolFileName, fits);
}

TEST(ProtocolPage, LoadWithUnsavedChangesOffersToSaveFirst) {
    ProtocolForm f;
    f.ui->Button1->click();
    const QString other = f.appDir.file("other.txt");
    WriteBytes(other, 100);
    // Yes, then Cancel in the save dialog: the open dialog follows all the same
    f.dialogs.MessageAnswers = {ModalResult::mrYes, ModalResult::mrNo};
    f.dialogs.FileAnswers = {std::nullopt, FileAnswer{other}};
    f.ui->Button5->click();
    ASSERT_EQ(f.dialogs.Files.size(), 2);
    EXPECT_TRUE(f.dialogs.Files[0].Save);
    EXPECT_FALSE(f.dialogs.Files[1].Save);
    EXPECT_EQ(f.dialogs.Files[1].Request.Title, "Load Protocol...");
    EXPECT_EQ(Texts(f.dialogs), (QStringList{"Save Old Protocol?", "Add Current Header?"}));
}

TEST(ProtocolPage, DeleteBacksUpUnsavedChangesAndAsks) {
    ProtocolForm f;
    f.ui->Edit4->setText("s/1"); // a name that must not leave the backup folder
    f.ui->Button1->click();
    f.dialogs.MessageAnswers = {ModalResult::mrCancel};
    f.ui->Button3->click();
    EXPECT_EQ(Texts(f.dialogs), QStringList{"Save Old Protocol?"});
    EXPECT_EQ(MemoLines(f).size(), 6); // kept
    const QStringList backups = QDir(f.session.BackupDir).entryList({"*_prt.txt"});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].endsWith("s_1_prt.txt"));

    f.dialogs.MessageAnswers = {ModalResult::mrNo};
    f.ui->Button3->click();
    EXPECT_EQ(MemoLines(f).size(), 6); // a fresh header block
    EXPECT_TRUE(f.session.ProtocolDirty);

    // nothing unsaved: nothing happens
    f.session.ProtocolDirty = false;
    f.dialogs.Messages.clear();
    f.ui->Memo1->appendPlainText("kept");
    f.session.ProtocolDirty = false;
    f.ui->Button3->click();
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_EQ(MemoLines(f).last(), "kept");
}

TEST(ProtocolPage, TypingCountsAsAnUnsavedChange) {
    ProtocolForm f;
    EXPECT_FALSE(f.session.ProtocolDirty);
    f.ui->Memo1->insertPlainText("note");
    EXPECT_TRUE(f.session.ProtocolDirty);
}

TEST(ProtocolPage, QuestionsWhenTheProgramEnds) {
    struct Case {
        std::vector<ModalResult> answers;
        QStringList asked;
    };
    const Case cases[] = {
        {{ModalResult::mrNo, ModalResult::mrNo, ModalResult::mrNo},
         {"Save Protocol?", "Save Protocol?", "Save Changes in Protocol?"}},
        {{ModalResult::mrYes}, {"Save Protocol?"}}, // saved: the later questions do not come
    };
    for (const Case& c : cases) {
        ProtocolForm f;
        f.ui->Button1->click();
        for (ModalResult a : c.answers)
            f.dialogs.MessageAnswers.push_back(a);
        f.dialogs.FileAnswers = {FileAnswer{f.appDir.file("end.txt")}};
        f.form->Beenden1Click(); // "Exit": asks, then closes the window
        f.form->FormDestroy();
        EXPECT_EQ(Texts(f.dialogs), c.asked);
        EXPECT_EQ(f.dialogs.Messages[0].Buttons, MsgButtons{mbYesNoCancel});
        EXPECT_EQ(QDir(f.session.BackupDir).entryList({"*_prt.txt"}).size(), 1); // the memo's backup
    }
    // nothing changed: no question, and an empty memo gives no backup
    ProtocolForm f;
    f.form->Beenden1Click();
    f.form->FormDestroy();
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_TRUE(QDir(f.session.BackupDir).entryList({"*_prt.txt"}).isEmpty());
}

} // namespace
