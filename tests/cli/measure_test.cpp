// quarvex-cli measure against quarvex-sim (noise 0) over TCP: the diagram
// holds the points the window shows for the same settings, each at its
// frequency; connection errors, a silent analyzer and Ctrl-C end with a
// message, an exit status and no file.
#include "chart/fastgraph.h"
#include "cli/clicommands.h"
#include "cli/measure.h"
#include "instrument/sicl.h"
#include "measurement/measurementchart.h"
#include "measurement/measurementload.h"
#include "tests/e2e/quarvexsim.h"
#include "tests/instrument/measuringform.h"
#include "tests/instrument/streamingpeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using PointList = std::vector<std::pair<double, double>>;

PointList Points(const TFastGraph& g, int series) {
    PointList points;
    for (const TFastPoint& p : g.Series[series].Points)
        points.emplace_back(p.X, p.Y);
    return points;
}

struct CliRun {
    int rc = -1;
    QString err;
};

CliRun RunCliIn(const QStringList& args) {
    CliRun r;
    QString out;
    QTextStream outStream(&out);
    QTextStream errStream(&r.err);
    r.rc = RunCli(args, outStream, errStream);
    errStream.flush();
    return r;
}

class Measure : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

struct SpanCase {
    const char* name;
    QStringList options; // after --connect and --out
    double from, to;     // the range fields; 0 for none
    bool more;
};

class MeasureLikeTheWindow : public Measure, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(MeasureLikeTheWindow, WritesThePointsTheWindowShows) {
    const SpanCase c = GetParam();
    // the window, its compensation declined so that both measure alike
    PointList window[5];
    double shownMin = 0, shownMax = 0;
    {
        QuarvexSim sim;
        ASSERT_FALSE(sim.Address().isEmpty());
        MeasuringForm f;
        f.dialogs.MessageAnswers = {ModalResult::mrCancel};
        f.Connect(sim.Address());
        f.ui->Button6->click();
        if (c.from > 0) {
            f.ui->Edit1->setText(QString::number(c.from));
            PressEnter(f.ui->Edit1);
            f.ui->Edit2->setText(QString::number(c.to));
            PressEnter(f.ui->Edit2);
        }
        if (c.more) f.ui->Button7->click();
        for (int s = 1; s <= 4; ++s)
            window[s] = Points(*f.graph, s);
        shownMin = f.graph->XAxis.Min;
        shownMax = f.graph->XAxis.Max;
    }
    QuarvexSim sim;
    ASSERT_FALSE(sim.Address().isEmpty());
    const CliRun r =
        RunCliIn(QStringList{"measure", "--connect", sim.Address(), "--out", Path("m.dia")} + c.options);
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    TFastGraph saved;
    saved.LoadFromFile(Path("m.dia"));
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(Points(saved, s), window[s]) << "series " << s;
    EXPECT_EQ(saved.Series[3].Points.Count(), c.more ? 803 + 401 : 803);
    if (c.more) {
        // the middle point of the sweep over 150 .. 250 kHz was measured at 200 kHz
        const auto z = Points(saved, 3);
        EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const auto& p) { return p.first == 200; }));
    }
    // the range shown is the window's after the same steps: the range given
    // stays after more points were read
    EXPECT_EQ(saved.XAxis.Min, shownMin);
    EXPECT_EQ(saved.XAxis.Max, shownMax);
    if (c.from > 0) {
        EXPECT_EQ(saved.XAxis.Min, c.from);
        EXPECT_EQ(saved.XAxis.Max, c.to);
        // so that a plain evaluation works in it
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        ASSERT_EQ(RunCli({"evaluate", Path("m.dia")}, outStream, errStream), kCliOk) << err.toStdString();
        outStream.flush();
        EXPECT_TRUE(out.contains("\"keff_percent\"")) << out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureLikeTheWindow,
    ::testing::Values(SpanCase{"WholeRange", {}, 0, 0, false},
                      SpanCase{
                          "MorePointsInARange", {"--from", "150", "--to", "250", "--more"}, 150, 250, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A sweep longer than the 4294A's, as a later analyzer sweeps it: measured,
// evaluated, saved as a data table and opened again, every point kept; an
// analyzer that takes fewer points than asked is read with as many as it set.
TEST_F(Measure, ASweepOf1601PointsMeasuresEvaluatesSavesAndReopens) {
    const struct {
        int maxPoints; // what the simulated analyzer takes
        int points;    // what one sweep then holds
    } cases[] = {{1601, 1601}, {801, 801}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxPoints);
        QuarvexSim sim(0, {"--max-points", QString::number(c.maxPoints)});
        ASSERT_FALSE(sim.Address().isEmpty());
        const QString dia = Path(QString("long%1.dia").arg(c.maxPoints));
        const CliRun run = RunCliIn({"measure", "--connect", sim.Address(), "--points", "1601", "--from",
                                     "150", "--to", "250", "--out", dia});
        ASSERT_EQ(run.rc, 0) << run.err.toStdString();

        ChartModel chart;
        const Measurement m = LoadMeasurementFile(chart, dia);
        ASSERT_EQ(m.Spectrum.size(), static_cast<std::size_t>(2 * c.points)); // two segments
        ASSERT_TRUE(m.Spot);
        EXPECT_EQ(TracePoints(chart, Trace::RawZ).size(), m.Spectrum.size() + 1);

        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        ASSERT_EQ(RunCli({"evaluate", dia}, outStream, errStream), 0) << err.toStdString();
        outStream.flush();
        EXPECT_TRUE(out.contains("\"fmin_kHz\"")) << out.toStdString();

        const QString txt = Path(QString("long%1.txt").arg(c.maxPoints));
        ASSERT_EQ(RunCli({"totext", dia, txt}, outStream, errStream), 0) << err.toStdString();
        ChartModel reopened;
        const Measurement back = LoadMeasurementFile(reopened, txt);
        EXPECT_EQ(back.Spectrum.size() + (back.Spot ? 1 : 0), m.Spectrum.size() + 1);
        QString again;
        QTextStream againStream(&again);
        ASSERT_EQ(RunCli({"evaluate", txt, "--from", "150", "--to", "250"}, againStream, errStream), 0)
            << err.toStdString();
    }
}

TEST_F(Measure, ErrorsEndWithAMessageAndNoFile) {
    QuarvexSim silent(0, {"--fault-silent-after", "0"});
    ASSERT_FALSE(silent.Address().isEmpty());
    const auto noLimit = qScopeGuard([] { sicl::SetTimeoutLimit(0); });
    sicl::SetTimeoutLimit(150); // the analyzer's 30 s and 2 s waits end after 150 ms
    const struct {
        QStringList args;
        int rc;
        const char* message;
    } cases[] = {
        {{"--connect", "127.0.0.1:1"}, 1, "no analyzer answers at 127.0.0.1:1"},
        {{"--connect", "sim0,5"}, 1, "no analyzer answers at sim0,5"},
        {{"--connect", silent.Address()}, 1, "did not answer (time-out)"},
        {{"--connect", "sim0", "--from", "150"}, 2, "--from and --to go together"},
        {{"--connect", "sim0", "--from", "1,5", "--to", "200"}, 2, "--from needs a frequency"},
        {{"--connect", "sim0", "--average", "0"}, 2, "--average needs a whole number"},
        {{"--from", "1", "--to", "2"}, 2, "measure needs --connect"},
        {{"--connect", "sim0", "--evaluate"}, 2, "--evaluate is not available yet"},
    };
    for (const auto& c : cases) {
        QFile::remove(Path("m.dia"));
        const CliRun r = RunCliIn(QStringList{"measure", "--out", Path("m.dia")} + c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("m.dia"))) << c.args.join(' ').toStdString();
    }
    const CliRun table = RunCliIn({"measure", "--connect", "sim0", "--out", Path("m.txt")});
    EXPECT_EQ(table.rc, 2);
    EXPECT_TRUE(table.err.contains("only diagram files (.dia)")) << table.err.toStdString();
}

TEST_F(Measure, DamagedTraceWritesNothing) {
    QuarvexSim garbled(0, {"--fault-garble", "7"});
    ASSERT_FALSE(garbled.Address().isEmpty());
    const CliRun r = RunCliIn({"measure", "--connect", garbled.Address(), "--out", Path("m.dia")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains("incomplete or damaged trace")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("m.dia")));
}

// Ctrl-C in the middle of the first sweep (1 s settling, then 1.5 s sweeps).
TEST_F(Measure, CtrlCStopsAndWritesNothing) {
    QuarvexSim sim(1500);
    ASSERT_FALSE(sim.Address().isEmpty());
    QProcess cli;
    cli.start(QUARVEX_CLI, {"measure", "--connect", sim.Address(), "--out", Path("m.dia")});
    ASSERT_TRUE(cli.waitForStarted(5000));
    QThread::msleep(1800);
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(3000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), kCliStopped);
    EXPECT_TRUE(cli.readAllStandardError().contains("measurement stopped, nothing written"));
    EXPECT_FALSE(QFile::exists(Path("m.dia")));
}

// SIGINT and SIGTERM while the analyzer's side keeps sending bytes that never
// make a reply (a VXI-11 peer gone wrong): the measurement ends at once with
// a message, a status that names the signal, and no file.
TEST_F(Measure, SignalsEndAMeasurementStuckOnAStreamingPeer) {
    const struct {
        int signal;
        int rc;
    } cases[] = {{SIGINT, kCliStopped}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        StreamingPeer peer(StreamingPeer::Kind::Trickle);
        QProcess cli;
        cli.start(QUARVEX_CLI, {"measure", "--connect", QString::fromStdString(peer.Vxi11Interface()),
                                "--out", Path("m.dia")});
        ASSERT_TRUE(cli.waitForStarted(5000));
        QThread::msleep(700);
        ASSERT_EQ(cli.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(cli.processId()), c.signal);
        QElapsedTimer clock;
        clock.start();
        const bool finished = cli.waitForFinished(10000);
        if (!finished) cli.kill();
        ASSERT_TRUE(finished);
        // the connection's own 5 s (and a second of settling) were not waited out
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), c.rc);
        EXPECT_TRUE(cli.readAllStandardError().contains("measurement stopped, nothing written"));
        EXPECT_FALSE(QFile::exists(Path("m.dia")));
    }
}

} // namespace
