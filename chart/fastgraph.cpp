/*
 * Shows a chart through an off-screen image. Invalidate() marks the image stale, the next
 * paintEvent() has Paint() render it anew, and otherwise exposed areas are just copied from it.
 * XOR overlays are drawn straight into the image without marking it stale, so drawing one a second
 * time removes it. Mouse events go out through callbacks, and saving is handed to
 * SaveChartPicture().
 */
#include "chart/fastgraph.h"

#include "chart/chartexport.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TFastGraph::TFastGraph(QWidget* parent) : QWidget(parent) {
    setFont(QFont(QStringLiteral("Arial"), 10));
    Font = std::make_shared<const QFont>(font());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    OnChange = [this] { Invalidate(); };
    OnRendered = [this] {
        if (OnAfterPaint) OnAfterPaint(this);
    };
}

TFastGraph::~TFastGraph() {
    // Both hooks capture this, so they are dropped before the rest of the object is torn down.
    OnChange = nullptr;
    OnRendered = nullptr;
}

void TFastGraph::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The chart draws with the control's font.
    if (event->type() == QEvent::FontChange) Font = std::make_shared<const QFont>(font());
}

// ---- The control ----

// The back buffer has the screen's resolution (device pixels), so the chart
// stays sharp on a scaled display; everything draws on it in control pixels.
void TFastGraph::EnsureBuffer() {
    const qreal ratio = devicePixelRatioF();
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    // Compares rounded sizes: 101 pixels at ratio 1.5 need 152 device pixels, which read back as
    // 101.33. An exact comparison would rebuild the buffer on every call.
    if (buffer_.deviceIndependentSize().toSize() != size || buffer_.devicePixelRatio() != ratio) {
        buffer_ = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
        buffer_.setDevicePixelRatio(ratio);
        bufferValid_ = false;
    }
}

void TFastGraph::Paint() {
    EnsureBuffer();
    // The panel's own background first, then the chart one pixel in.
    buffer_.fill(palette().color(QPalette::Window));
    QPainter p(&buffer_);
    canvasPainter_ = &p;
    // Set before rendering, so that an Invalidate() during Render() stays in force.
    bufferValid_ = true;
    ++paintCount_;
    // Clears canvasPainter_ even if Render() throws, and before the painter it points to is
    // destroyed.
    struct Reset {
        QPainter*& ptr;
        ~Reset() { ptr = nullptr; }
    } reset{canvasPainter_};
    Render(p, 1, 1, width() - 1, height() - 1);
}

void TFastGraph::Repaint() {
    Paint();
    repaint();
}

void TFastGraph::Invalidate() {
    bufferValid_ = false;
    update();
}

void TFastGraph::paintEvent(QPaintEvent* event) {
    EnsureBuffer();
    if (!bufferValid_) Paint();
    QPainter p(this);
    const QRect r = event->rect();
    const qreal ratio = buffer_.devicePixelRatio();
    // The source is in device pixels: at ratio 1.5, x = 10 is read from 15.
    p.drawImage(r, buffer_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

void TFastGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bufferValid_ = false;
}

// During a render the active painter is reused, as an image can't have two painters at once.
// Otherwise the buffer is drawn on directly, and the overlay lasts until the next Paint().
void TFastGraph::DrawOnCanvas(const std::function<void(QPainter&)>& draw) {
    if (canvasPainter_) {
        // Inside an on-screen render: draw onto it with a fresh painter state.
        canvasPainter_->save();
        canvasPainter_->resetTransform();
        canvasPainter_->setClipping(false);
        draw(*canvasPainter_);
        canvasPainter_->restore();
        return;
    }
    EnsureBuffer();
    {
        QPainter p(&buffer_);
        draw(p);
    }
    update();
}

void TFastGraph::XorLine(int x1, int y1, int x2, int y2) {
    DrawOnCanvas([&](QPainter& p) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Blended edge pixels would not cancel out on the second drawing; whole white ones do:
        // 0x30 becomes 0xCF, then 0x30 again.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(x1, y1, x2, y2);
    });
}

void TFastGraph::XorRectangle(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    DrawOnCanvas([&](QPainter& p) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // The right and bottom edges are exclusive: 10 to 20 fills pixels 10 to 19, and equal
        // edges fill nothing.
        p.fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), Qt::white);
    });
}

void TFastGraph::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OnMouseDown) OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TFastGraph::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OnMouseMove) OnMouseMove(this, event->modifiers(), p.x(), p.y());
}

void TFastGraph::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OnMouseUp) OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TFastGraph::SaveToMetafile(const QString& FileName) {
    SavePicture(PictureKind::Metafile, FileName);
}

void TFastGraph::SaveToBitmap(const QString& FileName) {
    SavePicture(PictureKind::Bitmap, FileName);
}

void TFastGraph::SaveToJpeg(const QString& FileName) {
    SavePicture(PictureKind::Jpeg, FileName);
}

void TFastGraph::SavePicture(PictureKind kind, const QString& FileName) {
    // The size is in control pixels, not the buffer's device pixels.
    SaveChartPicture(*this, kind, FileName, QSize(width(), height()));
}
