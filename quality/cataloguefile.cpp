#include "quality/cataloguefile.h"

#include "app/errors.h"
#include "app/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kMaxBackupNames = 1000;

[[noreturn]] void Fail(const QFileDevice& f, const QString& fileName) {
    throw EInOutError(static_cast<int>(f.error()),
                      (f.errorString() + QStringLiteral(": ") + fileName).toStdString());
}

QString SystemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QString Unchanged(const CatalogueFiles& files) {
    return QStringLiteral(" %1 is unchanged; the new catalogue is in %2.")
        .arg(files.Catalogue, files.WorkingCopy);
}

enum class Kept { Yes, NameTaken, Failed };

// A byte copy, for file systems without hard links. Never replaces a file.
Kept CopyNew(const QString& from, const QString& to, QString& error) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return Kept::Failed;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(to)) return Kept::NameTaken;
        error = out.errorString();
        return Kept::Failed;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (in.error() != QFileDevice::NoError || out.write(chunk) != chunk.size()) {
            error = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
            out.remove();
            return Kept::Failed;
        }
    }
    if (!out.flush()) {
        error = out.errorString();
        out.remove();
        return Kept::Failed;
    }
    return Kept::Yes;
}

// The old catalogue under the backup name, as a second hard link: it stays
// in place until the new one replaces it.
Kept KeepAs(const QString& from, const QString& to, QString& error) {
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return Kept::Yes;
    const int err = errno;
    if (err == EEXIST) return Kept::NameTaken;
    if (err == EPERM || err == EXDEV || err == EMLINK || err == EOPNOTSUPP) return CopyNew(from, to, error);
    error = SystemText(err);
    return Kept::Failed;
}

QString BackupName(const QString& backupDir, const QString& timeStamp, int n) {
    const QString suffix = n == 1 ? QString() : QStringLiteral("_%1").arg(n);
    return backupDir + QStringLiteral("QC_") + timeStamp + suffix + QStringLiteral(".txt");
}

// Keeps the current catalogue under the first free backup name.
QString KeepOldCatalogue(const CatalogueFiles& files, const QString& timeStamp) {
    QString name;
    QString error;
    for (int n = 1; n <= kMaxBackupNames; ++n) {
        name = BackupName(files.BackupDir, timeStamp, n);
        const Kept kept = KeepAs(files.Catalogue, name, error);
        if (kept == Kept::Yes) return name;
        if (kept == Kept::Failed) break;
    }
    if (error.isEmpty()) error = SystemText(EEXIST);
    throw EInOutError(
        EIO,
        (QStringLiteral("The old catalogue could not be kept as %1: %2.").arg(name, error) + Unchanged(files))
            .toStdString());
}

} // namespace

CatalogueFiles CatalogueFilesIn(const QString& appDir, const QString& backupDir) {
    return {appDir + QStringLiteral("QC.txt"), appDir + QStringLiteral("QC_backup.txt"), backupDir};
}

void CreateCatalogueIfMissing(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) WriteFileBytes(fileName, {});
}

CatalogueText ReadCatalogueFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) Fail(f, fileName);
    QByteArray bytes;
    while (bytes.size() <= kMaxCatalogueBytes) {
        const QByteArray chunk = f.read(1 << 16);
        if (f.error() != QFileDevice::NoError) Fail(f, fileName);
        if (chunk.isEmpty()) break;
        bytes += chunk;
    }
    if (bytes.size() > kMaxCatalogueBytes)
        throw EInOutError(EFBIG, QStringLiteral("File too large for a sample-type catalogue (over %1 MB): %2")
                                     .arg(kMaxCatalogueBytes >> 20)
                                     .arg(fileName)
                                     .toStdString());
    return ParseCatalogue(bytes);
}

void RequireWhole(const CatalogueText& text, const QString& fileName) {
    if (!text.Whole())
        throw EInOutError(
            EIO,
            QStringLiteral("Damaged sample-type catalogue, %1: %2").arg(text.Damage, fileName).toStdString());
}

std::vector<SampleType> ReadWholeCatalogue(const QString& fileName) {
    CatalogueText text = ReadCatalogueFile(fileName);
    RequireWhole(text, fileName);
    return std::move(text.Records);
}

QString ReplaceCatalogue(const CatalogueFiles& files, const std::vector<SampleType>& records,
                         const QString& timeStamp) {
    WriteTextLines(files.WorkingCopy, CatalogueLines(records));

    const QString backup = KeepOldCatalogue(files, timeStamp);

    if (std::rename(QFile::encodeName(files.WorkingCopy).constData(),
                    QFile::encodeName(files.Catalogue).constData()) != 0) {
        const int err = errno;
        throw EInOutError(err, (QStringLiteral("%1 could not replace the catalogue: %2.")
                                    .arg(files.WorkingCopy, SystemText(err)) +
                                Unchanged(files))
                                   .toStdString());
    }
    return backup;
}
