#pragma once
// TFastGraph: the program's chart control, a thin widget around one chart
// model. The model's data are its own public members (a TFastGraph is a
// ChartModel); the widget adds the back buffer, painting, mouse events and
// drawing on the picture on screen.

#include "chart/chartexport.h"
#include "chart/chartmodel.h"
#include "chart/pens.h"

#include <QImage>
#include <QWidget>

#include <functional>

class TFastGraph : public QWidget, public ChartModel {
    Q_OBJECT
  public:
    explicit TFastGraph(QWidget* parent = nullptr);
    ~TFastGraph() override;

    // Fired at the end of every Render of this chart, whatever the target, with this chart.
    std::function<void(TFastGraph*)> OnAfterPaint;
    // Mouse events in control pixels; moves arrive with and without a button.
    std::function<void(TFastGraph*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> OnMouseDown;
    std::function<void(TFastGraph*, Qt::KeyboardModifiers, int X, int Y)> OnMouseMove;
    std::function<void(TFastGraph*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> OnMouseUp;

    // ---- Picture export (chartexport.h) at the control's size ----
    // The chart rendered afresh into an enhanced metafile (whatever the
    // extension), a 24-bit BMP, or a JPEG of quality 75. Throw EInOutError;
    // the old file stays when writing fails.
    void SaveToMetafile(const QString& FileName);
    void SaveToBitmap(const QString& FileName);
    void SaveToJpeg(const QString& FileName);
    // The picture of that kind, at the widget's size.
    void SavePicture(PictureKind kind, const QString& FileName);

    // ---- The control ----
    // Renders into the back buffer now (origin (1, 1), one pixel less than the
    // control) and shows it at once.
    void Repaint();
    // Renders at the next paint event.
    void Invalidate();

    // The picture on screen, the size of the control at the screen's device
    // pixel ratio: what the last rendering left plus what was drawn on it
    // since. Every rendering wipes such drawing.
    const QImage& Canvas() const { return buffer_; }
    // Draws on the picture on screen in control pixels, then shows it. Inside
    // OnAfterPaint of an on-screen render it draws onto that rendering.
    void DrawOnCanvas(const std::function<void(QPainter&)>& draw);
    // XOR drawing (white, so drawing the same twice restores the picture):
    // a one-pixel line including both end points, and the inversion of the
    // rectangle's area from (l, t) up to but excluding (r, b).
    void XorLine(int x1, int y1, int x2, int y2);
    void XorRectangle(int l, int t, int r, int b);

    // How many renderings went into the back buffer (for tests and diagnostics).
    int PaintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Renders into the back buffer.
    void Paint();
    void EnsureBuffer();

    QImage buffer_;
    bool bufferValid_ = false;
    QPainter* canvasPainter_ = nullptr; // the painter of an on-screen render in progress
    int paintCount_ = 0;
};
