// Render on images: plot rectangle, frame pixels, series pen-up rules,
// point squares, far origins, invalid axes, text colours, OnAfterPaint.
#include "chart/axis.h"
#include "chart/fastgraph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

namespace {

// A colour the charts here do not use, so a pixel that Render left unfilled stays recognisable.
const QRgb kUnpainted = qRgb(255, 0, 255);

// Draws the chart W by H with its top left corner at (L0, T0). Without a size the image just
// encloses the chart; a larger one leaves a margin. The chart is not const because Render writes
// PlotRect, the axis scale and autoscaled ranges back, and tests read them afterwards.
QImage RenderImage(TFastGraph& g, int W, int H, int L0 = 0, int T0 = 0, QSize size = {}) {
    QImage img(size.isValid() ? size : QSize(L0 + W, T0 + H), QImage::Format_RGB32);
    img.fill(kUnpainted);
    QPainter p(&img);
    g.Render(p, L0, T0, W, H);
    return img;
}

QRgb Rgb(TColor c) {
    return ToQColor(c).rgb();
}

// Counts the pixels of text in colour c on white in the rectangle: c itself
// and the lighter shades that smoothed glyph edges take.
int CountShades(const QImage& img, const QRect& r, QRgb c) {
    int n = 0;
    // QImage::pixel needs coordinates inside the image. A rectangle entirely outside becomes empty
    // and the loops do not run.
    const QRect clipped = r.intersected(img.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int pc[3] = {qRed(p), qGreen(p), qBlue(p)}, cc[3] = {qRed(c), qGreen(c), qBlue(c)};
            // Share of c in the blend with white, 0 for white and 1 for c itself; -1 means no
            // channel has set it yet.
            double t = -1;
            bool shade = true;
            for (int k = 0; k < 3 && shade; ++k) {
                // A channel at 255 is the same in c and in white, so it must stay 255 in every
                // blend; it would also make the division below divide by zero.
                if (cc[k] == 255) {
                    shade = pc[k] == 255;
                    continue;
                }
                // Smoothing gives p = 255 - t * (255 - c), solved here for t. For c = (128, 128,
                // 0) a pixel (191, 191, 127) yields 0.504, 0.504 and 0.502, close enough together
                // to be one shade.
                const double tk = (255.0 - pc[k]) / (255.0 - cc[k]);
                if (t < 0) t = tk;
                shade = std::abs(tk - t) < 0.08;
            }
            // White fits every colour with t = 0, and faint edge pixels say little about the
            // colour; the 0.4 drops both.
            n += shade && t > 0.4;
        }
    return n;
}

// Counts pixels of colour c in the rectangle.
int CountColour(const QImage& img, const QRect& r, QRgb c) {
    // Exact matching suits lines and frames; on smoothed text it would miss the edge pixels, which
    // CountShades takes in.
    int n = 0;
    const QRect clipped = r.intersected(img.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            n += img.pixel(x, y) == c;
    return n;
}

// A chart with fixed ranges 0..10 on X and Y and one red series.
void Fixed(TFastGraph& g) {
    g.XAxis.Min = 0;
    g.XAxis.Max = 10;
    g.YAxis.Min = 0;
    g.YAxis.Max = 10;
    g.Series[1].Visible = true;
}

TEST(ChartRender, PlotRectOnScreenAndInExport) {
    TFastGraph g;
    g.resize(655, 446);
    g.Repaint();
    // On screen the right and bottom edges are W - 40 and H - 40; through Render on an image they
    // are W - 39 and H - 39, one pixel further out.
    EXPECT_EQ(g.PlotRect, (TPlotRect{39, 26, 615, 406}));
    EXPECT_EQ(g.Canvas().size(), QSize(655, 446));
    RenderImage(g, 655, 446);
    EXPECT_EQ(g.PlotRect, (TPlotRect{39, 26, 616, 407}));
}

TEST(ChartRender, FramePixelsAndFullBackground) {
    TFastGraph g;
    // Without title and axis text the frame is the sole source of black.
    g.Title.clear();
    g.XAxis.Visible = g.YAxis.Visible = g.Y2Axis.Visible = false;
    const QImage img = RenderImage(g, 300, 200);
    EXPECT_EQ(g.PlotRect, (TPlotRect{3, 26, 297, 197}));
    EXPECT_EQ(CountColour(img, img.rect(), kUnpainted), 0);
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // The frame is two pixels wide, its corners (3, 26) and (297, 197) included.
    for (int y = 25; y <= 197; ++y) {
        // A two-pixel line at 3 covers columns 2 and 3, one at 297 covers 296 and 297. The white
        // neighbours are checked away from the corners, where the horizontal lines cross them.
        for (int x : {2, 3, 296, 297})
            ASSERT_EQ(img.pixel(x, y), black) << x << "," << y;
        if (y >= 28 && y <= 194) {
            for (int x : {1, 4, 295, 298})
                ASSERT_EQ(img.pixel(x, y), white) << x << "," << y;
        }
    }
    for (int x = 2; x <= 297; ++x) {
        for (int y : {25, 26, 196, 197})
            ASSERT_EQ(img.pixel(x, y), black) << x << "," << y;
        if (x >= 5 && x <= 294) {
            for (int y : {24, 27, 195, 198})
                ASSERT_EQ(img.pixel(x, y), white) << x << "," << y;
        }
    }
    // Outer rectangle, columns 2 to 297 by rows 25 to 197, minus the inner one: 51208 - 49348 =
    // 1860 pixels.
    EXPECT_EQ(CountColour(img, img.rect(), black), 296 * 173 - 292 * 169); // nothing else is black
}

TEST(ChartRender, LineBrokenByPointOutOfRange) {
    TFastGraph g;
    Fixed(g);
    for (auto [x, y] : {std::pair{1.0, 5.0}, {2.0, 5.0}, {3.0, 50.0}, {4.0, 5.0}, {5.0, 5.0}, {6.0, 5.0}})
        g.AddPoint(1, x, y);
    const QImage img = RenderImage(g, 400, 300);
    // Built after rendering because it relies on the plot rectangle that Render has just set.
    const ValueMap m = ValueMap::FromChart(g, g.YAxis, 0, 0);
    const int row = static_cast<int>(m.YToPixel(5));
    const int x1 = static_cast<int>(m.XToPixel(1)), x2 = static_cast<int>(m.XToPixel(2));
    const int x4 = static_cast<int>(m.XToPixel(4)), x6 = static_cast<int>(m.XToPixel(6));
    const QRgb red = Rgb(clRed);
    EXPECT_EQ(CountColour(img, QRect(QPoint(x1, row), QPoint(x2, row)), red), x2 - x1 + 1);
    EXPECT_EQ(CountColour(img, QRect(QPoint(x4, row), QPoint(x6, row)), red), x6 - x4 + 1);
    // Neither the segment into (3, 50) nor the one out of it
    EXPECT_EQ(CountColour(img, QRect(QPoint(x2 + 1, 0), QPoint(x4 - 1, 299)), red), 0);
}

TEST(ChartRender, ShowPointsSquare) {
    TFastGraph g;
    Fixed(g);
    g.AddPoint(1, 5, 5);
    QImage img = RenderImage(g, 400, 300);
    EXPECT_EQ(CountColour(img, img.rect(), Rgb(clRed)), 0); // a lone point draws no line

    g.ShowPoints = true;
    img = RenderImage(g, 400, 300);
    const ValueMap m = ValueMap::FromChart(g, g.YAxis, 0, 0);
    const int px = static_cast<int>(m.XToPixel(5)), py = static_cast<int>(m.YToPixel(5));
    // Integer division of the character height 13 gives 2, so the marker is 5 by 5 pixels with a
    // red edge and a white inside.
    const int s = 13 / 6;
    for (int dy = -s; dy <= s; ++dy)
        for (int dx = -s; dx <= s; ++dx) {
            const bool edge = std::abs(dx) == s || std::abs(dy) == s;
            EXPECT_EQ(img.pixel(px + dx, py + dy), edge ? Rgb(clRed) : Rgb(clWhite)) << dx << "," << dy;
        }
    // The edge of a 5 by 5 square has 25 - 9 = 16 pixels, which is 8 * s; counting over the whole
    // image shows that nothing else is red.
    EXPECT_EQ(CountColour(img, img.rect(), Rgb(clRed)), 8 * s);
}

TEST(ChartRender, FarOriginGivesTheSamePicture) {
    TFastGraph g;
    g.XAxis.Min = 0.04;
    g.XAxis.Max = 110000;
    g.XAxis.Log = true;
    g.XAxis.Grid = true;
    g.YAxis.Log = true;
    g.YAxis.Autoscale = true;
    g.Y2Axis.Autoscale = true;
    g.Y2Axis.Grid = true;
    g.Series[1].Visible = g.Series[2].Visible = true;
    g.Series[2].Axis = 1;
    for (int i = 1; i <= 400; ++i) {
        g.AddPoint(1, i * 275.0, 100 + (i % 37) * 40.0);
        g.AddPoint(2, i * 275.0, (i % 90) - 45.0);
    }
    const QImage near = RenderImage(g, 655, 446);
    const TPlotRect plot = g.PlotRect;
    const double scale = g.XAxis.Scale;
    const QImage far = RenderImage(g, 655, 446, 1300, 900, QSize(2000, 1400));
    EXPECT_EQ(g.PlotRect, plot);
    EXPECT_EQ(g.XAxis.Scale, scale);
    // Coordinates must round the same way whatever origin is added; one line shifted by a pixel
    // would break this equality. PlotRect matches above because it is relative to the origin.
    EXPECT_EQ(far.copy(1300, 900, 655, 446), near);
    EXPECT_GT(CountColour(near, near.rect(), Rgb(clGray)), 1000); // the grid is there
}

// The valid chart carries the message as its axis title, so its title strip serves as the expected
// picture for the chart whose axis is invalid.
TEST(ChartRender, InvalidAxisShowsItsMessageInPlaceOfTheTitle) {
    struct Case {
        const char* message;
        std::function<void(TFastGraph&, bool)> setUp; // valid or not
        QRect strip;                                  // where the title stands
    };
    // 400 x 300 at (0, 0): PlotRect (39, 26, 361, 261), h = 13
    const Case cases[] = {
        {"X - Min And/or Max Incorrect",
         [](TFastGraph& g, bool valid) {
             // With the default Min of 1, a Max of 1 leaves an empty range.
             g.XAxis.Max = valid ? 100 : 1;
             g.XAxis.Title = "X - Min And/or Max Incorrect";
         },
         QRect(0, 261 + 21, 400, 13)},
        {"Y - Min And/or Max Incorrect",
         [](TFastGraph& g, bool valid) {
             g.YAxis.Log = true;
             // A logarithmic axis cannot start below zero.
             g.YAxis.Min = valid ? 1 : -1;
             g.YAxis.Title = "Y - Min And/or Max Incorrect";
         },
         QRect(39 - 35, 0, 15, 300)},
        {"Y2 - Min And/or Max Incorrect",
         [](TFastGraph& g, bool valid) {
             // A Min of 20 lies above the default Max of 10.
             g.Y2Axis.Min = valid ? 1 : 20;
             g.Y2Axis.Title = "Y2 - Min And/or Max Incorrect";
         },
         QRect(361 + 21, 0, 15, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TFastGraph valid, invalid;
        c.setUp(valid, true);
        c.setUp(invalid, false);
        invalid.XAxis.Title = invalid.YAxis.Title = invalid.Y2Axis.Title = "not shown";
        c.setUp(invalid, false);
        const QImage a = RenderImage(valid, 400, 300);
        const QImage b = RenderImage(invalid, 400, 300);
        EXPECT_EQ(a.copy(c.strip), b.copy(c.strip));
        // Two blank strips would also be equal, so some black text is required.
        EXPECT_GT(CountColour(b, c.strip, qRgb(0, 0, 0)), 20);
        EXPECT_NE(a, b); // the ticks are gone
    }
}

TEST(ChartRender, LogAxisWithoutPositiveValuesDrawsNoLine) {
    TFastGraph g;
    g.YAxis.Log = true;
    g.YAxis.Autoscale = true;
    g.XAxis.Min = 0;
    g.XAxis.Max = 10;
    g.Series[1].Visible = true;
    // Values run from 0 down to -10, so autoscaling finds nothing positive for a logarithmic range
    // and leaves the axis with limits that AxisValid rejects.
    for (int i = 0; i <= 10; ++i)
        g.AddPoint(1, i, -i);
    const QImage img = RenderImage(g, 400, 300);
    EXPECT_FALSE(AxisValid(g.YAxis.Min, g.YAxis.Max, true));
    EXPECT_EQ(CountColour(img, img.rect(), Rgb(clRed)), 0);
}

TEST(ChartRender, SeriesOnAValidAxisStillDrawnWhenAnotherIsInvalid) {
    TFastGraph g;
    Fixed(g);
    g.Y2Axis.Min = 50; // invalid
    g.AddPoint(1, 1, 1);
    g.AddPoint(1, 9, 9);
    g.Series[2].Visible = true;
    g.Series[2].Axis = 1;
    g.AddPoint(2, 1, 1);
    g.AddPoint(2, 9, 9);
    const QImage img = RenderImage(g, 400, 300);
    // The diagonal spans 8 of 10 units on a plot 322 pixels wide, about 257 columns, so 200 shows
    // that most of the line is there.
    EXPECT_GT(CountColour(img, img.rect(), Rgb(clRed)), 200);
    EXPECT_EQ(CountColour(img, img.rect(), Rgb(clBlue)), 0);
}

TEST(ChartRender, AxisNumbersOtherThanZeroDrawAgainstY2) {
    TFastGraph g;
    Fixed(g);
    g.Y2Axis.Min = 0;
    g.Y2Axis.Max = 100;
    // The value 2 stands for any number other than 0, which must select Y2 and not Y.
    g.Series[1].Axis = 2;
    g.AddPoint(1, 2, 50); // outside the Y range, inside the Y2 range
    g.AddPoint(1, 8, 50);
    const QImage img = RenderImage(g, 400, 300);
    const ValueMap m = ValueMap::FromChart(g, g.Y2Axis, 0, 0);
    const int row = static_cast<int>(m.YToPixel(50));
    const int x0 = static_cast<int>(m.XToPixel(2)), x1 = static_cast<int>(m.XToPixel(8));
    EXPECT_EQ(CountColour(img, QRect(QPoint(x0, row), QPoint(x1, row)), Rgb(clRed)), x1 - x0 + 1);
}

TEST(ChartRender, TextColours) {
    TFastGraph g;
    g.LineColor = clBlue;
    g.FontColor = 0x008080; // X labels and chart title
    g.XAxis.TitleColor = clRed;
    g.YAxis.TitleColor = clGreen;
    g.Y2Axis.TitleColor = 0x800080;
    g.Title = "TITLE";
    const QImage img = RenderImage(g, 400, 300);
    // 400 x 300: PlotRect (39, 26, 361, 261)
    EXPECT_GT(CountShades(img, QRect(0, 261 + 19, 400, 16), Rgb(clRed)), 10);    // X title
    EXPECT_GT(CountShades(img, QRect(0, 261 + 6, 400, 12), Rgb(0x008080)), 10);  // X labels
    EXPECT_GT(CountShades(img, QRect(0, 0, 400, 24), Rgb(0x008080)), 10);        // chart title
    EXPECT_GT(CountShades(img, QRect(4, 0, 15, 300), Rgb(clGreen)), 10);         // Y title
    EXPECT_GT(CountShades(img, QRect(20, 30, 15, 220), Rgb(clBlue)), 10);        // Y labels
    EXPECT_GT(CountShades(img, QRect(361 + 21, 0, 15, 300), Rgb(0x800080)), 10); // Y2 title
    EXPECT_GT(CountShades(img, QRect(361 + 6, 30, 15, 220), Rgb(clBlue)), 10);   // Y2 labels
    EXPECT_EQ(CountColour(img, QRect(361 + 6, 30, 15, 220), Rgb(clRed)), 0);
}

TEST(ChartRender, LabelledY2TicksStayInLineColourWithGrid) {
    TFastGraph g;
    // A grid colour different from LineColor lets pixels tell the tick from the grid line that
    // continues it.
    g.GridColor = clGreen;
    g.Y2Axis.Grid = true;
    g.Y2Axis.Min = 0;
    g.Y2Axis.Max = 10;
    const QImage img = RenderImage(g, 400, 300);
    const ValueMap m = ValueMap::FromChart(g, g.Y2Axis, 0, 0);
    const int py = static_cast<int>(m.YToPixel(4)); // a labelled tick (step 1 or 2)
    // The tick runs from the frame to h div 3 = 4 pixels right of it, where
    // the grid line starts.
    for (int x = 362; x <= 364; ++x)
        EXPECT_EQ(img.pixel(x, py), Rgb(clBlack)) << x;
    // Allows the line a row either way, and just over 50 of 300 columns are enough, so a broken
    // line passes too.
    EXPECT_GT(CountColour(img, QRect(45, py - 1, 300, 3), Rgb(clGreen)), 50);
}

TEST(ChartRender, CentredAxisLines) {
    TFastGraph g;
    g.XAxis.Centered = g.YAxis.Centered = true;
    g.XAxis.Visible = g.YAxis.Visible = g.Y2Axis.Visible = false;
    g.Title.clear();
    const QImage img = RenderImage(g, 300, 200);
    const TPlotRect r = g.PlotRect;
    // With PlotRect (3, 26, 297, 197) integer division gives yc = 26 + 85 = 111 and xc = 150.
    const int yc = r.Top + (r.Bottom - r.Top) / 2, xc = (r.Left + r.Right) / 2;
    // Starting 3 pixels inside each end keeps the two-pixel frame, also black, out of the count.
    EXPECT_EQ(CountColour(img, QRect(r.Left + 3, yc, r.Right - r.Left - 6, 1), Rgb(clBlack)),
              r.Right - r.Left - 6);
    EXPECT_EQ(CountColour(img, QRect(xc, r.Top + 3, 1, r.Bottom - r.Top - 6), Rgb(clBlack)),
              r.Bottom - r.Top - 6);
}

TEST(ChartRender, OnAfterPaintFiresForEveryTarget) {
    TFastGraph g;
    g.resize(300, 200);
    int calls = 0;
    TPlotRect seen;
    g.OnAfterPaint = [&](TFastGraph* sender) {
        EXPECT_EQ(sender, &g);
        seen = sender->PlotRect;
        ++calls;
    };
    // The origin (20, 30) does not enter PlotRect: right is 500 - 39 and bottom 400 - 39.
    RenderImage(g, 500, 400, 20, 30, QSize(600, 500));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, (TPlotRect{39, 26, 461, 361}));
    g.Repaint();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, (TPlotRect{39, 26, 260, 160}));
}

TEST(ChartRender, CharacterHeightFollowsTheResolution) {
    TFastGraph g;
    QImage img(800, 600, QImage::Format_RGB32);
    img.setDotsPerMeterX(7874); // 200 dpi
    img.setDotsPerMeterY(7874);
    QPainter p(&img);
    g.Render(p, 0, 0, 800, 600);
    // Top is twice the character height; the 26 seen in the other tests is twice the 13 that 10
    // points give at 96 dpi.
    EXPECT_EQ(g.PlotRect.Top, 2 * 28); // 10 points at 200 dpi: 27.8, rounded
    // A painter scaled to 0.1 mm units sees 254 units per inch.
    QImage page(1000, 1000, QImage::Format_RGB32);
    QPainter q(&page);
    // 254 painter units now cover 96 pixels, one inch at 96 dpi, so 10 points come to 10 * 254 /
    // 72 = 35.3 units, rounded to 35.
    q.scale(96 / 254.0, 96 / 254.0);
    g.Render(q, 0, 0, 2000, 2000);
    EXPECT_EQ(g.PlotRect.Top, 2 * 35);
}

} // namespace
