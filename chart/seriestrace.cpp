#include "chart/seriestrace.h"

#include "chart/axis.h"
#include "chart/seriesindex.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

bool SeriesMapping::Map(double x, double y, QPoint& pixel) const {
    if (XLog && !(x > 0)) return false;
    if (YLog && !(y > 0)) return false;
    const double ux = AxisUnit(x, XLog), uy = AxisUnit(y, YLog);
    // Negated tests: a value that is not a number lifts the pen too.
    if (!(ux >= XLo && ux <= XHi) || !(uy >= YLo && uy <= YHi)) return false;
    pixel = QPoint(static_cast<int>(RoundEven((ux - XLo) * XScale) + XOrigin),
                   static_cast<int>(YOrigin - RoundEven((uy - YLo) * YScale)));
    return true;
}

namespace {

void EndRun(Polylines& out, std::size_t& runStart, bool& penDown) {
    if (penDown && out.Points.size() - runStart < 2)
        out.Points.resize(runStart); // a single vertex draws nothing
    else if (penDown)
        out.RunStarts.push_back(runStart);
    penDown = false;
}

// Collects consecutive drawable points of one pixel column and emits the
// vertices that draw the same: first, the two extremes, last.
class ColumnReducer {
  public:
    explicit ColumnReducer(Polylines& out) : out_(out) {}

    void Point(int px, int py) {
        if (open_ && px == px_) {
            ++count_;
            top_ = std::min(top_, py);
            bottom_ = std::max(bottom_, py);
            last_ = py;
            return;
        }
        Flush();
        if (!penDown_) {
            runStart_ = out_.Points.size();
            penDown_ = true;
        }
        open_ = true;
        px_ = px;
        first_ = top_ = bottom_ = last_ = py;
        count_ = 1;
    }

    // A whole column of drawable points: first and last, top and bottom pixel.
    void Column(int px, int first, int top, int bottom, int last, std::size_t count) {
        Point(px, first);
        top_ = std::min(top_, top);
        bottom_ = std::max(bottom_, bottom);
        last_ = last;
        count_ += count - 1;
    }

    void PenUp() {
        Flush();
        EndRun(out_, runStart_, penDown_);
    }

  private:
    void Emit(int py) {
        const QPoint p(px_, py);
        if (out_.Points.size() > runStart_ && out_.Points.back() == p) return;
        out_.Points.push_back(p);
    }

    void Flush() {
        if (!open_) return;
        open_ = false;
        const std::size_t before = out_.Points.size();
        const bool hadVertex = before > runStart_;
        Emit(first_);
        if (first_ - top_ <= bottom_ - first_) {
            Emit(top_);
            Emit(bottom_);
        } else {
            Emit(bottom_);
            Emit(top_);
        }
        Emit(last_);
        // Several points on one pixel still draw that pixel, as their
        // zero-length segments do.
        if (!hadVertex && count_ > 1 && out_.Points.size() - runStart_ == 1)
            out_.Points.push_back(out_.Points.back());
    }

    Polylines& out_;
    bool penDown_ = false;
    bool open_ = false;
    std::size_t runStart_ = 0;
    int px_ = 0, first_ = 0, top_ = 0, bottom_ = 0, last_ = 0;
    std::size_t count_ = 0;
};

void StreamRange(const TFastPoint* p, std::size_t from, std::size_t to, const SeriesMapping& m,
                 ColumnReducer& r) {
    QPoint q;
    for (std::size_t i = from; i < to; ++i) {
        if (m.Map(p[i].X, p[i].Y, q))
            r.Point(q.x(), q.y());
        else
            r.PenUp();
    }
}

// Columns with at most this many points are read point by point.
constexpr std::size_t kSmallColumn = 8;

void TraceSorted(const TFastPointList& points, const SeriesMapping& m, ColumnReducer& r) {
    const TFastPoint* p = points.data();
    const std::size_t n = points.size();
    // The points with x in range form one stretch [a, b) of a sorted series.
    auto below = [&](std::size_t i) { return (m.XLog && !(p[i].X > 0)) || AxisUnit(p[i].X, m.XLog) < m.XLo; };
    auto inside = [&](std::size_t i) { return !(AxisUnit(p[i].X, m.XLog) > m.XHi); };
    std::size_t a = 0, b = n;
    {
        std::size_t lo = 0, hi = n;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            below(mid) ? lo = mid + 1 : hi = mid;
        }
        a = lo;
        hi = n;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            inside(mid) ? lo = mid + 1 : hi = mid;
        }
        b = lo;
    }
    auto column = [&](std::size_t i) { return RoundEven((AxisUnit(p[i].X, m.XLog) - m.XLo) * m.XScale); };
    const SeriesIndex& index = points.Index();
    const bool yLog = m.YLog;
    std::size_t i = a;
    std::size_t previous = 0; // points in the previous column: the guess for this one
    while (i < b) {
        const std::int64_t c = column(i);
        auto inColumn = [&](std::size_t k) { return column(k) <= c; };
        // End of the column: near the guess first, then galloping away from
        // it, then bisection; the points are read near where the answer lies.
        std::size_t lo = i + 1, hi = b;
        const std::size_t guess = std::clamp(i + previous, i + 1, b);
        if (guess == b || !inColumn(guess)) {
            hi = guess;
            for (std::size_t step = 1;; step *= 2) {
                const std::size_t k = hi - i > step ? hi - step : i;
                if (k == i || inColumn(k)) {
                    lo = k + 1;
                    break;
                }
                hi = k;
            }
        } else {
            lo = guess + 1;
            for (std::size_t step = 1;; step *= 2) {
                const std::size_t k = lo + step - 1;
                if (k >= b) {
                    hi = b;
                    break;
                }
                if (!inColumn(k)) {
                    hi = k;
                    break;
                }
                lo = k + 1;
            }
        }
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            inColumn(mid) ? lo = mid + 1 : hi = mid;
        }
        const std::size_t j = lo;
        bool clean = false;
        YSummary s;
        if (j - i > kSmallColumn) {
            s = index.Query(p, i, j);
            clean = !s.HasNaN && (!yLog || s.Min > 0) && AxisUnit(s.Min, yLog) >= m.YLo &&
                    AxisUnit(s.Max, yLog) <= m.YHi;
        }
        if (clean) {
            auto py = [&](double y) {
                return static_cast<int>(m.YOrigin - RoundEven((AxisUnit(y, yLog) - m.YLo) * m.YScale));
            };
            r.Column(static_cast<int>(c + m.XOrigin), py(p[i].Y), py(s.Max), py(s.Min), py(p[j - 1].Y),
                     j - i);
        } else {
            StreamRange(p, i, j, m, r);
        }
        previous = j - i;
        i = j;
    }
}

} // namespace

void DrawSegments(QPainter& painter, const Polylines& lines) {
    std::vector<QPoint> pairs;
    pairs.reserve(2 * lines.Points.size());
    for (std::size_t r = 0; r < lines.RunCount(); ++r) {
        const QPoint* p = lines.Points.data() + lines.RunStarts[r];
        for (std::size_t k = 1; k < lines.RunSize(r); ++k) {
            pairs.push_back(p[k - 1]);
            pairs.push_back(p[k]);
        }
    }
    painter.drawLines(pairs.data(), static_cast<int>(pairs.size() / 2));
}

void TraceAll(const TFastPointList& points, const SeriesMapping& m, Polylines& out) {
    out.Clear();
    std::size_t runStart = 0;
    bool penDown = false;
    QPoint q;
    for (const TFastPoint& p : points) {
        if (!m.Map(p.X, p.Y, q)) {
            EndRun(out, runStart, penDown);
            continue;
        }
        if (!penDown) {
            runStart = out.Points.size();
            penDown = true;
        }
        out.Points.push_back(q);
    }
    EndRun(out, runStart, penDown);
}

void TraceReduced(const TFastPointList& points, const SeriesMapping& m, Polylines& out) {
    out.Clear();
    ColumnReducer r(out);
    // Columns follow the order of the points only on a sorted series mapped
    // left to right.
    if (m.XScale > 0 && points.Index().Sorted())
        TraceSorted(points, m, r);
    else
        StreamRange(points.data(), 0, points.size(), m, r);
    r.PenUp();
}
