// quarvex-cli fit: the equivalent circuit of a diagram's resonance as JSON.
#include "chart/fastgraph.h"
#include "cli/clicommands.h"
#include "simulator/samplemodel.h"
#include "tests/cli/clirun.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <numbers>

namespace {

// Checks the fit command against a simulated sample whose circuit is known in advance. SaveSample
// computes the model's impedance on an even frequency grid and saves it as a diagram; a test then
// runs the command in-process on that file and compares the printed JSON with the model's own
// values. The data table test puts totext between the two steps, and the refusals check the exit
// status, the message and that nothing was printed as a result.
class CliFit : public CliFixture {
  protected:
    // The single-mode sample from lo to hi (kHz) in series 1 to 4, saved
    // with the x range shown.
    void SaveSample(const QString& name, const sim::Sample& sample, double lo, double hi, int n) {
        TFastGraph g;
        for (int i = 0; i < n; ++i) {
            // Both ends are included, so n must be at least 2: with n = 1 this divides zero by
            // zero. 401 points from 90 to 115 kHz lie 0.0625 kHz apart.
            const double f = lo + (hi - lo) * i / (n - 1);
            const auto z = sim::SampleImpedance(sample, f * 1e3);
            // Magnitude goes to series 1 and 3, phase in degrees to the series after each, so both
            // pairs hold identical points.
            for (const int series : {1, 3}) {
                g.AddPoint(series, f, std::abs(z));
                g.AddPoint(series + 1, f, std::arg(z) * 180 / std::numbers::pi);
            }
        }
        // The 1 kHz margin keeps the end points inside the shown range, which the fit takes as its
        // window when no --from and --to are given: 90 to 115 is saved as 89 to 116.
        g.XAxis.Min = lo - 1;
        g.XAxis.Max = hi + 1;
        g.SaveToFile(Path(name));
    }
};

TEST_F(CliFit, PrintsTheCircuitAndItsFrequencies) {
    const sim::Sample bar = sim::Preset("single-mode-bar");
    SaveSample("bar.dia", bar, 90, 115, 401);
    ASSERT_EQ(Run({"fit", Path("bar.dia")}), kCliOk) << err_.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out_.toUtf8()).object();
    const sim::MotionalBranch truth = sim::BranchOf(bar, bar.Modes[0]);
    // Dividing by the true value makes the tolerance relative, as an absolute one would mean
    // little for values as small as C1 and C0.
    EXPECT_NEAR(o["r1_ohm"].toDouble() / truth.R, 1, 1e-4);
    EXPECT_NEAR(o["l1_H"].toDouble() / truth.L, 1, 1e-4);
    EXPECT_NEAR(o["c1_F"].toDouble() / truth.C, 1, 1e-4);
    EXPECT_NEAR(o["c0_F"].toDouble() / bar.C0, 1, 1e-4);
    EXPECT_NEAR(o["fs_kHz"].toDouble(), 100, 1e-4);
    EXPECT_NEAR(o["keff_percent"].toDouble(), 35, 1e-3);
    EXPECT_NEAR(o["qm"].toDouble(), 300, 0.1);
    EXPECT_EQ(o["points"].toInt(), 401);
    EXPECT_EQ(o["mode"].toString(), "kt");
    // The lower end of the saved x range, 90 - 1.
    EXPECT_EQ(o["from_kHz"].toDouble(), 89);
    EXPECT_FALSE(o.contains("kp_251_percent"));

    // kp with its Poisson ratio, the 2.51 approximation beside it; a window of its own
    ASSERT_EQ(
        Run({"fit", Path("bar.dia"), "--mode", "kp", "--poisson", "0.3", "--from", "95", "--to", "112"}),
        kCliOk)
        << err_.toStdString();
    const QJsonObject kp = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(kp["poisson"].toDouble(), 0.3);
    EXPECT_EQ(kp["from_kHz"].toDouble(), 95);
    // At 0.0625 kHz spacing, 95 to 112 kHz holds 273 of the 401 points.
    EXPECT_LT(kp["points"].toInt(), 401);
    EXPECT_TRUE(kp["kp_251_percent"].isDouble());
    EXPECT_GT(kp["kmode_percent"].toDouble(), 30);
}

// A data table of the same sample fits to the same circuit, within the
// table's eight significant digits.
TEST_F(CliFit, ReadsDataTables) {
    const sim::Sample bar = sim::Preset("single-mode-bar");
    SaveSample("bar.dia", bar, 90, 115, 401);
    ASSERT_EQ(Run({"totext", Path("bar.dia"), Path("bar.txt")}), kCliOk) << err_.toStdString();
    ASSERT_EQ(Run({"fit", Path("bar.txt"), "--from", "89", "--to", "116"}), kCliOk) << err_.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(o["points"].toInt(), 401);
    EXPECT_NEAR(o["fs_kHz"].toDouble(), 100, 1e-4);
    EXPECT_NEAR(o["c0_F"].toDouble() / bar.C0, 1, 1e-4);
}

TEST_F(CliFit, Refusals) {
    const sim::Sample bar = sim::Preset("single-mode-bar");
    SaveSample("bar.dia", bar, 90, 115, 401);
    SaveSample("five.dia", bar, 90, 115, 5);
    struct Case {
        QStringList args;
        int status;
        QString message;
    };
    // Unusable arguments give kCliUsage; files or data that cannot be fitted give kCliFailed. The
    // window 90.5 to 99 holds 137 points, so it fails for ending below the 100 kHz resonance and
    // not for too few points.
    const Case cases[] = {
        {{"fit", Path("five.dia")}, kCliFailed, "at least 8"},
        {{"fit", Path("bar.dia"), "--from", "90.5", "--to", "99"}, kCliFailed, "No resonance"},
        {{"fit", Path("bar.dia"), "--from", "95"}, kCliUsage, "go together"},
        {{"fit", Path("bar.dia"), "--from", "99", "--to", "95"}, kCliUsage, "below"},
        {{"fit", Path("bar.dia"), "--poisson", "0,31"}, kCliUsage, "needs a number"},
        {{"fit", Path("bar.dia"), "--poisson", "0.7"}, kCliUsage, "Poisson"},
        {{"fit", Path("bar.dia"), "--mode", "k32"}, kCliUsage, "--mode takes"},
        {{"fit"}, kCliUsage, "one diagram or data table file"},
        {{"fit", Path("missing.dia")}, kCliFailed, "missing.dia"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err_.contains(c.message)) << err_.toStdString();
        EXPECT_TRUE(out_.isEmpty());
    }
}

} // namespace
