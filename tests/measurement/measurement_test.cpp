// The measurement type and its view: the spot reading kept apart from the
// spectrum, merged into and found again in the chart's raw traces; a
// measurement of any length from sweeps; shown on a chart model and read
// back unchanged.
#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "instrument/acquisition.h"
#include "measurement/measurement.h"
#include "measurement/measurementchart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::vector<SpectrumPoint> Points(std::initializer_list<double> frequencies) {
    std::vector<SpectrumPoint> p;
    for (const double f : frequencies)
        p.push_back({f, 1000 + f, -80 + f / 1000});
    return p;
}

TEST(Measurement, TheSpotReadingLeavesTheSpectrumAndComesBackAtItsPlace) {
    const struct {
        const char* name;
        std::vector<SpectrumPoint> points;
        double spotKHz;
        bool spot;         // a spot reading is found
        std::size_t count; // points left in the spectrum
    } cases[] = {
        {"between the points", {{0.5, 1, -80}, {1, 2e5, -89}, {2, 3, -70}}, 1, true, 2},
        {"first of two at the frequency", {{1, 2e5, -89}, {1, 7, -60}}, 1, true, 1},
        {"none at the frequency", Points({0.5, 2, 3}), 1, false, 3},
        {"|Z| of 0 was never measured", {{0.5, 1, -80}, {1, 0, -89}}, 1, false, 2},
        {"theta of 0 was never measured", {{1, 2e5, 0}}, 1, false, 1},
        {"an empty spectrum", {}, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Measurement m;
        SeparateSpot(c.points, c.spotKHz, m);
        EXPECT_EQ(m.Spot.has_value(), c.spot);
        EXPECT_EQ(m.Spectrum.size(), c.count);
        if (m.Spot) {
            EXPECT_EQ(m.Spot->FrequencyKHz, c.spotKHz);
            EXPECT_EQ(m.Spot->ZOhm, 2e5);
            EXPECT_EQ(m.Spot->ThetaDeg, -89);
        }
        // merged again, the points are those the chart held
        const std::vector<SpectrumPoint> back = PointsWithSpot(m);
        ASSERT_EQ(back.size(), c.points.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].FrequencyKHz, c.points[i].FrequencyKHz) << i;
            EXPECT_EQ(back[i].ZOhm, c.points[i].ZOhm) << i;
            EXPECT_EQ(back[i].ThetaDeg, c.points[i].ThetaDeg) << i;
        }
    }
}

TEST(Measurement, ImpedanceIsTheComplexValueOfMagnitudeAndPhase) {
    const std::complex<double> z = Impedance({1, 100, -90});
    EXPECT_NEAR(z.real(), 0, 1e-12);
    EXPECT_NEAR(z.imag(), -100, 1e-12);
    EXPECT_NEAR(Impedance({1, 50, 60}).real(), 25, 1e-12);
}

acquisition::Sweep SweepOf(double startKHz, double stopKHz, int points) {
    acquisition::Sweep s;
    s.StartKHz = startKHz;
    s.StopKHz = stopKHz;
    for (int i = 0; i < points; ++i) {
        s.Z.push_back(1000 + i);
        s.Theta.push_back(-(i % 90) - 0.5);
    }
    return s;
}

// Two segments meet at 5000 kHz, each with a point there: they stay in the
// order measured, |Z| and theta together.
TEST(Measurement, SweepsOfAnyLengthMakeOneSortedSpectrum) {
    for (const int points : {401, 801, 1601}) {
        SCOPED_TRACE(points);
        const std::vector<acquisition::Sweep> sweeps{SweepOf(0.04, 5000, points),
                                                     SweepOf(5000, 110000, points)};
        acquisition::Applied applied;
        applied.Values.Averaging = 8;
        applied.Compensated = true;
        const Measurement m =
            acquisition::MakeMeasurement(sweeps, SpotReading{1, 2e5, -89}, "disc 1", applied);
        ASSERT_EQ(m.Spectrum.size(), static_cast<std::size_t>(2 * points));
        EXPECT_TRUE(std::is_sorted(m.Spectrum.begin(), m.Spectrum.end(), [](const auto& a, const auto& b) {
            return a.FrequencyKHz < b.FrequencyKHz;
        }));
        EXPECT_EQ(m.Spectrum.front().FrequencyKHz, 0.04);
        EXPECT_EQ(m.Spectrum.back().FrequencyKHz, 110000);
        const std::size_t border = static_cast<std::size_t>(points) - 1;
        EXPECT_EQ(m.Spectrum[border].FrequencyKHz, 5000);
        EXPECT_EQ(m.Spectrum[border + 1].FrequencyKHz, 5000);
        EXPECT_EQ(m.Spectrum[border].ZOhm, 1000 + border); // the first segment's last point
        EXPECT_EQ(m.Spectrum[border + 1].ZOhm, 1000);      // the second's first
        EXPECT_EQ(m.Spectrum[border + 1].ThetaDeg, -0.5);
        ASSERT_TRUE(m.Spot);
        EXPECT_EQ(m.Title, "disc 1");
        EXPECT_EQ(m.Conditions.Analyzer, "Agilent 4294A");
        EXPECT_EQ(m.Conditions.Averaging, 8);
        EXPECT_EQ(m.Conditions.OscLevelV, 0.5);
        EXPECT_EQ(m.Conditions.BiasV, 0);
        EXPECT_EQ(m.Conditions.Compensated, true);
    }
}

// Shown on a chart, saved as a diagram's bytes, read again: the measurement
// comes back as it was, and the chart holds the raw traces with the spot
// point and the displayed pair derived from them.
TEST(MeasurementChart, AMeasurementShownAndReadBackIsTheSame) {
    Measurement m;
    m.Title = "bar 3";
    for (int i = 0; i < 1601; ++i) {
        const double f = 100 + i * 0.25;
        m.Spectrum.push_back({f, 500 + std::sin(i / 100.0) * 400, -85.5 + i % 170});
    }
    m.Spot = SpotReading{1, 1.5e5, -88.5};
    ChartModel chart;
    ApplyMeasurementChartStart(chart);
    ShowMeasurement(chart, m, PairView{1, 1, 100});
    EXPECT_EQ(chart.Title, "bar 3");
    EXPECT_EQ(TracePoints(chart, Trace::RawZ).size(), 1602u);
    EXPECT_EQ(TracePoints(chart, Trace::A).size(), 1602u);
    EXPECT_EQ(TracePoints(chart, Trace::RawZ).front().X, 1.0);        // the spot point, first by frequency
    EXPECT_EQ(TracePoints(chart, Trace::A)[5].Y, m.Spectrum[4].ZOhm); // |Z| - theta shows the raw |Z|
    EXPECT_TRUE(ShowsSpectrum(chart));

    ChartModel reopened;
    diagram::FromBytes(reopened, diagram::ToBytes(chart, "bar 3.dia"), "bar 3.dia");
    const Measurement back = MeasurementOfChart(reopened, 1);
    EXPECT_EQ(back.Title, m.Title);
    ASSERT_TRUE(back.Spot);
    EXPECT_EQ(back.Spot->ZOhm, m.Spot->ZOhm);
    EXPECT_EQ(back.Spot->ThetaDeg, m.Spot->ThetaDeg);
    ASSERT_EQ(back.Spectrum.size(), m.Spectrum.size());
    for (std::size_t i = 0; i < m.Spectrum.size(); ++i) {
        EXPECT_EQ(back.Spectrum[i].FrequencyKHz, m.Spectrum[i].FrequencyKHz);
        EXPECT_EQ(back.Spectrum[i].ZOhm, m.Spectrum[i].ZOhm);
        EXPECT_EQ(back.Spectrum[i].ThetaDeg, m.Spectrum[i].ThetaDeg);
    }
    // read at another spot frequency, the point stays in the spectrum
    EXPECT_FALSE(MeasurementOfChart(reopened, 2).Spot);
    EXPECT_EQ(MeasurementOfChart(reopened, 2).Spectrum.size(), 1602u);
}

// The pair re-derived for another parameter changes the displayed traces
// only: the measurement on the chart stays the one shown.
TEST(MeasurementChart, AnotherPairLeavesTheRawTracesAsTheyWere) {
    Measurement m;
    m.Spectrum = Points({10, 20, 30});
    ChartModel chart;
    ShowMeasurement(chart, m, PairView{1, 1, 100});
    ShowParameterPair(chart, PairView{2, 1, 100});
    EXPECT_NE(TracePoints(chart, Trace::A)[0].Y, m.Spectrum[0].ZOhm);
    const Measurement back = MeasurementOfChart(chart, 1);
    ASSERT_EQ(back.Spectrum.size(), m.Spectrum.size());
    for (std::size_t i = 0; i < m.Spectrum.size(); ++i) {
        EXPECT_EQ(back.Spectrum[i].ZOhm, m.Spectrum[i].ZOhm);
        EXPECT_EQ(back.Spectrum[i].ThetaDeg, m.Spectrum[i].ThetaDeg);
    }
}

} // namespace
