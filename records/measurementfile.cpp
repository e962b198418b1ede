/*
 * Sets the default extension of a file dialog from the type entry picked in it.
 */
#include "records/measurementfile.h"

#include <array>

namespace measurementfile {

void OpenTypeChanged(int entry, QString& defaultExt) {
    defaultExt = entry == Diagram ? QStringLiteral("dia") : QStringLiteral("txt");
}

void SaveTypeChanged(int entry, QString& defaultExt) {
    static const std::array<QString, 5> ext{"dia", "txt", "wmf", "bmp", "jpg"};
    // Entry 3 reads ext[2], "wmf"; 0 or 6 changes nothing.
    if (entry >= Diagram && entry <= Jpeg) defaultExt = ext[static_cast<std::size_t>(entry - 1)];
}

} // namespace measurementfile
