// The report's page as data: frame, dividing lines, the blocks' places, the
// values, the quality-control block, the chart's place and the labels.
#include "base/textfile.h"
#include "report/printlabels.h"
#include "report/reportlayout.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks the report's layout as plain data, without a printer. Filled supplies one set of field
// values, LayoutReport turns them into a frame, lines and texts, and At and Find pick out a text
// by its place or its wording. Coordinates are tenths of a millimetre with y upwards, so
// everything below the top edge is negative. Filled sets no verdict, which keeps the
// quality-control block off the page until a test sets one. The remaining tests cover the label
// table, the geometry names and the chart's rectangle in pixels.
ReportFields Filled() {
    ReportFields f;
    f.Material = "PZT-5A";
    f.SampleName = "S17";
    f.Notes = "";
    f.Operator = "A. Smith";
    f.DateTime = "1/2/26 / 10:11:12";
    f.GeometryName = "Circular Plate / Rod";
    f.DistanceMM = "1.000";
    f.AreaMM2 = "78.540";
    f.Averaging = "4";
    f.VoltageV = "0.5";
    f.BiasV = "0";
    f.SpotKHz = "1.000";
    f.Capacity = "1.234";
    f.LossTangent = "150.0";
    f.Permittivity = "1394";
    f.FMin = "100.123";
    f.FMax = "120.456";
    f.QMech = "80";
    f.KEff = "55.1";
    f.ModeCaption = "kt  [%]";
    f.KMode = "48.7";
    return f;
}

// Needs the exact coordinates and returns null when nothing stands there. The pointer leads into
// the page's own list, so the page must outlive it.
const ReportText* At(const ReportPage& page, int x, int y) {
    for (const ReportText& t : page.Texts)
        if (t.X == x && t.Y == y) return &t;
    return nullptr;
}

// Compares the whole text, so "Sample" does not match "Sample Description". The first match wins:
// a label that also occurs in the quality-control block, such as "keff [%]", has to be looked up
// with At instead.
const ReportText* Find(const ReportPage& page, const QString& text) {
    for (const ReportText& t : page.Texts)
        if (t.Text == text) return &t;
    return nullptr;
}

TEST(ReportLayout, PortraitFrameAndDividingLines) {
    // On a page 2000 wide and 2870 high the frame ends 20 before the right edge and 100 above the
    // bottom.
    const ReportPage page = LayoutReport(Filled(), ReportOrientation::Portrait, 2000, 2870, kPrintEnglish);
    EXPECT_EQ(page.Frame.X1, 180);
    EXPECT_EQ(page.Frame.Y1, -500);
    EXPECT_EQ(page.Frame.X2, 1980);
    EXPECT_EQ(page.Frame.Y2, -2770);
    ASSERT_EQ(page.Lines.size(), 2u);
    EXPECT_EQ(page.Lines[0].X1, 180);
    EXPECT_EQ(page.Lines[0].Y1, -1700);
    EXPECT_EQ(page.Lines[0].X2, 1980);
    // the vertical line at 108 mm, the result block 4 mm to its right
    EXPECT_EQ(page.Lines[1].X1, 1080);
    // Both ends share one x, and the line runs from the horizontal divider down to the frame's
    // lower edge.
    EXPECT_EQ(page.Lines[1].X2, 1080);
    EXPECT_EQ(page.Lines[1].Y1, -1700);
    EXPECT_EQ(page.Lines[1].Y2, -2770);
    const ReportText* results = Find(page, "Capacitance Measurement");
    ASSERT_TRUE(results);
    EXPECT_EQ(results->X, 1120);
    EXPECT_EQ(results->Y, -1800);
}

TEST(ReportLayout, OddWidthDividesTowardZero) {
    // An odd width leaves a half: 1901 - 200 = 1701, and 1701 / 2 is cut from 850.5 to 850, which
    // gives 1030. Rounding up would give 1031.
    const ReportPage page = LayoutReport(Filled(), ReportOrientation::Portrait, 1901, 2870, kPrintEnglish);
    EXPECT_EQ(page.Lines[1].X1, (1901 - 200) / 2 + 180); // 1030
    EXPECT_EQ(page.Lines[1].X1, 1030);
}

TEST(ReportLayout, LandscapeFrameAndBlocks) {
    const ReportPage page = LayoutReport(Filled(), ReportOrientation::Landscape, 2870, 2000, kPrintEnglish);
    EXPECT_EQ(page.Frame.X1, 100);
    EXPECT_EQ(page.Frame.X2, 2840);
    EXPECT_EQ(page.Frame.Y2, -1900);
    // Landscape has a single divider: it is vertical, runs the frame's full height, and the sample
    // and result blocks stand one above the other, 3 mm to its right.
    ASSERT_EQ(page.Lines.size(), 1u);
    EXPECT_EQ(page.Lines[0].X1, 1830);
    EXPECT_EQ(page.Lines[0].Y1, -500);
    EXPECT_EQ(page.Lines[0].Y2, -1900);
    const ReportText* title = Find(page, "Low Field Impedance Analysis");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->X, 100);
    EXPECT_EQ(Find(page, "Sample")->X, 1860);
    EXPECT_EQ(Find(page, "Sample")->Y, -550);
    EXPECT_EQ(Find(page, "Capacitance Measurement")->Y, -1050);
}

TEST(ReportLayout, EveryLabelAndValueAtItsPlace) {
    const ReportPage page = LayoutReport(Filled(), ReportOrientation::Portrait, 2000, 2870, kPrintEnglish);
    // Each row gives the place, then the text and style expected there. A value shares its label's
    // y and stands 450, 500 or 400 to the right, in the heading, sample and result blocks in that
    // order.
    const struct {
        int x, y;
        const char* text;
        bool bold, underline;
        int height;
    } cases[] = {
        {180, -100, "Low Field Impedance Analysis", true, true, 70},
        {180, -200, "Material", false, false, 50},
        {630, -200, ": PZT-5A", false, false, 50},
        {630, -250, ": S17", false, false, 50},
        {180, -300, "Notes", false, false, 50},
        {630, -300, ": ", false, false, 50},
        {630, -350, ": A. Smith", false, false, 50},
        {180, -400, "Date / Time", false, false, 50},
        {630, -400, ": 1/2/26 / 10:11:12", false, false, 50},
        {200, -1800, "Sample", true, true, 50},
        {200, -1850, "Circular Plate / Rod", false, false, 50},
        {200, -1900, "Electrode-Distance [mm]", false, false, 50},
        {700, -1900, ": 1.000", false, false, 50},
        {200, -1950, "Electrode-Area [mm²]", false, false, 50},
        {700, -1950, ": 78.540", false, false, 50},
        {200, -2050, "Measurement Conditions", true, true, 50},
        {200, -2100, "Averaging", false, false, 50},
        {700, -2100, ": 4", false, false, 50},
        {200, -2150, "Voltage [V]", false, false, 50},
        {700, -2200, ": 0", false, false, 50},
        {1120, -1850, "Frequency [kHz]", false, false, 50},
        {1520, -1850, ": 1.000", false, false, 50},
        {1520, -1900, ": 1.234", false, false, 50},
        {1520, -1950, ": 150.0", false, false, 50},
        {1520, -2000, ": 1394", false, false, 50},
        {1120, -2100, "Coupling Factor", true, true, 50},
        {1520, -2150, ": 100.123", false, false, 50},
        {1520, -2200, ": 120.456", false, false, 50},
        {1120, -2250, "Q(mech)", false, false, 50},
        {1520, -2250, ": 80", false, false, 50},
        {1120, -2300, "keff [%]", false, false, 50},
        {1520, -2300, ": 55.1", false, false, 50},
        {1120, -2350, "kt  [%]", true, false, 50},
        {1520, -2350, ": 48.7", true, false, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Looked up by place first, so a text that has moved is reported as missing and not as a
        // wrong wording.
        const ReportText* t = At(page, c.x, c.y);
        ASSERT_TRUE(t);
        // Blanks count here: the empty Notes field must give ": " with its trailing blank, and the
        // mode caption must keep both of its blanks. The PDF tests compare single words and cannot
        // see this.
        EXPECT_EQ(t->Text, QString::fromUtf8(c.text));
        EXPECT_EQ(t->Bold, c.bold);
        EXPECT_EQ(t->Underline, c.underline);
        EXPECT_EQ(t->Height, c.height);
    }
    // the heading of the sample block has no value
    EXPECT_FALSE(At(page, 700, -1800));
    // The geometry's name fills its line alone, so the value column stays empty there too.
    EXPECT_FALSE(At(page, 700, -1850));
}

TEST(ReportLayout, QualityControlBlockOnlyWithAVerdict) {
    // The page without a verdict, kept as the baseline for the number of texts.
    const ReportPage none = LayoutReport(Filled(), ReportOrientation::Portrait, 2000, 2870, kPrintEnglish);
    EXPECT_FALSE(Find(none, "Quality Control"));
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        // A fresh copy in each round, so exactly one verdict is set and those of earlier rounds do
        // not linger.
        ReportFields f = Filled();
        QString* verdicts[] = {&f.VerdictCapacity, &f.VerdictLossTangent, &f.VerdictKEff};
        *verdicts[which] = "DEFECT";
        const ReportPage page = LayoutReport(f, ReportOrientation::Portrait, 2000, 2870, kPrintEnglish);
        // 650 below the result block's heading at -1800. The check comes first because the lines
        // after it use the pointer directly.
        ASSERT_TRUE(At(page, 1120, -2450));
        EXPECT_EQ(At(page, 1120, -2450)->Text, "Quality Control");
        EXPECT_TRUE(At(page, 1120, -2450)->Bold);
        EXPECT_EQ(At(page, 1120, -2500)->Text, "Capacitance [nF]");
        // Only the field that was set shows its verdict; an empty one is printed as "---".
        EXPECT_EQ(At(page, 1520, -2500)->Text, which == 0 ? ": DEFECT" : ": ---");
        EXPECT_EQ(At(page, 1120, -2550)->Text, "tand [1e-4]");
        EXPECT_EQ(At(page, 1520, -2550)->Text, which == 1 ? ": DEFECT" : ": ---");
        EXPECT_EQ(At(page, 1120, -2600)->Text, "keff [%]");
        EXPECT_EQ(At(page, 1520, -2600)->Text, which == 2 ? ": DEFECT" : ": ---");
        // One heading, three labels and three values are added, and no other text comes or goes.
        EXPECT_EQ(page.Texts.size(), none.Texts.size() + 7);
    }
}

TEST(ReportLayout, GermanColumn) {
    const ReportPage page = LayoutReport(Filled(), ReportOrientation::Portrait, 2000, 2870, kPrintGerman);
    // The same places as in English; the language changes only the wording.
    EXPECT_EQ(At(page, 180, -100)->Text, "Kleinsignalimpedanzmessung");
    EXPECT_EQ(At(page, 200, -1950)->Text, QString::fromUtf8("Elektrodenfläche [mm²]"));
}

TEST(PrintLabels, BothColumnsInTheAnsiCodePage) {
    EXPECT_EQ(PrintLabel(0, kPrintEnglish), "Low Field Impedance Analysis");
    EXPECT_EQ(PrintLabel(23, kPrintEnglish), "Quality Control");
    EXPECT_EQ(PrintLabel(23, kPrintGerman), QString::fromUtf8("Qualitätskontrolle"));
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
    // and the "c" of "che" is one. The same holds for \xDF before "b" below.
    EXPECT_EQ(ToWin1252(PrintLabel(8, kPrintGerman)), QByteArray("Elektrodenfl\xE4"
                                                                 "che [mm\xB2]"));
    EXPECT_EQ(ToWin1252(PrintLabel(9, kPrintGerman)), QByteArray("Me\xDF"
                                                                 "bedingungen"));
    // A "?" in the converted bytes is taken as the sign of a character the code page lacks, so a
    // label with a real question mark would fail here as well.
    for (int row = 0; row < kPrintLabelCount; ++row)
        for (int language : {kPrintGerman, kPrintEnglish})
            EXPECT_FALSE(ToWin1252(PrintLabel(row, language)).contains('?')) << row;
    EXPECT_EQ(kPrintLanguage, kPrintEnglish);
    // Row 23 is the last one and only languages 0 and 1 exist; anything beyond throws instead of
    // giving an empty label.
    EXPECT_THROW(PrintLabel(24, kPrintEnglish), std::out_of_range);
    EXPECT_THROW(PrintLabel(0, 2), std::out_of_range);
}

TEST(ReportLayout, GeometryNamesSayPlate) {
    EXPECT_EQ(ReportGeometryName(0), "Arbitrary Geometry");
    EXPECT_EQ(ReportGeometryName(1), "Circular Plate / Rod");
    EXPECT_EQ(ReportGeometryName(2), "Rectangular Plate / Rod");
    EXPECT_EQ(ReportGeometryName(3), "Ring");
    // An index outside 0 to 3 gives an empty name and does not throw, unlike PrintLabel. A Qt
    // combo box with nothing selected reports -1.
    EXPECT_EQ(ReportGeometryName(-1), "");
    EXPECT_EQ(ReportGeometryName(4), "");
}

TEST(ReportChartPlace, ShareOfThePageRoundedHalfToEven) {
    // A4 at 600 dpi, printable 4760 x 6814 pixels
    const ChartPlace p = ReportChartPlace(4760, 6814, ReportOrientation::Portrait);
    // The portrait shares are 20/210 and 186/210 of the width, 55/297 and 119/297 of the height:
    // 4760 * 20 / 210 = 453.33.
    EXPECT_EQ(p.Left, 453);    // 453.33
    EXPECT_EQ(p.Top, 1262);    // 1261.85
    EXPECT_EQ(p.Width, 4216);  // 4216.00
    EXPECT_EQ(p.Height, 2730); // 2730.19
    // Landscape has its own shares, 13/297 and 170/297 of the width, 55/210 and 130/210 of the
    // height: 6814 * 13 / 297 = 298.26.
    const ChartPlace l = ReportChartPlace(6814, 4760, ReportOrientation::Landscape);
    EXPECT_EQ(l.Left, 298);    // 298.26
    EXPECT_EQ(l.Top, 1247);    // 1246.67
    EXPECT_EQ(l.Width, 3900);  // 3900.27
    EXPECT_EQ(l.Height, 2947); // 2946.67
    // exact halves go to the even neighbour: 63 * 55 / 210 = 16.5, 21 * 55 / 210 = 5.5
    EXPECT_EQ(ReportChartPlace(6814, 63, ReportOrientation::Landscape).Top, 16);
    // The two halves are needed together: rounding half up would turn 16.5 into 17, and cutting
    // off would turn 5.5 into 5.
    EXPECT_EQ(ReportChartPlace(6814, 21, ReportOrientation::Landscape).Top, 6);
}

} // namespace
