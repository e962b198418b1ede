// The catalogue file: creation, reading with its limits, and the change that
// writes the working copy, keeps the old file in the backup folder and puts
// the new one in place — also when a step fails.
#include "base/errors.h"
#include "base/textfile.h"
#include "quality/cataloguefile.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/ordinaryuser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixed stamp makes the backup names predictable, and calling ReplaceCatalogue twice with it
// stands for two changes within the same second.
const QString kStamp = "20040305-090703";

// Fills all eight fields of a record, the last one empty, so that two records differ by name only.
SampleType Named(const QString& name) {
    return SampleType{name,           "12.500000000", "1.250000000", "150.000000000",
                      "15.000000000", "60.000000000", "6.000000000", ""};
}

// The exact file content expected for these records: Windows-1252 text with CR LF after every
// line, the last one included. No records give no bytes.
QByteArray Bytes(const std::vector<SampleType>& records) {
    QByteArray bytes;
    for (const QString& line : CatalogueLines(records))
        bytes += ToWin1252(line) + "\r\n";
    return bytes;
}

// A file that cannot be opened gives "<missing>", which keeps it apart from an existing empty
// file, whose content is an empty array.
QByteArray Read(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the file or replaces its content. A failed ASSERT leaves only this helper, not the
// calling test, which runs on with the failure recorded.
void Write(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Catches EInOutError only; an exception of another type escapes and fails the test. "<no error>"
// makes a call that should have thrown show up as a plain mismatch of texts.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "<no error>";
}

class CatalogueFileTest : public ::testing::Test {
  protected:
    // The folder names end in a slash because the tests append file names directly to
    // files.BackupDir. Each test starts with a catalogue of one record and an empty backup folder.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkdir(appDir.path() + "/backup"));
        files = CatalogueFilesIn(appDir.path() + "/", appDir.path() + "/backup/");
        Write(files.Catalogue, oldBytes);
    }
    QStringList Backups(const QString& dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    QStringList Backups() const { return Backups(files.BackupDir); }

    // After a failure: QC.txt is the old catalogue, the working copy holds the new one.
    void ExpectOldInPlaceNewInWorkingCopy() const {
        EXPECT_EQ(Read(files.Catalogue), oldBytes);
        EXPECT_EQ(Read(files.WorkingCopy), Bytes(newRecords));
    }

    // Removed with its content when the fixture is destroyed, so each test has folders of its own.
    QTemporaryDir appDir;
    CatalogueFiles files;
    const QByteArray oldBytes = Bytes({Named("A")});
    // Keeps record A and adds one, so the new file is longer than the old one and a byte
    // comparison tells which of the two is in place.
    const std::vector<SampleType> newRecords{Named("A"), Named("PZT-B")};
};

TEST_F(CatalogueFileTest, CreatedEmptyWhenMissingAndOtherwiseLeftAlone) {
    CreateCatalogueIfMissing(files.Catalogue);
    EXPECT_EQ(Read(files.Catalogue), oldBytes);
    const QString fresh = appDir.filePath("fresh/QC.txt");
    ASSERT_TRUE(QDir().mkdir(appDir.filePath("fresh")));
    CreateCatalogueIfMissing(fresh);
    EXPECT_EQ(Read(fresh), QByteArray());
    // A file of zero bytes counts as a whole catalogue without records, not as a damaged one.
    EXPECT_TRUE(ReadCatalogueFile(fresh).Whole());
}

TEST_F(CatalogueFileTest, ReadingErrors) {
    // Only the end of the message, the file name, is compared; the words before it are left open.
    EXPECT_THAT(MessageOf([&] { ReadCatalogueFile(appDir.filePath("missing.txt")); }),
                ::testing::EndsWith(": " + appDir.filePath("missing.txt").toStdString()));

    // damage is reported by the reader and raised where the catalogue must be whole
    Write(files.Catalogue, oldBytes + "PZT-B\r\n1.0\r\n");
    // The two lines appended are the start of a second record, 2 of its 8 lines. Reading does not
    // throw: it returns the complete record A, and Whole() tells of the rest.
    const CatalogueText text = ReadCatalogueFile(files.Catalogue);
    EXPECT_EQ(text.Records, std::vector<SampleType>{Named("A")});
    EXPECT_FALSE(text.Whole());
    EXPECT_EQ(MessageOf([&] { ReadWholeCatalogue(files.Catalogue); }),
              "Damaged sample-type catalogue, the last record ends after 2 of its 8 lines: " +
                  files.Catalogue.toStdString());

    // a file beyond the limit is not read at all
    QFile big(files.Catalogue);
    // One byte over the limit is enough. The content is still the damaged one from above, so
    // getting the size message also shows that the size is judged before the records.
    ASSERT_TRUE(big.resize(kMaxCatalogueBytes + 1));
    EXPECT_EQ(MessageOf([&] { ReadCatalogueFile(files.Catalogue); }),
              "File too large for a sample-type catalogue (over 16 MB): " + files.Catalogue.toStdString());
}

TEST_F(CatalogueFileTest, ReplacingKeepsTheOldFileAsBackup) {
    const QString backup = ReplaceCatalogue(files, newRecords, kStamp);
    EXPECT_EQ(backup, files.BackupDir + "QC_20040305-090703.txt");
    EXPECT_EQ(Read(files.Catalogue), Bytes(newRecords));
    EXPECT_EQ(Read(backup), oldBytes);
    // After a success nothing is left over: the working copy is gone, the backup folder holds one
    // file and the program folder only QC.txt.
    EXPECT_FALSE(QFile::exists(files.WorkingCopy));
    EXPECT_EQ(Backups(), QStringList{"QC_20040305-090703.txt"});
    EXPECT_EQ(QDir(appDir.path()).entryList(QDir::Files), (QStringList{"QC.txt"}));
}

TEST_F(CatalogueFileTest, ABackupNameOfTheSameSecondIsNeverReplaced) {
    // With the plain name and _2 taken, the number goes up until a name is free, here _3; the
    // change after it gets _4.
    Write(files.BackupDir + "QC_20040305-090703.txt", "earlier");
    Write(files.BackupDir + "QC_20040305-090703_2.txt", "earlier 2");
    EXPECT_EQ(ReplaceCatalogue(files, newRecords, kStamp), files.BackupDir + "QC_20040305-090703_3.txt");
    EXPECT_EQ(Read(files.BackupDir + "QC_20040305-090703.txt"), "earlier");
    EXPECT_EQ(Read(files.BackupDir + "QC_20040305-090703_2.txt"), "earlier 2");
    EXPECT_EQ(Read(files.BackupDir + "QC_20040305-090703_3.txt"), oldBytes);

    // and again in the same second
    const std::vector<SampleType> third{Named("C")};
    EXPECT_EQ(ReplaceCatalogue(files, third, kStamp), files.BackupDir + "QC_20040305-090703_4.txt");
    // Each backup holds the catalogue its own change replaced: _3 the original one, _4 the one
    // written by the call before.
    EXPECT_EQ(Read(files.BackupDir + "QC_20040305-090703_4.txt"), Bytes(newRecords));
    EXPECT_EQ(Read(files.Catalogue), Bytes(third));
}

TEST_F(CatalogueFileTest, BackupFolderOnAnotherFileSystemGetsACopy) {
    // On Linux /dev/shm is usually a file system in memory. Neither a rename nor a hard link can
    // cross file systems, so the backup has to be made by copying the content.
    QTemporaryDir other("/dev/shm/quarvex-XXXXXX");
    struct stat a {
    }, b{};
    // The order matters: both stat calls must have filled a and b before their device numbers are
    // compared. Equal numbers mean one file system, where the test would show nothing.
    if (!other.isValid() || stat(QFile::encodeName(other.path()).constData(), &a) != 0 ||
        stat(QFile::encodeName(appDir.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    files.BackupDir = other.path() + "/";
    // The plain name is taken, so the copy too must find a free name instead of overwriting.
    Write(files.BackupDir + "QC_20040305-090703.txt", "earlier");
    EXPECT_EQ(ReplaceCatalogue(files, newRecords, kStamp), files.BackupDir + "QC_20040305-090703_2.txt");
    EXPECT_EQ(Read(files.BackupDir + "QC_20040305-090703_2.txt"), oldBytes);
    EXPECT_EQ(Read(files.BackupDir + "QC_20040305-090703.txt"), "earlier");
    EXPECT_EQ(Read(files.Catalogue), Bytes(newRecords));
}

// A catalogue that is a symbolic link (one shared by several program
// folders) stays a link to the shared file, which gets the change; the backup
// is a file of its own.
TEST_F(CatalogueFileTest, ALinkedCatalogueIsChangedWhereItLinksTo) {
    QTemporaryDir shared;
    const QString target = shared.filePath("QC.txt");
    Write(target, oldBytes);
    // The regular file from SetUp has to go first, as QFile::link does not replace an existing
    // file.
    ASSERT_TRUE(QFile::remove(files.Catalogue));
    ASSERT_TRUE(QFile::link(target, files.Catalogue));

    const QString backup = ReplaceCatalogue(files, newRecords, kStamp);
    EXPECT_EQ(QFileInfo(files.Catalogue).symLinkTarget(), target);
    EXPECT_EQ(Read(target), Bytes(newRecords));
    EXPECT_EQ(Read(backup), oldBytes);
    struct stat st {};
    // lstat does not follow links, so a backup that was itself a symbolic link would fail the
    // check for a regular file.
    ASSERT_EQ(lstat(QFile::encodeName(backup).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u); // a copy, not a second name of the shared file
    EXPECT_FALSE(QFile::exists(files.WorkingCopy));

    // the next change in the same second keeps the first one's catalogue
    const std::vector<SampleType> third{Named("C")};
    EXPECT_EQ(ReplaceCatalogue(files, third, kStamp), files.BackupDir + "QC_20040305-090703_2.txt");
    EXPECT_EQ(Read(files.BackupDir + "QC_20040305-090703_2.txt"), Bytes(newRecords));
    EXPECT_EQ(Read(target), Bytes(third));
    // The first backup must not change with the second change, as it would if it shared its
    // content with the target.
    EXPECT_EQ(Read(backup), oldBytes);
}

// A FIFO would block the start for good; a folder is no catalogue either.
TEST_F(CatalogueFileTest, ACatalogueThatIsNoRegularFileIsRefused) {
    // Each make returns 0 on success, as mkfifo and mkdir do.
    struct Case {
        const char* what;
        std::function<int(const QByteArray& path)> make;
    } const cases[] = {
        {"FIFO", [](const QByteArray& path) { return mkfifo(path.constData(), 0600); }},
        {"folder", [](const QByteArray& path) { return mkdir(path.constData(), 0700); }},
    };
    for (const Case& c : cases) {
        // Clears what the round before left: remove takes a file or a FIFO, and rmdir is tried
        // only when that fails, as for a folder.
        ASSERT_TRUE(QFile::remove(files.Catalogue) || QDir().rmdir(files.Catalogue));
        const QByteArray path = QFile::encodeName(files.Catalogue);
        ASSERT_EQ(c.make(path), 0) << c.what;
        // Opening a FIFO for reading waits for a writer, so the read runs in a thread of its own,
        // where a hang can be noticed.
        auto reading = std::async(std::launch::async,
                                  [&] { return MessageOf([&] { ReadCatalogueFile(files.Catalogue); }); });
        // Without the release below, reading.get() would wait for ever after a timeout. O_NONBLOCK
        // keeps that open from blocking in its turn.
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // a writer that comes and goes lets a blocked reader go on
            ::close(::open(path.constData(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << c.what << ": reading blocked";
        }
        EXPECT_EQ(reading.get(),
                  "Not a regular file, so not a sample-type catalogue: " + files.Catalogue.toStdString())
            << c.what;
        EXPECT_THROW(ReadWholeCatalogue(files.Catalogue), EInOutError) << c.what;
    }
}

TEST_F(CatalogueFileTest, FailedWriteOfTheWorkingCopyChangesNothing) {
    std::string message;
    {
        // The inner block confines the limit to the one call, so that it is gone before the
        // results are checked.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Active());
        message = MessageOf([&] { ReplaceCatalogue(files, newRecords, kStamp); });
    }
    EXPECT_THAT(message, ::testing::HasSubstr("QC_backup.txt"));
    EXPECT_EQ(Read(files.Catalogue), oldBytes);
    // Unlike the failures of later steps, this one leaves no working copy, since an incomplete one
    // would be of no use; no backup has been made either.
    EXPECT_FALSE(QFile::exists(files.WorkingCopy));
    EXPECT_TRUE(Backups().isEmpty());
}

TEST_F(CatalogueFileTest, BackupFolderThatIsNoFolder) {
    // A regular file now stands where the path expects a folder, so making the backup fails with
    // ENOTDIR, by which time the working copy is already complete.
    ASSERT_TRUE(QDir(files.BackupDir).removeRecursively());
    Write(appDir.filePath("backup"), "not a folder");
    EXPECT_EQ(MessageOf([&] { ReplaceCatalogue(files, newRecords, kStamp); }),
              "The old catalogue could not be kept as " + files.BackupDir.toStdString() +
                  "QC_20040305-090703.txt: " + std::strerror(ENOTDIR) + ". " + files.Catalogue.toStdString() +
                  " is unchanged; the new catalogue is in " + files.WorkingCopy.toStdString() + ".");
    ExpectOldInPlaceNewInWorkingCopy();
}

TEST_F(CatalogueFileTest, ReadOnlyBackupFolder) {
    // QTemporaryDir gives access to its owner only. The ordinary user must be able to write the
    // working copy here, so that the backup is the step that fails.
    ASSERT_EQ(chmod(QFile::encodeName(appDir.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(files.BackupDir).constData(), 0555), 0);
    std::string message;
    {
        // Root is not held back by permission bits, so the change has to run as an ordinary user
        // for the read-only folder to have an effect.
        OrdinaryUser user;
        ASSERT_TRUE(user.Active());
        message = MessageOf([&] { ReplaceCatalogue(files, newRecords, kStamp); });
    }
    // the system's text, or Qt's when the copy for a file of another owner failed
    EXPECT_THAT(message, ::testing::StartsWith("The old catalogue could not be kept as " +
                                               files.BackupDir.toStdString() + "QC_20040305-090703.txt: "));
    EXPECT_THAT(message, ::testing::EndsWith(". " + files.Catalogue.toStdString() +
                                             " is unchanged; the new catalogue is in " +
                                             files.WorkingCopy.toStdString() + "."));
    ExpectOldInPlaceNewInWorkingCopy();
    EXPECT_TRUE(Backups().isEmpty());
}

// In a folder with the sticky bit only the owner of QC.txt may replace it.
TEST_F(CatalogueFileTest, FailedRenameLeavesTheOldCatalogue) {
    // The backup folder is open to everyone, so the backup succeeds and the failure comes at the
    // last step, putting the new file in place.
    ASSERT_EQ(chmod(QFile::encodeName(files.BackupDir).constData(), 0777), 0);
    // Everyone may create files here, the working copy among them, but the sticky bit lets only
    // the owner of a file or of the folder rename over it.
    ASSERT_EQ(chmod(QFile::encodeName(appDir.path()).constData(), 01777), 0);
    std::string message;
    {
        OrdinaryUser user;
        // Without root the test's own user owns QC.txt, and the rename would succeed.
        if (!user.Root()) GTEST_SKIP() << "needs a QC.txt of another owner";
        ASSERT_TRUE(user.Active());
        message = MessageOf([&] { ReplaceCatalogue(files, newRecords, kStamp); });
    }
    EXPECT_EQ(message, files.WorkingCopy.toStdString() + " could not replace the catalogue: " +
                           std::strerror(EPERM) + ". " + files.Catalogue.toStdString() +
                           " is unchanged; the new catalogue is in " + files.WorkingCopy.toStdString() + ".");
    ExpectOldInPlaceNewInWorkingCopy();
    // the backup already made is a true copy of the catalogue in place
    EXPECT_EQ(Read(files.BackupDir + "QC_20040305-090703.txt"), oldBytes);
}

} // namespace
