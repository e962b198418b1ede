#pragma once
#include <QString>
#include <functional>

// The program's working folders, each with a trailing "/".
struct AppDirs {
    QString AppDir;
    QString BackupDir;
    QString DataDir;
};

// What decides where a copy of the program keeps its files.
struct ProgramFolder {
    bool Writable = false;    // the user running the program may create files in it
    bool OwnedByUser = false; // it belongs to that user
    bool Installed = false;   // it is the program folder of an installation (see InstalledMarker)
};

// A build or portable copy keeps its files in its own folder when the user
// running it owns that folder and may write it. An installed copy, a copy in
// a read-only folder and a copy in another user's folder use the user's data
// folder instead: nothing lands in system folders (not even for root), and
// two users of one computer never share or overwrite each other's files.
bool KeepsFilesInProgramFolder(const ProgramFolder& folder);

// The facts of a real folder (with a trailing "/"): write access and owner
// for the real user id, and whether InstalledMarker() exists relative to it.
ProgramFolder ProbeProgramFolder(const QString& folder);

// The file that an installation puts at this path relative to its program
// folder (its AppStream metainfo, "../share/metainfo/..." in the usual
// layout); a build or portable copy has none there.
const char* InstalledMarker();

using ProgramFolderProbe = std::function<ProgramFolder(const QString& folder)>;

// AppDir from the program file's path: everything up to and including its
// last "/".
QString AppDirFromProgramPath(const QString& programPath);

// AppDir is the program's folder when KeepsFilesInProgramFolder says so,
// otherwise the user's data folder (QStandardPaths::AppDataLocation, created
// if missing). The environment variable QUARVEX_APPDIR, when set, overrides
// both (tests, portable set-ups).
AppDirs ResolveAppDirs(const QString& programPath, const ProgramFolderProbe& probe = ProbeProgramFolder);

// backup/ and data/ below AppDir, each created if missing (single level,
// failures not reported).
void CreateWorkingFolders(const AppDirs& dirs);
