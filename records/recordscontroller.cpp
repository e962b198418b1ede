// The records controller's measurement files: the data table of the
// measurement chart, "Open..." and "Save...", the diagram named on the
// command line, the working folders and the backups of the chart.
#include "records/recordscontroller.h"

#include "app/appdirs.h"
#include "app/backupfile.h"
#include "app/controls.h"
#include "app/dialogs.h"
#include "app/errors.h"
#include "app/samplename.h"
#include "app/timestamp.h"
#include "chart/fastgraph.h"
#include "evaluation/graphstate.h"
#include "evaluation/results.h"
#include "instrument/measuringstate.h"
#include "records/datatable.h"
#include "records/datatablechart.h"
#include "records/datatablefile.h"
#include "records/measurementfile.h"
#include "records/measurementload.h"
#include "records/recordsstate.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <tuple>

RecordsController::RecordsController(RecordsState& state, Results& results, GraphState& graph,
                                     const MeasuringState& measuring, Dialogs& dialogs,
                                     FileDialogRequest& openDialog, FileDialogRequest& saveDialog,
                                     const RecordsControls& controls, RecordsHooks hooks)
    : state_(state), results_(results), graph_(graph), measuring_(measuring), dialogs_(dialogs),
      openDialog_(openDialog), saveDialog_(saveDialog), c_(controls), hooks_(std::move(hooks)) {}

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
    ShowTableResonance(CaptionValue(h.FMin), CaptionValue(h.FMax));
    if (t.BadLine) throw EConvertError(BadRowText(t, fileName));
}

void RecordsController::ShowTableHeader(const DataTableHeader& h) {
    c_.Operator->setText(h.Operator);
    c_.Material->setText(h.Material);
    c_.SampleName->setText(h.SampleName);
    c_.Notes->setText(h.Notes);
    c_.Shape->setCurrentIndex(0); // the geometry is not taken over
    hooks_.ShapeChanged();
    c_.DistanceMM->setText(h.DistanceMM);
    hooks_.DistanceLeft();
    c_.AreaMM2->setText(h.AreaMM2);
    hooks_.AreaLeft();
    c_.SpotKHz->setText(h.SpotKHz);
    // the results the file shows
    Results& r = results_;
    r.CapacitanceNF = CaptionValue(h.Capacity);
    r.LossTangentE4 = CaptionValue(h.LossTangent);
    r.ShownFMinKHz = CaptionValue(h.FMin);
    r.ShownFMaxKHz = CaptionValue(h.FMax);
    r.KEffPercent = CaptionValue(h.KEff);
    r.Shown = 0;
    for (const auto& [item, caption, value] :
         {std::tuple{kResultPermittivity, &h.Permittivity, &r.PermittivityRel},
          std::tuple{kResultKMode, &h.KMode, &r.KModePercent},
          std::tuple{kResultQMech, &h.QMech, &r.QMech}}) {
        const std::optional<double> v = CaptionValue(*caption);
        *value = v.value_or(0);
        if (v) r.Shown |= item;
    }
    // The labels show the captions exactly as the file holds them (a
    // hand-edited "1.3" stays "1.3"); the values are read from them.
    hooks_.ShowResults(r, kAllResults,
                       {h.Capacity, h.LossTangent, h.KMode, h.Permittivity, h.FMin, h.FMax, h.KEff, h.QMech});
}

// f(min) and f(max) of a table become the search's result and the markers,
// as after "Coupling Factor": a mode change recomputes from them, and |Z|min
// for Q(mech) is the point of series 1 nearest to f(min). Without both the
// table holds no resonance: nothing is marked and a mode change computes
// nothing.
void RecordsController::ShowTableResonance(std::optional<double> fMin, std::optional<double> fMax) {
    Results& s = results_;
    const TFastPointList& points = c_.Chart->Series[1].Points;
    if (!fMin || !fMax || points.empty()) {
        s.FoundMin = s.FoundMax = s.FoundMinZ = 0;
        graph_.ResonanceMarked = false;
        return;
    }
    const auto nearest = [&](double f) {
        return std::min_element(points.begin(), points.end(),
                                [f](const TFastPoint& a, const TFastPoint& b) {
                                    return std::fabs(a.X - f) < std::fabs(b.X - f);
                                })
            ->Y;
    };
    s.FoundMin = s.FMinKHz = *fMin;
    s.FoundMax = s.FMaxKHz = *fMax;
    s.FoundMinZ = nearest(*fMin);
    graph_.ResonanceMarked = true;
}

// A diagram on the measurement chart, drawn with the window's log scales;
// its spot point gives the spot values.
void RecordsController::ShowDiagram(const QString& fileName, bool withPermittivity) {
    TFastGraph& g = *c_.Chart;
    LoadMeasurement(g, fileName, MeasurementKind::Diagram);
    g.YAxis.SetLog(measuring_.LogTraceA);
    g.Y2Axis.SetLog(measuring_.LogTraceB);
    hooks_.ShowOpenedRange(false);
    hooks_.EvaluateLoadedSpot(withPermittivity);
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
    graph_.ResonanceMarked = false;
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
        hooks_.DistanceLeft();
        hooks_.AreaLeft();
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
    if (c_.Chart->Series[1].Points.empty()) return 1;
    BackupName table = name;
    table.Tail = QStringLiteral("_dia.txt");
    return WriteBackup(table, [&](const QString& path) { WriteDataTable(path); }).Number;
}
