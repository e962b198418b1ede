#pragma once
#include <QString>

// The application's title: the splash window's title and the caption of plain
// message boxes. It is deliberately not Qt's application display name, which
// Qt appends to every window title on Linux ("Quarvex 2.1 for Agilent 4294A —
// Quarvex 2.1 für Agilent 4294A").
inline QString ApplicationTitle() {
    return QStringLiteral("Quarvex 2.1 für Agilent 4294A");
}
