#pragma once
// The window of the equivalent-circuit fit, reached from the "Measurement"
// page: the user picks the frequency window (the shown range, or around the
// found f(min)/f(max)), the mode and the Poisson ratio, runs the fit, reads
// the results and copies them; the fitted |Z| and theta are drawn dashed over
// the measurement as overlays of the chart, which diagram files do not save.

#include "evaluation/bvdfit.h"
#include "evaluation/bvdfittext.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class ShownMeasurement;
class TFastGraph;

struct FitDialogContext {
    // f(min) and f(max) of the last resonance search, when there was one.
    std::function<std::optional<std::pair<double, double>>()> FoundMinMax;
    // Series 1 and 2 of the chart show |Z| and theta (the fitted curve fits their axes).
    std::function<bool()> ShowsAbsZTheta;
    // After each "Fit": the fit, or none when it was refused.
    std::function<void(const std::optional<BvdFit>&)> Fitted;
};

class FitDialog : public QDialog {
    Q_OBJECT
  public:
    // Fits the measurement shown; the chart carries the fitted curve. When
    // another measurement is shown, the results and the curve go.
    FitDialog(TFastGraph& chart, const ShownMeasurement& shown, FitDialogContext context,
              QWidget* parent = nullptr);

    // The window: the chart's shown range; around f(min)/f(max) (false when
    // no search found them).
    void UseShownRange();
    bool UseFoundResonance();
    void SetMode(VibrationMode mode);
    // Runs the fit, shows the results or the message, draws the curve.
    void RunFit();
    void CopyResults() const;

    // The results as shown ("---" before a fit), the message and the text copied.
    QString Value(const QString& caption) const;
    QString Message() const;
    QString ResultText() const { return text_; }
    std::optional<BvdFit> Result() const { return fit_; }

    QLineEdit* FromField() const { return from_; }
    QLineEdit* ToField() const { return to_; }
    QLineEdit* PoissonField() const { return poisson_; }
    QPushButton* FitButton() const { return fitButton_; }
    QPushButton* CopyButton() const { return copyButton_; }

  protected:
    // The curve goes with the window.
    void hideEvent(QHideEvent* event) override;

  private:
    void ShowLines(const std::vector<FitLine>& lines);
    void ShowNoResults();
    void MeasurementChanged();
    void ShowMessage(const QString& text);
    void DrawCurve(const BvdFit& fit, double fromKHz, double toKHz);
    void RemoveCurve();

    TFastGraph& chart_;
    const ShownMeasurement& shown_;
    FitDialogContext context_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLineEdit* poisson_ = nullptr;
    QPushButton* fitButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QLabel* message_ = nullptr;
    QGridLayout* results_ = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> resultLabels_;
    std::optional<BvdFit> fit_;
    QString text_;
};

// Caption of the window and of the button that opens it.
inline constexpr const char* kFitDialogTitle = "Equivalent Circuit Fit";
inline constexpr const char* kFitButtonText = "Equivalent Circuit...";
