#pragma once
// The main window. Declared once here; each area defines the handlers it owns.

#include "app/dialogs.h"

#include <QMainWindow>
#include <QStringList>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace Ui {
class TForm1;
}
namespace acquisition {
class Run;
struct Display;
} // namespace acquisition
namespace hp4294 {
struct Device;
}
class MeasuringController;
class EvaluationController;
class QualityController;
class ReportController;
class RecordsController;
class ComparisonController;
class ResultsController;
class ResultsPage;
class MaterialCardWindow;
class ExitHandlers;
class TFastGraph;
class QLabel;
struct Results;
struct Session;

struct TForm1Options {
    QString ProgramPath;   // the program file, for the working folders
    QStringList Arguments; // command-line arguments after the program name
};

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    TForm1(Session& session, Dialogs& dialogs, const TForm1Options& options, QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1* ui() const { return ui_.get(); }
    Session& session() const { return session_; }
    Dialogs& dialogs() const { return dialogs_; }

    // The open and save dialogs of the window. Each action sets filter list,
    // type entry, title and default extension before it shows one; the start
    // folder (the data folder) is set once at start.
    FileDialogRequest OpenDialog1;
    FileDialogRequest SaveDialog1;

    // Exit handler of an edit field: runs, inside the handler guard, when the
    // field is left for another control of the window and, in the fields
    // listed in EnterKeyFields(), at once when Enter is pressed in it (the
    // field keeps the focus). Later calls replace the handler.
    void SetExitHandler(QWidget* field, std::function<void()> handler);
    // The fields in which Enter runs the exit handler.
    static const QStringList& EnterKeyFields();

    // Life cycle
    void FormCreate();
    void FormDestroy();
    void Beenden1Click();
    // The end of "Exit" without its question, for a shutdown, a logout or
    // SIGTERM: the window closes (once a running measurement has stopped),
    // the program's event loop ends, and the window's end writes the backups
    // and closes the analyzer.
    void EndWithoutQuestions();
    void Hilfe1Click();

    // ---- Measuring (instrument area, MeasuringController) ----
    // Handlers raise their errors; the connections made in
    // ConnectMeasuringControls run them inside the handler guard.
    // Connection and acquisition
    void Button12Click(); // "Connect..."
    void Button6Click();  // "Read New Spectrum"
    void Button7Click();  // "Read More Points"
    // "Read More Points" as a step of another action: false when it was
    // stopped (or did not run), which ends that action too.
    bool ReadMorePoints();
    // "Save Traffic Transcript..." in the log's context menu: the analyzer
    // traffic as a text file, for a bug report.
    void SaveTranscriptClick();
    // Parameter, span and zoom
    void ComboBox1Change(); // derives series 1 and 2 from the raw series 3 and 4
    void zoom(double a, double b);
    void ruecksetzen(); // analyzer back to parameter, zoom entry and continuous sweep
    void CheckBox1Click();
    void CheckBox2Click();
    void Edit1Exit();
    void Edit2Exit();
    // Visual options
    void Button15Click();
    void Button16Click();
    void Edit13Exit();
    void Edit16Exit();
    void CheckBox5Click();
    // Analyzer settings and compensation
    void Edit12Exit();
    void Edit14Exit();
    void Edit15Exit();
    void Button17Click(); // "Apply"
    void Button13Click(); // "Preset"
    void Button11Click(); // "Calibrate New Sampleholder"
    // Drawn after every rendering of the measurement chart: the resonance
    // markers and the prompt or progress text GraphMessage.
    void fastgraph1AfterPaint(TFastGraph* sender);
    // Appends one line to the instrument log (Memo2).
    void LogLine(const QString& line);

    // A measuring sequence of the acquisition engine runs (the window stays
    // alive meanwhile, but takes no input except Stop and Escape).
    bool SequenceRunning() const;
    // Asks the running sequence to stop: "Stop", Escape, closing the window.
    void StopSequence();

    // ---- Quality control (quality area, QualityController) ----
    // The tolerance check: the verdicts of the results against the selected
    // sample type, and the warning box when "Aggressive Quality Control
    // (Popup)" is ticked. Run after every change of a result or of the type.
    void qcontrol();
    // The three verdict labels judged from the values alone, without the
    // warning box; true when one of them is DEFECT.
    bool ShowVerdicts();
    // Sample types of the catalogue QC.txt. Handlers raise their errors; the
    // connections made in ConnectQualityControls run them inside the guard.
    void ComboBox2Change(); // a type chosen, or a name typed
    void Edit21Exit();      // C nominal
    void Edit22Exit();      // C tolerance
    void Edit23Exit();      // tan delta nominal
    void Edit24Exit();      // tan delta tolerance
    void Edit20Exit();      // keff nominal
    void Edit26Exit();      // keff tolerance
    void Edit26Change();    // typing in the keff tolerance
    void Button22Click();   // "Add / Replace Type"
    void Button23Click();   // "Use Current Sample Data [+/-10%]"
    void Button24Click();   // "Delete Type"

    // ---- Evaluation (evaluation area, EvaluationController) ----
    // Resonance search in series 1 inside the shown window: FoundMin/Max and
    // FoundMinZ; returns how many points lie between the two.
    int getminmax();
    // keff, the mode's coupling factor and Q(mech) from two frequencies in
    // either order, shown in the result labels, then the tolerance check.
    void koppelfaktor(double fA, double fB);
    void Button10Click();   // "Coupling Factor"
    void ComboBox4Change(); // the vibration mode
    // "Equivalent Circuit...": the window of the equivalent-circuit fit
    // (created at the first click, a child of this window).
    void FitCircuitClick();
    // "Material Card...": the material card's window (created at the first
    // click, a child of this window).
    void MaterialCardClick();
    // C, tan delta and (when asked) eps(rel) from SpotZ and SpotTheta at the
    // spot frequency of Edit7, shown in the result labels, then the tolerance
    // check. Values of 0 (nothing measured) are not evaluated but logged.
    void EvaluateSpot(bool withPermittivity);
    // The spot point of a loaded chart (the first point of series 1 at the
    // spot frequency, with series 2 at the same position) into SpotZ and
    // SpotTheta and evaluated; nothing happens without one.
    void EvaluateLoadedSpot(bool withPermittivity);
    // The one writer of the result labels: each label of items (ResultItem
    // bits) shows its value of r in its precision, or "---"; the verdicts
    // follow when a judged result is among them.
    // `written`: the label texts as a data table holds them (one per label, in
    // the order of ResultLabelsOf), shown as they are instead of the values.
    void ShowResults(const Results& r, unsigned items, const QStringList& written = {});
    // Empties the values of items (the search behind f(min)/f(max) too) and
    // shows "---" for them; a verdict whose value went is re-judged at once.
    void ClearResults(unsigned items);
    // What the result labels show and the values behind them; the returned
    // function puts both back and re-judges (a stopped measurement).
    std::function<void()> ResultsRestorer();
    void Edit7Exit();    // spot frequency
    void Button8Click(); // "CT / eps / tand": the spot measurement
    // Sample page: geometry, name and "OK"
    void Edit9Exit();       // electrode distance
    void Edit11Exit();      // electrode area
    void Edit10Exit();      // first dimension
    void Edit5Exit();       // second dimension
    void ComboBox3Change(); // the sample's shape
    void Edit4Exit();       // sample name
    void Button18Click();   // "OK"
    // The mouse on the measurement chart: cursor line, rubber-band zoom in,
    // zoom out with any other button, and the manual pick of f(min)/f(max).
    void FastGraph1MouseDown(TFastGraph* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                             int Y);
    void FastGraph1MouseMove(TFastGraph* sender, Qt::KeyboardModifiers shift, int X, int Y);
    void FastGraph1MouseUp(TFastGraph* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                           int Y);
    void Button9Click(); // "Coupling Factor Manual"

    // ---- Data table (records area, RecordsController) ----
    // Writes the measurement chart's series 1 and 2 with the sample and the
    // results as shown (all points, or only the shown range's).
    void savetotext(const QString& fileName);
    // Reads a data table into the chart and the fields; an error names a row
    // that is not three numbers, with what came before it kept.
    void LoadDataTable(const QString& fileName);

    // ---- Measurement files (records area) ----
    void OpenMeasurement(); // "Open...": a diagram or a data table
    void SaveMeasurement(); // "Save...": diagram, data table or picture

    // ---- Protocol (records area) ----
    void AddHeader();       // "Add Header"
    void AddMeasuredData(); // "Add Measured Data"
    bool SaveProtocol();    // "Save Protocol"; false when the dialog or the overwrite question was cancelled
    void LoadProtocol();    // "Load Protocol"
    void DeleteProtocol();  // "Delete Protocol"
    // The hidden "Print Protocol": the memo's lines to the printer.
    void PrintProtocol();

    // ---- Comparison set (comparison area, ComparisonController) ----
    void AddCurveToSet();        // "Add Curve to Set..."
    void NewSet();               // "New Set..."
    void SaveSet();              // "Save Set..."
    void ShowCurveKind();        // a click on RadioGroup1
    void SlotBoxClick(int slot); // the check box of slot 1 .. 10 changed
    void CheckBox14Click();      // "Logarithmic"
    void Edit18Exit();           // range start
    void Edit19Exit();           // range stop

    // ---- Printed report (report area, ReportController) ----
    void PrintReport(); // "Print..."

    // ---- Results database (results area, ResultsController) ----
    // Waits until the records of "Add Measured Data" are stored and logged.
    void WaitForResultsDb();
    // How often waiting records are offered to the server again (tests).
    void SetResultsDeliveryInterval(std::chrono::milliseconds interval);

    // ---- Results page (results area, ResultsPage) ----
    // The "Results" page: filters, table, statistics, the charts' area.
    ResultsPage& resultsPage() const { return *resultsPage_; }

  signals:
    // Menu "Info": the About window shows itself, not modally.
    void aboutRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Returns false when the window is to stay open: the protocol question was
    // cancelled, the save it asked for did not happen, or an error stopped it.
    bool FormClose();

    // Start-up steps of FormCreate besides the controllers' own (working
    // folders, type list, measurement chart, dialog folders, comparison
    // chart, the diagram named on the command line).
    void SelectStartEntries();    // first entries of the lists, mode "kt"
    void SetSessionStartValues(); // the session, and the values the fields show

    // The end: FormDestroy runs the records controller's backups and protocol
    // question, then the measuring controller closes the analyzer.
    bool endRequested_ = false; // EndWithoutQuestions: closing ends the event loop
    bool ended_ = false;        // FormDestroy ran

    // Design-time settings of the three charts (chart area)
    void InitChartDesign();

    // Evaluation (evaluation area)
    void ConnectEvaluationControls();

    // Quality control (quality area)
    void ConnectQualityControls();

    // Protocol and measurement files (records area)
    void ConnectRecordsControls();

    // Comparison set (comparison area)
    void ConnectComparisonControls();

    // Results database (results area)
    void ConnectResultsControls();
    // Results page (results area)
    void ConnectResultsPage();

    // Printed report (report area)
    void ConnectReportControls();

    // Measuring (instrument area)
    void ConnectMeasuringControls();

    // Material card (evaluation area)
    void ConnectMaterialCardControls();
    MaterialCardWindow* materialCard_ = nullptr;

    std::unique_ptr<Ui::TForm1> ui_;
    Session& session_;
    Dialogs& dialogs_;
    TForm1Options options_;
    std::unique_ptr<ExitHandlers> exitHandlers_;
    std::unique_ptr<MeasuringController> measuring_;
    std::unique_ptr<QualityController> quality_;
    std::unique_ptr<EvaluationController> evaluation_;
    std::unique_ptr<ReportController> report_;
    std::unique_ptr<RecordsController> records_;
    std::unique_ptr<ComparisonController> comparison_;
    std::unique_ptr<ResultsController> results_;
    std::unique_ptr<ResultsPage> resultsPage_;
};
