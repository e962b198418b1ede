/*
 * Lays up to ten measurements over each other on one chart and keeps each slot's check box in step
 * with its curves. Files and stored spectra are both loaded into a temporary chart model first,
 * and AddLoaded then copies the curves to the first free slot. Which slots are taken is not stored
 * here but read from the chart's points each time. Each slot holds an impedance and a phase curve,
 * of which at most the chosen kind is shown, and only while the box is checked.
 */
#include "comparison/comparisoncontroller.h"

#include "app/controls.h"
#include "app/dialogs.h"
#include "base/errors.h"
#include "base/fieldnumber.h"
#include "chart/fastgraph.h"
#include "chart/pens.h"
#include "chart/savepicture.h"
#include "measurement/measurementload.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>

ComparisonController::ComparisonController(Dialogs& dialogs, FileDialogRequest& openDialog,
                                           FileDialogRequest& saveDialog, const ComparisonControls& controls)
    : dialogs_(dialogs), openDialog_(openDialog), saveDialog_(saveDialog), c_(controls) {}

// Slots count from 1 and the array from 0, so slot 10 is element 9.
QCheckBox* ComparisonController::SlotBox(int slot) const {
    return c_.Slots[static_cast<std::size_t>(slot - 1)];
}

// Index 1 means phase; any other index counts as impedance.
CurveKind ComparisonController::ShownKind() const {
    return ItemIndex(c_.Kind) == 1 ? CurveKind::Phase : CurveKind::Impedance;
}

void ComparisonController::InitChart() {
    ApplySlotColors(*c_.Chart);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Working on a copy of the box's own palette leaves its other colours as they were.
        QPalette palette = SlotBox(slot)->palette();
        palette.setColor(QPalette::WindowText, ToQColor(SlotColor(slot)));
        palette.setColor(QPalette::ButtonText, ToQColor(SlotColor(slot)));
        SlotBox(slot)->setPalette(palette);
    }
}

void ComparisonController::AddCurve() {
    // Slots are never freed one by one, so an eleventh curve has no place:
    // refused before a file is chosen rather than run into slot 10's curves.
    if (!FreeSlot()) return;
    openDialog_.Filter = QStringLiteral("Diagram (dia)|*.dia|Datatable (txt)|*.txt");
    openDialog_.FilterIndex = 1;
    openDialog_.Title = QStringLiteral("Open Diagram...");
    openDialog_.DefaultExt = QStringLiteral("dia");
    // Filter indexes count from 1 in the order of the filter text: 2 is the data table (txt), and
    // everything else falls back to dia.
    openDialog_.OnTypeChange = [](int index, QString& ext) { ext = index == 2 ? "txt" : "dia"; };
    const auto answer = dialogs_.OpenFile(openDialog_);
    if (answer)
        AddFile(answer->FileName,
                answer->FilterIndex == 2 ? MeasurementKind::DataTable : MeasurementKind::Diagram,
                QFileInfo(answer->FileName).fileName());
    c_.Chart->Invalidate();
}

// Unlike FirstFreeSlot, which only looks, this tells the user when the set is full; it is meant
// for the entry points AddCurve and AddSpectrum, so that one attempt gives one message.
std::optional<int> ComparisonController::FreeSlot() {
    const std::optional<int> slot = FirstFreeSlot(*c_.Chart);
    if (!slot)
        dialogs_.MessageDlg(QStringLiteral("The set already holds ten curves. Start a new set with "
                                           "\"New Set...\" to compare further curves."),
                            MsgKind::Error, mbOK);
    return slot;
}

void ComparisonController::AddFile(const QString& fileName, MeasurementKind kind, const QString& caption) {
    if (!FirstFreeSlot(*c_.Chart)) return;
    // Loading into a separate model keeps the set untouched when a row is bad: the exception
    // leaves before AddLoaded copies anything.
    ChartModel loaded;
    const LoadedMeasurement m = LoadMeasurement(loaded, fileName, kind);
    if (m.BadLine) throw EConvertError(BadRowText(m, fileName));
    AddLoaded(loaded, caption);
}

void ComparisonController::AddLoaded(const ChartModel& loaded, const QString& caption) {
    // The slot must be determined before the copy, because the copied points are what make it
    // count as taken.
    const std::optional<int> slot = FirstFreeSlot(*c_.Chart);
    if (!slot) return;
    TFastGraph& chart = *c_.Chart;
    CopyCurvesToSlot(loaded, chart, *slot);
    const CurveKind shown = ShownKind();
    // Visibility is set directly as well as through the box: setChecked emits toggled only on a
    // change, so a box already checked over an empty slot would not bring up the new curve.
    chart.Series[ImpedanceSeries(*slot)].Visible = shown == CurveKind::Impedance;
    chart.Series[PhaseSeries(*slot)].Visible = shown == CurveKind::Phase;
    SlotBox(*slot)->setChecked(true);
    SlotBox(*slot)->setText(caption);
}

void ComparisonController::AddSpectrum(const QByteArray& diagram, const QString& caption) {
    if (!FreeSlot()) return;
    ChartModel loaded;
    LoadMeasurementBytes(loaded, diagram, QStringLiteral("record.dia"), MeasurementKind::Diagram);
    AddLoaded(loaded, caption);
    c_.Chart->Invalidate();
}

void ComparisonController::SlotToggled(int slot) {
    // Only the series of the chosen kind follows the box; the other kind's series stays as it is
    // until ShowCurveKind reads the boxes again.
    c_.Chart->Series[ShownSeries(slot, ShownKind())].Visible = SlotBox(slot)->isChecked();
    c_.Chart->Invalidate();
}

void ComparisonController::ShowCurveKind() {
    std::array<bool, kSlotCount> checked{};
    for (int slot = 1; slot <= kSlotCount; ++slot)
        checked[static_cast<std::size_t>(slot - 1)] = SlotBox(slot)->isChecked();
    ShowSlotCurves(*c_.Chart, ShownKind(), checked);
    c_.Chart->Invalidate();
}

void ComparisonController::LogarithmicClicked() {
    c_.Chart->YAxis.SetLog(c_.Logarithmic->isChecked());
}

void ComparisonController::RangeStartLeft() {
    // Out-of-range input is moved to the nearest limit: 0.01 becomes 0.04 kHz and 200000 becomes
    // 110000 kHz. The field's own text is not rewritten.
    c_.Chart->XAxis.Min = ClampComparisonRange(FieldDecimalStrict(c_.RangeStart->text().toStdString()));
    c_.Chart->Invalidate();
}

void ComparisonController::RangeStopLeft() {
    c_.Chart->XAxis.Max = ClampComparisonRange(FieldDecimalStrict(c_.RangeStop->text().toStdString()));
    c_.Chart->Invalidate();
}

void ComparisonController::NewSet() {
    // Any answer but Yes leaves the set as it is.
    if (dialogs_.MessageDlg(QStringLiteral("Delete Set?"), MsgKind::Confirmation, mbYesNo) !=
        ModalResult::mrYes)
        return;
    c_.Chart->ClearAll();
    // Each box that was checked emits toggled here, which runs SlotToggled and hides that slot's
    // shown series; boxes already unchecked emit nothing.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        SlotBox(slot)->setChecked(false);
    for (int slot = 1; slot <= kSlotCount; ++slot)
        SlotBox(slot)->setText(QStringLiteral("leer"));
    c_.Chart->Invalidate();
}

void ComparisonController::SaveSet() {
    SaveChartPicture(dialogs_, *c_.Chart, saveDialog_, QStringLiteral("Save Set..."));
}
