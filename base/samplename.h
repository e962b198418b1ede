#pragma once
// The sample name becomes part of file names (backups, saved measurements) and
// the chart title.
#include <QString>

// The name with every character a file name cannot hold on Windows or Linux
// (" * / : < > ? \ | and the control characters) replaced by "_".
QString FileSafeName(const QString& name);
