// The "Quality Control Spectrum" page: stored measurements laid over each
// other in the ten slots of the comparison chart.
#include "app/controls.h"
#include "app/errors.h"
#include "app/fieldnumber.h"
#include "app/form1.h"
#include "app/guard.h"
#include "app/textfile.h"
#include "chart/fastgraph.h"
#include "comparison/curveslots.h"
#include "records/measurementload.h"
#include "ui_form1.h"

#include <QFileInfo>

namespace {

CurveKind ShownKind(const Ui::TForm1& ui) {
    return ItemIndex(ui.RadioGroup1) == 1 ? CurveKind::Phase : CurveKind::Impedance;
}

} // namespace

QCheckBox* TForm1::SlotBox(int slot) const {
    QCheckBox* const boxes[kSlotCount] = {ui_->CheckBox3,  ui_->CheckBox4, ui_->CheckBox6,  ui_->CheckBox7,
                                          ui_->CheckBox8,  ui_->CheckBox9, ui_->CheckBox10, ui_->CheckBox11,
                                          ui_->CheckBox12, ui_->CheckBox13};
    return boxes[slot - 1];
}

void TForm1::InitComparisonChart() {
    ApplySlotColors(*ui_->qgraph);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        QPalette palette = SlotBox(slot)->palette();
        palette.setColor(QPalette::WindowText, ToQColor(SlotColor(slot)));
        palette.setColor(QPalette::ButtonText, ToQColor(SlotColor(slot)));
        SlotBox(slot)->setPalette(palette);
    }
}

void TForm1::AddCurveToSet() {
    // Slots are never freed one by one, so an eleventh curve has no place:
    // refused before a file is chosen rather than run into slot 10's curves.
    const std::optional<int> slot = FirstFreeSlot(*ui_->qgraph);
    if (!slot) {
        dialogs_.MessageDlg(QStringLiteral("The set already holds ten curves. Start a new set with "
                                           "\"New Set...\" to compare further curves."),
                            MsgKind::Error, mbOK);
        return;
    }
    OpenDialog1.Filter = QStringLiteral("Diagram (dia)|*.dia|Datatable (txt)|*.txt");
    OpenDialog1.FilterIndex = 1;
    OpenDialog1.Title = QStringLiteral("Open Diagram...");
    OpenDialog1.DefaultExt = QStringLiteral("dia");
    OpenDialog1.OnTypeChange = [](int index, QString& ext) { ext = index == 2 ? "txt" : "dia"; };
    const auto answer = dialogs_.OpenFile(OpenDialog1);
    if (answer) {
        ChartModel loaded;
        const LoadedMeasurement m =
            LoadMeasurement(loaded, answer->FileName,
                            answer->FilterIndex == 2 ? MeasurementKind::DataTable : MeasurementKind::Diagram);
        if (m.BadLine) throw EConvertError(BadRowText(m, answer->FileName));
        TFastGraph& chart = *ui_->qgraph;
        CopyCurvesToSlot(loaded, chart, *slot);
        const CurveKind kind = ShownKind(*ui_);
        chart.Series[ImpedanceSeries(*slot)].Visible = kind == CurveKind::Impedance;
        chart.Series[PhaseSeries(*slot)].Visible = kind == CurveKind::Phase;
        SlotBox(*slot)->setChecked(true);
        SlotBox(*slot)->setText(QFileInfo(answer->FileName).fileName());
    }
    ui_->qgraph->Invalidate();
}

void TForm1::SlotBoxClick(int slot) {
    ui_->qgraph->Series[ShownSeries(slot, ShownKind(*ui_))].Visible = SlotBox(slot)->isChecked();
    ui_->qgraph->Invalidate();
}

void TForm1::ShowCurveKind() {
    std::array<bool, kSlotCount> checked{};
    for (int slot = 1; slot <= kSlotCount; ++slot)
        checked[static_cast<std::size_t>(slot - 1)] = SlotBox(slot)->isChecked();
    ShowSlotCurves(*ui_->qgraph, ShownKind(*ui_), checked);
    ui_->qgraph->Invalidate();
}

void TForm1::CheckBox14Click() {
    ui_->qgraph->YAxis.SetLog(ui_->CheckBox14->isChecked());
}

void TForm1::Edit18Exit() {
    ui_->qgraph->XAxis.Min = ClampComparisonRange(FieldDecimalStrict(ui_->Edit18->text().toStdString()));
    ui_->qgraph->Invalidate();
}

void TForm1::Edit19Exit() {
    ui_->qgraph->XAxis.Max = ClampComparisonRange(FieldDecimalStrict(ui_->Edit19->text().toStdString()));
    ui_->qgraph->Invalidate();
}

void TForm1::NewSet() {
    if (dialogs_.MessageDlg(QStringLiteral("Delete Set?"), MsgKind::Confirmation, mbYesNo) !=
        ModalResult::mrYes)
        return;
    ui_->qgraph->ClearAll();
    for (int slot = 1; slot <= kSlotCount; ++slot)
        SlotBox(slot)->setChecked(false);
    for (int slot = 1; slot <= kSlotCount; ++slot)
        SlotBox(slot)->setText(QStringLiteral("leer"));
    ui_->qgraph->Invalidate();
}

void TForm1::SaveSet() {
    SaveDialog1.Filter = QStringLiteral("Windows Metafile (wmf)|*.wmf|Bitmap (bmp)|*.bmp|Jpeg (jpg)|*.jpg");
    SaveDialog1.FilterIndex = 1;
    SaveDialog1.Title = QStringLiteral("Save Set...");
    SaveDialog1.DefaultExt = QStringLiteral("wmf");
    SaveDialog1.OnTypeChange = [](int index, QString& ext) {
        ext = index == 2 ? "bmp" : index == 3 ? "jpg" : "wmf";
    };
    const auto answer = dialogs_.SaveFile(SaveDialog1);
    if (!answer) return;
    if (QFileInfo::exists(answer->FileName) &&
        dialogs_.MessageDlg(QStringLiteral("Overwrite Existing File?"), MsgKind::Confirmation, mbOKCancel) !=
            ModalResult::mrOK)
        return;
    TFastGraph& chart = *ui_->qgraph;
    if (answer->FilterIndex == 2)
        chart.SaveToBitmap(answer->FileName);
    else if (answer->FilterIndex == 3)
        chart.SaveToJpeg(answer->FileName);
    else
        chart.SaveToMetafile(answer->FileName);
}

void TForm1::ConnectComparisonControls() {
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); };
    };
    connect(ui_->Button19, &QAbstractButton::clicked, this, guarded(&TForm1::AddCurveToSet));
    connect(ui_->Button20, &QAbstractButton::clicked, this, guarded(&TForm1::NewSet));
    connect(ui_->Button21, &QAbstractButton::clicked, this, guarded(&TForm1::SaveSet));
    connect(ui_->RadioGroup1_0, &QAbstractButton::clicked, this, guarded(&TForm1::ShowCurveKind));
    connect(ui_->RadioGroup1_1, &QAbstractButton::clicked, this, guarded(&TForm1::ShowCurveKind));
    connect(ui_->CheckBox14, &QAbstractButton::clicked, this, guarded(&TForm1::CheckBox14Click));
    // a box's reaction runs whenever its state changes, by the user or by the program
    for (int slot = 1; slot <= kSlotCount; ++slot)
        connect(SlotBox(slot), &QAbstractButton::toggled, this,
                [this, slot] { Guarded(dialogs_, [&] { SlotBoxClick(slot); }); });
    SetExitHandler(ui_->Edit18, [this] { Edit18Exit(); });
    SetExitHandler(ui_->Edit19, [this] { Edit19Exit(); });
}
