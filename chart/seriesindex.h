#pragma once
// Drawing index of one series: whether its points are sorted by X, and
// minimum/maximum summaries of Y over blocks of points, so that the extremes
// of any index range come out without reading every point. Built once per
// change of the points; reading it costs O(log n) per range.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

struct TFastPoint;

// Extremes of Y over a set of points. NaN values take no part in the extremes
// but are noted.
struct YSummary {
    double Min = std::numeric_limits<double>::infinity();
    double Max = -std::numeric_limits<double>::infinity();
    double MinPos = std::numeric_limits<double>::infinity(); // smallest y > 0
    bool HasNaN = false;

    void Add(double y) {
        if (y != y) {
            HasNaN = true;
            return;
        }
        if (y < Min) Min = y;
        if (y > Max) Max = y;
        if (y > 0 && y < MinPos) MinPos = y;
    }
    void Merge(const YSummary& o) {
        if (o.Min < Min) Min = o.Min;
        if (o.Max > Max) Max = o.Max;
        if (o.MinPos < MinPos) MinPos = o.MinPos;
        HasNaN = HasNaN || o.HasNaN;
    }
};

class SeriesIndex {
  public:
    void Build(const TFastPoint* points, std::size_t count);
    // X ascending (equal neighbours allowed) and no X is NaN.
    bool Sorted() const { return sorted_; }
    // Summary of the Y of points [from, to) of the points the index was built on.
    YSummary Query(const TFastPoint* points, std::size_t from, std::size_t to) const;

    static constexpr std::size_t kFan = 16;

  private:
    bool sorted_ = true;
    // levels_[k][i] summarises the points [i * kFan^(k+1), (i + 1) * kFan^(k+1)).
    std::vector<std::vector<YSummary>> levels_;
};
