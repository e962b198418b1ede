/*
 * Runs the save dialog on the caller's request and hands the chart the chosen name and picture
 * type; a cancelled dialog or a declined overwrite ends it before anything is saved.
 */
#include "chart/savepicture.h"

#include "app/dialogs.h"
#include "chart/fastgraph.h"

#include <QFileInfo>

void SaveChartPicture(Dialogs& dialogs, TFastGraph& chart, FileDialogRequest& request, const QString& title) {
    // Filter positions count from 1: OnTypeChange and the SavePicture call both read 2 as bmp, 3
    // as jpg and the rest as wmf, so a new order must change all three.
    request.Filter = QStringLiteral("Windows Metafile (wmf)|*.wmf|Bitmap (bmp)|*.bmp|Jpeg (jpg)|*.jpg");
    request.FilterIndex = 1;
    request.Title = title;
    request.DefaultExt = QStringLiteral("wmf");
    request.OnTypeChange = [](int index, QString& ext) {
        ext = index == 2 ? "bmp" : index == 3 ? "jpg" : "wmf";
    };
    const auto answer = dialogs.SaveFile(request);
    if (!answer) return;
    if (QFileInfo::exists(answer->FileName) &&
        dialogs.MessageDlg(QStringLiteral("Overwrite Existing File?"), MsgKind::Confirmation, mbOKCancel) !=
            ModalResult::mrOK)
        return;
    chart.SavePicture(answer->FilterIndex == 2   ? PictureKind::Bitmap
                      : answer->FilterIndex == 3 ? PictureKind::Jpeg
                                                 : PictureKind::Metafile,
                      answer->FileName);
}
