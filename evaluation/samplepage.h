#pragma once
// The "Sample" page's part of the evaluation: electrode distance and area,
// the shape with its two dimension fields, the sample name and "OK". The
// electrode distance and area go into the session's geometry; none of these
// recomputes eps(rel): a changed geometry counts from the next spot
// evaluation on.

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;
class TFastGraph;
struct SampleGeometry;

struct SamplePageControls {
    QLineEdit* Distance = nullptr;      // Edit9, electrode distance
    QLineEdit* Area = nullptr;          // Edit11, electrode area
    QLineEdit* First = nullptr;         // Edit10, first dimension of the shape
    QLineEdit* Second = nullptr;        // Edit5, second dimension
    QLabel* FirstCaption = nullptr;     // Label11
    QLabel* SecondCaption = nullptr;    // Label13
    QComboBox* Shape = nullptr;         // ComboBox3
    QLineEdit* Name = nullptr;          // Edit4, sample name
    TFastGraph* Chart = nullptr;        // fastgraph1, titled with the name
    QTabWidget* Pages = nullptr;        // PageControl1
    QWidget* MeasurementPage = nullptr; // TabSheet3, "Measurement"
};

class SamplePage {
  public:
    SamplePage(SampleGeometry& geometry, const SamplePageControls& controls);

    void ApplyElectrodeDistance(); // the distance field left
    // The area field left: the dimensions follow from the area and the shape.
    void ApplyElectrodeArea();
    // A dimension field left: the area follows from both dimensions.
    void ApplyFirstDimension();
    void ApplySecondDimension();
    // A shape chosen: the dimension fields and captions it has, the area applied.
    void ShapeChanged();
    void ApplySampleName();     // made safe for file names, the chart's title
    QString Name() const;       // the sample's name as the field holds it
    void ShowMeasurementPage(); // "OK"
    // Distance and area as the page shows them, e.g. at start.
    void ApplyGeometryFields();
    // An opened data table's name, distance and area as it holds them; the
    // shape is not taken over ("Arbitrary Geometry"). A field whose value the
    // table lacks (an empty name, a dimension that is no number above 0)
    // keeps what it shows.
    void ShowTableSample(const QString& name, const QString& distanceMM, const QString& areaMM2);

  private:
    SampleGeometry& geometry_;
    SamplePageControls c_;
};
