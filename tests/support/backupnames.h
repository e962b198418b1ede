#pragma once
// Files under the backup names of the coming seconds, so that backups made
// meanwhile find their first names taken, as two backups within one second do.
#include "base/timestamp.h"

#include <QFile>
#include <QStringList>
#include <ctime>

inline const QByteArray kEarlierBackup = "earlier";

// folder + time stamp + rest for this second and the next `seconds`, each
// holding kEarlierBackup.
inline QStringList OccupyBackupNames(const QString& folder, const QString& rest, int seconds = 20) {
    QStringList paths;
    const std::time_t now = std::time(nullptr);
    for (int k = 0; k <= seconds; ++k) {
        const std::time_t t = now + k;
        std::tm local{};
        localtime_r(&t, &local);
        QFile f(folder + QString::fromStdString(TimeStampOf(local)) + rest);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
            f.write(kEarlierBackup) == kEarlierBackup.size())
            paths << f.fileName();
    }
    return paths;
}

// True when every file still holds kEarlierBackup.
inline bool AllEarlier(const QStringList& paths) {
    for (const QString& path : paths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != kEarlierBackup) return false;
    }
    return true;
}
