// A measurement as a user makes it, over TCP against quarvex-sim running as a
// program of its own: connect, read a spectrum, zoom into the resonance with
// the range fields, read more points there.
#include "tests/e2e/quarvexsim.h"
#include "tests/instrument/measuringform.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Frequency of the smallest series-1 value strictly inside lo .. hi.
double MinimumAt(const TFastGraph& g, double lo, double hi) {
    double best = 1e300, at = 0;
    for (const TFastPoint& p : g.Series[1].Points)
        if (p.X > lo && p.X < hi && p.Y < best) {
            best = p.Y;
            at = p.X;
        }
    return at;
}

TEST(EndToEnd, ConnectSpectrumZoomMorePointsOverTcp) {
    QuarvexSim sim;
    ASSERT_FALSE(sim.Address().isEmpty());
    sicl::Transcript::Global().Clear();
    MeasuringForm f;
    f.form->show();
    f.Connect(sim.Address());
    EXPECT_EQ(f.Log().value(1), "HPIB Controller initialized - " + sim.Address());
    EXPECT_EQ(f.Log().value(3), "Agilent 4294A initialized - Adress: 17");
    EXPECT_EQ(f.Log().last(), "Calibration Complete.");
    ASSERT_TRUE(f.ui->Button6->isEnabled());

    f.ui->PageControl1->setCurrentWidget(f.ui->TabSheet3);
    f.ui->Button6->click();
    ASSERT_EQ(f.Count(3), 803);
    ASSERT_EQ(f.Count(1), 803);
    // the default sample's planar resonance near 200 kHz shows in the overview
    const double overview = MinimumAt(*f.graph, 100, 300);
    EXPECT_GT(overview, 150);
    EXPECT_LT(overview, 250);

    // zoom into it with the range fields
    f.ui->Edit1->setText("150");
    PressEnter(f.ui->Edit1);
    f.ui->Edit2->setText("250");
    PressEnter(f.ui->Edit2);
    EXPECT_EQ(f.graph->XAxis.Min, 150);
    EXPECT_EQ(f.graph->XAxis.Max, 250);

    f.ui->Button7->click();
    ASSERT_EQ(f.Count(3), 803 + 401);
    const auto& z = f.graph->Series[3].Points;
    EXPECT_TRUE(std::is_sorted(z.begin(), z.end(),
                               [](const TFastPoint& a, const TFastPoint& b) { return a.X < b.X; }));
    const long inside =
        std::count_if(z.begin(), z.end(), [](const TFastPoint& p) { return p.X >= 150 && p.X < 250; });
    EXPECT_EQ(inside, 400 + 8); // the new sweep's last point lies at 250 kHz itself
    // the finer sweep puts the minimum within one step of the overview (12.5 kHz)
    const double fine = MinimumAt(*f.graph, 150, 250);
    EXPECT_NEAR(fine, overview, 12.5);
    EXPECT_EQ(f.Log().last(), "Calibration Complete."); // no error on the way
    if (HasFailure()) std::cout << sicl::Transcript::Global().Text();
}

} // namespace
