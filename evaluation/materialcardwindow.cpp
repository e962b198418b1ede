/*
 * Shows a dialog in which the user builds a card of measured resonators and sees the constants
 * computed from it. The typed fields become a CardResonator, Add appends it to card_, and
 * Reevaluate copies the header fields into the card, runs EvaluateCard and has ShowCard rebuild
 * the list and the table from the result. card_.Resonators, sources_ and the list rows run in
 * parallel by index, so whatever changes one must change the others. Saving, exporting and
 * printing evaluate again first, because edits to material and batch reach the card no other way.
 */
#include "evaluation/materialcardwindow.h"

#include "app/dialogs.h"
#include "app/guard.h"
#include "base/errors.h"
#include "base/fieldnumber.h"
#include "base/textfile.h"
#include "chart/chartmodel.h"
#include "chart/modeldesign.h"
#include "evaluation/materialcardtext.h"
#include "measurement/measurementchart.h"
#include "measurement/measurementload.h"
#include "records/measurementfile.h"
#include "report/reportprint.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The combo box is filled from this array, while SetShape uses the enumerator's integer value as
// the combo index. The order here must therefore match the order of the enum.
constexpr ResonatorShape kShapes[] = {ResonatorShape::Disc, ResonatorShape::Bar, ResonatorShape::Rod,
                                      ResonatorShape::Plate, ResonatorShape::Shear};

// Every dimension key with its caption, in the order the fields stand.
const std::pair<const char*, const char*> kDimensionCaptions[] = {
    {"D", "D [mm]"}, {"l", "l [mm]"},  {"w", "w [mm]"},    {"t", "t [mm]"},
    {"d", "d [mm]"}, {"A", "A [mm²]"}, {"sigma", "sigma"}, {"eps11", "eps11T/eps0"},
};

const QString kCardFilter = QStringLiteral("Material card (json)|*.json");

// The length is passed along because a string_view need not end in a zero byte.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A label no other resonator of the card has: the wanted one, else with " 2", " 3", ...
std::string UniqueLabel(const MaterialCard& card, const std::string& wanted) {
    // The comparison is exact, so labels differing only in case or spacing count as different.
    const auto taken = [&](const std::string& label) {
        for (const CardResonator& r : card.Resonators)
            if (r.Label == label) return true;
        return false;
    };
    std::string label = wanted;
    // With "A" and "A 2" already on the card, a wanted "A" fails twice and comes out as "A 3". The
    // loop ends because the card holds finitely many labels.
    for (int n = 2; taken(label); ++n)
        label = wanted + " " + std::to_string(n);
    return label;
}

} // namespace

// The signals are connected after the combo box is filled, so adding its first item does not call
// ShowShapeFields before dimensions_ exists. That is why the constructor calls it once itself near
// the end.
MaterialCardWindow::MaterialCardWindow(Dialogs& dialogs, MaterialCardHooks hooks, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), hooks_(std::move(hooks)) {
    setObjectName("MaterialCardWindow");
    setWindowTitle(kMaterialCardTitle);
    auto* layout = new QVBoxLayout(this);

    auto* set = new QGridLayout;
    material_ = new QLineEdit;
    batch_ = new QLineEdit;
    density_ = new QLineEdit;
    material_->setObjectName("cardMaterial");
    batch_->setObjectName("cardBatch");
    density_->setObjectName("cardDensity");
    set->addWidget(new QLabel("Material"), 0, 0);
    set->addWidget(material_, 0, 1);
    set->addWidget(new QLabel("Batch"), 0, 2);
    set->addWidget(batch_, 0, 3);
    set->addWidget(new QLabel("Density [kg/m³]"), 0, 4);
    set->addWidget(density_, 0, 5);
    layout->addLayout(set);

    auto* resonator = new QGroupBox("Resonator");
    auto* fields = new QGridLayout(resonator);
    shape_ = new QComboBox;
    shape_->setObjectName("cardShape");
    for (const ResonatorShape s : kShapes)
        shape_->addItem(Text(ShapeName(s)));
    label_ = new QLineEdit;
    label_->setObjectName("cardLabel");
    label_->setPlaceholderText("the sample's name");
    fields->addWidget(new QLabel("Shape"), 0, 0);
    fields->addWidget(shape_, 0, 1);
    fields->addWidget(new QLabel("Label"), 0, 2);
    fields->addWidget(label_, 0, 3, 1, 3);
    int column = 0;
    for (const auto& [key, caption] : kDimensionCaptions) {
        auto* name = new QLabel(caption);
        auto* field = new QLineEdit;
        field->setObjectName(QString("cardDim_") + key);
        field->setMaximumWidth(70);
        // Four caption and field pairs go in a row, below the shape row. The fifth key, d, has
        // column 4 and so lands in row 2, cells 0 and 1; the eight keys fill rows 1 and 2, which
        // leaves row 3 for the buttons.
        fields->addWidget(name, 1 + column / 4, 2 * (column % 4));
        fields->addWidget(field, 1 + column / 4, 2 * (column % 4) + 1);
        // The map keeps caption and field together so that ShowShapeFields can grey out both at
        // once.
        dimensions_[key] = {name, field};
        ++column;
    }
    auto* add = new QPushButton("Add Current Measurement");
    auto* addFile = new QPushButton("Add from File...");
    auto* remove = new QPushButton("Remove");
    auto* addButtons = new QHBoxLayout;
    addButtons->addWidget(add);
    addButtons->addWidget(addFile);
    addButtons->addStretch();
    addButtons->addWidget(remove);
    fields->addLayout(addButtons, 3, 0, 1, 8);
    layout->addWidget(resonator);

    list_ = new QListWidget;
    list_->setObjectName("cardResonators");
    list_->setMaximumHeight(110);
    layout->addWidget(new QLabel("Resonators"));
    layout->addWidget(list_);

    table_ = new QTableWidget(0, 5);
    table_->setObjectName("cardTable");
    table_->setHorizontalHeaderLabels({"Symbol", "Value", "Unit", "Resonator", "Spread"});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton("Open...");
    auto* save = new QPushButton("Save...");
    auto* csv = new QPushButton("Export CSV...");
    auto* copy = new QPushButton("Copy");
    auto* print = new QPushButton("Print...");
    auto* close = new QPushButton("Close");
    for (QPushButton* b : {open, save, csv, copy, print})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Wraps a handler so that it runs inside Guarded with this window's dialogs. The inner lambda
    // runs within the call, so capturing by reference is enough there, while the outer one
    // outlives the constructor's locals and copies what it needs.
    const auto guarded = [this](void (MaterialCardWindow::*handler)()) {
        return [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); };
    };
    connect(add, &QPushButton::clicked, this, guarded(&MaterialCardWindow::AddCurrentMeasurement));
    connect(addFile, &QPushButton::clicked, this, guarded(&MaterialCardWindow::AddFromFile));
    connect(remove, &QPushButton::clicked, this, guarded(&MaterialCardWindow::RemoveSelected));
    connect(open, &QPushButton::clicked, this, guarded(&MaterialCardWindow::OpenCardFile));
    connect(save, &QPushButton::clicked, this, guarded(&MaterialCardWindow::SaveCardFile));
    connect(csv, &QPushButton::clicked, this, guarded(&MaterialCardWindow::ExportCsv));
    // CopyCard is const, and a pointer to a const member function does not convert to the type
    // guarded takes, so it gets a lambda of its own.
    connect(copy, &QPushButton::clicked, this, [this] { Guarded(dialogs_, [&] { CopyCard(); }); });
    connect(print, &QPushButton::clicked, this, guarded(&MaterialCardWindow::PrintCard));
    // Hiding keeps the window object, and with it the card being built, for the next time it is
    // shown.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(shape_, &QComboBox::currentIndexChanged, this, [this] { ShowShapeFields(); });
    // editingFinished also fires when the field merely loses focus. Comparing with the card's
    // density skips a needless evaluation, which would rebuild the list and lose the selected row.
    // An empty or unreadable field counts as 0, just as in Reevaluate.
    connect(density_, &QLineEdit::editingFinished, this, [this] {
        Guarded(dialogs_, [&] {
            if (FieldExactNumber(density_->text().toStdString()).value_or(0) != card_.DensityKgM3)
                Reevaluate();
        });
    });
    ShowShapeFields();
    resize(640, 620);
}

// Relies on kShapes standing in enum order. If the index changes, the signal updates the enabled
// dimension fields.
void MaterialCardWindow::SetShape(ResonatorShape shape) {
    shape_->setCurrentIndex(static_cast<int>(shape));
}

// The key must be one from kDimensionCaptions; at() throws std::out_of_range for another.
QLineEdit* MaterialCardWindow::DimensionField(const std::string& key) const {
    return dimensions_.at(key).second;
}

// Fields the shape does not use are disabled but keep their text. That text does no harm, since
// ResonatorFromFields reads only the keys of the chosen shape. An index of -1, meaning no
// selection, is treated as the first shape.
void MaterialCardWindow::ShowShapeFields() {
    const std::vector<std::string>& keys = DimensionKeys(kShapes[std::max(0, shape_->currentIndex())]);
    for (const auto& [key, widgets] : dimensions_) {
        const bool used = std::find(keys.begin(), keys.end(), key) != keys.end();
        widgets.first->setEnabled(used);
        widgets.second->setEnabled(used);
    }
}

CardResonator MaterialCardWindow::ResonatorFromFields(const QString& defaultLabel) const {
    CardResonator r;
    r.Shape = kShapes[std::max(0, shape_->currentIndex())];
    for (const std::string& key : DimensionKeys(r.Shape)) {
        const QString text = DimensionField(key)->text().trimmed();
        if (text.isEmpty()) continue; // the evaluation names what is missing
        // Text that is not a number throws here, before the card has been touched, so the user can
        // correct the field and add again.
        const auto value = FieldExactNumber(text.toStdString());
        if (!value) throw MaterialInputError(key + " needs a number, not \"" + text.toStdString() + "\"");
        r.Dimensions[key] = *value;
    }
    // A typed label wins over the default. Either one is then made unique against the resonators
    // already on the card.
    const QString label = label_->text().trimmed();
    r.Label = UniqueLabel(card_, (label.isEmpty() ? defaultLabel : label).toStdString());
    return r;
}

// Both ways of adding end here. The resonator and its source are appended together to keep the two
// lists parallel, and the fields are cleared only after ResonatorFromFields has read them.
void MaterialCardWindow::Add(CardResonator r, const QString& source) {
    card_.Resonators.push_back(std::move(r));
    sources_ << source;
    // the next resonator is typed afresh: nothing of this one's is taken by mistake
    for (const auto& [key, widgets] : dimensions_)
        widgets.second->clear();
    label_->clear();
    Reevaluate();
    // Reevaluate has rebuilt the list and dropped the selection, so the new resonator, which is
    // the last row, is selected afterwards.
    list_->setCurrentRow(list_->count() - 1);
}

void MaterialCardWindow::AddCurrentMeasurement() {
    const QString name = hooks_.SampleName();
    CardResonator r =
        ResonatorFromFields(name.isEmpty() ? Text(ShapeName(kShapes[shape_->currentIndex()])) : name);
    r.Window.SpotKHz = hooks_.SpotKHz();
    r.Spectrum = hooks_.ShownSpectrum();
    // The label is copied before r is moved into Add. It serves as the source, since a measurement
    // taken from the chart has no file name.
    const QString source = QString::fromStdString(r.Label);
    Add(std::move(r), source);
}

void MaterialCardWindow::AddFromFile() {
    FileDialogRequest request;
    request.Title = QStringLiteral("Add Resonator from File...");
    request.Filter = measurementfile::kOpenFilter;
    request.DefaultExt = "dia";
    const auto answer = dialogs_.OpenFile(request);
    if (!answer) return;
    // The fields are read before the file is loaded, so a bad number is reported without loading
    // anything. For "disc.a.dia" the default label is "disc.a", as completeBaseName removes only
    // the last suffix.
    CardResonator r = ResonatorFromFields(QFileInfo(answer->FileName).completeBaseName());
    // The file is loaded into a local chart, so the measurement on show stays as it is. If loading
    // throws, Add is not reached and the card keeps its contents.
    ChartModel chart;
    LoadMeasurementFile(chart, answer->FileName);
    r.Spectrum = SpectrumOf(chart);
    Add(std::move(r), answer->FileName);
}

void MaterialCardWindow::RemoveSelected() {
    const int row = list_->currentRow();
    // currentRow is -1 when nothing is selected. The row serves directly as index into the
    // resonators and sources_, which holds because ResonatorLines keeps the card's order.
    if (row < 0 || row >= static_cast<int>(card_.Resonators.size())) return;
    card_.Resonators.erase(card_.Resonators.begin() + row);
    sources_.removeAt(row);
    Reevaluate();
}

// The fields are the source for material, batch and density: whatever the card held for them is
// overwritten. Code that puts a new card in place must therefore fill the fields before calling
// this.
void MaterialCardWindow::Reevaluate() {
    card_.Material = material_->text().toStdString();
    card_.Batch = batch_->text().toStdString();
    // An empty or unreadable density becomes 0, a value ComputeResonatorConstants refuses.
    card_.DensityKgM3 = FieldExactNumber(density_->text().toStdString()).value_or(0);
    evaluated_ = EvaluateCard(card_);
    ShowCard();
}

void MaterialCardWindow::ShowCard() {
    list_->clear();
    for (const QString& line : ResonatorLines()) {
        // Constructing the item with list_ as parent also inserts it and hands over its ownership.
        auto* item = new QListWidgetItem(line, list_);
        // Refusals are recognised by this piece of text, so it must stay in step with the wording
        // ResonatorLine produces.
        if (line.contains(": refused: ")) item->setForeground(Qt::red);
        item->setToolTip(line);
    }
    const std::vector<CardRow> rows = CardRows(evaluated_);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const CardRow& r = rows[static_cast<std::size_t>(i)];
        int column = 0;
        // The order must match the header labels set in the constructor. setItem deletes the item
        // it replaces, so refilling the table does not leak.
        for (const QString& text : {r.Symbol, r.Value, r.Unit, r.Resonator, r.Spread})
            table_->setItem(i, column++, new QTableWidgetItem(text));
    }
    table_->resizeColumnsToContents();
}

// Pairs card and evaluation by index and stops at the shorter of the two.
QStringList MaterialCardWindow::ResonatorLines() const {
    QStringList lines;
    for (std::size_t i = 0; i < card_.Resonators.size() && i < evaluated_.Resonators.size(); ++i)
        lines << ResonatorLine(card_.Resonators[i], evaluated_.Resonators[i]);
    return lines;
}

void MaterialCardWindow::SaveCardFile() {
    FileDialogRequest request;
    request.Title = QStringLiteral("Save Material Card...");
    request.Filter = kCardFilter;
    request.DefaultExt = "json";
    request.ConfirmOverwrite = true;
    const auto answer = dialogs_.SaveFile(request);
    if (!answer) return;
    // Brings in the material and batch texts, which have no signal of their own. It comes after
    // the dialog, so cancelling changes nothing.
    Reevaluate();
    SaveCard(card_, &evaluated_, answer->FileName);
}

void MaterialCardWindow::OpenCardFile() {
    FileDialogRequest request;
    request.Title = QStringLiteral("Open Material Card...");
    request.Filter = kCardFilter;
    request.DefaultExt = "json";
    const auto answer = dialogs_.OpenFile(request);
    if (!answer) return;
    // If LoadCard throws, the assignment does not happen and the present card and its sources
    // remain.
    card_ = LoadCard(answer->FileName);
    sources_.clear();
    for (const CardResonator& r : card_.Resonators)
        sources_ << answer->FileName + "#" + QString::fromStdString(r.Label);
    // The fields must be filled before Reevaluate, which would otherwise overwrite the loaded
    // texts and density with the old field contents. setText does not emit editingFinished, so no
    // evaluation runs halfway through.
    material_->setText(QString::fromStdString(card_.Material));
    batch_->setText(QString::fromStdString(card_.Batch));
    density_->setText(QString::number(card_.DensityKgM3, 'g', 10));
    Reevaluate();
}

void MaterialCardWindow::ExportCsv() {
    FileDialogRequest request;
    request.Title = QStringLiteral("Export Material Card as CSV...");
    request.Filter = QStringLiteral("CSV (csv)|*.csv");
    request.DefaultExt = "csv";
    request.ConfirmOverwrite = true;
    const auto answer = dialogs_.SaveFile(request);
    if (!answer) return;
    Reevaluate();
    WriteFileBytes(answer->FileName, CardCsv(card_, sources_, evaluated_).toUtf8());
}

// Works on a copy so that it can stay const. Only material and batch are refreshed; the density
// stays that of the last evaluation and so agrees with the constants copied beside it.
void MaterialCardWindow::CopyCard() const {
    MaterialCard card = card_;
    card.Material = material_->text().toStdString();
    card.Batch = batch_->text().toStdString();
    QApplication::clipboard()->setText(CardTextLines(card, evaluated_).join("\n"));
}

void MaterialCardWindow::PrintCard() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Quarvex Material Card"));
    // Cancelling the setup returns before anything is evaluated or printed.
    if (!dialogs_.PrintSetup(printer)) return;
    Reevaluate();
    PrintTextLines(printer, QStringList{kMaterialCardTitle, ""} + CardTextLines(card_, evaluated_));
}
