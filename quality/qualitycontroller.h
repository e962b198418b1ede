#pragma once
// The quality area of the main window: the sample types of the catalogue
// QC.txt ("Quality Control" box of the "Sample" page) and the tolerance check
// with its three verdict labels on the "Measurement" page. It owns these
// controls; the window builds them and forwards its handlers here.

#include "quality/sampletype.h"

#include <QString>
#include <optional>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct QualityState;
struct RecordsState;
struct Results;
struct JudgedType;

struct QualityControls {
    QComboBox* Types = nullptr;            // ComboBox2, item 0 "none"
    QLineEdit* CapNominal = nullptr;       // Edit21
    QLineEdit* CapTol = nullptr;           // Edit22
    QLineEdit* TanNominal = nullptr;       // Edit23
    QLineEdit* TanTol = nullptr;           // Edit24
    QLineEdit* KNominal = nullptr;         // Edit20
    QLineEdit* KTol = nullptr;             // Edit26
    QLineEdit* HullCurve = nullptr;        // Edit25
    QLabel* CapVerdict = nullptr;          // Label39
    QLabel* TanVerdict = nullptr;          // Label40
    QLabel* KEffVerdict = nullptr;         // Label35
    QCheckBox* Popup = nullptr;            // CheckBox15, "Aggressive Quality Control (Popup)"
    const QLineEdit* SampleName = nullptr; // Edit4, read by "Use Current Sample Data"
};

class QualityController {
  public:
    // The results are read only; the folders give the catalogue's place.
    QualityController(QualityState& state, const Results& results, const RecordsState& folders,
                      Dialogs& dialogs, const QualityControls& controls);

    // The list from QC.txt; a damaged or unreadable catalogue is reported.
    void LoadTypeList();
    // The verdicts, and the warning box when "Aggressive Quality Control
    // (Popup)" is ticked and one is DEFECT.
    void Check();
    // The three verdict labels from the values alone; true when one is DEFECT.
    bool ShowVerdicts();

    void TypeChanged(); // a type chosen, or a name typed
    void CapNominalLeft();
    void CapTolLeft();
    void TanNominalLeft();
    void TanTolLeft();
    void KNominalLeft();
    void KTolLeft();
    void KTolEdited();
    void AddOrReplaceType();     // "Add / Replace Type"
    void UseCurrentSampleData(); // "Use Current Sample Data [+/-10%]"
    void DeleteType();           // "Delete Type"

    // The selected type, its tolerances and the verdicts as shown, for the
    // record of the results database.
    // The selected type as the results were judged against it; none when no
    // type is selected.
    std::optional<JudgedType> TypeInForce() const;
    // The catalogue's type of that name (the Results page's tolerances); none
    // when the catalogue has none or cannot be read.
    std::optional<SampleType> CatalogueType(const QString& name) const;

  private:
    QualityState& state_;
    const Results& results_;
    const RecordsState& folders_;
    Dialogs& dialogs_;
    QualityControls c_;
};
