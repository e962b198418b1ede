// The measuring controller on its own: plain widgets in a plain window, the
// in-process simulated analyzer "sim0", and the other areas' steps answered
// through its hooks, which record when they are asked.
#include "chart/fastgraph.h"
#include "evaluation/graphstate.h"
#include "evaluation/results.h"
#include "instrument/acquisition.h"
#include "instrument/hp4294.h"
#include "instrument/measuringcontroller.h"
#include "instrument/measuringstate.h"
#include "instrument/simlink.h"
#include "measurement/measurementchart.h"
#include "tests/support/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The measuring controls without the main window, and what the hooks were asked.
struct Bench {
    // Each hook appends a word to calls, so one list shows the order across all of them. The
    // lambdas keep this, so a Bench has to stay at its address for as long as its controller
    // lives.
    Bench() {
        param->addItem(QStringLiteral("|Z| - theta"));
        address->setRange(1, 99);
        address->setValue(17);
        MeasuringHooks hooks;
        hooks.BackupSpectrum = [this] { calls.push_back("backup"); };
        // Keeping the results records one entry at once and hands back a function that records
        // another when called. The second entry therefore appears only if the controller really
        // undoes the clearing.
        hooks.KeepResults = [this] {
            calls.push_back("keep results");
            return std::function<void()>([this] { calls.push_back("put results back"); });
        };
        // The mask of results to clear is written as a decimal number, so a test can tell clearing
        // everything from clearing a part.
        hooks.ClearResults = [this](unsigned items) { calls.push_back("clear " + std::to_string(items)); };
        hooks.MeasureSpot = [this] {
            calls.push_back("spot");
            // Read when the hook is called, not when it is set, so a test can change the outcome
            // between two runs of the same controller.
            return spotCompletes;
        };
        hooks.NewSpectrumSpot = [this] {
            calls.push_back("spot reading");
            return std::optional<SpotReading>(SpotReading{1, 2e5, -89});
        };
        hooks.Sample = [this] {
            calls.push_back("sample");
            SampleInfo s;
            s.Name = "disc 9";
            return s;
        };
        // This is the signal of the shown measurement, not a hook. It writes to the same list,
        // which places the moment the new measurement appears among the hook calls.
        QObject::connect(&shown, &ShownMeasurement::Changed, [this] { calls.push_back("measured"); });
        // Left out of calls, so the expected lists do not depend on how often the chart is
        // painted.
        hooks.DrawResonanceMarkers = [](TFastGraph&) {};
        hooks.EnableSpotMeasurement = [this](bool on) { calls.push_back(on ? "spot on" : "spot off"); };
        hooks.ShowMeasurementPage = [this] { calls.push_back("page"); };
        hooks.SaveDialog = [] { return FileDialogRequest{}; };
        // The tests read state, graph and shown after the controller has worked on them, so these
        // members are the way its results come out.
        controller = std::make_unique<MeasuringController>(
            window, state, graph, geometry, shown, dialogs,
            MeasuringControls{chart,  iface,  address, log,        newSpectrum, morePoints,
                              param,  start,  stop,    logA,       logB,        colorA,
                              colorB, widthA, widthB,  showPoints, averaging,   oscLevel,
                              bias,   apply,  preset,  calibrate},
            std::move(hooks));
        controller->InitChart();
    }

    // Declared first because the widgets below take it as their parent while they are initialised.
    // It is also destroyed last and deletes them, so they need no delete of their own.
    QWidget window;
    TFastGraph* chart = new TFastGraph(&window);
    QLineEdit* iface = new QLineEdit(QStringLiteral("sim0"), &window);
    QSpinBox* address = new QSpinBox(&window);
    QPlainTextEdit* log = new QPlainTextEdit(&window);
    QPushButton* newSpectrum = new QPushButton(&window);
    QPushButton* morePoints = new QPushButton(&window);
    QComboBox* param = new QComboBox(&window);
    QLineEdit* start = new QLineEdit(&window);
    QLineEdit* stop = new QLineEdit(&window);
    QCheckBox* logA = new QCheckBox(&window);
    QCheckBox* logB = new QCheckBox(&window);
    QFrame* colorA = new QFrame(&window);
    QFrame* colorB = new QFrame(&window);
    QLineEdit* widthA = new QLineEdit(QStringLiteral("2"), &window);
    QLineEdit* widthB = new QLineEdit(QStringLiteral("2"), &window);
    QCheckBox* showPoints = new QCheckBox(&window);
    QLineEdit* averaging = new QLineEdit(QStringLiteral("1"), &window);
    QLineEdit* oscLevel = new QLineEdit(QStringLiteral("0.500"), &window);
    QLineEdit* bias = new QLineEdit(QStringLiteral("0.000"), &window);
    QPushButton* apply = new QPushButton(&window);
    QPushButton* preset = new QPushButton(&window);
    QPushButton* calibrate = new QPushButton(&window);

    MeasuringState state;
    GraphState graph;
    SampleGeometry geometry;
    ScriptedDialogs dialogs;
    Calls calls;
    bool spotCompletes = true;
    ShownMeasurement shown;
    // Declared last, so it is destroyed first, while the widgets, the state and the list its hooks
    // write to still exist.
    std::unique_ptr<MeasuringController> controller;
};

// Connecting waits a real second for the analyzer to settle, so one connected
// controller serves the suite.
class MeasuringControllerTest : public ::testing::Test {
  protected:
    // The simulators are reset before connecting, so the suite does not start from what an earlier
    // one left in them.
    static void SetUpTestSuite() {
        sicl::ResetSimulators();
        bench_ = new Bench;
        bench_->window.show();
        bench_->controller->Connect();
        // A copy is needed because SetUp empties the list before the first test can look at what
        // connecting asked for.
        connectCalls_ = new Calls(bench_->calls);
    }
    static void TearDownTestSuite() {
        delete bench_;
        delete connectCalls_;
        bench_ = nullptr;
        connectCalls_ = nullptr;
    }
    // Only the list of calls starts empty for each test; the chart, the state and the connection
    // carry over from the test before.
    void SetUp() override { b.calls.clear(); }

    static Bench* bench_;
    static Calls* connectCalls_;
    // The fixture object is made after SetUpTestSuite has run, so the pointer is already set when
    // this reference is bound.
    Bench& b = *bench_;
};
Bench* MeasuringControllerTest::bench_ = nullptr;
Calls* MeasuringControllerTest::connectCalls_ = nullptr;

TEST_F(MeasuringControllerTest, ConnectingEnablesTheAnalyzerActionsAndShowsTheMeasurementPage) {
    // The whole list is compared, so connecting must ask for neither a spot measurement nor a
    // sample.
    EXPECT_EQ(*connectCalls_, (Calls{"spot on", "page"}));
    for (QPushButton* button : {b.newSpectrum, b.morePoints, b.apply, b.preset, b.calibrate})
        EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(b.state.DeviceStopKHz, 110000);
    EXPECT_EQ(b.log->toPlainText().split(u'\n').last(), QStringLiteral("Calibration Complete."));
}

// A new spectrum asks the other areas in this order; a spot step that was
// stopped ends it with the results put back and the chart as it was.
TEST_F(MeasuringControllerTest, NewSpectrumAsksTheOtherAreasInOrder) {
    const std::string all = std::to_string(kAllResults);
    // The second clearing covers only these five results and comes after "measured", while the
    // first covers all of them and comes before the spot step.
    const std::string evaluated =
        std::to_string(kResultKMode | kResultFMin | kResultFMax | kResultKEff | kResultQMech);
    const struct {
        bool spotCompletes;
        Calls calls;
        bool newPoints;
    } cases[] = {
        {true,
         {"backup", "keep results", "clear " + all, "spot", "sample", "spot reading", "measured",
          "clear " + evaluated},
         true},
        {false, {"backup", "keep results", "clear " + all, "spot", "put results back"}, false},
    };
    // The completed run comes first, so the stopped run starts with a measurement already in
    // shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spotCompletes ? "spot completes" : "spot stopped");
        // SetUp runs once for the test, not once for each case, so the list has to be emptied here
        // too.
        b.calls.clear();
        b.chart->ClearAll();
        // One lone point stands for the old chart. A completed run must leave more than one raw
        // point and a stopped run must not, which is what the size check below tells apart.
        b.chart->AddPoint(3, 1.0, 5.0);
        b.spotCompletes = c.spotCompletes;
        b.controller->ReadNewSpectrum();
        EXPECT_EQ(b.calls, c.calls);
        EXPECT_EQ(TracePoints(*b.chart, Trace::RawZ).size() > 1, c.newPoints);
        if (c.newPoints) {
            // the new measurement, titled with the sample's name, its spot
            // reading apart and on the chart as its raw point
            EXPECT_EQ(b.shown.Get().Title, "disc 9");
            EXPECT_EQ(b.chart->Title, "disc 9");
            // Two sweep segments of 401 points each, k from 0 to 400, make 802; the border
            // frequency is measured in both. The spot reading is not among them, so the chart
            // holds 803.
            EXPECT_EQ(b.shown.Get().Spectrum.size(), 802u);
            EXPECT_EQ(TracePoints(*b.chart, Trace::RawZ).size(), 803u);
            ASSERT_TRUE(b.shown.Get().Spot);
            EXPECT_EQ(b.shown.Get().Conditions.OscLevelV, 0.5); // the analyzer's after its preset
        }
        // Checked after both outcomes: a stopped run must also take its progress text away and end
        // the sequence, or the controller would still count as busy.
        EXPECT_TRUE(b.graph.GraphMessage.isEmpty());
        EXPECT_FALSE(b.controller->SequenceRunning());
    }
}

} // namespace
