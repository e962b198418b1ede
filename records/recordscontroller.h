#pragma once
// The records area of the main window: the protocol page (Memo1 and its
// buttons), "Open..." and "Save..." of the File menu with the data table of
// the measurement chart, the diagram named on the command line, the working
// folders and the backups. It owns the records state and the protocol's
// controls; the window builds them, forwards its handlers here and fills in
// the hooks through which the other areas do their part.

#include "measurement/measurement.h"
#include "measurement/shownmeasurement.h"
#include "results/recordbuilder.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Dialogs;
struct FileDialogRequest;
struct BackupName;
struct DataTableHeader;
struct MeasuringState;
struct ProtocolFields;
struct RecordsState;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class TFastGraph;

struct RecordsControls {
    QPlainTextEdit* Protocol = nullptr; // Memo1, the area's own
    TFastGraph* Chart = nullptr;        // fastgraph1: what Open... loads and Save... writes
    QTabWidget* Pages = nullptr;        // PageControl1, turned to the "Measurement" page by an open
    QWidget* MeasurementPage = nullptr; // TabSheet3
    // The "Sample" page's texts of the protocol's header: read for the table
    // and the protocol, given the table's texts when one is opened.
    QLineEdit* Operator = nullptr; // Edit8
    QLineEdit* Material = nullptr; // Edit3
    QLineEdit* Notes = nullptr;    // Edit6
    // The evaluation's fields a data table holds, read only.
    const QLineEdit* SampleName = nullptr; // Edit4
    const QComboBox* Shape = nullptr;      // ComboBox3
    const QLineEdit* DistanceMM = nullptr; // Edit9
    const QLineEdit* AreaMM2 = nullptr;    // Edit11
    const QLineEdit* SpotKHz = nullptr;    // Edit7
    // the result labels, read only
    const QLabel* Capacity = nullptr;     // Label24
    const QLabel* LossTangent = nullptr;  // Label25
    const QLabel* Permittivity = nullptr; // Label27
    const QLabel* FMin = nullptr;         // Label28
    const QLabel* FMax = nullptr;         // Label29
    const QLabel* KEff = nullptr;         // Label30
    const QLabel* ModeCaption = nullptr;  // Label21
    const QLabel* KMode = nullptr;        // Label26
    const QLabel* QMech = nullptr;        // Label31
    const QGroupBox* TableRows = nullptr; // RadioGroup2: all points, or only the shown range's
};

// What the other areas do for the records area.
struct RecordsHooks {
    // evaluation: an opened data table's sample, spot frequency and results;
    // its f(min) and f(max) as the resonance found; the markers gone; the
    // Sample page's distance and area applied
    // (restoreSample: the Sample page's name, dimensions and spot frequency too)
    std::function<void(const DataTableHeader&, bool restoreSample)> ShowTable;
    std::function<void(std::optional<double> fMinKHz, std::optional<double> fMaxKHz)> ShowTableResonance;
    std::function<void()> ForgetResonance;
    std::function<void()> ApplyGeometry;
    std::function<void(bool withPermittivity)> EvaluateLoadedSpot; // evaluation
    std::function<void(unsigned items)> ClearResults;              // evaluation
    std::function<void()> CheckTolerances;                         // quality
    // The range fields, span and zoom entry 1 from the chart's x range of a
    // measurement just opened (measuring).
    std::function<void(bool dataTable)> ShowOpenedRange;
    std::function<void(const QString&)> LogLine; // the instrument log (measuring)
    // The sample type in force with its verdicts (quality).
    std::function<std::optional<JudgedType>()> TypeInForce;
    // evaluation: the values the result labels show, and the equivalent
    // circuit fitted to the spectrum shown
    std::function<MeasurementValues()> Values;
    std::function<std::optional<FitValues>()> Fit;
    // Stores the record (results database).
    std::function<void(const ResultRecord&)> StoreRecord;
};

class RecordsController {
  public:
    // A diagram is shown with the log scales of measuring.
    // The window's open and save dialog requests are shared with other areas.
    // An opened file or record becomes the measurement shown.
    RecordsController(RecordsState& state, const MeasuringState& measuring, ShownMeasurement& shown,
                      Dialogs& dialogs, FileDialogRequest& openDialog, FileDialogRequest& saveDialog,
                      const RecordsControls& controls, RecordsHooks hooks);

    // Start-up steps
    void SetWorkingFolders(const QString& programPath); // AppDir, BackupDir, DataDir, created if missing
    void SetDialogFolders();                            // open and save dialogs start in DataDir
    // A diagram named on the command line opens on the "Measurement" page; an
    // argument that names no file is ignored.
    void OpenStartupFile(const QString& file, const QString& programPath);

    // Data table of the measurement chart
    // Writes series 1 and 2 with the sample and the results as shown (all
    // points, or only the shown range's).
    void WriteDataTable(const QString& fileName);
    // Reads a data table into the chart and the fields; an error names a row
    // that is not three numbers, with what came before it kept.
    void LoadDataTable(const QString& fileName);

    void OpenMeasurement(); // "Open...": a diagram or a data table
    // A stored spectrum (a diagram's bytes) opened as "Open..." opens a
    // diagram, with the sample, results and texts of `sample` shown as an
    // opened data table shows them (the Results page's records).
    void OpenRecord(const QByteArray& diagram, const DataTableHeader& sample);
    void SaveMeasurement(); // "Save...": diagram, data table or picture

    // Protocol
    void AddHeader();       // "Add Header"
    void AddMeasuredData(); // "Add Measured Data"
    bool SaveProtocol();    // "Save Protocol"; false when the dialog or the overwrite question was cancelled
    void LoadProtocol();    // "Load Protocol"
    void DeleteProtocol();  // "Delete Protocol"
    void ProtocolTyped();   // the user changed the protocol's text
    // The next "Add Measured Data" starts with a heading (a new mode chosen).
    void HeadingDue();

    // The sample as the Sample page's fields hold it now.
    SampleInfo TypedSample() const;

    // Backups and the end of the program
    // The data-table backup of the chart on screen before a new spectrum.
    void BackupChartOnScreen();
    // The name the backups at the end share: the time stamp and the sample.
    BackupName EndBackupName() const;
    // The chart's data table as "<name>_dia.txt" if it has points; returns the
    // number used (1 without a backup).
    int WriteDataTableBackup(const BackupName& name);
    // The protocol as "<name>_prt.txt", taking number `first` if that is free,
    // so that it stays a pair with the data table's backup.
    void WriteProtocolBackup(const BackupName& name, int first);
    // "Save Protocol?" (Yes, No, Cancel), asked once when the program ends;
    // false keeps the window open.
    bool ProtocolMayBeLeft();
    // "Save Changes in Protocol?", for a window that goes without being closed.
    void AskSaveProtocolAtEnd();
    // The program ends without questions: neither of the two above asks.
    void SkipEndQuestions();

  private:
    // The sample's backup name now: the time stamp, `separator` and the
    // sample name as a file name, then `tail`.
    BackupName SampleBackupName(const QString& separator, const QString& tail) const;
    void ShowTableHeader(const DataTableHeader& h);
    void ShowDiagram(const QString& fileName, bool withPermittivity);
    // A diagram just read into the chart, shown with the window's log scales
    // and range.
    void ShowOpenedDiagram();
    double SpotKHz() const; // the spot frequency field's
    ProtocolFields ShownResults() const;
    // The record of the measurement shown, for the results database: the
    // sample as typed, the values the labels show, the type in force.
    ResultRecord RecordOfShown() const;

    RecordsState& state_;
    const MeasuringState& measuring_;
    ShownMeasurement& shown_;
    Dialogs& dialogs_;
    FileDialogRequest& openDialog_;
    FileDialogRequest& saveDialog_;
    RecordsControls c_;
    RecordsHooks hooks_;
    bool endAnswered_ = false; // the protocol's question at the end needs no asking any more
};
