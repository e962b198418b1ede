// The data table of the measurement chart: written from what the window
// shows, read back into the chart and the fields, and the automatic backups
// before a new spectrum and at the program's end.
#include "app/backupfile.h"
#include "app/controls.h"
#include "app/errors.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/samplename.h"
#include "app/session.h"
#include "app/textfile.h"
#include "app/timestamp.h"
#include "chart/fastgraph.h"
#include "records/datatable.h"
#include "records/datatablechart.h"
#include "records/datatablefile.h"
#include "records/measurementload.h"
#include "ui_form1.h"

#include <algorithm>
#include <cmath>
#include <tuple>

// "All Points" (item 0) writes every point; "Visible Points Only" (item 1)
// only those strictly inside the shown range.
void TForm1::savetotext(const QString& fileName) {
    const TFastGraph& g = *ui_->fastgraph1;
    DataTableHeader h = ChartDataTableHeader(g);
    h.Operator = ui_->Edit8->text();
    h.Material = ui_->Edit3->text();
    h.SampleName = ui_->Edit4->text();
    h.Notes = ui_->Edit6->text();
    h.Geometry = ui_->ComboBox3->currentText();
    h.DistanceMM = ui_->Edit9->text();
    h.AreaMM2 = ui_->Edit11->text();
    h.SpotKHz = ui_->Edit7->text();
    h.Capacity = ui_->Label24->text();
    h.LossTangent = ui_->Label25->text();
    h.Permittivity = ui_->Label27->text();
    h.FMin = ui_->Label28->text();
    h.FMax = ui_->Label29->text();
    h.KEff = ui_->Label30->text();
    h.ModeName = ui_->Label21->text().left(4);
    h.KMode = ui_->Label26->text();
    h.QMech = ui_->Label31->text();

    WriteDataTableFile(fileName, h, DataTableRowsOf(g, ItemIndex(ui_->RadioGroup2) == 1));
}

// The header goes into the fields and captions, the rows into series 1 to 4.
// A row that is not three numbers ends the load with an error naming its
// line; what was read before it stays.
void TForm1::LoadDataTable(const QString& fileName) {
    TFastGraph& g = *ui_->fastgraph1;
    const LoadedMeasurement t =
        LoadMeasurement(g, fileName, MeasurementKind::DataTable, [this](const DataTableHeader& h) {
            ui_->Edit8->setText(h.Operator);
            ui_->Edit3->setText(h.Material);
            ui_->Edit4->setText(h.SampleName);
            ui_->Edit6->setText(h.Notes);
            ui_->ComboBox3->setCurrentIndex(0); // the geometry is not taken over
            ComboBox3Change();
            ui_->Edit9->setText(h.DistanceMM);
            Edit9Exit();
            ui_->Edit11->setText(h.AreaMM2);
            Edit11Exit();
            ui_->Edit7->setText(h.SpotKHz);
            // the results the file shows
            Results& r = session_.results;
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
            // The labels show the captions exactly as the file holds them
            // (a hand-edited "1.3" stays "1.3"); the values are read from them.
            ShowResults(
                r, kAllResults,
                {h.Capacity, h.LossTangent, h.KMode, h.Permittivity, h.FMin, h.FMax, h.KEff, h.QMech});
        });
    const DataTableHeader& h = t.Header;
    ShowTableResonance(CaptionValue(h.FMin), CaptionValue(h.FMax));
    if (t.BadLine) throw EConvertError(BadRowText(t, fileName));
}

// f(min) and f(max) of a table become the search's result and the markers,
// as after "Coupling Factor": a mode change recomputes from them, and |Z|min
// for Q(mech) is the point of series 1 nearest to f(min). Without both the
// table holds no resonance: nothing is marked and a mode change computes
// nothing.
void TForm1::ShowTableResonance(std::optional<double> fMin, std::optional<double> fMax) {
    Results& s = session_.results;
    const TFastPointList& points = ui_->fastgraph1->Series[1].Points;
    if (!fMin || !fMax || points.empty()) {
        s.FoundMin = s.FoundMax = s.FoundMinZ = 0;
        session_.graph.ResonanceMarked = false;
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
    session_.graph.ResonanceMarked = true;
}

void TForm1::BackupSpectrumOnScreen() {
    WriteDataTableBackup({session_.records.BackupDir,
                          QString::fromStdString(TimeStamp()),
                          u'_' + FileSafeName(ui_->Edit4->text()),
                          {}});
}

int TForm1::WriteDataTableBackup(const BackupName& name) {
    if (ui_->fastgraph1->Series[1].Points.empty()) return 1;
    BackupName table = name;
    table.Tail = QStringLiteral("_dia.txt");
    return WriteBackup(table, [&](const QString& path) { savetotext(path); }).Number;
}
