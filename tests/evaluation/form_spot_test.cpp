// The spot values on the real window: C, tan delta and eps(rel) from SpotZ
// and SpotTheta, from the spot point of a loaded chart, the spot frequency
// field, and what happens when the analyzer returned nothing.
#include "chart/fastgraph.h"
#include "tests/evaluation/sampleform.h"

#include <QPlainTextEdit>

namespace {

// C 1 +/- 0.01 nF, tan delta 175 +/- 10, keff not judged
const SampleType kType{"T", "1", "0.01", "175", "10", "0", "0", ""};

// Expected log line when |Z| or theta is 0. The comparison is against the whole log, so neither
// the wording nor the number of lines may differ.
const QString kNothingMeasured = "Spot values not evaluated: the analyzer returned no |Z| or theta.";

// Fixture with the sample type above already chosen on a running form. A test puts an impedance
// into the session, calls the evaluation on the form, then reads the labels, the verdicts and the
// log.
class SpotEvaluation : public SampleForm {
  protected:
    void SetUp() override {
        Start({kType});
        Choose(1);
        // Drops whatever starting and choosing left behind, so a later check for no messages sees
        // just those of the evaluation.
        dialogs.Messages.clear();
    }
    // The three labels in the order C, tan delta, eps(rel). A value that was not evaluated reads
    // "---".
    QStringList Results() const { return {ui->Label24->text(), ui->Label25->text(), ui->Label27->text()}; }
    // Stands in for the analyzer: |Z| in ohms and theta in degrees go straight into the session.
    // Nothing is computed until the evaluation is called.
    void Measured(double z, double theta) {
        session.results.SpotZ = z;
        session.results.SpotTheta = theta;
    }
};

// Each case uses one impedance and varies the frequency, the electrode area or the permittivity
// switch, so a changed label can be traced to that one input.
TEST_F(SpotEvaluation, FromTheMeasuredImpedance) {
    struct Case {
        const char* name;
        QString spotKHz;
        double areaMM2;
        bool withPermittivity;
        QStringList shown; // C, tan delta, eps
        QString capVerdict;
    };
    const Case cases[] = {
        {"1 kHz", "1.000", 78.54, true, {"1.000152", "175", "1439"}, "OK"},
        {"no electrode area", "1.000", 0, true, {"1.000152", "175", "---"}, "OK"},
        // the same impedance at 10 kHz is a capacitor ten times smaller
        {"10 kHz", "10.000", 78.54, true, {"0.100015", "175", "144"}, "DEFECT"},
        {"without permittivity", "1.000", 78.54, false, {"1.000152", "175", "---"}, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old form goes before a new one starts, so labels and verdicts of the previous case
        // cannot satisfy this one. The fields and the session are therefore set again after Start.
        form.reset();
        Start({kType});
        Choose(1);
        ui->Edit7->setText(c.spotKHz);
        session.geometry.ElectrodeDistanceMM = 1;
        session.geometry.ElectrodeAreaMM2 = c.areaMM2;
        session.results.PermittivityRel = -1; // untouched without the permittivity
        // At 1 kHz, 1 / (2 pi * 1000 * 159154.943) is 1 nF, and dividing by sin 89° gives 1.000152
        // nF. The loss tangent is tan 1° = 0.017455, shown as 175 in units of 1e-4. With 1 mm and
        // 78.54 mm², eps is 1.000152 / (8.85e-6 * 78.54) = 1439.
        Measured(159154.943, -89);
        form->EvaluateSpot(c.withPermittivity);
        EXPECT_EQ(Results(), c.shown);
        // Stops here if the value is missing, because the next line dereferences it.
        ASSERT_TRUE(session.results.LossTangentE4);
        EXPECT_NEAR(*session.results.LossTangentE4, 174.55, 0.005);
        if (!c.withPermittivity) {
            EXPECT_EQ(session.results.PermittivityRel, -1);
        }
        // 1.000152 nF lies within 0.99 to 1.01, while 0.100015 nF does not. The third verdict
        // stays "---" because this type does not judge keff.
        EXPECT_EQ(Verdicts(), (QStringList{c.capVerdict, "OK", "---"}));
    }
}

// A zero in either |Z| or theta is enough to refuse. The labels go to "---", but the numbers
// stored by an earlier evaluation stay as they were.
TEST_F(SpotEvaluation, NothingMeasuredIsNotEvaluated) {
    struct Case {
        double z, theta;
    };
    for (const Case c : {Case{0, -89}, Case{159154.943, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.z);
        ui->Memo2->clear();
        // Values that differ from anything this impedance would give, so overwriting them would
        // show.
        session.results.CapacitanceNF = 1.5; // an earlier result
        session.results.LossTangentE4 = 20;
        Measured(c.z, c.theta);
        form->EvaluateSpot(true);
        EXPECT_EQ(Results(), (QStringList{"---", "---", "---"}));
        EXPECT_EQ(session.results.CapacitanceNF, 1.5);
        EXPECT_EQ(session.results.LossTangentE4, 20);
        EXPECT_EQ(Log(), QStringList{kNothingMeasured});
        EXPECT_TRUE(dialogs.Messages.isEmpty());
    }
}

// The frequency is in the divisor of C, so 0 kHz is refused with its own log line, even though the
// impedance is valid.
TEST_F(SpotEvaluation, SpotFrequencyZeroIsNotEvaluated) {
    ui->Edit7->setText("0");
    Measured(159154.943, -89);
    form->EvaluateSpot(true);
    EXPECT_EQ(Results(), (QStringList{"---", "---", "---"}));
    EXPECT_EQ(Log(), QStringList{"Spot values not evaluated: the spot frequency must be above 0 kHz."});
}

TEST_F(SpotEvaluation, GeometryCountsFromTheNextEvaluation) {
    Measured(159154.943, -89);
    form->EvaluateSpot(true);
    ASSERT_EQ(ui->Label27->text(), "1130"); // with the shown 1.000 mm and 100.000 mm²
    // Twice the distance and half the area make eps four times larger, 1130 to 4520. The label
    // must not follow the fields until the evaluation runs again.
    Enter(ui->Edit9, "2");
    Enter(ui->Edit11, "50");
    EXPECT_EQ(ui->Label27->text(), "1130");
    form->EvaluateSpot(true);
    EXPECT_EQ(ui->Label27->text(), "4520"); // 1.000152 nF * 2 mm / (8.85e-6 * 50 mm²)
}

// Here the impedance comes from the chart and not from the session. A point counts only if its
// frequency equals the spot field exactly and both |Z| and theta are there and not 0.
TEST_F(SpotEvaluation, FromTheSpotPointOfALoadedChart) {
    using Points = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        QString spotKHz;
        // Pairs of kHz and value; z goes into chart series 1, theta into series 2.
        Points z, theta;
        bool withPermittivity;
        QStringList shown;
    };
    const QStringList none{"---", "---", "---"};
    const Case cases[] = {
        {"the point at 1 kHz",
         "1.000",
         {{0.5, 1e6}, {1.0, 159154.943}, {2, 5}},
         {{0.5, -80}, {1.0, -89}, {2, -10}},
         true,
         {"1.000152", "175", "1130"}},
        {"without permittivity",
         "1.000",
         {{1.0, 159154.943}},
         {{1.0, -89}},
         false,
         {"1.000152", "175", "---"}},
        {"the first of two points",
         "1",
         {{1.0, 159154.943}, {1.0, 1}},
         {{1.0, -89}, {1.0, -45}},
         true,
         {"1.000152", "175", "1130"}},
        {"the point at 10 kHz",
         "10.000",
         {{1.0, 1}, {10.0, 159154.943}},
         {{1.0, -1}, {10.0, -89}},
         true,
         {"0.100015", "175", "113"}},
        {"no point exactly there", "1.000", {{0.999999999, 159154.943}}, {{0.999999999, -89}}, true, none},
        {"theta 0 at the point", "1.000", {{1.0, 159154.943}}, {{1.0, 0}}, true, none},
        {"|Z| 0 at the point", "1.000", {{1.0, 0}}, {{1.0, -89}}, true, none},
        {"no theta beside the point", "1.000", {{0.5, 1}, {1.0, 159154.943}}, {{0.5, -89}}, true, none},
        {"empty chart", "1.000", {}, {}, true, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        Start({kType});
        // Empties the log after the start, so the check at the end of the loop covers just this
        // evaluation.
        ui->Memo2->clear();
        ui->Edit7->setText(c.spotKHz);
        for (const auto& [x, y] : c.z)
            ui->fastgraph1->AddPoint(1, x, y);
        for (const auto& [x, y] : c.theta)
            ui->fastgraph1->AddPoint(2, x, y);
        form->EvaluateLoadedSpot(c.withPermittivity);
        EXPECT_EQ(Results(), c.shown);
        EXPECT_TRUE(Log().isEmpty()); // a file's point is not the analyzer's answer
    }
}

TEST_F(SpotEvaluation, SpotFrequencyField) {
    ui->PageControl1->setCurrentWidget(ui->TabSheet3);
    // A unit after the number is dropped and a single comma is read as the decimal point. Text
    // without a number becomes 0.000, the value the evaluation refuses.
    const struct {
        QString typed, shown;
    } cases[] = {{"2", "2.000"},   {"10", "10.000"},    {" 0.5 kHz", "0.500"},
                 {"1,5", "1.500"}, {"1,5,2", "15.000"}, {"abc", "0.000"}};
    for (const auto& c : cases) {
        TypeAndReturn(ui->Edit7, c.typed);
        EXPECT_EQ(ui->Edit7->text(), c.shown) << c.typed.toStdString();
    }
    Enter(ui->Edit7, "3");
    EXPECT_EQ(ui->Edit7->text(), "3.000");
    EXPECT_EQ(Results(), (QStringList{"---", "---", "---"})); // nothing else happens
}

} // namespace
