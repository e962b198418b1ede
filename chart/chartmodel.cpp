/*
 * Holds the logic that keeps a chart's points, extents and axes in step. Changes to a point list
 * raise its revision, and Index rebuilds the drawing index only when that revision differs from
 * the one it was built for. The property setters store a value and then reach the view's OnChange
 * hook through NotifyChanged, except for the comment lines. The series operations change data
 * without notifying, so a caller can add many points and request one repaint at the end.
 */
#include "chart/chartmodel.h"

#include "chart/seriesindex.h"

#include <algorithm>
#include <cmath>

// ---- Points and series ----

TFastPointList::TFastPointList() = default;
// Defined here because destroying the unique_ptr needs the complete SeriesIndex, which the header
// only declares.
TFastPointList::~TFastPointList() = default;
TFastPointList::TFastPointList(const TFastPointList& other) : points_(other.points_) {}

TFastPointList& TFastPointList::operator=(const TFastPointList& other) {
    if (this != &other) {
        points_ = other.points_;
        // Counts on from this list's own revision rather than copying the other's, so an index
        // built for the old points cannot pass as current.
        ++revision_;
    }
    return *this;
}

const SeriesIndex& TFastPointList::Index() const {
    // The null test is needed for a new list: its revision and indexRevision_ are both 0 and would
    // otherwise look up to date.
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
        // A number sorts before a NaN, and two NaNs count as equal. Points with equal X may change
        // their relative order, as std::sort is not stable.
        if (an || bn) return !an && bn;
        return a.X < b.X;
    });
}

void TFastSeries::CopyPointsFrom(const TFastSeries& other) {
    Points = other.Points;
    XMax = other.XMax;
    XMin = other.XMin;
    XMinPos = other.XMinPos;
    YMax = other.YMax;
    YMin = other.YMin;
    YMinPos = other.YMinPos;
}

// Starts the extents inverted, so the first point replaces them: after (-2, 5), XMin and XMax are
// both -2, YMinPos is 5 and XMinPos stays 1e301.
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
    ChartModel* const own = Graph;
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
    if (Graph) Graph->NotifyChanged();
}

void tfastaxis::SetTitle(const QString& title) {
    Title = title.left(ChartModel::MaxTitleLength);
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

ChartModel::ChartModel() {
    XAxis.Title = QStringLiteral("X-axis");
    YAxis.Title = QStringLiteral("Y-axis");
    Y2Axis.Title = QStringLiteral("Y2-axis");
    Y2Axis.Max = 10;
    const TColor firstColors[] = {clRed, clBlue, clGreen, clYellow};
    for (int n = 1; n <= 4; ++n)
        Series[n].Color = firstColors[n - 1];
}

ChartModel::~ChartModel() {
    ClearAll();
}

void ChartModel::SetTitle(const QString& title) {
    Title = title.left(MaxTitleLength);
    NotifyChanged();
}
void ChartModel::SetTitleFontSize(std::int32_t size) {
    TitleFontSize = size;
    NotifyChanged();
}
void ChartModel::SetShowPoints(bool v) {
    ShowPoints = v;
    NotifyChanged();
}
void ChartModel::SetLineColor(TColor c) {
    LineColor = c;
    NotifyChanged();
}
void ChartModel::SetBackgroundColor(TColor c) {
    BackgroundColor = c;
    NotifyChanged();
}
void ChartModel::SetGridColor(TColor c) {
    GridColor = c;
    NotifyChanged();
}
void ChartModel::SetComments(const QStringList& lines) {
    Comments = lines;
}

static bool ValidSeries(int n) {
    return n >= 1 && n <= kSeriesCount;
}

void ChartModel::AddPoint(int series, double x, double y) {
    // Tested first because Series[] throws for a number outside 1..25, while the series operations
    // ignore it.
    if (!ValidSeries(series)) return;
    TFastSeries& s = Series[series];
    s.Points.Append(x, y);
    s.Widen(x, y);
}

void ChartModel::SortSeries(int series) {
    if (ValidSeries(series)) Series[series].Points.SortByX();
}

void ChartModel::ClearSeries(int series) {
    if (!ValidSeries(series)) return;
    Series[series].Points.Release();
    Series[series].ResetExtents();
}

void ChartModel::ClearAll() {
    for (int n = 1; n <= kSeriesCount; ++n)
        ClearSeries(n);
}
