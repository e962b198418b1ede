// Backup files: names with the number after the time stamp, never replacing
// a file, and shortened to what the file system takes.
#include "base/backupfile.h"
#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kStamp = QStringLiteral("20040305-090703");

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed on
// return, so the bytes are on disk for whoever looks next.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(BackupFile, NamesAndNumbers) {
    const QString longName = u'_' + QString(300, u'x');
    const QString longUmlauts = u'_' + QString(200, QChar(0xFC)); // two bytes each in a file name
    // Each emoji is two QChars but four bytes, so a cut by bytes or by QChars could split one. The
    // name comes to 1 + 100 + 240 = 341 bytes.
    const QString longSurrogates = u'_' + QString(100, u'y') + QString::fromUtf8("😀").repeated(60);
    struct Case {
        const char* what;
        BackupName name;
        int n;
        QString expected; // empty: only the limits are checked
    } const cases[] = {
        {"first", {"/b/", kStamp, "_S1", "_dia.txt"}, 1, "/b/20040305-090703_S1_dia.txt"},
        {"second", {"/b/", kStamp, "_S1", "_dia.txt"}, 2, "/b/20040305-090703_2_S1_dia.txt"},
        {"no separator", {"/b/", kStamp, "S1", "_prt.txt"}, 3, "/b/20040305-090703_3S1_prt.txt"},
        {"catalogue", {"/b/", "QC_" + kStamp, "", ".txt"}, 2, "/b/QC_20040305-090703_2.txt"},
        {"long name", {"/b/", kStamp, longName, "_dia.txt"}, 1, ""},
        {"long name, number", {"/b/", kStamp, longName, "_dia.txt"}, 12, ""},
        {"long umlauts", {"/b/", kStamp, longUmlauts, "_prt.txt"}, 1, ""},
        {"long surrogates", {"/b/", kStamp, longSurrogates, "_prt.txt"}, 1, ""},
    };
    for (const Case& c : cases) {
        // The number goes between head and name with an underscore before it and none after, and
        // number 1 is not written. So 3 with the name S1 gives _3S1, and 2 with an empty name
        // gives _2 right before the tail.
        const QString path = BackupPath(c.name, c.n);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(path, c.expected) << c.what;
            continue;
        }
        // the head, number and tail as they are; the name part cut at its end
        const QString number = c.n > 1 ? QStringLiteral("_%1").arg(c.n) : QString();
        // Drops the folder "/b/", three characters, since the limit applies to the file name
        // alone.
        const QString file = path.mid(3);
        // The name must not be cut more than needed. A character takes up to four bytes and is
        // kept or dropped whole, so at most three bytes may stay unused.
        EXPECT_GE(QFile::encodeName(file).size(), kMaxFileNameBytes - 3) << c.what;
        EXPECT_LE(QFile::encodeName(file).size(), kMaxFileNameBytes) << c.what;
        EXPECT_TRUE(file.startsWith(c.name.Head + number + c.name.Name.left(20))) << c.what;
        EXPECT_TRUE(file.endsWith(c.name.Tail)) << c.what;
        // What remains between the number and the tail is the shortened name, which must be a
        // plain beginning of the full one.
        const QString part = file.mid(c.name.Head.size() + number.size()).chopped(c.name.Tail.size());
        EXPECT_TRUE(c.name.Name.startsWith(part)) << c.what;
        EXPECT_EQ(QString::fromUtf8(QFile::encodeName(file)), file) << c.what; // no half character
    }
}

TEST(BackupFile, NeverReplacesAFileAndLeavesNoTemporaryOne) {
    QTemporaryDir dir;
    const BackupName name{dir.path() + u'/', kStamp, "_S1", "_dia.txt"};
    // Takes number 1 beforehand, so the first WriteBackup has to move on to 2 and the next to 3.
    Write(BackupPath(name, 1), "earlier");
    const auto writeText = [](const QByteArray& text) {
        // The text is captured by copy because the inner function outlives the call that made it.
        return [text](const QString& path) { Write(path, text); };
    };
    const Backup second = WriteBackup(name, writeText("second"));
    const Backup third = WriteBackup(name, writeText("third"));
    EXPECT_EQ(second.Path, dir.filePath("20040305-090703_2_S1_dia.txt"));
    EXPECT_EQ(second.Number, 2);
    EXPECT_EQ(third.Number, 3);
    EXPECT_EQ(Read(BackupPath(name, 1)), "earlier");
    EXPECT_EQ(Read(second.Path), "second");
    EXPECT_EQ(Read(third.Path), "third");
    // a pair's second file starts at the first one's number
    const BackupName other{name.Folder, kStamp, "_S1", "_prt.txt"};
    // Number 1 is still free for _prt.txt, but the search starts at 3, so both files of the pair
    // carry the same number.
    EXPECT_EQ(WriteBackup(other, writeText("protocol"), third.Number).Path,
              dir.filePath("20040305-090703_3_S1_prt.txt"));
    // Three _dia files and one _prt file. Hidden files are listed too, so a temporary file left
    // behind under a dot name would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(BackupFile, FailedWriteLeavesNothing) {
    QTemporaryDir dir;
    const BackupName name{dir.path() + u'/', kStamp, "_S1", "_dia.txt"};
    // The writer fails after it has put bytes on disk. The error must reach the caller, and
    // neither the half file nor a finished name may remain.
    EXPECT_THROW(WriteBackup(name,
                             [](const QString& path) {
                                 Write(path, "half");
                                 throw EInOutError(28, "No space left on device: " + path.toStdString());
                             }),
                 EInOutError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(BackupFile, AllNumbersTakenIsAnError) {
    QTemporaryDir dir;
    const BackupName name{dir.path() + u'/', kStamp, "", ".txt"};
    int calls = 0;
    try {
        // NameTaken asks for the next number. Answering it each time runs through all numbers, one
        // call for each, until the search gives up with EEXIST.
        PlaceBackup(name, [&](const QString&) {
            ++calls;
            return Placed::NameTaken;
        });
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Code, EEXIST);
    }
    EXPECT_EQ(calls, kMaxBackupNumber);
}

} // namespace
