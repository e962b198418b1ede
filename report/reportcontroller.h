#pragma once
// The report area of the main window: "Print..." (one page with the sample,
// the settings, the results, their verdicts and the measurement chart) and
// the hidden "Print Protocol". It reads the other pages' controls and writes
// none of them; the window builds it and forwards its handlers here.

class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TFastGraph;

struct ReportControls {
    // the report's own: the shape's name as the report words it
    QComboBox* ReportShape = nullptr; // ComboBox5
    // read from the pages
    const QComboBox* Shape = nullptr; // ComboBox3
    const QLineEdit* Material = nullptr;
    const QLineEdit* SampleName = nullptr;
    const QLineEdit* Notes = nullptr;
    const QLineEdit* Operator = nullptr;
    const QLineEdit* DistanceMM = nullptr;
    const QLineEdit* AreaMM2 = nullptr;
    const QLineEdit* Averaging = nullptr;
    const QLineEdit* VoltageV = nullptr;
    const QLineEdit* BiasV = nullptr;
    const QLineEdit* SpotKHz = nullptr;
    const QLabel* Capacity = nullptr;
    const QLabel* LossTangent = nullptr;
    const QLabel* Permittivity = nullptr;
    const QLabel* FMin = nullptr;
    const QLabel* FMax = nullptr;
    const QLabel* QMech = nullptr;
    const QLabel* KEff = nullptr;
    const QLabel* ModeCaption = nullptr;
    const QLabel* KMode = nullptr;
    const QLabel* VerdictCapacity = nullptr;
    const QLabel* VerdictLossTangent = nullptr;
    const QLabel* VerdictKEff = nullptr;
    const QPlainTextEdit* Protocol = nullptr; // Memo1
    TFastGraph* Chart = nullptr;              // fastgraph1, rendered onto the page
};

class ReportController {
  public:
    ReportController(Dialogs& dialogs, const ReportControls& controls);

    void PrintReport();   // "Print..."
    void PrintProtocol(); // the protocol's lines to the printer

  private:
    Dialogs& dialogs_;
    ReportControls c_;
};
