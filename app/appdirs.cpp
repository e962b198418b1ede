/*
 * Chooses the program's working folder, derives the two folders below it and creates those on
 * request.
 */
#include "app/appdirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

QString AppDirFromProgramPath(const QString& programPath) {
    const qsizetype slash = programPath.lastIndexOf(u'/');
    // The slash stays in the result: "/opt/q/app" gives "/opt/q/", a bare "app" gives "./".
    return slash < 0 ? QStringLiteral("./") : programPath.left(slash + 1);
}

AppDirs ResolveAppDirs(const QString& programPath) {
    QString app = qEnvironmentVariable("QUARVEX_APPDIR");
    if (!app.isEmpty()) {
        if (!app.endsWith(u'/')) app += u'/';
    } else {
        app = AppDirFromProgramPath(programPath);
        if (::access(QFile::encodeName(app).constData(), W_OK) != 0) {
            app = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
            // mkpath also makes missing parents; the mkdir calls in CreateWorkingFolders make one
            // level and need this folder to exist.
            QDir().mkpath(app);
        }
    }
    return {app, app + QStringLiteral("backup/"), app + QStringLiteral("data/")};
}

void CreateWorkingFolders(const AppDirs& dirs) {
    QDir d;
    if (!QFileInfo::exists(dirs.BackupDir)) d.mkdir(dirs.BackupDir);
    if (!QFileInfo::exists(dirs.DataDir)) d.mkdir(dirs.DataDir);
}
