#pragma once
// Backup files. A backup never replaces a file: when its name is taken, the
// next free one of "<head>_2<name><tail>", "<head>_3<name><tail>" ... is used,
// the number right after the time stamp. A name part too long for the file
// system is shortened at its end, so that a long sample name never stops a
// backup and the time stamp and file kind stay as they are.

#include <QString>
#include <functional>

struct BackupName {
    QString Folder; // with a trailing "/"
    QString Head;   // up to and with the time stamp, e.g. "20040305-090703" or "QC_20040305-090703"
    QString Name;   // the sample's part, e.g. "_S1"; shortened when the file name is too long
    QString Tail;   // the kind and extension, e.g. "_dia.txt"
};

// Longest file name (without folder) in bytes on the usual file systems.
constexpr int kMaxFileNameBytes = 255;
// Numbers tried before giving up on a time stamp.
constexpr int kMaxBackupNumber = 1000;

// Folder + Head + ("_" + n from 2 on) + Name + Tail, with Name cut so that
// the file name has at most kMaxFileNameBytes bytes.
QString BackupPath(const BackupName& name, int n);

enum class Placed { Yes, NameTaken };

struct Backup {
    QString Path;
    int Number = 0;
};

// Calls `place` with BackupPath(name, first), then first + 1 and so on, until
// it returns Placed::Yes. `place` must create the file only if the name is
// free and throw on any other failure. Throws EInOutError (EEXIST, the
// system's text alone) when every number is taken.
Backup PlaceBackup(const BackupName& name, const std::function<Placed(const QString& path)>& place,
                   int first = 1);

// Gives the file `from` the new name `to` as a second hard link or, where the
// file systems allow none or `copy` is set, as a byte copy. Never replaces a
// file. Throws EInOutError with the system's reason on any failure but a
// taken name.
Placed LinkOrCopyNew(const QString& from, const QString& to, bool copy = false);

// Writes a backup: `write` writes the whole file to the path it is given (a
// temporary one in the backup folder), which then gets the first free backup
// name from `first` on. A failed write leaves no file behind; a failure to
// name it throws EInOutError with the reason and the first backup name.
Backup WriteBackup(const BackupName& name, const std::function<void(const QString& path)>& write,
                   int first = 1);
