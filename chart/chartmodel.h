#pragma once
// ChartModel: the data of one chart, without any widget. A chart title, three
// axes (X at the bottom, Y on the left, Y2 on the right), 25 numbered series
// of (x, y) points, overlay curves and free comment lines. Render (below)
// draws all of it into any painter and rectangle: a view's back buffer, an
// image, a printer, a PDF or a metafile. TFastGraph (fastgraph.h) is the
// widget that shows one.
//
// The model and its diagram files need Qt Core only (library qv_chartmodel);
// Render, the pens and the picture exports are in qv_chartrender (Qt Gui), so
// that programs that draw nothing do not load Qt Gui.

#include "chart/pointalloc.h"
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFont;
class QPainter;
class ChartModel;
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
    // Widens the extents by one point as AddPoint does.
    void Widen(double x, double y) {
        // Negated comparisons for the minima: a NaN replaces a minimum, never a maximum.
        if (!(y >= YMin)) YMin = y;
        if (y > YMax) YMax = y;
        if (!(x >= XMin)) XMin = x;
        if (x > XMax) XMax = x;
        if (!(x >= XMinPos) && x > 0) XMinPos = x;
        if (!(y >= YMinPos) && y > 0) YMinPos = y;
    }
    // Points and extents of another series; the look stays.
    void CopyPointsFrom(const TFastSeries& other);
};

// One axis of a chart. The fields are read and written directly (a render
// writes Min/Max and the working values that way, a loader its settings); the
// Set... methods store a setting and tell the chart it changed, so that a view
// showing it repaints.
class tfastaxis {
  public:
    explicit tfastaxis(ChartModel* graph) : Graph(graph) {}
    // Copies the settings and working values; the axis stays with its own chart.
    tfastaxis& operator=(const tfastaxis& other);
    tfastaxis(const tfastaxis&) = delete;

    ChartModel* Graph;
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

class ChartModel {
  public:
    static constexpr const char* VersionText = "FastGraph v1.0f";
    static constexpr int MaxTitleLength = 80;
    static constexpr int MaxFormatTagLength = 6;

    ChartModel();
    virtual ~ChartModel();
    // The axes and the hooks point at this chart: a model is not copied.
    ChartModel(const ChartModel&) = delete;
    ChartModel& operator=(const ChartModel&) = delete;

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
    // The plot area of the last render.
    TPlotRect PlotRect;
    TFastSeriesArray Series;
    // Drawn after the series; never saved.
    std::vector<TFastOverlay> Overlays;
    // The chart font (tick labels and axis titles; the title takes its family
    // at TitleFontSize); Arial 10 points while unset. A view sets its own.
    std::shared_ptr<const QFont> Font;

    // Set by a view: OnChange when a setter changed something worth a repaint,
    // OnRendered at the end of every Render of this chart, whatever the target.
    std::function<void()> OnChange;
    std::function<void()> OnRendered;
    void NotifyChanged() {
        if (OnChange) OnChange();
    }

    // Property setters: store the value and request a repaint.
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

    // Draws the chart as ::Render below does (render.cpp, qv_chartrender).
    void Render(QPainter& painter, int L0, int T0, int W, int H);

    // The binary diagram file (diagramfile.cpp): SaveToFile writes it through
    // a temporary file renamed over the target; LoadFromFile clears the
    // series, reads the file and requests a repaint. Both throw EInOutError.
    void SaveToFile(const QString& FileName) const;
    void LoadFromFile(const QString& FileName);
};

// Draws the whole chart into the rectangle (L0, T0, W, H) of the painter's
// device, publishes PlotRect and the axes' working values, autoscales, and
// fires OnRendered. In qv_chartrender.
void Render(QPainter& painter, ChartModel& chart, int L0, int T0, int W, int H);
