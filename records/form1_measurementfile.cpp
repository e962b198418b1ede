// "Open..." and "Save..." of the File menu, and the diagram named on the
// command line: the measurement chart to and from diagrams, data tables and
// pictures.
#include "app/backupfile.h"
#include "app/form1.h"
#include "app/guard.h"
#include "app/misc.h"
#include "app/samplename.h"
#include "app/session.h"
#include "app/timestamp.h"
#include "chart/fastgraph.h"
#include "records/measurementfile.h"
#include "records/measurementload.h"
#include "ui_form1.h"

#include <QFileInfo>

namespace {

QString Fixed3(double value) {
    return QString::fromStdString(FormatFixed(1, 3, value));
}

} // namespace

void TForm1::ConnectFileMenu() {
    connect(ui_->Oeffnen1, &QAction::triggered, this,
            [this] { Guarded(dialogs_, [&] { OpenMeasurement(); }); });
    connect(ui_->Speichern1, &QAction::triggered, this,
            [this] { Guarded(dialogs_, [&] { SaveMeasurement(); }); });
}

// The range fields show the chart's x range and apply it; zoom entry 1 holds
// the opened range, so that zooming out returns to it before the analyzer's
// full range. A data table's entry is its extent as read, a diagram's stop
// is what the range fields made of it.
void TForm1::ShowOpenedRange(bool dataTable) {
    TFastGraph& g = *ui_->fastgraph1;
    ui_->Edit1->setText(Fixed3(g.XAxis.Min));
    ui_->Edit2->setText(Fixed3(g.XAxis.Max));
    session_.measuring.ZoomStack[1] = ZoomEntry{g.XAxis.Max, g.XAxis.Min};
    session_.measuring.ZoomLevel = 1;
    ApplyStartField();
    ApplyStopField();
    if (dataTable) {
        Edit9Exit();
        Edit11Exit();
    } else {
        session_.measuring.ZoomStack[1].Stop = g.XAxis.Max;
    }
}

// A diagram on the measurement chart, drawn with the window's log scales;
// its spot point gives the spot values.
void TForm1::ShowDiagram(const QString& fileName, bool withPermittivity) {
    TFastGraph& g = *ui_->fastgraph1;
    LoadMeasurement(g, fileName, MeasurementKind::Diagram);
    g.YAxis.SetLog(session_.measuring.LogTraceA);
    g.Y2Axis.SetLog(session_.measuring.LogTraceB);
    ShowOpenedRange(false);
    EvaluateLoadedSpot(withPermittivity);
}

void TForm1::OpenMeasurement() {
    TFastGraph& g = *ui_->fastgraph1;
    // the name of the sample on screen, before the file replaces it
    const BackupName backup{session_.records.BackupDir, QString::fromStdString(TimeStamp()),
                            FileSafeName(ui_->Edit4->text()), QStringLiteral("_dia.txt")};
    OpenDialog1.Filter = measurementfile::kOpenFilter;
    OpenDialog1.FilterIndex = measurementfile::DataTable;
    OpenDialog1.Title = QStringLiteral("Open Diagram...");
    // the extension of the preselected type, so that a name typed without one
    // does not give a data table the diagram's extension
    measurementfile::OpenTypeChanged(OpenDialog1.FilterIndex, OpenDialog1.DefaultExt);
    OpenDialog1.OnTypeChange = measurementfile::OpenTypeChanged;
    const auto answer = dialogs_.OpenFile(OpenDialog1);
    if (!answer) {
        g.Invalidate();
        return;
    }
    WriteDataTableBackup(backup);
    // Nothing of the measurement on screen is judged any more: what the new
    // file holds is shown and judged, the rest stays "---" without a verdict.
    ClearResults(kAllResults);
    session_.graph.ResonanceMarked = false;
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet3); // "Measurement"
    // the type picked in the dialog decides, not the file name's extension
    if (answer->FilterIndex == measurementfile::Diagram) {
        ShowDiagram(answer->FileName, false);
    } else {
        LoadDataTable(answer->FileName);
        // A table without rows keeps the shown range instead of the empty
        // series' extents.
        ShowTableRange(g);
        ShowOpenedRange(true);
        qcontrol();
    }
    g.Invalidate();
}

void TForm1::SaveMeasurement() {
    SaveDialog1.Filter = measurementfile::kSaveFilter;
    SaveDialog1.FilterIndex = measurementfile::DataTable;
    SaveDialog1.Title = QStringLiteral("Save Diagram...");
    measurementfile::SaveTypeChanged(SaveDialog1.FilterIndex, SaveDialog1.DefaultExt);
    SaveDialog1.OnTypeChange = measurementfile::SaveTypeChanged;
    const auto answer = dialogs_.SaveFile(SaveDialog1);
    if (!answer) return;
    const QString& name = answer->FileName;
    if (QFileInfo::exists(name) &&
        dialogs_.MessageDlg(QStringLiteral("Replace Existing File?"), MsgKind::Confirmation, mbOKCancel) !=
            ModalResult::mrOK)
        return;
    TFastGraph& g = *ui_->fastgraph1;
    switch (answer->FilterIndex) {
    case measurementfile::Diagram:
        g.SaveToFile(name);
        break;
    case measurementfile::DataTable:
        savetotext(name);
        break;
    case measurementfile::Metafile:
        g.SaveToMetafile(name);
        break;
    case measurementfile::Bitmap:
        g.SaveToBitmap(name);
        break;
    case measurementfile::Jpeg:
        g.SaveToJpeg(name);
        break;
    default:
        break;
    }
}

// A diagram named as the first argument opens on the "Measurement" page; an
// argument that names no file is ignored.
void TForm1::OpenStartupFile() {
    const QString file = options_.Arguments.value(0);
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    for (const QString& line :
         {options_.ProgramPath, file, session_.records.BackupDir, session_.records.DataDir})
        ui_->Memo2->appendPlainText(line);
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet3);
    ShowDiagram(file, true);
}
