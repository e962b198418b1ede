/*
 * Decides where the program keeps its files: the environment override first, then the program's
 * own folder if the probe's facts allow it, else the user's data folder. The backup and data paths
 * are then derived from that choice by plain joining, so it must end in "/".
 */
#include "base/appdirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QUARVEX_INSTALLED_MARKER
#error "QUARVEX_INSTALLED_MARKER: the metainfo's path relative to the installed program folder"
#endif

bool KeepsFilesInProgramFolder(const ProgramFolder& folder) {
    return folder.Writable && folder.OwnedByUser && !folder.Installed;
}

const char* InstalledMarker() {
    return QUARVEX_INSTALLED_MARKER;
}

ProgramFolder ProbeProgramFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    ProgramFolder facts;
    // access() checks the real user id, which matches getuid() below.
    facts.Writable = ::access(path.constData(), W_OK) == 0;
    // If stat fails, the owner counts as someone else.
    facts.OwnedByUser = ::stat(path.constData(), &st) == 0 && st.st_uid == ::getuid();
    facts.Installed = QFileInfo::exists(folder + QString::fromUtf8(InstalledMarker()));
    return facts;
}

QString AppDirFromProgramPath(const QString& programPath) {
    const qsizetype slash = programPath.lastIndexOf(u'/');
    // "/opt/q/quarvex" gives "/opt/q/"; a bare name gives "./".
    return slash < 0 ? QStringLiteral("./") : programPath.left(slash + 1);
}

AppDirs ResolveAppDirs(const QString& programPath, const ProgramFolderProbe& probe) {
    QString app = qEnvironmentVariable("QUARVEX_APPDIR");
    // An empty variable counts as unset. A set one skips the probe, and its folder is not created
    // here.
    if (!app.isEmpty()) {
        if (!app.endsWith(u'/')) app += u'/';
    } else {
        app = AppDirFromProgramPath(programPath);
        if (!KeepsFilesInProgramFolder(probe(app))) {
            app = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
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
