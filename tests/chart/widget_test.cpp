// The control: back buffer, immediate repaint, drawing on the picture on
// screen between renderings (plain and XOR), which every rendering wipes.
#include "chart/fastgraph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Counts the positions at which the two pictures differ in colour. The loops run over the size of
// a, so b must be at least as large.
int Differences(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Each test starts with a new chart of 300 x 200 that has been rendered once; it then draws on the
// buffer and compares it with that first rendering.
class ChartWidget : public testing::Test {
  protected:
    void SetUp() override {
        g.resize(300, 200);
        g.Repaint();
        // copy() gives the reference its own pixels, so later drawing on the buffer leaves it as
        // it is.
        picture = g.Canvas().copy();
    }
    TFastGraph g;
    QImage picture;
};

TEST_F(ChartWidget, BufferHasTheControlSizeAndTheChartOnePixelIn) {
    EXPECT_EQ(picture.size(), QSize(300, 200));
    EXPECT_EQ(g.PlotRect, (TPlotRect{39, 26, 260, 160}));
    // The frame's corner pixel lies at PlotRect + (1, 1) on screen.
    EXPECT_EQ(picture.pixel(40, 27), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(41, 28), qRgb(255, 255, 255));
}

TEST_F(ChartWidget, XorLineTwiceRestores) {
    const int x = 150;
    g.XorLine(x, g.PlotRect.Bottom, x, g.PlotRect.Top);
    const QImage once = g.Canvas().copy();
    // Both end points belong to the line: rows 26 to 160 make 160 - 26 + 1 = 135 pixels. Inverting
    // changes a pixel whatever its colour, so what lies under the line does not affect the count.
    EXPECT_EQ(Differences(picture, once), g.PlotRect.Bottom - g.PlotRect.Top + 1);
    EXPECT_EQ(once.pixel(x, 100), qRgb(0, 0, 0)); // white inverted
    EXPECT_EQ(qAlpha(once.pixel(x, 100)), 255);
    g.XorLine(x, g.PlotRect.Bottom, x, g.PlotRect.Top);
    EXPECT_EQ(g.Canvas(), picture);
}

TEST_F(ChartWidget, XorRectangleInvertsItsAreaAndTwiceRestores) {
    g.XorRectangle(100, 26, 140, 159);
    // The right and bottom edges are left out: 140 - 100 = 40 columns and 159 - 26 = 133 rows,
    // with (139, 158) as the last inverted pixel.
    EXPECT_EQ(Differences(picture, g.Canvas()), 40 * 133);
    EXPECT_EQ(g.Canvas().pixel(139, 158), qRgb(0, 0, 0));
    EXPECT_EQ(g.Canvas().pixel(140, 158), picture.pixel(140, 158));
    g.XorRectangle(140, 159, 100, 26); // corners in either order
    EXPECT_EQ(g.Canvas(), picture);
}

TEST_F(ChartWidget, RenderingWipesDrawing) {
    g.XorLine(150, 30, 150, 150);
    g.DrawOnCanvas([](QPainter& p) { p.fillRect(10, 10, 5, 5, Qt::red); });
    // Without this check the test would also pass if neither call had drawn anything.
    EXPECT_NE(g.Canvas(), picture);
    g.Repaint();
    EXPECT_EQ(g.Canvas(), picture);
}

TEST_F(ChartWidget, PaintEventShowsTheBufferWithTheDrawing) {
    g.show();
    // The paint events caused by show() are handled first, so they do not add to the count taken
    // below.
    QApplication::processEvents();
    g.XorLine(150, 30, 150, 150);
    const int paints = g.PaintCount();
    // QImage's == compares the formats too, hence the conversion to the buffer's RGB32.
    const QImage shown = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(g.PaintCount(), paints); // shown without rendering again
    EXPECT_EQ(shown, g.Canvas());
    EXPECT_EQ(shown.pixel(150, 100), qRgb(0, 0, 0));
}

TEST_F(ChartWidget, AfterPaintDrawsOnTheScreenWhateverTheTarget) {
    int calls = 0;
    g.OnAfterPaint = [&](TFastGraph* sender) {
        ++calls;
        // The square starts at x = 10 in the first call and at x = 20 in the second, so pixels 11
        // and 21 tell which call drew.
        sender->DrawOnCanvas([&](QPainter& p) { p.fillRect(10 * calls, 5, 3, 3, Qt::red); });
    };
    g.Repaint(); // on screen: drawn onto the rendering itself
    EXPECT_EQ(g.Canvas().pixel(11, 6), qRgb(255, 0, 0));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // Rendering into another painter calls the handler as well, but DrawOnCanvas still goes to
        // the chart's own buffer and not to p.
        g.Render(p, 0, 0, 300, 200);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(g.Canvas().pixel(21, 6), qRgb(255, 0, 0)); // on the screen
    EXPECT_NE(image.pixel(21, 6), qRgb(255, 0, 0));      // not in the image
}

TEST_F(ChartWidget, InvalidateRendersAtTheNextPaint) {
    g.show();
    QApplication::processEvents();
    const int paints = g.PaintCount();
    g.BackgroundColor = clYellow; // a plain field: nothing happens yet
    g.Invalidate();
    // Invalidate only asks for a paint; the rendering waits for the event loop, which then does it
    // once.
    EXPECT_EQ(g.PaintCount(), paints);
    QApplication::processEvents();
    EXPECT_EQ(g.PaintCount(), paints + 1);
    EXPECT_EQ(g.Canvas().pixel(100, 100), qRgb(255, 255, 0));
}

TEST_F(ChartWidget, ResizeRendersForTheNewSize) {
    g.resize(655, 446);
    g.Repaint();
    EXPECT_EQ(g.Canvas().size(), QSize(655, 446));
    // Right and bottom keep 40 pixels to the control's edge, 655 - 40 = 615 and 446 - 40 = 406,
    // while left and top stay the same.
    EXPECT_EQ(g.PlotRect, (TPlotRect{39, 26, 615, 406}));
}

TEST_F(ChartWidget, MouseEventsInControlPixels) {
    g.show();
    QApplication::processEvents();
    std::vector<std::string> seen;
    g.OnMouseDown = [&](TFastGraph* s, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        EXPECT_EQ(s, &g);
        // The comparison prints as 1 or 0, so "down 1" stands for the left button.
        seen.push_back("down " + std::to_string(b == Qt::LeftButton) + " " + std::to_string(x) + "," +
                       std::to_string(y));
    };
    g.OnMouseMove = [&](TFastGraph*, Qt::KeyboardModifiers, int x, int y) {
        seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    g.OnMouseUp = [&](TFastGraph*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        seen.push_back("up " + std::to_string(b == Qt::RightButton) + " " + std::to_string(x) + "," +
                       std::to_string(y));
    };
    QTest::mouseMove(&g, QPoint(50, 60));
    QTest::mousePress(&g, Qt::LeftButton, {}, QPoint(70, 80));
    QTest::mouseRelease(&g, Qt::RightButton, {}, QPoint(90, 100));
    // Only the first and the last two entries are compared, so additional moves in between do no
    // harm.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "move 50,60");
    EXPECT_EQ(seen[seen.size() - 2], "down 1 70,80");
    EXPECT_EQ(seen.back(), "up 1 90,100");
}

} // namespace
