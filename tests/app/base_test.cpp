#include "app/appdirs.h"
#include "app/errors.h"
#include "app/guard.h"
#include "app/textfile.h"
#include "app/timestamp.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>

namespace {

std::tm At(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

TEST(TimeStamp, Format) {
    EXPECT_EQ(TimeStampOf(At(2004, 3, 5, 9, 7, 3)), "20040305-090703");
    EXPECT_EQ(TimeStampOf(At(2004, 12, 24, 23, 59, 59)), "20041224-235959");
    EXPECT_EQ(TimeStampOf(At(999, 1, 1, 0, 0, 0)), "9990101-000000");
    EXPECT_EQ(TimeStamp().size(), 15u);
}

TEST(Win1252, RoundTripOfGermanAndSpecialCharacters) {
    const QString text = QStringLiteral("äßü² µ €– ÄÖÜ");
    const QByteArray bytes = ToWin1252(text);
    EXPECT_EQ(bytes, QByteArray("\xE4\xDF\xFC\xB2 \xB5 \x80\x96 \xC4\xD6\xDC"));
    EXPECT_EQ(FromWin1252(bytes), text);
    EXPECT_EQ(ToWin1252(QStringLiteral("Ω")), QByteArray("?"));
    // every byte survives a read and a write
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToWin1252(FromWin1252(all)), all);
}

TEST(TextFile, WritesCrLfAndReadsEveryLineEnd) {
    QTemporaryDir dir;
    const QString name = dir.filePath("t.txt");
    WriteTextLines(name, {QStringLiteral("Länge ä"), QStringLiteral("mm²"), QString()});
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("L\xE4nge \xE4\r\nmm\xB2\r\n\r\n"));
    EXPECT_EQ(ReadTextLines(name), (QStringList{"Länge ä", "mm²", ""}));
    EXPECT_EQ(SplitWin1252Lines("a\rb\nc\r\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitWin1252Lines("a\r\n\r\n"), (QStringList{"a", ""}));
}

TEST(TextFile, ErrorsCarryTheSystemText) {
    QTemporaryDir dir;
    try {
        ReadTextLines(dir.filePath("none.txt"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("none.txt"), std::string::npos);
    }
    EXPECT_THROW(WriteTextLines(dir.filePath("no/such/folder.txt"), {"x"}), EInOutError);
}

TEST(TextFile, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath("keep.txt");
    WriteTextLines(name, {"old"});
    {
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        EXPECT_THROW(WriteTextLines(name, {QString(5000, u'x')}), EInOutError);
    }
    EXPECT_EQ(ReadTextLines(name), QStringList{"old"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txt"});
}

TEST(AppDirs, FromProgramPathAndCreatedFolders) {
    EXPECT_EQ(AppDirFromProgramPath("/opt/meas/quarvex"), "/opt/meas/");
    EXPECT_EQ(AppDirFromProgramPath("quarvex"), "./");
    QTemporaryDir dir;
    qunsetenv("QUARVEX_APPDIR");
    const AppDirs dirs = ResolveAppDirs(dir.filePath("quarvex"));
    EXPECT_EQ(dirs.AppDir, dir.path() + "/");
    EXPECT_EQ(dirs.BackupDir, dir.path() + "/backup/");
    EXPECT_EQ(dirs.DataDir, dir.path() + "/data/");
    CreateWorkingFolders(dirs);
    EXPECT_TRUE(QFileInfo(dirs.BackupDir).isDir());
    EXPECT_TRUE(QFileInfo(dirs.DataDir).isDir());

    QTemporaryDir other;
    qputenv("QUARVEX_APPDIR", other.path().toLocal8Bit());
    EXPECT_EQ(ResolveAppDirs("/usr/bin/quarvex").AppDir, other.path() + "/");
    qunsetenv("QUARVEX_APPDIR");
}

TEST(Guard, ExceptionBecomesErrorBox) {
    ScriptedDialogs dialogs;
    int after = 0;
    Guarded(dialogs, [&] {
        throw EInOutError(2, "No such file or directory: x.dia");
        ++after;
    });
    Guarded(dialogs, [&] { throw std::runtime_error("Invalid floating point operation"); });
    Guarded(dialogs, [&] { ++after; });
    EXPECT_EQ(after, 1);
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_EQ(dialogs.Messages[0].Text, "No such file or directory: x.dia");
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_EQ(dialogs.Messages[0].Buttons, MsgButtons(mbOK));
    EXPECT_EQ(dialogs.Messages[1].Text, "Invalid floating point operation");
}

TEST(Guard, StepsRunOnAfterAFailingStep) {
    ScriptedDialogs dialogs;
    QStringList ran;
    RunSteps(dialogs, {
                          [&] {
                              ran << "backup";
                              throw EInOutError(28, "No space left on device: x_dia.txt");
                          },
                          [&] { ran << "question"; },
                          [&] {
                              ran << "close";
                              throw std::runtime_error("second");
                          },
                          [&] { ran << "last"; },
                      });
    EXPECT_EQ(ran, (QStringList{"backup", "question", "close", "last"}));
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_EQ(dialogs.Messages[0].Text, "No space left on device: x_dia.txt");
    EXPECT_EQ(dialogs.Messages[1].Text, "second");
    EXPECT_TRUE(Guarded(dialogs, [] {}));
    EXPECT_FALSE(Guarded(dialogs, [] { throw EMathError("Invalid floating point operation"); }));
}

TEST(Dialogs, DefaultExtensionFollowsTypeChange) {
    ScriptedDialogs dialogs;
    FileDialogRequest r;
    r.Filter = "Diagram (dia)|*.dia|Datatable (txt)|*.txt|Jpeg (jpg)|*.jpg";
    r.FilterIndex = 2;
    r.DefaultExt = "dia";
    r.InitialDir = "/tmp/x";
    r.OnTypeChange = [](int i, QString& ext) { ext = i == 1 ? "dia" : i == 2 ? "txt" : "jpg"; };
    dialogs.FileAnswers.push_back(FileAnswer{"probe", 3});
    dialogs.FileAnswers.push_back(FileAnswer{"probe.txt", 0});
    dialogs.FileAnswers.push_back(std::nullopt);
    auto a = dialogs.SaveFile(r);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->FileName, "/tmp/x/probe.jpg");
    EXPECT_EQ(a->FilterIndex, 3);
    EXPECT_EQ(dialogs.SaveFile(r)->FileName, "/tmp/x/probe.txt");
    EXPECT_FALSE(dialogs.SaveFile(r));
    EXPECT_EQ(ParseFilterList(r.Filter).size(), 3);
}

} // namespace
