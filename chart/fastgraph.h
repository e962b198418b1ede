#pragma once
// TFastGraph: the program's chart control. A chart title, three axes (X at the
// bottom, Y on the left, Y2 on the right), 25 numbered series of (x, y) points
// and free comment lines. Render draws all of it into any painter and
// rectangle: the control's own back buffer, an image, a printer or a metafile.

#include "chart/pointalloc.h"
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TFastGraph;
class SeriesIndex;

// A colour as 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

// Pen style codes of a series line.
enum TPenStyle : std::uint8_t {
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psClear = 5,
    psInsideFrame = 6,
};

struct TFastPoint {
    double X;
    double Y;
};
static_assert(sizeof(TFastPoint) == 16, "a point is X then Y, 16 bytes");

// The points of one series, contiguous, in the order they were added (or
// sorted). Reads through the const accessors; every non-const access counts as
// a change, so the drawing index of the series is rebuilt before the next
// render. Take a non-const reference afresh for each change.
class TFastPointList {
  public:
    TFastPointList();
    ~TFastPointList();
    TFastPointList(const TFastPointList& other);
    TFastPointList& operator=(const TFastPointList& other);

    std::size_t size() const { return points_.size(); }
    int Count() const { return static_cast<int>(points_.size()); }
    bool empty() const { return points_.empty(); }
    const TFastPoint& operator[](std::size_t i) const { return points_[i]; }
    TFastPoint& operator[](std::size_t i) {
        ++revision_;
        return points_[i];
    }
    const TFastPoint* data() const { return points_.data(); }
    using Storage = std::vector<TFastPoint, LargePageAllocator<TFastPoint>>;
    Storage::const_iterator begin() const { return points_.begin(); }
    Storage::const_iterator end() const { return points_.end(); }

    // Changes the Y of point i in place.
    void SetY(std::size_t i, double y) {
        ++revision_;
        points_[i].Y = y;
    }
    // Appends without touching any extents (AddPoint keeps them; a loader
    // takes them from its file).
    void Append(double x, double y) {
        ++revision_;
        points_.push_back({x, y});
    }
    void reserve(std::size_t n) { points_.reserve(n); }
    // Releases all points, capacity included.
    void Release() {
        ++revision_;
        Storage().swap(points_);
    }
    void SortByX();

    // Counts changes; the drawing index compares it with the one it was built for.
    std::uint64_t Revision() const { return revision_; }
    // The drawing index of the current points, rebuilt here when they changed.
    const SeriesIndex& Index() const;

  private:
    Storage points_;
    std::uint64_t revision_ = 0;
    mutable std::unique_ptr<SeriesIndex> index_;
    mutable std::uint64_t indexRevision_ = 0;
};

struct TFastSeries {
    TFastPointList Points;
    bool Visible = false;
    std::int32_t Axis = 0; // 0: YAxis, any other value: Y2Axis (autoscale: 1 only)
    TColor Color = clBlack;
    std::uint8_t Style = psSolid;
    std::int32_t Width = 1;
    // Extents of all points added since the last clear; only AddPoint widens them.
    double XMax = -1e301;
    double XMin = 1e301;
    double XMinPos = 1e301;
    double YMax = -1e301;
    double YMin = 1e301;
    double YMinPos = 1e301;

    void ResetExtents();
};

// One axis of a chart. The fields are read and written directly (a render
// writes Min/Max and the working values that way, a loader its settings); the
// Set... methods store a setting and request a repaint of the chart.
class tfastaxis {
  public:
    explicit tfastaxis(TFastGraph* graph) : Graph(graph) {}
    // Copies the settings and working values; the axis stays with its own chart.
    tfastaxis& operator=(const tfastaxis& other);
    tfastaxis(const tfastaxis&) = delete;

    TFastGraph* Graph;
    QString Title;
    double Min = 1;
    double Max = 100;
    // Working values of the last render
    double LogMin = 0;
    double LogMax = 0;
    double MajorStep = 0;
    double MinorStep = 0;
    double Scale = 0;
    double FirstTick = 0;
    // Settings
    bool Log = false;
    bool Autoscale = false;
    bool Grid = false;
    bool Centered = false;
    bool Visible = true;
    TColor TitleColor = clBlack;

    void SetTitle(const QString& title); // cut to 80 characters
    void SetMin(double v);
    void SetMax(double v);
    void SetLog(bool v);
    void SetAutoscale(bool v);
    void SetGrid(bool v);
    void SetCentered(bool v);
    void SetVisible(bool v);
    void SetTitleColor(TColor v);

  private:
    void Changed();
};

// The plot area of the last render, relative to the origin it was given.
struct TPlotRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TPlotRect&) const = default;
};

constexpr int kSeriesCount = 25;

// A curve drawn over the numbered series, for a result computed from them (a
// fitted model). It belongs to no diagram file and no autoscale, and it is
// drawn only while the points of its data series are still those it was
// made from (their revision).
struct TFastOverlay {
    TFastSeries Curve;
    int DataSeries = 1;
    std::uint64_t DataRevision = 0;
};

// Series 1..25; a number outside that range throws std::out_of_range.
class TFastSeriesArray {
  public:
    TFastSeries& operator[](int n) { return items_.at(Slot(n)); }
    const TFastSeries& operator[](int n) const { return items_.at(Slot(n)); }

  private:
    static std::size_t Slot(int n) { return n >= 1 ? static_cast<std::size_t>(n - 1) : kSeriesCount; }
    std::array<TFastSeries, kSeriesCount> items_;
};

class TFastGraph : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* VersionText = "FastGraph v1.0f";
    static constexpr int MaxTitleLength = 80;
    static constexpr int MaxFormatTagLength = 6;

    explicit TFastGraph(QWidget* parent = nullptr);
    ~TFastGraph() override;

    // ---- Model ----
    QString Title = VersionText; // at most 80 characters
    std::int32_t TitleFontSize = 16;
    tfastaxis XAxis{this};
    tfastaxis YAxis{this};
    tfastaxis Y2Axis{this};
    bool ShowPoints = false;
    TColor BackgroundColor = clWhite;
    TColor LineColor = clBlack;
    TColor GridColor = clGray;
    // Colour of the chart font: the X tick labels and the chart title.
    TColor FontColor = clBlack;
    // Free comment lines, kept in diagram files and never drawn.
    QStringList Comments;
    QString FormatTag = QStringLiteral("FG1.0f"); // at most 6 characters
    TPlotRect PlotRect;
    TFastSeriesArray Series;
    // Drawn after the series; never saved.
    std::vector<TFastOverlay> Overlays;

    // Fired at the end of every Render, whatever the target, with this chart.
    std::function<void(TFastGraph*)> OnAfterPaint;
    // Mouse events in control pixels; moves arrive with and without a button.
    std::function<void(TFastGraph*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> OnMouseDown;
    std::function<void(TFastGraph*, Qt::KeyboardModifiers, int X, int Y)> OnMouseMove;
    std::function<void(TFastGraph*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> OnMouseUp;

    // Property setters: store the value and request a repaint (asynchronous).
    void SetTitle(const QString& title); // cut to 80 characters
    void SetTitleFontSize(std::int32_t size);
    void SetShowPoints(bool v);
    void SetLineColor(TColor c);
    void SetBackgroundColor(TColor c);
    void SetGridColor(TColor c);
    // Replaces the comment lines by a copy; no repaint.
    void SetComments(const QStringList& lines);

    // Series operations (numbers 1..25; other numbers are ignored). None repaints.
    void AddPoint(int series, double x, double y);
    void SortSeries(int series);
    void ClearSeries(int series);
    void ClearAll();

    // ---- Rendering ----
    // Draws the whole chart into the rectangle (L0, T0, W, H) of the painter's
    // device, publishes PlotRect and the axes' working values, autoscales, and
    // fires OnAfterPaint.
    void Render(QPainter& painter, int L0, int T0, int W, int H);

    // ---- Diagram file and picture export (diagramfile.cpp, chartexport.cpp) ----
    // The binary diagram file: SaveToFile writes it through a temporary file
    // renamed over the target; LoadFromFile clears the series, reads the file
    // and requests a repaint. Both throw EInOutError.
    void SaveToFile(const QString& FileName) const;
    void LoadFromFile(const QString& FileName);
    // The chart rendered afresh at the control's size into an enhanced
    // metafile (whatever the extension), a 24-bit BMP, or a JPEG of quality 75.
    // Throw EInOutError; the old file stays when writing fails.
    void SaveToMetafile(const QString& FileName);
    void SaveToBitmap(const QString& FileName);
    void SaveToJpeg(const QString& FileName);
    // ---- end of diagram file and picture export ----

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
