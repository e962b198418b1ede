/*
 * Moves a measurement into four series of a chart and reads it back. ShowMeasurement fills the raw
 * pair and then calls ShowParameterPair, which derives the displayed pair from it; changing the
 * pair needs only that second step, because the raw traces stay. Point i of one trace belongs with
 * point i of its partner, and the way back depends on this. The chart does not mark the spot
 * point, so it is found again by its exact frequency.
 */
#include "measurement/measurementchart.h"

#include "chart/chartmodel.h"
#include "measurement/measurement.h"
#include "measurement/parameters.h"

#include <QString>
#include <algorithm>

namespace {

constexpr int kShownA = 1;
constexpr int kShownB = 2;
constexpr int kRawZ = 3;
constexpr int kRawTheta = 4;

int SeriesOf(Trace trace) {
    switch (trace) {
    case Trace::A:
        return kShownA;
    case Trace::B:
        return kShownB;
    case Trace::RawZ:
        return kRawZ;
    case Trace::RawTheta:
        return kRawTheta;
    }
    // Reached only by a value that is none of the enumerators, since the cases cover all four.
    return kShownA;
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void ApplyMeasurementChartStart(ChartModel& g) {
    g.BackgroundColor = clWhite;
    g.LineColor = clBlack;
    g.GridColor = clGray;
    for (tfastaxis* axis : {&g.XAxis, &g.YAxis, &g.Y2Axis}) {
        axis->Visible = true;
        axis->Grid = false;
    }
    g.YAxis.Autoscale = true;
    g.Y2Axis.Autoscale = true;
    const struct {
        int series;
        TColor color;
        int axis;
    } curves[] = {{kShownA, clRed, 0}, {kShownB, clBlue, 1}};
    for (const auto& c : curves) {
        TFastSeries& s = g.Series[c.series];
        s.Visible = true;
        s.Color = c.color;
        s.Axis = c.axis;
        s.Width = 2;
    }
}

void ShowMeasurement(ChartModel& g, const Measurement& m, const PairView& view) {
    for (const int n : {kShownA, kShownB, kRawZ, kRawTheta})
        g.ClearSeries(n);
    const std::vector<SpectrumPoint> points = PointsWithSpot(m);
    TFastSeries& z = g.Series[kRawZ];
    TFastSeries& theta = g.Series[kRawTheta];
    z.Points.reserve(points.size());
    theta.Points.reserve(points.size());
    for (const SpectrumPoint& p : points) {
        z.Points.Append(p.FrequencyKHz, p.ZOhm);
        z.Widen(p.FrequencyKHz, p.ZOhm);
        theta.Points.Append(p.FrequencyKHz, p.ThetaDeg);
        theta.Widen(p.FrequencyKHz, p.ThetaDeg);
    }
    g.SetTitle(m.Title);
    // Has to come last, because it derives the displayed pair from the raw traces just filled.
    ShowParameterPair(g, view);
}

void ShowParameterPair(ChartModel& g, const PairView& view) {
    g.ClearSeries(kShownA);
    g.ClearSeries(kShownB);
    const ParameterPair& row = ParameterRow(view.ParamIndex);
    g.YAxis.SetTitle(Utf8(AxisTitle(row.NameA, row.UnitA)));
    g.Y2Axis.SetTitle(Utf8(AxisTitle(row.NameB, row.UnitB)));
    const TFastPointList& z = g.Series[kRawZ].Points;
    const TFastPointList& theta = g.Series[kRawTheta].Points;
    // The shorter trace sets the count, so a point without a partner is left out and no index runs
    // past either list.
    const std::size_t n = std::min(z.size(), theta.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double f = z[i].X;
        // Local copies, because DeriveParameter takes both by reference and may replace a 0 in
        // them.
        double zi = z[i].Y;
        double thetai = theta[i].Y;
        const auto value = DeriveParameter(view.ParamIndex, f, zi, thetai, view.DistanceMM, view.AreaMM2);
        // A raw |Z| of 0 comes back as 1e-300, differs from the list and is written; 50 comes back
        // as 50 and is left alone.
        if (zi != z[i].Y) g.Series[kRawZ].Points.SetY(i, zi);
        if (thetai != theta[i].Y) g.Series[kRawTheta].Points.SetY(i, thetai);
        // A point without a result is skipped in both traces, which keeps them paired. For pair 21
        // with an area of 0 both displayed traces stay empty while the raw ones keep their points.
        if (value) {
            g.AddPoint(kShownA, f, value->A);
            g.AddPoint(kShownB, f, value->B);
        }
    }
}

namespace {

// The points of a trace pair, point i of one beside point i of the other.
std::vector<SpectrumPoint> PairPoints(const ChartModel& g, int first, int second) {
    // The frequency is taken from the first trace alone. The values are assigned by position, so
    // for a displayed pair ZOhm and ThetaDeg hold whatever its two quantities are.
    const TFastPointList& z = g.Series[first].Points;
    const TFastPointList& theta = g.Series[second].Points;
    std::vector<SpectrumPoint> points;
    const std::size_t n = std::min(z.size(), theta.size());
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({z[i].X, z[i].Y, theta[i].Y});
    return points;
}

} // namespace

Measurement MeasurementOfChart(const ChartModel& g, double spotKHz) {
    Measurement m;
    m.Title = g.Title;
    const bool raw = !g.Series[kRawZ].Points.empty();
    SeparateSpot(PairPoints(g, raw ? kRawZ : kShownA, raw ? kRawTheta : kShownB), spotKHz, m);
    return m;
}

std::optional<SpotReading> ShownSpot(const ChartModel& g, double spotKHz) {
    Measurement m;
    // The temporary measurement only receives the split; its spectrum is dropped. There is no
    // reading when either displayed value is 0 or not finite.
    SeparateSpot(PairPoints(g, kShownA, kShownB), spotKHz, m);
    return m.Spot;
}

std::span<const TFastPoint> TracePoints(const ChartModel& g, Trace trace) {
    const TFastPointList& p = g.Series[SeriesOf(trace)].Points;
    // The span views the list's own storage, so it must not be kept past a change of the trace's
    // points.
    return {p.data(), p.size()};
}

TFastSeries& TraceSeries(ChartModel& g, Trace trace) {
    return g.Series[SeriesOf(trace)];
}

const TFastSeries& TraceSeries(const ChartModel& g, Trace trace) {
    return g.Series[SeriesOf(trace)];
}

void TieToShownTrace(TFastOverlay& o, const ChartModel& g) {
    o.DataSeries = kShownA;
    o.DataRevision = g.Series[kShownA].Points.Revision();
}

bool ShowsSpectrum(const ChartModel& g) {
    // Looks at the displayed trace only: raw points from which no pair could be derived do not
    // count.
    return !g.Series[kShownA].Points.empty();
}

