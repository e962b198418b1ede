#include "quality/cataloguefile.h"

#include "base/backupfile.h"
#include "base/errors.h"
#include "base/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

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

// The file a catalogue that is a symbolic link stands for; the catalogue
// itself otherwise.
QString LinkTarget(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isSymLink()) return fileName;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? fileName : target;
}

// Keeps the file `from` (the catalogue or its link's target) under the first
// free backup name: a second hard link, so that it stays in place until the
// new one replaces it, or a copy where `copy` asks for one.
QString KeepOldCatalogue(const CatalogueFiles& files, const QString& from, bool copy,
                         const QString& timeStamp) {
    const BackupName name{files.BackupDir, QStringLiteral("QC_") + timeStamp, QString(),
                          QStringLiteral(".txt")};
    QString tried = BackupPath(name, 1);
    try {
        return PlaceBackup(name,
                           [&](const QString& path) {
                               tried = path;
                               return LinkOrCopyNew(from, path, copy);
                           })
            .Path;
    } catch (const EInOutError& e) {
        throw EInOutError(e.Code, (QStringLiteral("The old catalogue could not be kept as %1: %2.")
                                       .arg(tried, QString::fromLocal8Bit(e.what())) +
                                   Unchanged(files))
                                      .toStdString());
    }
}

[[noreturn]] void FailToReplace(const CatalogueFiles& files, int err, const QString& reason) {
    throw EInOutError(
        err, (QStringLiteral("%1 could not replace the catalogue: %2.").arg(files.WorkingCopy, reason) +
              Unchanged(files))
                 .toStdString());
}

// A catalogue that is not a regular file (a FIFO, a device, a folder) is not
// read: reading it could block or never end.
void RequireRegularFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        throw EInOutError(EINVAL, QStringLiteral("Not a regular file, so not a sample-type catalogue: %1")
                                      .arg(fileName)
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
    RequireRegularFile(fileName);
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

    // A catalogue that is a symbolic link (one shared by several program
    // folders) stays a link: the new catalogue goes to its target, and the
    // backup is a copy of the target.
    const QString target = LinkTarget(files.Catalogue);
    const bool linked = target != files.Catalogue;
    const QString backup = KeepOldCatalogue(files, target, linked, timeStamp);

    if (linked) {
        try {
            WriteFileBytes(target, ReadFileBytes(files.WorkingCopy));
        } catch (const EInOutError& e) {
            FailToReplace(files, e.Code, QString::fromLocal8Bit(e.what()));
        }
        QFile::remove(files.WorkingCopy);
    } else if (std::rename(QFile::encodeName(files.WorkingCopy).constData(),
                           QFile::encodeName(files.Catalogue).constData()) != 0) {
        const int err = errno;
        FailToReplace(files, err, SystemText(err));
    }
    return backup;
}
