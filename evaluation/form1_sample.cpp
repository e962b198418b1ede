// The "Sample" page: electrode distance and area, the shape with its two
// dimension fields, the sample name and "OK".
#include "app/fieldnumber.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/samplename.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/geometry.h"
#include "ui_form1.h"

namespace {

QString Fixed3(double v) {
    return QString::fromStdString(FormatFixed(1, 3, v));
}

// Hands back the field's number as typed, without any range check; each caller decides whether a
// value that is not positive gets a default.
double Read(const QLineEdit* field) {
    return FieldReal(field->text().toStdString());
}

} // namespace

// None of these handlers recomputes eps(rel): a changed geometry counts from
// the next spot evaluation on.

void TForm1::Edit9Exit() {
    // Zero, negative or NaN input becomes 1.0 mm here, so the distance stored is above 0. The
    // session keeps the unrounded value; only the field shows the rounded one.
    session_.geometry.ElectrodeDistanceMM = PositiveOr(Read(ui_->Edit9), kDefaultDistanceMM);
    ui_->Edit9->setText(Fixed3(session_.geometry.ElectrodeDistanceMM));
}

void TForm1::Edit11Exit() {
    const double area = PositiveOr(Read(ui_->Edit11), kDefaultAreaMM2);
    session_.geometry.ElectrodeAreaMM2 = area;
    // The area wins over the dimensions: a rectangle of 5 by 20 mm becomes 10.000 by 10.000 when
    // its 100 mm² passes through here.
    const DimensionTexts dims = DimensionsFromArea(ShapeAt(ui_->ComboBox3->currentIndex()), area);
    if (dims.First) ui_->Edit10->setText(QString::fromStdString(*dims.First));
    if (dims.Second) ui_->Edit5->setText(QString::fromStdString(*dims.Second));
    ui_->Edit11->setText(Fixed3(area));
}

void TForm1::Edit10Exit() {
    const double first = PositiveOr(Read(ui_->Edit10), kDefaultDimensionMM);
    // Edit5 is read as it stands, without the 10 mm default, because DimensionsFromArea puts "0"
    // there for a disc or a ring.
    session_.geometry.ElectrodeAreaMM2 = AreaFromDimensions(
        ShapeAt(ui_->ComboBox3->currentIndex()), first, Read(ui_->Edit5), session_.geometry.ElectrodeAreaMM2);
    ui_->Edit10->setText(Fixed3(first));
    ui_->Edit11->setText(Fixed3(session_.geometry.ElectrodeAreaMM2));
}

void TForm1::Edit5Exit() {
    const double second = PositiveOr(Read(ui_->Edit5), kDefaultDimensionMM);
    session_.geometry.ElectrodeAreaMM2 =
        AreaFromDimensions(ShapeAt(ui_->ComboBox3->currentIndex()), Read(ui_->Edit10), second,
                           session_.geometry.ElectrodeAreaMM2);
    ui_->Edit5->setText(Fixed3(second));
    ui_->Edit11->setText(Fixed3(session_.geometry.ElectrodeAreaMM2));
}

void TForm1::ComboBox3Change() {
    const DimensionCaptions captions = CaptionsOf(ShapeAt(ui_->ComboBox3->currentIndex()));
    // a hidden field keeps its last caption
    if (!captions.First.empty()) ui_->Label11->setText(QString::fromStdString(captions.First));
    if (!captions.Second.empty()) ui_->Label13->setText(QString::fromStdString(captions.Second));
    // Caption and field are hidden together, so no input is left on screen without its label.
    ui_->Label11->setVisible(!captions.First.empty());
    ui_->Edit10->setVisible(!captions.First.empty());
    ui_->Label13->setVisible(!captions.Second.empty());
    ui_->Edit5->setVisible(!captions.Second.empty());
    // Changing the shape keeps the area and derives new dimensions from it: 100 mm² gives a disc
    // 11.284 mm across and a rectangle 10.000 by 10.000.
    Edit11Exit();
}

void TForm1::Edit4Exit() {
    const QString name = FileSafeName(ui_->Edit4->text());
    // The field takes the cleaned name too, so that it and the chart title come from the same
    // text.
    ui_->Edit4->setText(name);
    ui_->fastgraph1->SetTitle(name); // cut to the chart's 80 characters
}

void TForm1::Button18Click() {
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet3); // "Measurement"
}
