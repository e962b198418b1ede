#pragma once
// The comparison area of the main window: the "Quality Control Spectrum" page,
// stored measurements laid over each other in the ten slots of the
// comparison chart. It owns these controls; the window builds them and
// forwards its handlers here.

#include "comparison/curveslots.h"
#include "measurement/measurementload.h"

#include <QByteArray>
#include <QString>
#include <array>

class ChartModel;
class Dialogs;
struct FileDialogRequest;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class TFastGraph;

struct ComparisonControls {
    TFastGraph* Chart = nullptr;                // qgraph
    std::array<QCheckBox*, kSlotCount> Slots{}; // the boxes of slot 1 .. 10
    const QGroupBox* Kind = nullptr;            // RadioGroup1: impedance or phase
    const QCheckBox* Logarithmic = nullptr;     // CheckBox14
    const QLineEdit* RangeStart = nullptr;      // Edit18
    const QLineEdit* RangeStop = nullptr;       // Edit19
};

class ComparisonController {
  public:
    // The window's open and save dialog requests, shared with the other areas.
    ComparisonController(Dialogs& dialogs, FileDialogRequest& openDialog, FileDialogRequest& saveDialog,
                         const ComparisonControls& controls);

    // The slots' colours on the chart and on their boxes (at start).
    void InitChart();
    void AddCurve(); // "Add Curve to Set..."
    // A stored spectrum (a diagram's bytes) into the first free slot, its box
    // captioned `caption` (the Results page's records).
    void AddSpectrum(const QByteArray& diagram, const QString& caption);
    void NewSet();              // "New Set..."
    void SaveSet();             // "Save Set..."
    void ShowCurveKind();       // impedance or phase chosen
    void SlotToggled(int slot); // the box of slot 1 .. 10 changed
    void LogarithmicClicked();  // "Logarithmic"
    void RangeStartLeft();      // Edit18
    void RangeStopLeft();       // Edit19

  private:
    // The first free slot; none after telling the user that the set is full.
    std::optional<int> FreeSlot();
    // The measurement file into the first free slot, its box captioned.
    void AddFile(const QString& fileName, MeasurementKind kind, const QString& caption);
    // The raw traces of a loaded measurement into the first free slot.
    void AddLoaded(const ChartModel& loaded, const QString& caption);
    QCheckBox* SlotBox(int slot) const; // slot 1 .. 10
    CurveKind ShownKind() const;

    Dialogs& dialogs_;
    FileDialogRequest& openDialog_;
    FileDialogRequest& saveDialog_;
    ComparisonControls c_;
};
