// The control on a display scaled to 200 % (run with QT_SCALE_FACTOR=2): its
// back buffer has the screen's resolution, so lines and text are drawn with
// twice the pixels instead of being enlarged from a picture of control size.
#include "chart/fastgraph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

namespace {

// Share of 2 x 2 pixel blocks whose pixels differ; a picture enlarged from
// half the size has none.
double MixedBlocks(const QImage& image) {
    int mixed = 0, blocks = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb a = image.pixel(x, y);
            ++blocks;
            mixed +=
                a != image.pixel(x + 1, y) || a != image.pixel(x, y + 1) || a != image.pixel(x + 1, y + 1);
        }
    return static_cast<double>(mixed) / blocks;
}

TEST(ChartOnScaledDisplay, BufferHasTheScreensResolutionAndTheSameLayout) {
    TFastGraph g;
    g.resize(300, 200);
    g.show();
    ASSERT_EQ(g.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    for (int i = 0; i <= 100; ++i)
        g.AddPoint(1, i, i * i);
    g.Repaint();
    const QImage& canvas = g.Canvas();
    EXPECT_EQ(canvas.size(), QSize(600, 400));
    EXPECT_EQ(canvas.devicePixelRatio(), 2.0);
    // the layout is in control pixels, as at 100 %
    EXPECT_EQ(g.PlotRect, (TPlotRect{39, 26, 260, 160}));
    EXPECT_EQ(canvas.pixel(2 * 40, 2 * 27), qRgb(0, 0, 0)); // the frame's corner
    EXPECT_GT(MixedBlocks(canvas), 0.002);
    // what the screen shows is the buffer, pixel for pixel
    const QImage shown = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.size(), QSize(600, 400));
    EXPECT_EQ(shown, canvas.convertToFormat(QImage::Format_RGB32));
}

} // namespace
