#pragma once
// Saving a window chart as a picture file, after the save dialog and the
// overwrite question.
#include <QString>

class Dialogs;
class TFastGraph;
struct FileDialogRequest;

// Sets the request up for the three picture types (wmf first, then bmp and
// jpg) with the given title, asks for a file name and, unless an existing
// file is not to be overwritten, saves the chart in the chosen type. The
// request is the caller's, so a caller keeping it keeps what the dialog
// remembers between calls.
void SaveChartPicture(Dialogs& dialogs, TFastGraph& chart, FileDialogRequest& request, const QString& title);
