#pragma once
#include <QString>

// The program's working folders, each with a trailing "/".
struct AppDirs {
    QString AppDir;
    QString BackupDir;
    QString DataDir;
};

// AppDir from the program file's path: everything up to and including its
// last "/". When that folder cannot be written (an installed copy), the
// user's data folder takes its place. The environment variable
// QUARVEX_APPDIR, when set, overrides both (tests, portable set-ups).
QString AppDirFromProgramPath(const QString& programPath);
AppDirs ResolveAppDirs(const QString& programPath);

// backup/ and data/ below AppDir, each created if missing (single level,
// failures not reported).
void CreateWorkingFolders(const AppDirs& dirs);
