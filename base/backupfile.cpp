/*
 * Writes backups under numbered names without replacing existing files. WriteBackup fills a
 * temporary file in the target folder, then PlaceBackup tries numbers in turn, and LinkOrCopyNew
 * claims each name by hard link or by an exclusive copy. A taken name moves on to the next number;
 * other failures are thrown as EInOutError.
 */
#include "base/backupfile.h"

#include "base/errors.h"
#include "base/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void FailWith(int err) {
    throw EInOutError(err, QString::fromLocal8Bit(std::strerror(err)).toStdString());
}

[[noreturn]] void FailWith(const QFileDevice& f) {
    throw EInOutError(static_cast<int>(f.error()), f.errorString().toStdString());
}

Placed CopyNew(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) FailWith(in);
    // NewOnly makes the open fail if the name exists, so nothing is overwritten; Unbuffered makes
    // write errors appear at the write, not at closing.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        if (QFileInfo::exists(to)) return Placed::NameTaken;
        FailWith(out);
    }
    // Set only after the open succeeded, so a file that already had this name is never removed.
    auto removeHalfWritten = qScopeGuard([&] { out.remove(); });
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (in.error() != QFileDevice::NoError) FailWith(in);
        WriteAll(out, chunk, to); // a full disk says so
    }
    removeHalfWritten.dismiss();
    return Placed::Yes;
}

// The unused name of the file a backup is written to before it gets its own.
QString TemporaryPath(const QString& folder) {
    static int count = 0;
    // The process id separates running programs, the counter separates calls within one.
    return folder + QStringLiteral(".backup-%1-%2.tmp").arg(::getpid()).arg(++count);
}

} // namespace

// Number 1 adds nothing and 3 adds "_3" between Head and Name. Only Name is shortened to fit the
// limit, which counts encoded bytes, not characters.
QString BackupPath(const BackupName& name, int n) {
    const QString number = n > 1 ? QStringLiteral("_%1").arg(n) : QString();
    QString part = name.Name;
    const qsizetype fixed = QFile::encodeName(name.Head + number + name.Tail).size();
    while (!part.isEmpty() && fixed + QFile::encodeName(part).size() > kMaxFileNameBytes) {
        part.chop(1);
        // Drops the first half of a surrogate pair whose second half was just cut.
        if (!part.isEmpty() && part.back().isHighSurrogate()) part.chop(1);
    }
    return name.Folder + name.Head + number + part + name.Tail;
}

Backup PlaceBackup(const BackupName& name, const std::function<Placed(const QString& path)>& place,
                   int first) {
    // A first below 1 starts at 1; an exception from place ends the search.
    for (int n = std::max(first, 1); n <= kMaxBackupNumber; ++n) {
        const QString path = BackupPath(name, n);
        if (place(path) == Placed::Yes) return {path, n};
    }
    FailWith(EEXIST);
}

Placed LinkOrCopyNew(const QString& from, const QString& to, bool copy) {
    if (copy) return CopyNew(from, to);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return Placed::Yes;
    const int err = errno;
    if (err == EEXIST) return Placed::NameTaken;
    // Hard links are refused here, across file systems or beyond the link limit, so the data is
    // copied instead.
    if (err == EPERM || err == EXDEV || err == EMLINK || err == EOPNOTSUPP) return CopyNew(from, to);
    FailWith(err);
}

Backup WriteBackup(const BackupName& name, const std::function<void(const QString& path)>& write, int first) {
    const QString temporary = TemporaryPath(name.Folder);
    // Removes only the temporary name; a linked backup keeps the data. It also runs when write
    // throws.
    const auto removeTemporary = qScopeGuard([&] { QFile::remove(temporary); });
    write(temporary);
    try {
        return PlaceBackup(
            name, [&](const QString& path) { return LinkOrCopyNew(temporary, path); }, first);
    } catch (const EInOutError& e) {
        throw EInOutError(e.Code, std::string(e.what()) + ": " + BackupPath(name, first).toStdString());
    }
}
