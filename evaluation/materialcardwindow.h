#pragma once
// The material card's window, reached from the "Measurement" page beside the
// equivalent-circuit window: a named set (material, batch, density) of
// measured resonators, each added from the measurement shown or from a saved
// diagram or data table with its shape and dimensions, and the table of every
// constant they give. Saves and opens the card as JSON, exports CSV, copies
// the card as text and prints it. The card's logic is in materialcard.h and
// materialcardtext.h; this window joins it to its controls.

#include "evaluation/materialcard.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <map>
#include <string>

class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// What the window takes from the "Measurement" page.
struct MaterialCardHooks {
    std::function<QByteArray()> ShownSpectrum; // the measurement chart as diagram file bytes
    std::function<double()> SpotKHz;           // the spot frequency of its evaluation
    std::function<QString()> SampleName;       // the name the sample has on the "Sample" page
};

class MaterialCardWindow : public QDialog {
    Q_OBJECT
  public:
    MaterialCardWindow(Dialogs& dialogs, MaterialCardHooks hooks, QWidget* parent = nullptr);

    // The resonator fields: shape, label and its dimensions (by DimensionKeys).
    void SetShape(ResonatorShape shape);
    QLineEdit* DimensionField(const std::string& key) const;

    void AddCurrentMeasurement(); // "Add Current Measurement"
    void AddFromFile();           // "Add from File..."
    void RemoveSelected();        // "Remove"
    void SaveCardFile();          // "Save..."
    void OpenCardFile();          // "Open..."
    void ExportCsv();             // "Export CSV..."
    void CopyCard() const;        // "Copy"
    void PrintCard();             // "Print..."

    const MaterialCard& Card() const { return card_; }
    const EvaluatedCard& Evaluated() const { return evaluated_; }
    QStringList ResonatorLines() const;

    QLineEdit* MaterialField() const { return material_; }
    QLineEdit* BatchField() const { return batch_; }
    QLineEdit* DensityField() const { return density_; }
    QLineEdit* LabelField() const { return label_; }
    QListWidget* ResonatorList() const { return list_; }
    QTableWidget* Table() const { return table_; }

  private:
    // The resonator as the fields give it; throws MaterialInputError for a
    // field that holds no number.
    CardResonator ResonatorFromFields(const QString& defaultLabel) const;
    void Add(CardResonator r, const QString& source);
    void ShowShapeFields();
    // The card's texts from the fields, evaluated anew, shown.
    void Reevaluate();
    void ShowCard();

    Dialogs& dialogs_;
    MaterialCardHooks hooks_;
    MaterialCard card_;
    QStringList sources_; // per resonator: the file it came from, for the CSV
    EvaluatedCard evaluated_;

    QLineEdit* material_ = nullptr;
    QLineEdit* batch_ = nullptr;
    QLineEdit* density_ = nullptr;
    QComboBox* shape_ = nullptr;
    QLineEdit* label_ = nullptr;
    std::map<std::string, std::pair<QLabel*, QLineEdit*>> dimensions_;
    QListWidget* list_ = nullptr;
    QTableWidget* table_ = nullptr;
};

// Caption of the window and of the button that opens it.
inline constexpr const char* kMaterialCardTitle = "Material Card";
inline constexpr const char* kMaterialCardButtonText = "Material Card...";
