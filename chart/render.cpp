// Render: the whole chart into a painter and rectangle. Background, plot
// rectangle, autoscale, the three axes, centred axis lines, the series, the
// frame and the title, then the chart's OnRendered.
#include "chart/axis.h"
#include "chart/chartmodel.h"
#include "chart/pens.h"
#include "chart/seriestrace.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Up turns a text by -90 degrees and Down by 90. DrawText also uses it to decide whether a text is
// kept inside along x or along y.
enum class Rotation { None, Up, Down };

// Relies on the codes of the broken styles forming one run from psDash to psDashDotDot.
bool IsBroken(std::uint8_t style) {
    return style >= psDash && style <= psDashDotDot;
}

// One rendering of a chart, done by Run, whose steps depend on their order. The fonts give the
// character height h_, and the plot rectangle is computed from it. Drawing the axes leaves Scale,
// LogMin and LogMax in the model and the validity flags here, and the series are mapped with
// these. r_ is relative to the chart's corner, so L0_ and T0_ are added wherever something is
// drawn.
class ChartRenderer {
  public:
    ChartRenderer(ChartModel& g, QPainter& p, int L0, int T0, int W, int H)
        : g_(g), p_(p), L0_(L0), T0_(T0), W_(W), H_(H) {}

    void Run() {
        SetUpFonts();
        g_.PlotRect = ComputePlotRect(g_.XAxis, g_.YAxis, g_.Y2Axis, W_, H_, h_);
        r_ = g_.PlotRect;
        bg_ = ToQColor(g_.BackgroundColor);

        // Background over the whole area
        p_.setPen(QPen(bg_, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p_.setBrush(bg_);
        p_.drawRect(QRectF(L0_, T0_, W_, H_));
        p_.setBrush(Qt::NoBrush);

        // Has to precede the axes, because DrawAxis derives scale and ticks from Min and Max.
        if (g_.XAxis.Autoscale || g_.YAxis.Autoscale || g_.Y2Axis.Autoscale)
            ComputeAutoscale(g_.XAxis, g_.YAxis, g_.Y2Axis, g_.Series);

        // The flag is false for a hidden axis as well as for an invalid range. A hidden axis skips
        // DrawAxis and keeps an old Scale, which DrawSeries does not use because it tests the flag
        // first.
        xValid_ = g_.XAxis.Visible && DrawAxis(g_.XAxis, Kind::X);
        yValid_ = g_.YAxis.Visible && DrawAxis(g_.YAxis, Kind::Y);
        y2Valid_ = g_.Y2Axis.Visible && DrawAxis(g_.Y2Axis, Kind::Y2);

        DrawCentredLines();
        // Series are numbered from 1; element 0 is not drawn.
        for (int n = 1; n <= kSeriesCount; ++n)
            DrawSeries(g_.Series[n]);
        // An overlay is drawn only while its series still has the revision the overlay recorded;
        // after a change of the points it is skipped, but stays in the list. The range test comes
        // first because it guards the index into Series.
        for (const TFastOverlay& o : g_.Overlays)
            if (o.DataSeries >= 1 && o.DataSeries <= kSeriesCount &&
                g_.Series[o.DataSeries].Points.Revision() == o.DataRevision)
                DrawSeries(o.Curve, true);

        // Frame, both corners included
        p_.setBrush(Qt::NoBrush);
        p_.setPen(QPen(ToQColor(g_.LineColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p_.drawRect(QRectF(L0_ + r_.Left, T0_ + r_.Top, r_.Right - r_.Left, r_.Bottom - r_.Top));

        // Chart title
        DrawText(titleFont_, L0_ + W_ / 2, T0_ + r_.Top - hT_ - h_ / 2, Rotation::None, g_.Title,
                 ToQColor(g_.FontColor));
    }

  private:
    enum class Kind { X, Y, Y2 };

    void SetUpFonts() {
        // Character height from the font's points and the resolution of the
        // target, in the painter's units. The scale of a high-resolution
        // screen buffer is not the painter's own.
        const QTransform t = p_.combinedTransform();
        // The length of the transformed vertical unit vector, so a rotated painter still gives its
        // true scale. On a screen buffer of pixel ratio 2 without further scaling this is 2, and
        // the division below brings it back to 1.
        double scaleY = std::hypot(t.m12(), t.m22());
        if (p_.device()) scaleY /= p_.device()->devicePixelRatio();
        if (!(scaleY > 0)) scaleY = 1;
        const double dpiY = (p_.device() ? p_.device()->logicalDpiY() : 96) / scaleY;
        const QFont base = g_.Font ? *g_.Font : QFont(QStringLiteral("Arial"), 10);
        // At 96 dpi a 10 point font gives 13.33, so 13 pixels. A font whose size was set in pixels
        // reports -1 points and takes the other branch.
        h_ = base.pointSizeF() > 0 ? static_cast<int>(RoundEven(base.pointSizeF() * dpiY / 72))
                                   : base.pixelSize();
        h_ = std::max(h_, 1);
        font_ = base;
        // The font is fixed in pixels so that the text has the same height h_ that the layout
        // calculates with.
        font_.setPixelSize(h_);
        hT_ = std::max(static_cast<int>(RoundEven(g_.TitleFontSize * dpiY / 72)), 1);
        titleFont_ = base;
        titleFont_.setPixelSize(hT_);
    }

    // Text centred on x with its top edge at y (in its own direction when
    // rotated), on an opaque background. A text kept inside is moved along
    // its direction so that the chart's border does not cut it.
    void DrawText(const QFont& font, int x, int y, Rotation rot, const QString& text, const QColor& color,
                  bool keepInside = false) {
        // Font, pen, translation and rotation all change below; restore() keeps them from reaching
        // the next drawing step.
        p_.save();
        p_.setFont(font);
        const QFontMetrics fm = p_.fontMetrics();
        const int w = fm.horizontalAdvance(text);
        if (keepInside) {
            // the pixels the text covers along its direction: from c - before to c + after
            const int before = rot == Rotation::Up ? w - w / 2 : w / 2;
            // Upward text runs towards smaller y, so for an odd width the larger half lies before
            // the centre: 15 pixels split into 8 before and 7 after, and the other way round for
            // the other directions.
            const int after = w - before;
            // A reference to the parameter, so the clamping below moves the text itself.
            int& c = rot == Rotation::None ? x : y;
            const int low = (rot == Rotation::None ? L0_ : T0_) + 1;
            const int high = (rot == Rotation::None ? L0_ + W_ : T0_ + H_) - 1;
            // With pixels 1 to 299 allowed, a text 40 wide centred at 290 moves to 279. If the
            // text is longer than the space, the outer max wins and the low end stays at the
            // border.
            c = std::max(std::min(c, high - after), low + before);
        }
        // Translate first, then rotate: x and y stay in the painter's coordinates, while the box
        // below is laid out in the text's own direction.
        p_.translate(x, y);
        if (rot == Rotation::Up)
            p_.rotate(-90);
        else if (rot == Rotation::Down)
            p_.rotate(90);
        const QRect box(-(w / 2), 0, w, fm.height());
        p_.fillRect(box, bg_);
        p_.setPen(color);
        // drawText places the baseline, so the ascent is added to bring the top of the text to the
        // top of the box.
        p_.drawText(box.left(), fm.ascent(), text);
        p_.restore();
    }

    void Line(const QPen& pen, int x1, int y1, int x2, int y2) {
        p_.setPen(pen);
        p_.drawLine(x1, y1, x2, y2);
    }

    Rotation RotationOf(Kind k) const {
        return k == Kind::X ? Rotation::None : (k == Kind::Y ? Rotation::Up : Rotation::Down);
    }

    // The title normally stands beyond the tick labels. With a centred axis the labels move to the
    // middle of the plot, so the title can go closer to the edge. The second Y axis has no centred
    // position.
    QPoint TitlePosition(const tfastaxis& a, Kind k) const {
        switch (k) {
        case Kind::X:
            return {L0_ + W_ / 2, a.Centered ? T0_ + r_.Bottom : T0_ + r_.Bottom + (3 * h_) / 2};
        case Kind::Y:
            return {a.Centered ? L0_ + r_.Left - h_ - 3
                               : L0_ + r_.Left - static_cast<int>(RoundEven(2.7 * h_)),
                    T0_ + H_ / 2};
        case Kind::Y2:
            break;
        }
        return {L0_ + r_.Right + static_cast<int>(RoundEven(2.7 * h_)), T0_ + H_ / 2};
    }

    // Draws one visible axis; returns whether its range was valid.
    bool DrawAxis(tfastaxis& a, Kind k) {
        const bool valid = AxisValid(a.Min, a.Max, a.Log);
        const QPoint title = TitlePosition(a, k);
        // The message takes the title's place. Returning here leaves Scale and the steps at their
        // old values, and the false result keeps the series of this axis from being drawn.
        if (!valid) {
            // Indexed by Kind, so the order must follow that enum.
            static const char* const messages[] = {"X - Min And/or Max Incorrect",
                                                   "Y - Min And/or Max Incorrect",
                                                   "Y2 - Min And/or Max Incorrect"};
            DrawText(font_, title.x(), title.y(), RotationOf(k),
                     QString::fromLatin1(messages[static_cast<int>(k)]), ToQColor(a.TitleColor));
            return false;
        }
        const bool vertical = k != Kind::X;
        const int extent = vertical ? r_.Bottom - r_.Top : r_.Right - r_.Left;
        a.Scale = AxisScale(a.Min, a.Max, a.Log, extent);
        // Only reached with a valid range. The ticks and the series mapping work with these
        // exponents: 0.04 to 110000 becomes about -1.398 to 5.041.
        if (a.Log) {
            a.LogMin = std::log10(a.Min);
            a.LogMax = std::log10(a.Max);
        }
        // Origin is the pixel of the axis minimum. On vertical axes that is the bottom, since
        // values grow upwards and pixels downwards; Low and High are the smaller and larger pixel
        // in either case.
        TickAxis where;
        where.Vertical = vertical;
        where.Origin = vertical ? T0_ + r_.Bottom : L0_ + r_.Left;
        where.Low = vertical ? T0_ + r_.Top : L0_ + r_.Left;
        where.High = vertical ? T0_ + r_.Bottom : L0_ + r_.Right;
        if (a.Log)
            DrawLogTicks(a, k, where);
        else
            DrawLinearTicks(a, k, where);
        DrawText(font_, title.x(), title.y(), RotationOf(k), a.Title, ToQColor(a.TitleColor));
        return true;
    }

    // The fixed coordinate of the axis line, from which ticks and labels are measured: a y for the
    // X axis, an x for the two Y axes. The second Y axis stays at the right edge.
    int AxisLine(const tfastaxis& a, Kind k) const {
        switch (k) {
        case Kind::X:
            return a.Centered ? T0_ + (r_.Top + r_.Bottom) / 2 : T0_ + r_.Bottom;
        case Kind::Y:
            return a.Centered ? L0_ + (r_.Left + r_.Right) / 2 : L0_ + r_.Left;
        case Kind::Y2:
            break;
        }
        return L0_ + r_.Right;
    }

    QColor LabelColor(Kind k) const { return k == Kind::X ? ToQColor(g_.FontColor) : ToQColor(g_.LineColor); }

    // A labelled tick or decade at pixel q with its grid line and label.
    void DrawLabelledTick(const tfastaxis& a, Kind k, int q, const QString& label, bool logDecade) {
        const int axis = AxisLine(a, k);
        const QPen tick = ChartPen(g_.LineColor, 2);
        const QPen grid = ChartPen(g_.GridColor, 1, psDot);
        const int t3 = h_ / 3;
        switch (k) {
        case Kind::X:
            // The grid line goes first, so that the label's opaque background covers it where they
            // cross, as with a centred axis. The tick is drawn on top of both.
            if (a.Grid) Line(grid, q, T0_ + r_.Bottom, q, T0_ + r_.Top);
            DrawText(font_, q, axis + h_ / 2, Rotation::None, label, LabelColor(k), true);
            Line(tick, q, axis + t3, q, axis);
            break;
        case Kind::Y:
            if (a.Grid) Line(grid, L0_ + r_.Left, q, L0_ + r_.Right, q);
            // In upward text the top edge faces left, so the letters extend from this x back
            // towards the axis. The second Y axis mirrors this with downward text.
            DrawText(font_, static_cast<int>(RoundEven(axis - 1.5 * h_)), q, Rotation::Up, label,
                     LabelColor(k), true);
            if (logDecade)
                Line(tick, axis, q, axis - t3, q);
            else
                Line(tick, axis - t3, q, axis, q);
            break;
        case Kind::Y2:
            DrawText(font_, axis + static_cast<int>(RoundEven(1.5 * h_)), q, Rotation::Down, label,
                     LabelColor(k), true);
            Line(tick, axis, q, axis + t3, q);
            // This grid line starts at the outer end of the tick, so it must come after nothing
            // but its own label and tick, which do not overlap it.
            if (a.Grid) Line(grid, axis + t3, q, L0_ + r_.Left, q);
            break;
        }
    }

    // Same layout as a labelled tick, but shorter, one pixel wide and without text. Grid lines are
    // still drawn, which sets these ticks apart from the linear ones of MinorTick.
    void SubDecadeTick(const tfastaxis& a, Kind k, int q) {
        const int axis = AxisLine(a, k);
        const QPen tick = ChartPen(g_.LineColor, 1);
        const QPen grid = ChartPen(g_.GridColor, 1, psDot);
        const int t4 = h_ / 4;
        switch (k) {
        case Kind::X:
            if (a.Grid) Line(grid, q, T0_ + r_.Bottom, q, T0_ + r_.Top);
            Line(tick, q, axis + t4, q, axis);
            break;
        case Kind::Y:
            if (a.Grid) Line(grid, L0_ + r_.Left, q, L0_ + r_.Right, q);
            Line(tick, axis - t4, q, axis, q);
            break;
        case Kind::Y2:
            Line(tick, axis, q, axis + t4, q);
            if (a.Grid) Line(grid, axis + t4, q, L0_ + r_.Left, q);
            break;
        }
    }

    void MinorTick(const tfastaxis& a, Kind k, int q) {
        const int axis = AxisLine(a, k);
        const QPen tick = ChartPen(g_.LineColor, 1);
        const int t4 = h_ / 4;
        switch (k) {
        case Kind::X:
            Line(tick, q, axis, q, axis + t4);
            break;
        case Kind::Y:
            Line(tick, axis, q, axis - t4 - 1, q);
            break;
        case Kind::Y2:
            Line(tick, axis, q, axis + t4, q);
            break;
        }
    }

    void DrawLinearTicks(tfastaxis& a, Kind k, const TickAxis& where) {
        // Measured for the painter's device, so that the width fits the resolution the labels are
        // drawn at.
        const QFontMetrics fm(font_, p_.device());
        const int labelWidth = fm.horizontalAdvance(ProbeText(a.Min, a.Max));
        // The label width counts on vertical axes too, because their labels are rotated and run
        // along the axis. The length passed is that of the whole chart, not of the plot rectangle.
        const TickSteps steps = ChooseTickSteps(k == Kind::X ? W_ : H_, labelWidth, a.Max - a.Min);
        const LinearTicks t = ComputeLinearTicks(a.Min, a.Max, a.Scale, steps, where);
        // The steps actually used are written back to the model.
        a.MajorStep = t.MajorStep;
        a.MinorStep = t.MinorStep;
        a.FirstTick = t.FirstMinorTick;
        for (const LabelledTick& tick : t.Major)
            DrawLabelledTick(a, k, tick.Pixel, TickText(tick.Value, t.Decimals), false);
        for (int q : t.Minor)
            MinorTick(a, k, q);
    }

    void DrawLogTicks(tfastaxis& a, Kind k, const TickAxis& where) {
        const LogTicks t = ComputeLogTicks(a.LogMin, a.LogMax, a.Scale, where);
        a.MajorStep = 1.0;
        a.FirstTick = t.FirstTick;
        for (const Decade& d : t.Decades) {
            // The sub-ticks are walked even when the decade itself is not drawn: in a range
            // starting at 0.04 the decade 0.01 lies outside, while 0.05 to 0.09 lie inside.
            if (d.Drawn) DrawLabelledTick(a, k, d.Pixel, DecadeText(d.Exponent), true);
            for (int q : d.Sub)
                SubDecadeTick(a, k, q);
        }
    }

    // Runs after all axes, so that the opaque backgrounds of centred labels leave no gaps in the
    // line.
    void DrawCentredLines() {
        const QPen pen = ChartPen(g_.LineColor, 2);
        if (g_.XAxis.Centered) {
            const int yc = T0_ + r_.Top + (r_.Bottom - r_.Top) / 2;
            Line(pen, L0_ + r_.Left, yc, L0_ + r_.Right, yc);
        }
        if (g_.YAxis.Centered) {
            const int xc = L0_ + (r_.Left + r_.Right) / 2;
            Line(pen, xc, T0_ + r_.Top, xc, T0_ + r_.Bottom);
        }
    }

    // Overlays are lines only, also where the series show their points.
    void DrawSeries(const TFastSeries& s, bool overlay = false) {
        if (!s.Visible || s.Points.empty()) return;
        // Axis 0 means the left Y axis; other values select the second one.
        const bool onY = s.Axis == 0;
        const tfastaxis& ya = onY ? g_.YAxis : g_.Y2Axis;
        // Nothing is drawn against an axis that is hidden or has no valid range.
        if (!xValid_ || !(onY ? yValid_ : y2Valid_)) return;
        // On a logarithmic axis the limits are exponents, and Scale was computed for the same
        // range by DrawAxis in this rendering. YOrigin is the bottom edge, where the axis minimum
        // lies.
        SeriesMapping m;
        m.XLog = g_.XAxis.Log;
        m.XLo = m.XLog ? g_.XAxis.LogMin : g_.XAxis.Min;
        m.XHi = m.XLog ? g_.XAxis.LogMax : g_.XAxis.Max;
        m.XScale = g_.XAxis.Scale;
        m.XOrigin = L0_ + r_.Left;
        m.YLog = ya.Log;
        m.YLo = m.YLog ? ya.LogMin : ya.Min;
        m.YHi = m.YLog ? ya.LogMax : ya.Max;
        m.YScale = ya.Scale;
        m.YOrigin = T0_ + r_.Bottom;

        const QPen pen = ChartPen(s.Color, s.Width, s.Style);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        if (g_.ShowPoints && !overlay) {
            DrawWithSquares(s, m, pen);
            return;
        }
        // The dash pattern runs on along the path, so leaving out points could shift it. The width
        // test matches ChartPen, which gives dashes only to one-pixel pens.
        if (IsBroken(s.Style) && s.Width <= 1)
            TraceAll(s.Points, m, lines_); // dashes follow every segment
        else
            TraceReduced(s.Points, m, lines_);
        DrawSegments(p_, lines_);
    }

    // Every point: its square, then the line to it.
    void DrawWithSquares(const TFastSeries& s, const SeriesMapping& m, const QPen& pen) {
        // With h_ at 13 this is 2, so the square reaches two pixels to each side of the point.
        const int sq = h_ / 6;
        bool penDown = false;
        QPoint prev, q;
        for (const TFastPoint& pt : s.Points) {
            if (!m.Map(pt.X, pt.Y, q)) {
                // A point that cannot be mapped breaks the line: the next good point gets its
                // square but no line back across the gap.
                penDown = false;
                continue;
            }
            p_.setPen(pen);
            // The fill hides the grid under the square. The connecting line is drawn afterwards
            // and so runs to the centres of both squares.
            p_.setBrush(bg_);
            p_.drawRect(QRect(q.x() - sq, q.y() - sq, 2 * sq, 2 * sq));
            p_.setBrush(Qt::NoBrush);
            if (penDown) p_.drawLine(prev, q);
            prev = q;
            penDown = true;
        }
    }

    ChartModel& g_;
    QPainter& p_;
    const int L0_, T0_, W_, H_;
    // The two heights are starting values only; SetUpFonts replaces them before anything is
    // measured.
    int h_ = 13;
    int hT_ = 21;
    QFont font_;
    QFont titleFont_;
    QColor bg_;
    TPlotRect r_;
    bool xValid_ = false, yValid_ = false, y2Valid_ = false;
    Polylines lines_;
};

} // namespace

void Render(QPainter& painter, ChartModel& chart, int L0, int T0, int W, int H) {
    painter.save();
    // The caller's painter may carry other settings, so those the chart depends on are set here,
    // inside save and restore. Without antialiasing, thin horizontal and vertical lines stay
    // sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBackgroundMode(Qt::TransparentMode);
    {
        ChartRenderer r(chart, painter, L0, T0, W, H);
        r.Run();
    }
    painter.restore();
    // Called after restore(), so a callback that draws with the same painter finds the caller's
    // settings and not the chart's.
    if (chart.OnRendered) chart.OnRendered();
}

// The body needs the leading :: to reach the free function, because inside the class the plain
// name finds this member.
void ChartModel::Render(QPainter& painter, int L0, int T0, int W, int H) {
    ::Render(painter, *this, L0, T0, W, H);
}
