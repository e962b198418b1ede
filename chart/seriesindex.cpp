#include "chart/seriesindex.h"

#include "chart/chartmodel.h"

#include <cmath>

void SeriesIndex::Build(const TFastPoint* points, std::size_t count) {
    sorted_ = true;
    for (std::size_t i = 0; i < count && sorted_; ++i) {
        if (std::isnan(points[i].X) || (i > 0 && points[i].X < points[i - 1].X)) sorted_ = false;
    }
    levels_.clear();
    // Level 0 from the points, each further level from the one below, while
    // a level has more than one block.
    std::vector<YSummary> level((count + kFan - 1) / kFan);
    for (std::size_t i = 0; i < count; ++i)
        level[i / kFan].Add(points[i].Y);
    while (!level.empty()) {
        const std::size_t n = level.size();
        levels_.push_back(std::move(level));
        if (n <= 1) break;
        const std::vector<YSummary>& below = levels_.back();
        level.assign((n + kFan - 1) / kFan, YSummary{});
        for (std::size_t i = 0; i < n; ++i)
            level[i / kFan].Merge(below[i]);
    }
}

YSummary SeriesIndex::Query(const TFastPoint* points, std::size_t from, std::size_t to) const {
    YSummary s;
    // Partial blocks at both ends point by point, then level by level the
    // partial groups of blocks, then what remains at the top level.
    std::size_t lo = from, hi = to;
    while (lo < hi && lo % kFan != 0)
        s.Add(points[lo++].Y);
    while (hi > lo && hi % kFan != 0)
        s.Add(points[--hi].Y);
    lo /= kFan;
    hi /= kFan;
    for (std::size_t level = 0; level < levels_.size() && lo < hi; ++level) {
        const std::vector<YSummary>& blocks = levels_[level];
        if (level + 1 == levels_.size()) {
            while (lo < hi)
                s.Merge(blocks[lo++]);
            break;
        }
        while (lo < hi && lo % kFan != 0)
            s.Merge(blocks[lo++]);
        while (hi > lo && hi % kFan != 0)
            s.Merge(blocks[--hi]);
        lo /= kFan;
        hi /= kFan;
    }
    return s;
}
