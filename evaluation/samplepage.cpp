/*
 * Keeps the sample's electrode geometry in step with the page's fields. The distance and area
 * methods read a field, store the number in the shared geometry and write it back with three
 * decimals, while the geometry keeps the full precision. Choosing a shape recomputes the
 * dimensions from the area, and editing a dimension recomputes the area. The page holds only a
 * reference to the geometry and plain pointers to the widgets, so both must outlive it.
 */
#include "evaluation/samplepage.h"
#include "records/datatable.h"

#include "base/fieldnumber.h"
#include "base/misc.h"
#include "base/samplename.h"
#include "chart/fastgraph.h"
#include "evaluation/geometry.h"
#include "evaluation/results.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

QString Fixed3(double v) {
    return QString::fromStdString(FormatFixed(1, 3, v));
}

double Read(const QLineEdit* field) {
    return FieldReal(field->text().toStdString());
}

} // namespace

SamplePage::SamplePage(SampleGeometry& geometry, const SamplePageControls& controls)
    : geometry_(geometry), c_(controls) {}

void SamplePage::ApplyElectrodeDistance() {
    geometry_.ElectrodeDistanceMM = PositiveOr(Read(c_.Distance), kDefaultDistanceMM);
    c_.Distance->setText(Fixed3(geometry_.ElectrodeDistanceMM));
}

void SamplePage::ApplyElectrodeArea() {
    const double area = PositiveOr(Read(c_.Area), kDefaultAreaMM2);
    geometry_.ElectrodeAreaMM2 = area;
    const DimensionTexts dims = DimensionsFromArea(ShapeAt(c_.Shape->currentIndex()), area);
    // A dimension without a text from the conversion keeps what its field holds.
    if (dims.First) c_.First->setText(QString::fromStdString(*dims.First));
    if (dims.Second) c_.Second->setText(QString::fromStdString(*dims.Second));
    c_.Area->setText(Fixed3(area));
}

void SamplePage::ApplyFirstDimension() {
    const double first = PositiveOr(Read(c_.First), kDefaultDimensionMM);
    // Only the field just left gets a default; the other is read as it stands and not rewritten.
    // The last argument is the present area, which comes back unchanged for the arbitrary shape.
    geometry_.ElectrodeAreaMM2 = AreaFromDimensions(ShapeAt(c_.Shape->currentIndex()), first, Read(c_.Second),
                                                    geometry_.ElectrodeAreaMM2);
    c_.First->setText(Fixed3(first));
    c_.Area->setText(Fixed3(geometry_.ElectrodeAreaMM2));
}

void SamplePage::ApplySecondDimension() {
    const double second = PositiveOr(Read(c_.Second), kDefaultDimensionMM);
    geometry_.ElectrodeAreaMM2 = AreaFromDimensions(ShapeAt(c_.Shape->currentIndex()), Read(c_.First), second,
                                                    geometry_.ElectrodeAreaMM2);
    c_.Second->setText(Fixed3(second));
    c_.Area->setText(Fixed3(geometry_.ElectrodeAreaMM2));
}

void SamplePage::ShapeChanged() {
    const DimensionCaptions captions = CaptionsOf(ShapeAt(c_.Shape->currentIndex()));
    // a hidden field keeps its last caption
    if (!captions.First.empty()) c_.FirstCaption->setText(QString::fromStdString(captions.First));
    if (!captions.Second.empty()) c_.SecondCaption->setText(QString::fromStdString(captions.Second));
    c_.FirstCaption->setVisible(!captions.First.empty());
    c_.First->setVisible(!captions.First.empty());
    c_.SecondCaption->setVisible(!captions.Second.empty());
    c_.Second->setVisible(!captions.Second.empty());
    // Reads the area field again, so that the dimensions are worked out from it for the new shape.
    ApplyElectrodeArea();
}

void SamplePage::ApplySampleName() {
    const QString name = FileSafeName(c_.Name->text());
    // The cleaned name goes back into the field, so that field and title come from the same text.
    c_.Name->setText(name);
    c_.Chart->SetTitle(name); // cut to the chart's 80 characters
}

void SamplePage::ShowMeasurementPage() {
    c_.Pages->setCurrentWidget(c_.MeasurementPage);
}

void SamplePage::ApplyGeometryFields() {
    ApplyElectrodeDistance();
    ApplyElectrodeArea();
}

void SamplePage::ShowTableSample(const QString& name, const QString& distanceMM, const QString& areaMM2) {
    const auto usable = [](const QString& text) {
        const std::optional<double> v = CaptionValue(text);
        return v && *v > 0;
    };
    if (!name.trimmed().isEmpty()) c_.Name->setText(name);
    // Index 0 is the arbitrary shape. ShapeChanged is called outright because a combo box signals
    // no index change when it already stands there.
    c_.Shape->setCurrentIndex(0);
    ShapeChanged();
    if (usable(distanceMM)) c_.Distance->setText(distanceMM);
    // Runs even when the table's text was not taken, so that the geometry follows what the field
    // shows.
    ApplyElectrodeDistance();
    if (usable(areaMM2)) c_.Area->setText(areaMM2);
    ApplyElectrodeArea();
}

QString SamplePage::Name() const {
    return c_.Name->text().trimmed();
}
