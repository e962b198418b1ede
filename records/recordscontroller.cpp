// The records controller's measurement files: the data table of the
// measurement chart, "Open..." and "Save...", the diagram named on the
// command line, the working folders and the backups of the chart.
#include "records/recordscontroller.h"

#include "app/controls.h"
#include "app/dialogs.h"
#include "base/appdirs.h"
#include "base/backupfile.h"
#include "base/errors.h"
#include "base/fieldnumber.h"
#include "base/samplename.h"
#include "base/timestamp.h"
#include "chart/diagramfile.h"
#include "chart/fastgraph.h"
#include "evaluation/results.h"
#include "instrument/measuringstate.h"
#include "measurement/datatablechart.h"
#include "measurement/measurementchart.h"
#include "measurement/measurementload.h"
#include "records/datatable.h"
#include "records/datatablefile.h"
#include "records/measurementfile.h"
#include "records/recordsstate.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <tuple>

RecordsController::RecordsController(RecordsState& state, const MeasuringState& measuring,
                                     ShownMeasurement& shown, Dialogs& dialogs, FileDialogRequest& openDialog,
                                     FileDialogRequest& saveDialog, const RecordsControls& controls,
                                     RecordsHooks hooks)
    : state_(state), measuring_(measuring), shown_(shown), dialogs_(dialogs), openDialog_(openDialog),
      saveDialog_(saveDialog), c_(controls), hooks_(std::move(hooks)) {}

void RecordsController::SetWorkingFolders(const QString& programPath) {
    const AppDirs dirs = ResolveAppDirs(programPath);
    state_.AppDir = dirs.AppDir;
    state_.BackupDir = dirs.BackupDir;
    state_.DataDir = dirs.DataDir;
    CreateWorkingFolders(dirs);
}

void RecordsController::SetDialogFolders() {
    openDialog_.InitialDir = state_.DataDir;
    saveDialog_.InitialDir = state_.DataDir;
}

BackupName RecordsController::SampleBackupName(const QString& separator, const QString& tail) const {
    return {state_.BackupDir, QString::fromStdString(TimeStamp()),
            separator + FileSafeName(c_.SampleName->text()), tail};
}

// "All Points" (item 0) writes every point; "Visible Points Only" (item 1)
// only those strictly inside the shown range.
void RecordsController::WriteDataTable(const QString& fileName) {
    const TFastGraph& g = *c_.Chart;
    DataTableHeader h = ChartDataTableHeader(g);
    h.Operator = c_.Operator->text();
    h.Material = c_.Material->text();
    h.SampleName = c_.SampleName->text();
    h.Notes = c_.Notes->text();
    h.Geometry = c_.Shape->currentText();
    h.DistanceMM = c_.DistanceMM->text();
    h.AreaMM2 = c_.AreaMM2->text();
    h.SpotKHz = c_.SpotKHz->text();
    h.Capacity = c_.Capacity->text();
    h.LossTangent = c_.LossTangent->text();
    h.Permittivity = c_.Permittivity->text();
    h.FMin = c_.FMin->text();
    h.FMax = c_.FMax->text();
    h.KEff = c_.KEff->text();
    h.ModeName = c_.ModeCaption->text().left(4);
    h.KMode = c_.KMode->text();
    h.QMech = c_.QMech->text();

    WriteDataTableFile(fileName, h, DataTableRowsOf(g, ItemIndex(c_.TableRows) == 1));
}

// The header goes into the fields and captions, the rows into series 1 to 4.
// A row that is not three numbers ends the load with an error naming its
// line; what was read before it stays.
void RecordsController::LoadDataTable(const QString& fileName) {
    const LoadedMeasurement t = LoadMeasurement(*c_.Chart, fileName, MeasurementKind::DataTable,
                                                [this](const DataTableHeader& h) { ShowTableHeader(h); });
    const DataTableHeader& h = t.Header;
    hooks_.ShowTableResonance(CaptionValue(h.FMin), CaptionValue(h.FMax));
    shown_.Set(MeasurementOfLoaded(*c_.Chart, t, SpotKHz()));
    if (t.BadLine) throw EConvertError(BadRowText(t, fileName));
}

double RecordsController::SpotKHz() const {
    return FieldReal(c_.SpotKHz->text().toStdString());
}

// The texts of the protocol's header are the records area's own fields; the
// sample, spot frequency and results are the evaluation's.
void RecordsController::ShowTableHeader(const DataTableHeader& h) {
    c_.Operator->setText(h.Operator);
    c_.Material->setText(h.Material);
    c_.Notes->setText(h.Notes);
    hooks_.ShowTable(h, true);
}

// A diagram on the measurement chart, drawn with the window's log scales;
// its spot point gives the spot values.
void RecordsController::ShowDiagram(const QString& fileName, bool withPermittivity) {
    TFastGraph& g = *c_.Chart;
    LoadMeasurement(g, fileName, MeasurementKind::Diagram);
    ShowOpenedDiagram();
    // a diagram names its sample by its title alone; the Sample page stays
    Measurement m = MeasurementOfChart(g, SpotKHz());
    m.Sample = TypedSample();
    shown_.Set(std::move(m));
    hooks_.EvaluateLoadedSpot(withPermittivity);
}

void RecordsController::ShowOpenedDiagram() {
    TFastGraph& g = *c_.Chart;
    g.YAxis.SetLog(measuring_.LogTraceA);
    g.Y2Axis.SetLog(measuring_.LogTraceB);
    hooks_.ShowOpenedRange(false);
}

void RecordsController::OpenMeasurement() {
    TFastGraph& g = *c_.Chart;
    // the name of the sample on screen, before the file replaces it
    const BackupName backup = SampleBackupName({}, QStringLiteral("_dia.txt"));
    openDialog_.Filter = measurementfile::kOpenFilter;
    openDialog_.FilterIndex = measurementfile::DataTable;
    openDialog_.Title = QStringLiteral("Open Diagram...");
    // the extension of the preselected type, so that a name typed without one
    // does not give a data table the diagram's extension
    measurementfile::OpenTypeChanged(openDialog_.FilterIndex, openDialog_.DefaultExt);
    openDialog_.OnTypeChange = measurementfile::OpenTypeChanged;
    const auto answer = dialogs_.OpenFile(openDialog_);
    if (!answer) {
        g.Invalidate();
        return;
    }
    WriteDataTableBackup(backup);
    // Nothing of the measurement on screen is judged any more: what the new
    // file holds is shown and judged, the rest stays "---" without a verdict.
    hooks_.ClearResults(kAllResults);
    hooks_.ForgetResonance();
    c_.Pages->setCurrentWidget(c_.MeasurementPage);
    // the type picked in the dialog decides, not the file name's extension
    if (answer->FilterIndex == measurementfile::Diagram) {
        ShowDiagram(answer->FileName, false);
    } else {
        LoadDataTable(answer->FileName);
        // A table without rows keeps the shown range instead of the empty
        // series' extents.
        ShowTableRange(g);
        hooks_.ShowOpenedRange(true);
        hooks_.ApplyGeometry();
        hooks_.CheckTolerances();
    }
    g.Invalidate();
}

void RecordsController::SaveMeasurement() {
    saveDialog_.Filter = measurementfile::kSaveFilter;
    saveDialog_.FilterIndex = measurementfile::DataTable;
    saveDialog_.Title = QStringLiteral("Save Diagram...");
    measurementfile::SaveTypeChanged(saveDialog_.FilterIndex, saveDialog_.DefaultExt);
    saveDialog_.OnTypeChange = measurementfile::SaveTypeChanged;
    const auto answer = dialogs_.SaveFile(saveDialog_);
    if (!answer) return;
    const QString& name = answer->FileName;
    if (QFileInfo::exists(name) &&
        dialogs_.MessageDlg(QStringLiteral("Replace Existing File?"), MsgKind::Confirmation, mbOKCancel) !=
            ModalResult::mrOK)
        return;
    TFastGraph& g = *c_.Chart;
    switch (answer->FilterIndex) {
    case measurementfile::Diagram:
        g.SaveToFile(name);
        break;
    case measurementfile::DataTable:
        WriteDataTable(name);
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

void RecordsController::OpenStartupFile(const QString& file, const QString& programPath) {
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    for (const QString& line : {programPath, file, state_.BackupDir, state_.DataDir})
        hooks_.LogLine(line);
    c_.Pages->setCurrentWidget(c_.MeasurementPage);
    ShowDiagram(file, true);
}

void RecordsController::BackupChartOnScreen() {
    WriteDataTableBackup(SampleBackupName(QStringLiteral("_"), {}));
}

BackupName RecordsController::EndBackupName() const {
    return SampleBackupName(QStringLiteral("_"), {});
}

int RecordsController::WriteDataTableBackup(const BackupName& name) {
    if (!ShowsSpectrum(*c_.Chart)) return 1;
    BackupName table = name;
    table.Tail = QStringLiteral("_dia.txt");
    return WriteBackup(table, [&](const QString& path) { WriteDataTable(path); }).Number;
}

// The record is looked at, not taken over: the Sample page keeps the
// station's operator, sample name, geometry and spot frequency, with which
// the next measurement is made, evaluated and stored.
void RecordsController::OpenRecord(const QByteArray& diagram, const DataTableHeader& sample) {
    WriteDataTableBackup(SampleBackupName({}, QStringLiteral("_dia.txt")));
    hooks_.ClearResults(kAllResults);
    hooks_.ForgetResonance();
    c_.Pages->setCurrentWidget(c_.MeasurementPage);
    TFastGraph& g = *c_.Chart;
    {
        // the chart shows whatever was read, also after a failure
        const auto repaint = qScopeGuard([&g] { g.NotifyChanged(); });
        diagram::FromBytes(g, diagram, QStringLiteral("record.dia"));
    }
    ShowOpenedDiagram();
    hooks_.ShowTable(sample, false);
    hooks_.ShowTableResonance(CaptionValue(sample.FMin), CaptionValue(sample.FMax));
    Measurement m = MeasurementOfChart(g, CaptionValue(sample.SpotKHz).value_or(SpotKHz()));
    m.Sample = SampleOfHeader(sample);
    shown_.Set(std::move(m));
    hooks_.LogLine(
        QStringLiteral("Stored record shown: %1, d = %2 mm, A = %3 mm²; the Sample page is unchanged.")
            .arg(sample.SampleName, sample.DistanceMM, sample.AreaMM2));
    hooks_.CheckTolerances();
    g.Invalidate();
}
