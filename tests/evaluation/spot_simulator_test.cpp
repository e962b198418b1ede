// "CT / eps / tand" against the simulated analyzer's default sample: C and
// tan delta agree with the model at the spot frequency actually measured.
#include "app/session.h"
#include "base/misc.h"
#include "evaluation/spot.h"
#include "simulator/samplemodel.h"
#include "tests/instrument/measuringform.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(SpotMeasurementOnTheSimulator, CapacitanceAndLossTangentOfTheModel) {
    MeasuringForm f;
    f.Connect("sim0");
    const sim::Sample sample = sim::DefaultSample();
    const double cNF = sim::LowFrequencyCapacitance(sample) * 1e9;
    for (const char* spot : {"1.000", "10.000"}) {
        SCOPED_TRACE(spot);
        // the loss tangent of the whole sample there: the clamped capacitance's
        // loss diluted by the loss-free motional capacitances
        const sim::Complex z = sim::SampleImpedance(sample, (spot[1] == '.' ? 1 : 10) * 1000.0);
        const double tanE4 = std::abs(z.real() / z.imag()) * 1e4;
        f.ui->Edit7->setText(spot);
        sicl::Transcript::Global().Clear();
        f.ui->Button8->click();
        // one sweep of zero span at the spot frequency, in Hz
        EXPECT_EQ(CommandsSent().front(),
                  std::string("CENT ") + (spot[1] == '.' ? "1000.000" : "10000.000") + ";SPAN 0;SING");
        ASSERT_TRUE(f.session.results.CapacitanceNF && f.session.results.LossTangentE4);
        EXPECT_NEAR(*f.session.results.CapacitanceNF, cNF, 0.005 * cNF);
        EXPECT_NEAR(*f.session.results.LossTangentE4, tanE4, 0.02 * tanE4);
        EXPECT_EQ(f.ui->Label24->text().toStdString(), FormatFixed(1, 6, *f.session.results.CapacitanceNF));
        EXPECT_EQ(f.ui->Label25->text().toStdString(), FormatFixed(1, 0, *f.session.results.LossTangentE4));
        EXPECT_TRUE(f.session.graph.GraphMessage.isEmpty());
    }
}

// From the first start on, eps(rel) is computed with the electrode distance
// and area the "Sample" page shows, for the form's texts and for typed ones.
TEST(SpotMeasurementOnTheSimulator, PermittivityUsesTheShownGeometry) {
    MeasuringForm f;
    f.Connect("sim0");
    const struct {
        const char* distance;
        const char* area;
    } cases[] = {{nullptr, nullptr}, {"0.500", "50.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area ? c.area : "as at start");
        if (c.area) {
            f.ui->Edit9->setText(c.distance);
            PressEnter(f.ui->Edit9);
            f.ui->Edit11->setText(c.area);
            PressEnter(f.ui->Edit11);
        }
        f.ui->Button8->click();
        const double shownDistance = ParseReal(f.ui->Edit9->text().toStdString());
        const double shownArea = ParseReal(f.ui->Edit11->text().toStdString());
        EXPECT_EQ(f.ui->Edit11->text(), c.area ? c.area : "100.000");
        ASSERT_TRUE(f.session.results.CapacitanceNF.has_value());
        const double eps = RelativePermittivity(*f.session.results.CapacitanceNF, shownDistance, shownArea);
        EXPECT_DOUBLE_EQ(f.session.results.PermittivityRel, eps);
        EXPECT_EQ(f.ui->Label27->text().toStdString(), FormatFixed(1, 0, eps));
    }
}

} // namespace
