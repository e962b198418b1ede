#pragma once
// The measuring area of the main window: the connection to the analyzer, its
// settings and compensation, reading spectra into the measurement chart, the
// parameter pair, span and zoom shown, the chart's visual options, the
// instrument log with its transcript menu, and the progress text with "Stop"
// on the chart while a sequence of the acquisition engine runs. It owns these
// controls and the measuring state; the window builds them and forwards its
// handlers here.

#include "app/dialogs.h"
#include "instrument/sequencerunner.h"
#include "measurement/measurement.h"
#include "measurement/shownmeasurement.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TFastGraph;
struct GraphState;
struct MeasuringState;
struct SampleGeometry;
namespace acquisition {
class Run;
struct Display;
} // namespace acquisition
namespace hp4294 {
struct Device;
}

struct MeasuringControls {
    TFastGraph* Chart = nullptr; // fastgraph1, the measurement chart
    // connection and acquisition
    const QLineEdit* Interface = nullptr; // Edit17, the interface name
    const QSpinBox* Address = nullptr;    // SpinEdit2, the analyzer's address
    QPlainTextEdit* Log = nullptr;        // Memo2, the instrument log
    QPushButton* NewSpectrum = nullptr;   // Button6 "Read New Spectrum"
    QPushButton* MorePoints = nullptr;    // Button7 "Read More Points"
    // parameter and span
    QComboBox* Parameter = nullptr; // ComboBox1, the parameter pair
    QLineEdit* Start = nullptr;     // Edit1, kHz
    QLineEdit* Stop = nullptr;      // Edit2, kHz
    QCheckBox* LogA = nullptr;      // CheckBox1, "<first> logarithmic"
    QCheckBox* LogB = nullptr;      // CheckBox2, "<second> logarithmic"
    // visual options
    QFrame* ColorA = nullptr;        // Shape1, changed by Button15
    QFrame* ColorB = nullptr;        // Shape2, changed by Button16
    QLineEdit* WidthA = nullptr;     // Edit13
    QLineEdit* WidthB = nullptr;     // Edit16
    QCheckBox* ShowPoints = nullptr; // CheckBox5
    // analyzer settings and compensation
    QLineEdit* Averaging = nullptr;   // Edit12
    QLineEdit* OscLevel = nullptr;    // Edit14, V
    QLineEdit* Bias = nullptr;        // Edit15, V
    QPushButton* Apply = nullptr;     // Button17
    QPushButton* Preset = nullptr;    // Button13
    QPushButton* Calibrate = nullptr; // Button11 "Calibrate New Sampleholder"
};

// What the measuring actions need from the other areas and the window.
struct MeasuringHooks {
    // records: the data-table backup of the spectrum on screen, before a new one
    std::function<void()> BackupSpectrum;
    // evaluation: what the result labels show, as a function that puts it back
    // (a stopped spectrum changes nothing), and emptying results (ResultItem bits)
    std::function<std::function<void()>()> KeepResults;
    std::function<void(unsigned items)> ClearResults;
    // evaluation: "CT / eps / tand" as the first step of a new spectrum, false
    // when it was stopped; the reading it made, for the new measurement
    std::function<bool()> MeasureSpot;
    std::function<std::optional<SpotReading>()> NewSpectrumSpot;
    // the sample page: the sample a new measurement is of (its name titles it)
    std::function<SampleInfo()> Sample;
    // the window: the measurement shown, which more points add to, and the
    // one shown after a new spectrum or more points
    // evaluation: the resonance markers, drawn after a rendering while marked
    std::function<void(TFastGraph&)> DrawResonanceMarkers;
    // evaluation: "CT / eps / tand" usable only with an analyzer found
    std::function<void(bool enabled)> EnableSpotMeasurement;
    // the window: the "Measurement" page once the analyzer is connected
    std::function<void()> ShowMeasurementPage;
    // the window's save dialog, with its start folder, for the transcript
    std::function<FileDialogRequest()> SaveDialog;
};

class MeasuringController {
  public:
    // The window holds "Stop" off its input while a sequence runs; the chart's
    // state (progress text, cursor line, markers) is shared with the mouse;
    // the geometry is read only, for the permittivity traces.
    // A new spectrum, and more points, become the measurement shown.
    MeasuringController(QWidget& window, MeasuringState& state, GraphState& graph,
                        const SampleGeometry& geometry, ShownMeasurement& shown, Dialogs& dialogs,
                        const MeasuringControls& controls, MeasuringHooks hooks);
    ~MeasuringController();

    // The measurement chart at start.
    void InitChart();
    // Connection and acquisition
    void Connect();         // "Connect...": open, find the analyzer, compensate
    void ReadNewSpectrum(); // "Read New Spectrum": spot step, overview and detail sweeps
    // "Read More Points": false when it was stopped (or did not run).
    bool ReadMorePoints();
    void CloseAnalyzer(); // at the end
    // Appends one line to the instrument log.
    void LogLine(const QString& line);
    // "Save Traffic Transcript..." of the log's context menu.
    void SaveTranscript();

    // Parameter, span and zoom
    void ParameterChosen();        // the pair of ComboBox1 on analyzer and chart
    void Zoom(double a, double b); // the span a..b (either order) on analyzer and chart
    void RestoreAnalyzerDisplay(); // analyzer back to parameter, zoom entry and continuous sweep
    void ShowRestoredDisplay();    // the chart's side of it: the zoom entry shown
    // The span start..stop (kHz) becomes the next zoom entry and is shown.
    void ZoomIn(double startKHz, double stopKHz);
    // The zoom entry before is shown; false at the first.
    bool ZoomOut();
    // The parameter list shows "|Z| - theta", and setting it so.
    bool ShowsAbsZTheta() const;
    void ShowAbsZTheta();
    // "Read More Points" can run.
    bool MorePointsReadable() const;
    void LogAChanged();
    void LogBChanged();
    void StartLeft(); // Edit1: the range applied, kept as a zoom entry
    void StopLeft();  // Edit2
    // The range fields applied to chart and analyzer without the zoom entry;
    // false when the field's value was shown already.
    bool ApplyStartField();
    bool ApplyStopField();
    // The range of a measurement just opened: the range fields show the
    // chart's x range and apply it; zoom entry 1 holds the opened range, so
    // that zooming out returns to it before the analyzer's full range. A data
    // table's entry is its extent as read, a diagram's stop is what the range
    // fields made of it.
    void ShowOpenedRange(bool dataTable);
    // What the analyzer is to show after a measuring action.
    acquisition::Display Display() const;

    // Visual options
    void ChooseColorA();
    void ChooseColorB();
    void WidthALeft();
    void WidthBLeft();
    void ShowPointsChanged();

    // Analyzer settings and compensation
    // The bias and oscillator level the fields show at start, as they stand.
    void TakeStartSettings();
    void AveragingLeft();
    void OscLevelLeft();
    void BiasLeft();
    void ApplySettings();         // "Apply"
    void Preset();                // "Preset"
    void CalibrateSampleHolder(); // "Calibrate New Sampleholder"

    // Drawn after every rendering of the chart: the markers and the text on it.
    void AfterPaint(TFastGraph& chart);

    // The acquisition engine's sequences (see instrument/sequencerunner.h).
    bool RunSequence(const std::function<void(acquisition::Run&)>& sequence, const hp4294::Device& device,
                     const QString& progress = {});
    bool SequenceRunning() const;
    void StopSequence();
    bool PutOffCloseWhileRunning();

  private:
    void InitTranscriptMenu();
    void SetMeasuringButtonsEnabled(bool enabled);
    void ShowParameter();
    void ShowSpanOnChart(double a, double b);
    void KeepSpanAsZoomEntry();
    void ShowGraphMessageNow(const QString& text); // repaints at once, the text on top
    void DropGraphMessage();                       // the progress text goes, if any
    void DrawGraphMessage(TFastGraph& chart);

    QWidget& window_;
    MeasuringState& state_;
    GraphState& graph_;
    const SampleGeometry& geometry_;
    ShownMeasurement& shown_;
    Dialogs& dialogs_;
    MeasuringControls c_;
    MeasuringHooks hooks_;
    // The zoom entry the range fields made last, to tell whether the next
    // typed range replaces it.
    struct {
        int Level = -1;
        double Start = 0, Stop = 0;
    } typedZoom_;
    std::unique_ptr<SequenceRunner> sequences_;
};
