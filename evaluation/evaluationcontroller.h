#pragma once
// The evaluation area of the main window: the eight result labels of the
// "Measurement" page and their one writer, the resonance search with its
// "MIN"/"MAX" markers, "Coupling Factor" and the mode list, the spot values
// ("CT / eps / tand" and the spot frequency), the mouse on the measurement
// chart with "Coupling Factor Manual", the equivalent-circuit window, and
// (SamplePage) the geometry and name of the "Sample" page. It owns these
// controls and the session's results, geometry and chart-mouse parts; the
// window builds the controls, forwards its handlers here and gives what the
// other areas do for it as hooks.

#include "evaluation/bvdfit.h"
#include "evaluation/samplepage.h"
#include "measurement/measurement.h"
#include "measurement/measurementchart.h"
#include "measurement/shownmeasurement.h"
#include "results/recordbuilder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>
#include <functional>
#include <optional>

namespace acquisition {
class Run;
struct Display;
} // namespace acquisition
class Dialogs;
class FitDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TFastGraph;
struct GraphState;
struct DataTableHeader;
struct MinMaxSearch;
struct Results;
struct SampleGeometry;
struct FitValues;

struct EvaluationControls {
    TFastGraph* Chart = nullptr; // fastgraph1
    QWidget* Window = nullptr;   // the parent of the equivalent-circuit window
    // the result labels
    QLabel* Capacitance = nullptr;      // Label24, C
    QLabel* LossTangent = nullptr;      // Label25, tan delta
    QLabel* KMode = nullptr;            // Label26, the mode's coupling factor
    QLabel* Permittivity = nullptr;     // Label27, eps(rel)
    QLabel* FMin = nullptr;             // Label28
    QLabel* FMax = nullptr;             // Label29
    QLabel* KEff = nullptr;             // Label30
    QLabel* QMech = nullptr;            // Label31
    QLabel* ModeCaption = nullptr;      // Label21, the caption of the mode's coupling factor
    QComboBox* Mode = nullptr;          // ComboBox4, the vibration mode
    QLineEdit* SpotFrequency = nullptr; // Edit7
};

// What the other areas do for the evaluation.
struct EvaluationHooks {
    // quality: the tolerance check with its warning box, and the verdict labels alone
    std::function<void()> CheckTolerances;
    std::function<void()> ShowVerdicts;
    // measuring
    std::function<void(const QString&)> Log; // a line in the instrument log
    std::function<bool()> ShowsAbsZTheta;    // the parameter list shows "|Z| - theta"
    std::function<void()> ShowAbsZTheta; // the parameter list set to "|Z| - theta", series 1 and 2 derived
    std::function<void(double, double)> ZoomIn; // start and stop (kHz) become the next zoom entry, shown
    std::function<bool()> ZoomOut;              // the zoom entry before shown; false at the first
    std::function<void()> RestoreDisplay;       // the analyzer back to parameter, zoom entry and sweep
    std::function<bool()> MorePointsReadable;   // "Read More Points" can run
    std::function<bool()> ReadMorePoints;       // false when it was stopped
    std::function<void()> DrawOverChart;        // what the chart shows over every rendering, drawn now
    std::function<bool()> SequenceRunning;      // a measuring sequence runs
    // Runs a sequence on the connected analyzer, showing the progress text;
    // false when it was stopped.
    std::function<bool(const std::function<void(acquisition::Run&)>&, const QString&)> RunSequence;
    std::function<acquisition::Display()> MeasuringDisplay;   // what the analyzer shows after an action
    std::function<std::pair<double, double>()> AnalyzerRange; // its frequency range, kHz
    std::function<void()> ShowRestoredDisplay;                // the chart's side of that display
    // records: the protocol's next data get a heading
    std::function<void()> ProtocolHeaderDue;
};

class EvaluationController {
  public:
    // The fit window fits the measurement shown.
    EvaluationController(Results& results, SampleGeometry& geometry, GraphState& graph,
                         const ShownMeasurement& shown, Dialogs& dialogs, const EvaluationControls& controls,
                         const SamplePageControls& sample, EvaluationHooks hooks);
    ~EvaluationController();

    // The "Sample" page's geometry and name fields.
    SamplePage& Sample() { return sample_; }

    // ---- The result labels (evaluationresults.cpp) ----
    // The one writer: each label of items (ResultItem bits) shows its value
    // of r in its precision, or "---"; the verdicts follow when a judged
    // result is among them. `written`: texts shown as they are instead of the
    // values, one per label in the order Capacitance, LossTangent, KMode,
    // Permittivity, FMin, FMax, KEff, QMech (a data table's captions).
    void ShowResults(const Results& r, unsigned items, const QStringList& written = {});
    // Empties the values of items (the search behind f(min)/f(max) too) and
    // shows "---" for them; a verdict whose value went is re-judged at once.
    void ClearResults(unsigned items);
    // What the labels show and the values behind them; the returned function
    // puts both back and re-judges (a stopped measurement).
    std::function<void()> ResultsRestorer();

    // ---- An opened data table (evaluationtable.cpp) ----
    // The results the table's header holds and, with restoreSample, its
    // sample and spot frequency (a value it lacks keeps its field); the
    // labels show the captions exactly as the file holds them (a hand-edited
    // "1.3" stays "1.3"), the values are read from them.
    void ShowTable(const DataTableHeader& h, bool restoreSample);
    // f(min) and f(max) of a table become the search's result and the
    // markers, as after "Coupling Factor": a mode change recomputes from
    // them, and |Z|min for Q(mech) is the point of series 1 nearest to
    // f(min). Without both the table holds no resonance: nothing is marked
    // and a mode change computes nothing.
    void ShowTableResonance(std::optional<double> fMinKHz, std::optional<double> fMaxKHz);
    // The markers go (a measurement is opened).
    void ForgetResonance();
    // |Z|min at the f(min) found, when one was found.
    std::optional<double> ZMinOhm() const;
    // The values the result labels show, with the mode and spot frequency,
    // as a record keeps them.
    MeasurementValues ShownValues() const;

    // ---- Resonance and coupling (evaluationcoupling.cpp) ----
    // The resonance search in series 1 inside the shown window; the found
    // values change only when a point lies inside. Returns how many points
    // lie between f(min) and f(max).
    int SearchResonance();
    // keff, the mode's coupling factor and Q(mech) from two frequencies in
    // either order, shown, then the tolerance check.
    void ShowCoupling(double fA, double fB);
    void EvaluateCouplingFactor(); // "Coupling Factor"
    void ModeChanged();            // a mode chosen in the mode list
    // "MIN"/"MAX" lines over a rendering of the chart.
    void DrawResonanceMarkers(TFastGraph& graph);

    // ---- Spot values (evaluationspot.cpp) ----
    // C, tan delta and (when asked) eps(rel) from the spot |Z| and theta at
    // the spot frequency, shown, then the tolerance check. Values of 0
    // (nothing measured) are not evaluated but logged.
    void EvaluateSpot(bool withPermittivity);
    // The spot point of a loaded chart into the spot |Z| and theta, evaluated;
    // nothing happens without one.
    void EvaluateLoadedSpot(bool withPermittivity);
    void ApplySpotFrequency(); // the spot frequency field left
    void MeasureSpot();        // "CT / eps / tand"
    // The spot measurement, also as the first step of "Read New Spectrum";
    // false when it was stopped.
    bool RunSpotMeasurement();
    // The reading of the last spot measurement at the spot frequency, for a
    // new spectrum; none when nothing was measured.
    std::optional<SpotReading> NewSpectrumSpot() const;

    // ---- The mouse on the chart (evaluationmouse.cpp) ----
    // Cursor line, rubber-band zoom in, zoom out with any other button, and
    // the manual pick of f(min) and f(max). x is the pointer's column.
    void MousePressed(Qt::MouseButton button, int x);
    void MouseMoved(int x);
    void MouseReleased(Qt::MouseButton button, int x);
    void StartManualPick(); // "Coupling Factor Manual"

    // "Equivalent Circuit...": the fit's window, made at the first call.
    void OpenFitWindow();
    // The equivalent circuit of the last fit, when that fit converged for the
    // spectrum shown; a new spectrum, an opened file or cleared results
    // forget it.
    std::optional<FitValues> ShownFit() const;

    // What the material card takes from the page: the measurement chart as
    // diagram file bytes, and the spot frequency of its evaluation.
    QByteArray ShownSpectrum() const;
    double SpotKHz() const;

  private:
    // The search's f(min), f(max) and |Z|min kept when it found them.
    void KeepFound(const MinMaxSearch& search);
    void EndManualPick(double fMaxKHz);

    Results& results_;
    SampleGeometry& geometry_;
    GraphState& graph_;
    const ShownMeasurement& shown_;
    Dialogs& dialogs_;
    EvaluationControls c_;
    EvaluationHooks hooks_;
    SamplePage sample_;
    FitDialog* fit_ = nullptr; // a child of the window
    // The last fit and the revision of the measurement it was made of.
    struct KeptFit {
        BvdFit Fit;
        quint64 Revision = 0;
    };
    std::optional<KeptFit> keptFit_;
};
