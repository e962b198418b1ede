#pragma once
// The records area's state: the protocol's file and flags, and the working
// folders.

#include <QString>

struct RecordsState {
    QString ProtocolFileName;
    bool ProtocolDirty = false;
    bool ProtocolHeaderDue = false;

    // Working folders, each with a trailing "/"
    QString AppDir;
    QString BackupDir;
    QString DataDir;
};
