/*
 * Fills the measurement chart in two stages: sweeps are appended to the raw series, and the
 * displayed pair is then derived from these. Because the raw points stay in the chart, another
 * parameter pair can be shown without measuring again. ShowParameterPair must run after points are
 * added, since adding them leaves series 1 and 2 as they were.
 */
#include "instrument/measurechart.h"

#include "chart/chartmodel.h"
#include "instrument/acquisition.h"
#include "instrument/parameters.h"

#include <QString>
#include <algorithm>

namespace {

QString Utf8(std::string_view text) {
    // The size is passed along because a string_view need not end in a null character.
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
    } curves[] = {{1, clRed, 0}, {2, clBlue, 1}};
    for (const auto& c : curves) {
        TFastSeries& s = g.Series[c.series];
        s.Visible = true;
        s.Color = c.color;
        s.Axis = c.axis;
        s.Width = 2;
    }
}

void AddSweepToRawSeries(ChartModel& g, const acquisition::Sweep& sweep) {
    // Nothing is cleared first, so further sweeps add to the points already there.
    for (int i = 0; i < acquisition::kSweepPoints; ++i) {
        const double x = sweep.FrequencyKHz(i);
        g.AddPoint(3, x, sweep.Z[i]);
        g.AddPoint(4, x, sweep.Theta[i]);
    }
}

void ShowParameterPair(ChartModel& g, int paramIndex, double distanceMM, double areaMM2) {
    g.ClearSeries(1);
    g.ClearSeries(2);
    const ParameterPair& row = ParameterRow(paramIndex);
    g.YAxis.SetTitle(Utf8(AxisTitle(row.NameA, row.UnitA)));
    g.Y2Axis.SetTitle(Utf8(AxisTitle(row.NameB, row.UnitB)));
    const TFastPointList& z = g.Series[3].Points;
    const TFastPointList& theta = g.Series[4].Points;
    // Points are paired by index, so both raw series must keep the same order; the shorter one
    // sets the limit.
    const std::size_t n = std::min(z.size(), theta.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double f = z[i].X;
        double zi = z[i].Y;
        double thetai = theta[i].Y;
        const auto value = DeriveParameter(paramIndex, f, zi, thetai, distanceMM, areaMM2);
        // DeriveParameter may change its copies of the raw values; only a changed one is written
        // back.
        if (zi != z[i].Y) g.Series[3].Points.SetY(i, zi);
        if (thetai != theta[i].Y) g.Series[4].Points.SetY(i, thetai);
        // Without a result the frequency is left out of both curves.
        if (value) {
            g.AddPoint(1, f, value->A);
            g.AddPoint(2, f, value->B);
        }
    }
}
