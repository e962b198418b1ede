#pragma once
// The file types that "Open..." and "Save..." offer for a measurement, and the
// default extension that follows the type picked in the dialog.
#include <QString>

namespace measurementfile {

// Entries of the dialogs' type lists, counted from 1.
enum Type { Diagram = 1, DataTable = 2, Metafile = 3, Bitmap = 4, Jpeg = 5 };

inline const QString kOpenFilter = QStringLiteral("Diagram (dia)|*.dia|Datatable (txt)|*.txt");
inline const QString kSaveFilter =
    QStringLiteral("Diagram (dia)|*.dia|Datatable (txt)|*.txt|Windows Metafile "
                   "(wmf)|*.wmf|Bitmap (bmp)|*.bmp|Jpeg (jpg)|*.jpg");

// The open dialog: "dia" for diagrams, "txt" for every other entry.
void OpenTypeChanged(int entry, QString& defaultExt);
// The save dialog: the extension of entries 1 to 5; any other entry keeps it.
void SaveTypeChanged(int entry, QString& defaultExt);

} // namespace measurementfile
