// The protocol page on the real window: lines from what the window shows,
// the questions of saving, loading and deleting, and the end of the program.
#include "app/form1.h"
#include "app/session.h"
#include "tests/instrument/measuringform.h"

#include "app/qtdialogs.h"
#include "base/textfile.h"
#include "tests/support/backupnames.h"
#include "tests/support/modalanswer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The window of these tests; when it goes, the program's end does not ask
// about the protocol again.
struct ProtocolForm : MeasuringForm {
    ~ProtocolForm() { session.records.ProtocolDirty = false; }
};

QStringList MemoLines(MeasuringForm& f) {
    return f.ui->Memo1->toPlainText().split(u'\n');
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Answers the modal boxes shown while it lives: the first with `first`, any
// later one by closing it; it notes each box's text.
class BoxAnswers {
  public:
    explicit BoxAnswers(std::function<void(QWidget*)> first) : first_(std::move(first)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == last_) return;
            last_ = modal;
            const auto* box = qobject_cast<QMessageBox*>(modal);
            seen_ << (box ? box->text() : modal->windowTitle());
            (seen_.size() == 1 ? first_ : CloseWindow)(modal);
        });
        timer_.start(10);
    }
    QStringList Seen() const { return seen_; }

  private:
    std::function<void(QWidget*)> first_;
    QTimer timer_;
    QPointer<QWidget> last_;
    QStringList seen_;
};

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
    EXPECT_TRUE(f.session.records.ProtocolDirty);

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
    EXPECT_FALSE(f.session.records.ProtocolDirty);
    EXPECT_EQ(f.session.records.ProtocolFileName, file);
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
    EXPECT_TRUE(f.session.records.ProtocolDirty);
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
    EXPECT_FALSE(f.session.records.ProtocolDirty);
    const QStringList loaded = MemoLines(f);

    f.dialogs.Messages.clear();
    f.dialogs.FileAnswers = {FileAnswer{large}};
    f.ui->Button5->click();
    EXPECT_EQ(Texts(f.dialogs), QStringList{"File is too large!"});
    EXPECT_EQ(MemoLines(f), loaded);
    EXPECT_EQ(f.session.records.ProtocolFileName, fits);
}

// "Save Old Protocol?" answered Yes: the save dialog comes first, and the
// load or delete goes on only when the save happened.
TEST(ProtocolPage, LoadAndDeleteGoOnOnlyAfterTheSaveAskedFor) {
    enum class Action { Load, Delete };
    struct Case {
        const char* what;
        Action action;
        bool saveDialogCancelled;
        std::optional<ModalResult> overwrite; // the answer to "Overwrite Existing File ?"
        bool goesOn;
    } const cases[] = {
        {"load, save dialog cancelled", Action::Load, true, std::nullopt, false},
        {"load, overwrite Cancel", Action::Load, false, ModalResult::mrCancel, false},
        {"load, overwrite box closed", Action::Load, false, ModalResult::mrNone, false},
        {"load, saved", Action::Load, false, ModalResult::mrOK, true},
        {"delete, save dialog cancelled", Action::Delete, true, std::nullopt, false},
        {"delete, overwrite Cancel", Action::Delete, false, ModalResult::mrCancel, false},
        {"delete, overwrite box closed", Action::Delete, false, ModalResult::mrNone, false},
        {"delete, saved", Action::Delete, false, ModalResult::mrOK, true},
    };
    for (const Case& c : cases) {
        ProtocolForm f;
        const QString saved = f.appDir.file("saved.txt"), other = f.appDir.file("other.txt");
        WriteBytes(saved, 10);
        WriteBytes(other, 100);
        const QByteArray savedBefore = ReadAll(saved);
        f.ui->Memo1->setPlainText("typed\nprotocol");
        ASSERT_TRUE(f.session.records.ProtocolDirty);
        f.dialogs.MessageAnswers = {ModalResult::mrYes}; // "Save Old Protocol?"
        if (c.overwrite) f.dialogs.MessageAnswers.push_back(*c.overwrite);
        f.dialogs.FileAnswers = {c.saveDialogCancelled ? std::nullopt : std::optional(FileAnswer{saved})};
        if (c.action == Action::Load) {
            f.dialogs.FileAnswers.push_back(FileAnswer{other});
            f.dialogs.MessageAnswers.push_back(ModalResult::mrNo); // "Add Current Header?"
            f.ui->Button5->click();
        } else {
            f.ui->Button3->click();
        }
        EXPECT_TRUE(f.dialogs.Files[0].Save) << c.what;
        if (c.goesOn) {
            EXPECT_EQ(ReadAll(saved), "typed\r\nprotocol\r\n") << c.what;
            EXPECT_EQ(MemoLines(f).size(), c.action == Action::Load ? 100 / 64 + 1 : 6) << c.what;
            continue;
        }
        EXPECT_EQ(MemoLines(f), (QStringList{"typed", "protocol"})) << c.what;
        EXPECT_TRUE(f.session.records.ProtocolDirty) << c.what;
        EXPECT_EQ(f.dialogs.Files.size(), 1u) << c.what; // no open dialog
        EXPECT_EQ(ReadAll(saved), savedBefore) << c.what;
    }
}

TEST(ProtocolPage, DeleteBacksUpUnsavedChangesAndAsks) {
    ProtocolForm f;
    f.ui->Edit4->setText("s/1"); // a name that must not leave the backup folder
    f.ui->Button1->click();
    f.dialogs.MessageAnswers = {ModalResult::mrCancel};
    f.ui->Button3->click();
    EXPECT_EQ(Texts(f.dialogs), QStringList{"Save Old Protocol?"});
    EXPECT_EQ(MemoLines(f).size(), 6); // kept
    const QStringList backups = QDir(f.session.records.BackupDir).entryList({"*_prt.txt"});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].endsWith("s_1_prt.txt"));

    f.dialogs.MessageAnswers = {ModalResult::mrNo};
    f.ui->Button3->click();
    EXPECT_EQ(MemoLines(f).size(), 6); // a fresh header block
    EXPECT_TRUE(f.session.records.ProtocolDirty);

    // nothing unsaved: nothing happens
    f.session.records.ProtocolDirty = false;
    f.dialogs.Messages.clear();
    f.ui->Memo1->appendPlainText("kept");
    f.session.records.ProtocolDirty = false;
    f.ui->Button3->click();
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_EQ(MemoLines(f).last(), "kept");
}

TEST(ProtocolPage, TypingCountsAsAnUnsavedChange) {
    ProtocolForm f;
    EXPECT_FALSE(f.session.records.ProtocolDirty);
    f.ui->Memo1->insertPlainText("note");
    EXPECT_TRUE(f.session.records.ProtocolDirty);
}

// One question when the program ends, from "Exit" or the window's close
// box: Cancel, a closed box or a save that did not happen keep the window
// open with the protocol as it was; No ends, Yes saves and ends.
TEST(ProtocolPage, OneQuestionWhenTheProgramEnds) {
    struct Case {
        const char* what;
        bool closeBox; // the window's close box instead of "Exit"
        ModalResult answer;
        bool saveDialogCancelled;
        bool ends;
    } const cases[] = {
        {"No", false, ModalResult::mrNo, false, true},
        {"Yes", false, ModalResult::mrYes, false, true},
        {"Cancel", false, ModalResult::mrCancel, false, false},
        {"box closed", false, ModalResult::mrNone, false, false},
        {"Yes, save dialog cancelled", false, ModalResult::mrYes, true, false},
        {"close box, No", true, ModalResult::mrNo, false, true},
        {"close box, Cancel", true, ModalResult::mrCancel, false, false},
    };
    for (const Case& c : cases) {
        ProtocolForm f;
        f.form->show();
        f.ui->Button1->click();
        const QStringList before = MemoLines(f);
        const QString file = f.appDir.file("end.txt");
        f.dialogs.MessageAnswers = {c.answer};
        f.dialogs.FileAnswers = {c.saveDialogCancelled ? std::nullopt : std::optional(FileAnswer{file})};
        if (c.closeBox)
            f.form->close();
        else
            f.ui->Beenden1->trigger();
        EXPECT_EQ(Texts(f.dialogs), QStringList{"Save Protocol?"}) << c.what;
        EXPECT_EQ(f.dialogs.Messages[0].Buttons, MsgButtons{mbYesNoCancel}) << c.what;
        EXPECT_EQ(f.form->isVisible(), !c.ends) << c.what;
        EXPECT_EQ(MemoLines(f), before) << c.what;
        EXPECT_EQ(QFile::exists(file), c.ends && c.answer == ModalResult::mrYes) << c.what;
        if (!c.ends) {
            EXPECT_TRUE(f.session.records.ProtocolDirty) << c.what;
            continue;
        }
        f.form->FormDestroy(); // the window's end asks nothing more
        EXPECT_EQ(Texts(f.dialogs), QStringList{"Save Protocol?"}) << c.what;
        EXPECT_EQ(QDir(f.session.records.BackupDir).entryList({"*_prt.txt"}).size(), 1)
            << c.what; // the memo's backup
    }
    // nothing changed: no question, and an empty memo gives no backup
    ProtocolForm f;
    f.form->Beenden1Click();
    f.form->FormDestroy();
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_TRUE(QDir(f.session.records.BackupDir).entryList({"*_prt.txt"}).isEmpty());
}

// The real question box: Escape and its close button are Cancel, so the
// window stays open; No then ends.
TEST(ProtocolPage, CancelOnTheRealExitQuestionKeepsTheWindow) {
    const std::function<void(QWidget*)> cancels[] = {PressEscape, CloseWindow};
    for (const auto& cancel : cancels) {
        TempAppDir appDir;
        Session session;
        QtDialogs dialogs;
        TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
        dialogs.SetParent(&form);
        form.show();
        form.ui()->Memo1->setPlainText("typed");
        {
            BoxAnswers boxes(cancel);
            form.ui()->Beenden1->trigger();
            EXPECT_EQ(boxes.Seen(), QStringList{"Save Protocol?"});
        }
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.ui()->Memo1->toPlainText(), "typed");
        EXPECT_TRUE(session.records.ProtocolDirty);
        {
            BoxAnswers no(ClickButton("No"));
            form.ui()->Beenden1->trigger();
            EXPECT_EQ(no.Seen(), QStringList{"Save Protocol?"});
        }
        EXPECT_FALSE(form.isVisible());
        dialogs.SetParent(nullptr);
    }
}

// SIGTERM or a logout while the exit question is open: the question goes
// unanswered, the window closes, and its end asks nothing more.
TEST(ProtocolPage, EndRequestedDuringTheExitQuestion) {
    TempAppDir appDir;
    Session session;
    QtDialogs dialogs;
    auto form = std::make_unique<TForm1>(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    dialogs.SetParent(form.get());
    form->show();
    form->ui()->Memo1->setPlainText("typed");
    {
        BoxAnswers boxes([&](QWidget*) { form->EndWithoutQuestions(); });
        form->ui()->Beenden1->trigger();
        const QDeadlineTimer deadline(5000);
        while (form->isVisible() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(boxes.Seen(), QStringList{"Save Protocol?"});
    }
    EXPECT_FALSE(form->isVisible());
    BoxAnswers none(CloseWindow); // none expected; one would be closed
    dialogs.SetParent(nullptr);
    form.reset();
    EXPECT_TRUE(none.Seen().isEmpty());
    const QStringList backups = QDir(session.records.BackupDir).entryList({"*_prt.txt"});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(ReadTextLines(session.records.BackupDir + backups[0]), QStringList{"typed"});
}

// A "Terminate" of the session (SIGTERM, a logout): no question, the window
// closes, and its end writes both backups and asks nothing.
TEST(ProtocolPage, EndWithoutQuestionsKeepsEverythingInBackups) {
    ProtocolForm f;
    f.form->show();
    f.ui->Memo1->setPlainText("typed");
    for (const double x : {100.0, 150.0, 200.0})
        f.graph->AddPoint(1, x, x), f.graph->AddPoint(2, x, -x);
    f.form->EndWithoutQuestions();
    EXPECT_FALSE(f.form->isVisible());
    f.form.reset();
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    const QDir backup(f.session.records.BackupDir);
    ASSERT_EQ(backup.entryList({"*_prt.txt"}).size(), 1);
    ASSERT_EQ(backup.entryList({"*_dia.txt"}).size(), 1);
    EXPECT_EQ(ReadTextLines(f.session.records.BackupDir + backup.entryList({"*_prt.txt"})[0]),
              QStringList{"typed"});
    // one name for both
    EXPECT_EQ(backup.entryList({"*_prt.txt"})[0].chopped(8), backup.entryList({"*_dia.txt"})[0].chopped(8));
}

// "Delete Protocol" twice within one second: the first backup stays.
TEST(ProtocolPage, DeletesWithinOneSecondKeepEveryBackup) {
    ProtocolForm f;
    f.ui->Edit4->setText("s1");
    const QStringList earlier = OccupyBackupNames(f.session.records.BackupDir, "s1_prt.txt");
    ASSERT_FALSE(earlier.isEmpty());
    f.ui->Memo1->setPlainText("typed");
    f.dialogs.MessageAnswers = {ModalResult::mrNo, ModalResult::mrNo};
    f.ui->Button3->click(); // backs up "typed", then a fresh header
    f.ui->Button3->click(); // backs up the header
    EXPECT_TRUE(AllEarlier(earlier));
    QList<QStringList> kept;
    for (const QString& name : QDir(f.session.records.BackupDir).entryList({"*_prt.txt"}))
        if (!earlier.contains(f.session.records.BackupDir + name))
            kept << ReadTextLines(f.session.records.BackupDir + name);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept.contains(QStringList{"typed"}));
}

// A protocol loaded and saved keeps its bytes, non-breaking spaces (0xA0)
// and the other Windows-1252 characters included.
TEST(ProtocolPage, LoadAndSaveKeepEveryByte) {
    ProtocolForm f;
    const QByteArray bytes("a\xA0"
                           "b\r\n\xA0\r\nG\xFCte(M)\t\x80\x81\r\n\r\nend\r\n");
    const QString in = f.appDir.file("in.txt"), out = f.appDir.file("out.txt");
    {
        QFile w(in);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(bytes);
    }
    f.dialogs.FileAnswers = {FileAnswer{in}, FileAnswer{out}};
    f.dialogs.MessageAnswers = {ModalResult::mrNo}; // "Add Current Header?"
    f.ui->Button5->click();
    f.ui->Button4->click();
    EXPECT_EQ(ReadAll(out), bytes);
}

} // namespace
