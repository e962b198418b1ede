#include "chart/seriesindex.h"

#include "chart/fastgraph.h"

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
    std::size_t i = from;
    while (i < to) {
        // The largest block that starts at i and ends within the range.
        std::size_t size = 1;
        std::size_t level = 0; // summary level + 1; 0 means a single point
        while (level < levels_.size() && i % (size * kFan) == 0 && i + size * kFan <= to) {
            size *= kFan;
            ++level;
        }
        if (level == 0)
            s.Add(points[i].Y);
        else
            s.Merge(levels_[level - 1][i / size]);
        i += size;
    }
    return s;
}
