/*
 * Turns the report's texts into a page of positioned cells and lines without touching a paint
 * device, and works out where the chart goes. LayoutReport first picks the frame, the dividers and
 * the origins of the text blocks by orientation; the rest is one sequence of offsets from those
 * origins, written through PageWriter. ReportChartPlace stands apart: it works in printer pixels,
 * while the page is in tenths of a millimetre.
 */
#include "report/reportlayout.h"

#include "chart/axis.h"
#include "report/printlabels.h"

namespace {

constexpr int kTitleHeight = 70;
constexpr int kTextHeight = 50;

// Appends to the page it refers to, so that page must outlive it.
class PageWriter {
  public:
    PageWriter(ReportPage& page, int language) : page_(page), language_(language) {}

    void Heading(int row, int x, int y) {
        page_.Texts.push_back({x, y, PrintLabel(row, language_), kTextHeight, true, true});
    }
    void Text(int x, int y, const QString& text, bool bold = false) {
        page_.Texts.push_back({x, y, text, kTextHeight, bold, false});
    }
    // A label and its value ": text" in the value column.
    void Field(int row, int x, int valueX, int y, const QString& value) {
        Text(x, y, PrintLabel(row, language_));
        Text(valueX, y, ": " + value);
    }

  private:
    ReportPage& page_;
    int language_;
};

// The comparison is exact, so an empty verdict also counts as one and brings the block onto the
// page.
bool AnyVerdict(const ReportFields& f) {
    const QString none = QStringLiteral("---");
    return f.VerdictCapacity != none || f.VerdictLossTangent != none || f.VerdictKEff != none;
}

} // namespace

ReportPage LayoutReport(const ReportFields& f, ReportOrientation orientation, int W, int H, int language) {
    ReportPage page;
    const bool portrait = orientation == ReportOrientation::Portrait;
    // y grows upwards, so this lies 10 mm above the lower edge: H = 2770 gives -2670.
    const int bottom = 100 - H;
    int x0, xs, ys, xr, yr;
    if (portrait) {
        page.Frame = {180, -500, W - 20, bottom};
        page.Lines.push_back({180, -1700, W - 20, -1700});
        // The middle of the frame, which runs from 180 to W - 20: W = 1900 gives 850 + 180 = 1030.
        const int divide = (W - 200) / 2 + 180;
        page.Lines.push_back({divide, -1700, divide, bottom});
        x0 = 180;
        xs = 200;
        ys = -1800;
        xr = 1120;
        yr = -1800;
    } else {
        page.Frame = {100, -500, W - 30, bottom};
        page.Lines.push_back({1830, -500, 1830, bottom});
        x0 = 100;
        xs = 1860;
        ys = -550;
        xr = 1860;
        // Settings and results share one column here, so the results start 500 below ys, clear of
        // the last settings row at ys - 400.
        yr = -1050;
    }

    PageWriter w(page, language);
    page.Texts.push_back({x0, -100, PrintLabel(0, language), kTitleHeight, true, true});

    // the sample's description
    const int xv = x0 + 450;
    w.Field(1, x0, xv, -200, f.Material);
    w.Field(2, x0, xv, -250, f.SampleName);
    w.Field(3, x0, xv, -300, f.Notes);
    w.Field(4, x0, xv, -350, f.Operator);
    w.Field(5, x0, xv, -400, f.DateTime);

    // the sample and the measurement conditions
    const int xsv = xs + 500;
    w.Heading(6, xs, ys);
    w.Text(xs, ys - 50, f.GeometryName);
    w.Field(7, xs, xsv, ys - 100, f.DistanceMM);
    w.Field(8, xs, xsv, ys - 150, f.AreaMM2);
    w.Heading(9, xs, ys - 250);
    w.Field(10, xs, xsv, ys - 300, f.Averaging);
    w.Field(11, xs, xsv, ys - 350, f.VoltageV);
    w.Field(12, xs, xsv, ys - 400, f.BiasV);

    // the results
    const int xrv = xr + 400;
    w.Heading(13, xr, yr);
    w.Field(14, xr, xrv, yr - 50, f.SpotKHz);
    w.Field(15, xr, xrv, yr - 100, f.Capacity);
    w.Field(16, xr, xrv, yr - 150, f.LossTangent);
    w.Field(17, xr, xrv, yr - 200, f.Permittivity);
    w.Heading(18, xr, yr - 300);
    w.Field(19, xr, xrv, yr - 350, f.FMin);
    w.Field(20, xr, xrv, yr - 400, f.FMax);
    w.Field(21, xr, xrv, yr - 450, f.QMech);
    w.Field(22, xr, xrv, yr - 500, f.KEff);
    // At most four characters of the caption are kept and the unit is added once: "kt  [%]" comes
    // out unchanged and "kt" becomes "kt[%]".
    w.Text(xr, yr - 550, f.ModeCaption.left(4) + "[%]", true);
    w.Text(xrv, yr - 550, ": " + f.KMode, true);

    // One verdict is enough to print all three rows, including those still "---". They reuse the
    // labels of the results they judge.
    if (AnyVerdict(f)) {
        w.Heading(23, xr, yr - 650);
        w.Field(15, xr, xrv, yr - 700, f.VerdictCapacity);
        w.Field(16, xr, xrv, yr - 750, f.VerdictLossTangent);
        w.Field(22, xr, xrv, yr - 800, f.VerdictKEff);
    }
    return page;
}

ChartPlace ReportChartPlace(int PW, int PH, ReportOrientation orientation) {
    // millimetres on an A4 sheet, scaled to the page
    const auto share = [](int pixels, int mm, int sheetMM) {
        // Computed in double so that the fraction survives for the rounding: in landscape a height
        // of 21 pixels gives Top 21 * 55 / 210 = 5.5, so 6, and 63 pixels give 16.5, so 16.
        return static_cast<int>(RoundEven(static_cast<double>(pixels) * mm / sheetMM));
    };
    if (orientation == ReportOrientation::Portrait)
        return {share(PW, 20, 210), share(PH, 55, 297), share(PW, 186, 210), share(PH, 119, 297)};
    return {share(PW, 13, 297), share(PH, 55, 210), share(PW, 170, 297), share(PH, 130, 210)};
}

QString ReportGeometryName(int index) {
    static const char* const names[] = {"Arbitrary Geometry", "Circular Plate / Rod",
                                        "Rectangular Plate / Rod", "Ring"};
    return index >= 0 && index < 4 ? QString::fromLatin1(names[index]) : QString();
}
