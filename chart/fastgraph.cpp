#include "chart/fastgraph.h"

#include "chart/seriesindex.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

QColor ToQColor(TColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQColor(const QColor& c) {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

// ---- Points and series ----

TFastPointList::TFastPointList() = default;
TFastPointList::~TFastPointList() = default;
TFastPointList::TFastPointList(const TFastPointList& other) : points_(other.points_) {}

TFastPointList& TFastPointList::operator=(const TFastPointList& other) {
    if (this != &other) {
        points_ = other.points_;
        ++revision_;
    }
    return *this;
}

const SeriesIndex& TFastPointList::Index() const {
    if (!index_ || indexRevision_ != revision_) {
        if (!index_) index_ = std::make_unique<SeriesIndex>();
        index_->Build(points_.data(), points_.size());
        indexRevision_ = revision_;
    }
    return *index_;
}

void TFastPointList::SortByX() {
    ++revision_;
    // Ascending X; points whose X is not a number go to the end, so the order
    // stays a proper one whatever the data.
    std::sort(points_.begin(), points_.end(), [](const TFastPoint& a, const TFastPoint& b) {
        const bool an = std::isnan(a.X), bn = std::isnan(b.X);
        if (an || bn) return !an && bn;
        return a.X < b.X;
    });
}

void TFastSeries::ResetExtents() {
    XMax = -1e301;
    XMin = 1e301;
    XMinPos = 1e301;
    YMax = -1e301;
    YMin = 1e301;
    YMinPos = 1e301;
}

// ---- Axis ----

tfastaxis& tfastaxis::operator=(const tfastaxis& other) {
    if (this == &other) return *this;
    TFastGraph* const own = Graph;
    Title = other.Title;
    Min = other.Min;
    Max = other.Max;
    LogMin = other.LogMin;
    LogMax = other.LogMax;
    MajorStep = other.MajorStep;
    MinorStep = other.MinorStep;
    Scale = other.Scale;
    FirstTick = other.FirstTick;
    Log = other.Log;
    Autoscale = other.Autoscale;
    Grid = other.Grid;
    Centered = other.Centered;
    Visible = other.Visible;
    TitleColor = other.TitleColor;
    Graph = own;
    return *this;
}

void tfastaxis::Changed() {
    if (Graph) Graph->Invalidate();
}

void tfastaxis::SetTitle(const QString& title) {
    Title = title.left(TFastGraph::MaxTitleLength);
    Changed();
}
void tfastaxis::SetMin(double v) {
    Min = v;
    Changed();
}
void tfastaxis::SetMax(double v) {
    Max = v;
    Changed();
}
void tfastaxis::SetLog(bool v) {
    Log = v;
    Changed();
}
void tfastaxis::SetAutoscale(bool v) {
    Autoscale = v;
    Changed();
}
void tfastaxis::SetGrid(bool v) {
    Grid = v;
    Changed();
}
void tfastaxis::SetCentered(bool v) {
    Centered = v;
    Changed();
}
void tfastaxis::SetVisible(bool v) {
    Visible = v;
    Changed();
}
void tfastaxis::SetTitleColor(TColor v) {
    TitleColor = v;
    Changed();
}

// ---- Chart model ----

TFastGraph::TFastGraph(QWidget* parent) : QWidget(parent) {
    setFont(QFont(QStringLiteral("Arial"), 10));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    XAxis.Title = QStringLiteral("X-axis");
    YAxis.Title = QStringLiteral("Y-axis");
    Y2Axis.Title = QStringLiteral("Y2-axis");
    Y2Axis.Max = 10;
    const TColor firstColors[] = {clRed, clBlue, clGreen, clYellow};
    for (int n = 1; n <= 4; ++n)
        Series[n].Color = firstColors[n - 1];
}

TFastGraph::~TFastGraph() {
    ClearAll();
}

void TFastGraph::SetTitle(const QString& title) {
    Title = title.left(MaxTitleLength);
    Invalidate();
}
void TFastGraph::SetTitleFontSize(std::int32_t size) {
    TitleFontSize = size;
    Invalidate();
}
void TFastGraph::SetShowPoints(bool v) {
    ShowPoints = v;
    Invalidate();
}
void TFastGraph::SetLineColor(TColor c) {
    LineColor = c;
    Invalidate();
}
void TFastGraph::SetBackgroundColor(TColor c) {
    BackgroundColor = c;
    Invalidate();
}
void TFastGraph::SetGridColor(TColor c) {
    GridColor = c;
    Invalidate();
}
void TFastGraph::SetComments(const QStringList& lines) {
    Comments = lines;
}

static bool ValidSeries(int n) {
    return n >= 1 && n <= kSeriesCount;
}

void TFastGraph::AddPoint(int series, double x, double y) {
    if (!ValidSeries(series)) return;
    TFastSeries& s = Series[series];
    s.Points.Append(x, y);
    // Negated comparisons for the minima: a NaN replaces a minimum, never a maximum.
    if (!(y >= s.YMin)) s.YMin = y;
    if (y > s.YMax) s.YMax = y;
    if (!(x >= s.XMin)) s.XMin = x;
    if (x > s.XMax) s.XMax = x;
    if (!(x >= s.XMinPos) && x > 0) s.XMinPos = x;
    if (!(y >= s.YMinPos) && y > 0) s.YMinPos = y;
}

void TFastGraph::SortSeries(int series) {
    if (ValidSeries(series)) Series[series].Points.SortByX();
}

void TFastGraph::ClearSeries(int series) {
    if (!ValidSeries(series)) return;
    Series[series].Points.Release();
    Series[series].ResetExtents();
}

void TFastGraph::ClearAll() {
    for (int n = 1; n <= kSeriesCount; ++n)
        ClearSeries(n);
}

// ---- The control ----

// The back buffer has the screen's resolution (device pixels), so the chart
// stays sharp on a scaled display; everything draws on it in control pixels.
void TFastGraph::EnsureBuffer() {
    const qreal ratio = devicePixelRatioF();
    const QSize size(std::max(width(), 1), std::max(height(), 1));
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
    bufferValid_ = true;
    ++paintCount_;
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
    p.drawImage(r, buffer_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

void TFastGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bufferValid_ = false;
}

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
