/*
 * Tests the base helpers for time stamps, Windows-1252 text files and program folders, and the
 * guards that turn exceptions into message boxes. File tests work in temporary folders of their
 * own, and dialogs are replaced by a script that hands out prepared answers and records messages.
 * The folder tests share the process environment, so they set or clear QUARVEX_APPDIR and
 * XDG_DATA_HOME themselves and unset what they have set.
 */
#include "app/guard.h"
#include "base/appdirs.h"
#include "base/errors.h"
#include "base/textfile.h"
#include "base/timestamp.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/scripteddialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes calendar values and converts them to what std::tm stores: years since 1900 and months from
// 0. At(2004, 3, 5, ...) sets tm_year 104 and tm_mon 2. Weekday, day of the year and the DST flag
// stay 0.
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
    // The year is not padded to four digits, so this stamp is one character shorter.
    EXPECT_EQ(TimeStampOf(At(999, 1, 1, 0, 0, 0)), "9990101-000000");
    // Eight digits, a hyphen and six digits.
    EXPECT_EQ(TimeStamp().size(), 15u);
}

TEST(Win1252, RoundTripOfGermanAndSpecialCharacters) {
    const QString text = QStringLiteral("äßü² µ €– ÄÖÜ");
    const QByteArray bytes = ToWin1252(text);
    // The euro sign and the dash are the telling ones: Windows-1252 has them at 0x80 and 0x96,
    // where Latin-1 has control characters.
    EXPECT_EQ(bytes, QByteArray("\xE4\xDF\xFC\xB2 \xB5 \x80\x96 \xC4\xD6\xDC"));
    EXPECT_EQ(FromWin1252(bytes), text);
    // A character the code page lacks becomes a question mark instead of an error.
    EXPECT_EQ(ToWin1252(QStringLiteral("Ω")), QByteArray("?"));
    // every byte survives a read and a write
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // Includes the five bytes Windows-1252 leaves undefined, such as 0x81; they have to come back
    // unchanged as well.
    EXPECT_EQ(ToWin1252(FromWin1252(all)), all);
}

TEST(TextFile, WritesCrLfAndReadsEveryLineEnd) {
    QTemporaryDir dir;
    const QString name = dir.filePath("t.txt");
    // The last entry is a null string and is written as an empty line, hence the double CR LF at
    // the end of the file.
    WriteTextLines(name, {QStringLiteral("Länge ä"), QStringLiteral("mm²"), QString()});
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("L\xE4nge \xE4\r\nmm\xB2\r\n\r\n"));
    // Three lines come back, not four: the final line end closes the last line and does not open
    // another.
    EXPECT_EQ(ReadTextLines(name), (QStringList{"Länge ä", "mm²", ""}));
    // A lone CR, a lone LF and the pair each end one line; the pair must not count twice.
    EXPECT_EQ(SplitWin1252Lines("a\rb\nc\r\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitWin1252Lines("a\r\n\r\n"), (QStringList{"a", ""}));
}

TEST(TextFile, ErrorsCarryTheSystemText) {
    QTemporaryDir dir;
    try {
        ReadTextLines(dir.filePath("none.txt"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // Only the file name is checked, since the system's part of the text can differ with the
        // locale.
        EXPECT_NE(std::string(e.what()).find("none.txt"), std::string::npos);
    }
    // The missing parent folders are not created by the write.
    EXPECT_THROW(WriteTextLines(dir.filePath("no/such/folder.txt"), {"x"}), EInOutError);
}

TEST(TextFile, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath("keep.txt");
    WriteTextLines(name, {"old"});
    {
        // The inner block limits the life of the size limit to the failing write. 5000 characters
        // exceed the 1000 bytes allowed, so the write breaks off for real.
        const FileSizeLimit limit(1000);
        // Without an active limit the write would succeed and the test would say nothing about
        // failures.
        ASSERT_TRUE(limit.Active());
        EXPECT_THROW(WriteTextLines(name, {QString(5000, u'x')}), EInOutError);
    }
    EXPECT_EQ(ReadTextLines(name), QStringList{"old"});
    // The old file has to be the only one left, so a failed write may not leave a partial or
    // temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txt"});
}

// A file cut short or grown between opening and reading is refused naming
// it: its bytes would be from two different files.
TEST(TextFile, AFileChangedWhileReadIsAnError) {
    QTemporaryDir dir;
    const QString name = dir.filePath("changing.txt");
    const QByteArray bytes(100000, 'x');
    // The lambdas capture nothing and so convert to plain function pointers, which can be compared
    // further down.
    struct Case {
        const char* what;
        void (*change)(QFile&);
    };
    const Case cases[] = {
        {"unchanged", [](QFile&) {}},
        {"cut short", [](QFile& f) { f.resize(1000); }},
        {"emptied", [](QFile& f) { f.resize(0); }},
        {"grown", [](QFile& f) { f.seek(f.size()), f.write("more"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(name);
        // Each case starts from the full 100000 bytes again, as the same file is used for all of
        // them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
        // QFile buffers its writes; without the flush the reader would open a file that is still
        // short.
        f.flush();
        // Built before the change and read after it, so the change falls between opening and
        // reading.
        WholeFileReader reader(name);
        c.change(f);
        f.flush();
        // The control case: an untouched file has to be read without an error. It is known by its
        // function, so it has to stay first in the table.
        if (c.change == cases[0].change) {
            EXPECT_EQ(reader.Read(), bytes);
            continue;
        }
        try {
            reader.Read();
            // Unlike FAIL, this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "The file changed while it was read: " + name.toStdString());
        }
    }
}

TEST(AppDirs, FromProgramPathAndCreatedFolders) {
    EXPECT_EQ(AppDirFromProgramPath("/opt/meas/quarvex"), "/opt/meas/");
    // A program path without a slash stands for the current folder.
    EXPECT_EQ(AppDirFromProgramPath("quarvex"), "./");
    QTemporaryDir dir;
    // The variable overrides the program's folder, so it has to be gone for the program path to
    // decide.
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
    // The program path is ignored while the variable is set.
    EXPECT_EQ(ResolveAppDirs("/usr/bin/quarvex").AppDir, other.path() + "/");
    qunsetenv("QUARVEX_APPDIR");
}

TEST(AppDirs, OnlyTheUsersOwnWritableCopyKeepsFilesInItsFolder) {
    struct Case {
        const char* what;
        ProgramFolder facts;
        bool ownFolder;
    };
    // The three facts are writable, owned by the user and installed. Only the first row, writable
    // and owned but not installed, keeps its files beside the program.
    const Case cases[] = {
        {"build or portable copy of the user", {true, true, false}, true},
        {"read-only program folder", {false, true, false}, false},
        {"another user's folder that everybody may write", {true, false, false}, false},
        {"read-only folder of another user", {false, false, false}, false},
        {"installation the user may write (a home prefix, or root in /usr)", {true, true, true}, false},
        {"system installation", {false, false, true}, false},
    };
    QTemporaryDir program, dataHome;
    qunsetenv("QUARVEX_APPDIR");
    // Points the user's data folder at a temporary one, so the test does not touch the real one.
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    const QString userFolder = dataHome.path() + u'/' + QCoreApplication::applicationName() + u'/';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeepsFilesInProgramFolder(c.facts), c.ownFolder);
        QString probed;
        // The probe is replaced by one that returns the facts of the row, so rows like "another
        // user's folder" need no such folder on disk. It also notes which folder it was asked
        // about.
        const AppDirs dirs = ResolveAppDirs(program.filePath("quarvex"), [&](const QString& folder) {
            probed = folder;
            return c.facts;
        });
        EXPECT_EQ(probed, program.path() + u'/');
        const QString app = c.ownFolder ? program.path() + u'/' : userFolder;
        EXPECT_EQ(dirs.AppDir, app);
        EXPECT_EQ(dirs.BackupDir, app + "backup/");
        EXPECT_EQ(dirs.DataDir, app + "data/");
    }
    // Nothing in this test creates the folder itself, so resolving the paths has to have done it.
    EXPECT_TRUE(QFileInfo(userFolder).isDir());
    qunsetenv("XDG_DATA_HOME");
}

TEST(AppDirs, AnInstallationIsRecognisedByItsMetainfo) {
    QTemporaryDir prefix;
    const QString bin = prefix.path() + "/bin/";
    ASSERT_TRUE(QDir().mkpath(bin));
    // "../share/metainfo/..." in the usual layout
    EXPECT_TRUE(QString(InstalledMarker()).startsWith("../"));
    EXPECT_TRUE(QString(InstalledMarker()).endsWith("/metainfo/org.quarvex.Quarvex.metainfo.xml"));
    // The marker is relative to the program's folder; cleanPath resolves the "..", which turns
    // "<prefix>/bin/../share" into "<prefix>/share".
    const QString marker = QDir::cleanPath(bin + InstalledMarker());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(marker).path()));
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty: its presence alone marks an installation.
    file.close();

    ProgramFolder facts = ProbeProgramFolder(bin);
    EXPECT_TRUE(facts.Writable);
    EXPECT_TRUE(facts.OwnedByUser);
    EXPECT_TRUE(facts.Installed);
    // Removing the marker changes only the installed fact. The same folder, still writable and
    // owned, then counts as the user's own copy.
    QFile::remove(marker);
    EXPECT_FALSE(ProbeProgramFolder(bin).Installed);
    EXPECT_TRUE(KeepsFilesInProgramFolder(ProbeProgramFolder(bin)));
}

TEST(AppDirs, AFolderOfAnotherUserIsNotTheUsersOwn) {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    if (::getuid() == 0) {
        // root may give the folder away (and still write it)
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    } else {
        folder = QStringLiteral("/"); // root's
    }
    // Ownership alone decides here: root can still write the folder it gave away, yet it must not
    // be taken for the user's own.
    const ProgramFolder facts = ProbeProgramFolder(folder);
    EXPECT_FALSE(facts.OwnedByUser);
    EXPECT_FALSE(KeepsFilesInProgramFolder(facts));
}

TEST(AppDirs, AReadOnlyFolderIsNotWritable) {
    if (::getuid() == 0)
        GTEST_SKIP() << "root may write every folder; scripts/check-installed.sh covers this as an "
                        "unprivileged user";
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(path.constData(), 0555), 0);
    // Probed while the mode is still read-only; the mode is set back before the checks.
    const ProgramFolder facts = ProbeProgramFolder(dir.path() + u'/');
    ::chmod(path.constData(), 0755);
    EXPECT_FALSE(facts.Writable);
    EXPECT_TRUE(facts.OwnedByUser);
    EXPECT_FALSE(KeepsFilesInProgramFolder(facts));
}

// Three guarded calls, of which the first two throw. The increment after the throw is not reached,
// so after is 1 from the last call alone, and that call adds no message.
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

// Steps one and three throw, and each gets its own message box in the order of the steps. Neither
// keeps the following step from running.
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
    // The return value tells the caller whether the body ran through without an exception.
    EXPECT_TRUE(Guarded(dialogs, [] {}));
    EXPECT_FALSE(Guarded(dialogs, [] { throw EMathError("Invalid floating point operation"); }));
}

TEST(Dialogs, DefaultExtensionFollowsTypeChange) {
    ScriptedDialogs dialogs;
    FileDialogRequest r;
    // Pairs of description and pattern, so the six fields make three types. The index counts from
    // 1, and 2 is the Datatable entry.
    r.Filter = "Diagram (dia)|*.dia|Datatable (txt)|*.txt|Jpeg (jpg)|*.jpg";
    r.FilterIndex = 2;
    r.DefaultExt = "dia";
    r.InitialDir = "/tmp/x";
    r.OnTypeChange = [](int i, QString& ext) { ext = i == 1 ? "dia" : i == 2 ? "txt" : "jpg"; };
    // The script is used up in order, one answer for each SaveFile: a name with a change to type
    // 3, a name that has its extension, and a cancelled dialog.
    dialogs.FileAnswers.push_back(FileAnswer{"probe", 3});
    dialogs.FileAnswers.push_back(FileAnswer{"probe.txt", 0});
    dialogs.FileAnswers.push_back(std::nullopt);
    auto a = dialogs.SaveFile(r);
    ASSERT_TRUE(a);
    // Type 3 makes OnTypeChange set "jpg", which is added to the bare name in place of the initial
    // "dia". InitialDir supplies the folder.
    EXPECT_EQ(a->FileName, "/tmp/x/probe.jpg");
    EXPECT_EQ(a->FilterIndex, 3);
    EXPECT_EQ(dialogs.SaveFile(r)->FileName, "/tmp/x/probe.txt");
    // A cancelled dialog gives an empty result, so callers have to test it before they use it.
    EXPECT_FALSE(dialogs.SaveFile(r));
    EXPECT_EQ(ParseFilterList(r.Filter).size(), 3);
}

} // namespace
