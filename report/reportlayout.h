#pragma once
// The printed report's page as data: the frame, the dividing lines and every
// text with its place, in tenths of a millimetre from the top-left corner of
// the printable area with y growing upwards (so every y on the page is
// negative), and the chart's place in printer pixels.

#include <QString>
#include <vector>

enum class ReportOrientation { Portrait, Landscape };

// The texts of the report as the window shows them.
struct ReportFields {
    QString Material;
    QString SampleName;
    QString Notes;
    QString Operator;
    QString DateTime; // "date / time"
    QString GeometryName;
    QString DistanceMM;
    QString AreaMM2;
    QString Averaging;
    QString VoltageV;
    QString BiasV;
    QString SpotKHz;
    QString Capacity;
    QString LossTangent;
    QString Permittivity;
    QString FMin;
    QString FMax;
    QString QMech;
    QString KEff;
    QString ModeCaption; // the mode's caption, e.g. "kt  [%]" or "kt"
    QString KMode;
    // The tolerance verdicts; the block is printed when any is not "---".
    QString VerdictCapacity = QStringLiteral("---");
    QString VerdictLossTangent = QStringLiteral("---");
    QString VerdictKEff = QStringLiteral("---");
};

struct ReportText {
    int X = 0; // top-left corner of the text's cell
    int Y = 0;
    QString Text;
    int Height = 50; // cell height
    bool Bold = false;
    bool Underline = false;
};

struct ReportLine {
    int X1, Y1, X2, Y2;
};

struct ReportPage {
    ReportLine Frame{0, 0, 0, 0};  // the frame rectangle's two corners
    std::vector<ReportLine> Lines; // the dividing lines
    std::vector<ReportText> Texts;
};

// W and H: the printable width and height in tenths of a millimetre.
ReportPage LayoutReport(const ReportFields& fields, ReportOrientation orientation, int W, int H,
                        int language);

// The chart's rectangle in printer pixels of a printable area of PW x PH
// pixels: a fixed share of the page, each value rounded half to even.
struct ChartPlace {
    int Left, Top, Width, Height;
};
ChartPlace ReportChartPlace(int PW, int PH, ReportOrientation orientation);

// The shape's name as the report words it, by its index in the sample page's
// list (0 arbitrary, 1 circular, 2 rectangular, 3 ring); empty for others.
QString ReportGeometryName(int index);
