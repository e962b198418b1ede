/*
 * Fits a BvdFit to the shown measurement over a chosen frequency range and presents it as result
 * lines, as text for the clipboard and as dashed curves over the chart. RunFit checks the fields,
 * calls FitBvd and, on success, fills the lines, the text and the overlays. The kept fit, its text
 * and the Copy button change together, and the Fitted callback hears of a new or dropped fit. A
 * change of the measurement drops the fit, while hiding the dialog takes away only the curves.
 */
#include "evaluation/fitdialog.h"

#include "base/fieldnumber.h"
#include "base/misc.h"
#include "chart/fastgraph.h"
#include "evaluation/bvdfittext.h"
#include "measurement/measurementchart.h"
#include "measurement/shownmeasurement.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kCurvePoints = 1000;
// |Z| and theta of the fit: dashed, thin, in colours of their own so they
// stand out on the measured traces (red and blue).
constexpr TColor kFitZColor = clGreen;
constexpr TColor kFitThetaColor = 0x800080; // purple

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// A number typed into a field, nothing else around it.
std::optional<double> FieldNumber(const QLineEdit* field) {
    return FieldExactNumber(field->text().toStdString());
}

} // namespace

// The chart and the shown measurement are used for as long as the dialog lives, so both must
// outlive it.
FitDialog::FitDialog(TFastGraph& chart, const ShownMeasurement& shown, FitDialogContext context,
                     QWidget* parent)
    : QDialog(parent), chart_(chart), shown_(shown), context_(std::move(context)) {
    setObjectName("FitDialog");
    setWindowTitle(kFitDialogTitle);
    auto* layout = new QVBoxLayout(this);

    auto* window = new QGridLayout;
    from_ = new QLineEdit;
    to_ = new QLineEdit;
    from_->setObjectName("fitFrom");
    to_->setObjectName("fitTo");
    auto* shownRange = new QPushButton("Shown Range");
    auto* around = new QPushButton("Around f(min)/f(max)");
    window->addWidget(new QLabel("From [kHz]"), 0, 0);
    window->addWidget(from_, 0, 1);
    window->addWidget(new QLabel("To [kHz]"), 0, 2);
    window->addWidget(to_, 0, 3);
    window->addWidget(shownRange, 1, 1);
    window->addWidget(around, 1, 2, 1, 2);
    mode_ = new QComboBox;
    // The item index is the VibrationMode value: SetMode and RunFit cast between the two, so the
    // items must keep the order of the enumeration.
    for (int m = 0; m <= 4; ++m)
        mode_->addItem(Text(std::string(ModeText(static_cast<VibrationMode>(m)).Item)));
    poisson_ = new QLineEdit(Text(FormatFixed(1, 2, kDefaultPoissonRatio)));
    poisson_->setObjectName("fitPoisson");
    window->addWidget(new QLabel("Mode"), 2, 0);
    window->addWidget(mode_, 2, 1);
    window->addWidget(new QLabel("Poisson ratio (kp)"), 2, 2);
    window->addWidget(poisson_, 2, 3);
    layout->addLayout(window);

    auto* buttons = new QHBoxLayout;
    fitButton_ = new QPushButton("Fit");
    copyButton_ = new QPushButton("Copy as Text");
    auto* close = new QPushButton("Close");
    fitButton_->setDefault(true);
    copyButton_->setEnabled(false);
    buttons->addWidget(fitButton_);
    buttons->addWidget(copyButton_);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    message_ = new QLabel;
    message_->setObjectName("fitMessage");
    message_->setWordWrap(true);
    message_->setStyleSheet("color: red");
    layout->addWidget(message_);
    results_ = new QGridLayout;
    layout->addLayout(results_);
    layout->addStretch();

    connect(shownRange, &QPushButton::clicked, this, &FitDialog::UseShownRange);
    connect(around, &QPushButton::clicked, this, [this] {
        if (!UseFoundResonance()) ShowMessage("No f(min)/f(max) found yet: run \"Coupling Factor\" first.");
    });
    connect(fitButton_, &QPushButton::clicked, this, &FitDialog::RunFit);
    connect(copyButton_, &QPushButton::clicked, this, &FitDialog::CopyResults);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(&shown_, &ShownMeasurement::Changed, this, &FitDialog::MeasurementChanged);

    // Both calls come last because they need the fields, the mode list and the result grid to
    // exist. The range is filled in once here and does not follow later zooming.
    UseShownRange();
    ShowNoResults();
}

// the captions, with "---"
void FitDialog::ShowNoResults() {
    // An empty fit is passed just to get the captions for the chosen mode; its values are
    // overwritten below. An unreadable Poisson ratio can therefore fall back to the default
    // without misleading anyone.
    std::vector<FitLine> lines = FitLines(BvdFit{}, static_cast<VibrationMode>(mode_->currentIndex()),
                                          FieldNumber(poisson_).value_or(kDefaultPoissonRatio));
    for (FitLine& l : lines)
        l.Value = "---";
    ShowLines(lines);
}

// A fit of the measurement before is no fit of this one.
void FitDialog::MeasurementChanged() {
    // With no fit, text or message there is nothing to withdraw, and the Fitted callback is not
    // called either.
    if (!fit_ && text_.isEmpty() && message_->text().isEmpty()) return;
    fit_.reset();
    text_.clear();
    copyButton_->setEnabled(false);
    RemoveCurve();
    ShowNoResults();
    // A hidden dialog gets an empty message, so it does not open later with a notice about a
    // change made meanwhile.
    ShowMessage(isVisible() ? QStringLiteral("Another measurement is shown: \"Fit\" fits it.") : QString());
    if (context_.Fitted) context_.Fitted(fit_);
}

void FitDialog::UseShownRange() {
    from_->setText(Text(FormatFixed(1, 3, chart_.XAxis.Min)));
    to_->setText(Text(FormatFixed(1, 3, chart_.XAxis.Max)));
}

// Sets the range to the found pair, in either order, widened by half its distance on both sides:
// 100 and 110 kHz give 95 to 115. The lower end stops at 0, so 10 and 40 give 0 to 55. With no
// pair, or two equal frequencies, the fields stay as they are and the result is false.
bool FitDialog::UseFoundResonance() {
    const auto found = context_.FoundMinMax ? context_.FoundMinMax() : std::nullopt;
    if (!found || found->first == found->second) return false;
    const double lo = std::min(found->first, found->second), hi = std::max(found->first, found->second);
    const double margin = 0.5 * (hi - lo);
    from_->setText(Text(FormatFixed(1, 3, std::max(lo - margin, 0.0))));
    to_->setText(Text(FormatFixed(1, 3, hi + margin)));
    return true;
}

void FitDialog::SetMode(VibrationMode mode) {
    mode_->setCurrentIndex(static_cast<int>(mode));
}

void FitDialog::RunFit() {
    fit_.reset();
    // The guard reports on every way out, so a refused input or fit passes on an empty fit_ and a
    // success the new one. It runs after the curve is drawn.
    const auto report = qScopeGuard([this] {
        if (context_.Fitted) context_.Fitted(fit_);
    });
    text_.clear();
    copyButton_->setEnabled(false);
    RemoveCurve();
    const auto from = FieldNumber(from_), to = FieldNumber(to_), poisson = FieldNumber(poisson_);
    // The negated comparison refuses equal ends and also a NaN, for which every comparison is
    // false.
    if (!from || !to || !(*from < *to)) {
        ShowMessage("From and To need two frequencies in kHz, From below To (\".\" as decimal point).");
        return;
    }
    // The upper limit is exclusive: 0.49 passes, 0.5 is refused.
    if (!poisson || !(*poisson >= 0 && *poisson < 0.5)) {
        ShowMessage("The Poisson ratio needs a number from 0 up to 0.5 (\".\" as decimal point).");
        return;
    }
    BvdFitRequest request{*from, *to, static_cast<VibrationMode>(mode_->currentIndex()), *poisson};
    BvdFit fit;
    try {
        fit = FitBvd(shown_.Get(), request);
    } catch (const BvdFitRefused& refused) {
        ShowMessage(refused.what());
        ShowNoResults();
        return;
    }
    // fit_ is set only once FitBvd has returned, so a refusal leaves it empty for the report.
    fit_ = fit;
    ShowMessage({});
    ShowLines(FitLines(fit, request.Mode, request.Poisson));
    // The text is built now from the request, so later edits of the fields do not change what
    // "Copy as Text" delivers.
    text_ = Text(FitText(fit, request.Mode, request.Poisson, request.FromKHz, request.ToKHz));
    copyButton_->setEnabled(true);
    DrawCurve(fit, request.FromKHz, request.ToKHz);
}

void FitDialog::CopyResults() const {
    if (!text_.isEmpty()) QApplication::clipboard()->setText(text_);
}

// Finds the line by its exact caption text, the first match counting; an unknown caption gives an
// empty string.
QString FitDialog::Value(const QString& caption) const {
    for (const auto& [c, v] : resultLabels_)
        if (c->text() == caption) return v->text();
    return {};
}

QString FitDialog::Message() const {
    return message_->text();
}

void FitDialog::ShowLines(const std::vector<FitLine>& lines) {
    // Deleting a label also takes it out of the grid, so the new lines can start again at row 0.
    // The list must be cleared straight after, as its pointers are dead.
    for (auto& [c, v] : resultLabels_) {
        delete c;
        delete v;
    }
    resultLabels_.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto* caption = new QLabel(Text(lines[i].Caption));
        auto* value = new QLabel(Text(lines[i].Value));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        results_->addWidget(caption, static_cast<int>(i), 0);
        results_->addWidget(value, static_cast<int>(i), 1);
        resultLabels_.emplace_back(caption, value);
    }
}

void FitDialog::ShowMessage(const QString& text) {
    message_->setText(text);
    // An empty message is hidden so that it takes no room in the layout.
    message_->setVisible(!text.isEmpty());
}

// Nothing is drawn while the chart shows something other than |Z| and theta; without that callback
// the curves are drawn. The fit itself stays valid either way. RunFit removes the curves before,
// because the overlays are appended here.
void FitDialog::DrawCurve(const BvdFit& fit, double fromKHz, double toKHz) {
    if (context_.ShowsAbsZTheta && !context_.ShowsAbsZTheta()) return;
    const BvdCurve curve = BvdCurvePoints(fit.Circuit, fromKHz, toKHz, kCurvePoints);
    // The entries refer to the vectors inside curve instead of copying them, so curve must live
    // until the loop is done.
    const struct {
        const std::vector<TFastPoint>& points;
        Trace axisOf; // the trace whose axis the curve uses
        TColor color;
    } curves[] = {{curve.AbsZ, Trace::A, kFitZColor}, {curve.ThetaDeg, Trace::B, kFitThetaColor}};
    for (const auto& c : curves) {
        TFastOverlay o;
        TieToShownTrace(o, chart_);
        o.Curve.Visible = true;
        // Sharing the measured trace's axis puts the fitted curve on the same scale, so the two
        // can be compared directly.
        o.Curve.Axis = TraceSeries(chart_, c.axisOf).Axis;
        o.Curve.Color = c.color;
        o.Curve.Style = psDash;
        o.Curve.Width = 1;
        o.Curve.Points.reserve(c.points.size());
        for (const TFastPoint& p : c.points)
            o.Curve.Points.Append(p.X, p.Y);
        chart_.Overlays.push_back(std::move(o));
    }
    chart_.Invalidate();
}

// Empties the chart's whole overlay list, whoever added the entries, and repaints only if there
// were some.
void FitDialog::RemoveCurve() {
    if (chart_.Overlays.empty()) return;
    chart_.Overlays.clear();
    chart_.Invalidate();
}

// The fit, its lines and its text survive hiding; the curves come back only with the next
// successful "Fit".
void FitDialog::hideEvent(QHideEvent* event) {
    RemoveCurve();
    QDialog::hideEvent(event);
}
