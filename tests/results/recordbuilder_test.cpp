// The one record builder: a record from a measurement and its evaluation's
// values, each evaluated value as the window shows it (AsShown), "---" and Q(mech)'s "cannot be
// computed" kept as missing, the conditions and the sample of the
// measurement, the type's verdicts as judged.
#include "measurement/measurement.h"
#include "results/recordbuilder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(RecordOf, ValuesAsTheLabelsShowThem) {
    const struct {
        std::optional<double> qMech;
        std::optional<double> fMin;
        std::optional<double> recordedQMech;
        std::optional<double> recordedFMin;
    } cases[] = {
        {81.0, 2031.125, 81.0, 2031.125},
        {80.6, 2031.12549, 81.0, 2031.125}, // rounded as the labels show them
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        // Q(mech) 0: no capacitance was measured, or the frequencies were
        // picked before any search; the window shows "0", the record none
        {0.0, 2031.125, std::nullopt, 2031.125},
        {0.4, 2031.125, std::nullopt, 2031.125}, // shown as "0"
        {1.0, 2031.125, 1.0, 2031.125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qMech.value_or(-1) << " / " << c.fMin.value_or(-1));
        Measurement m;
        MeasurementValues v;
        v.QMech = c.qMech;
        v.FMinKHz = c.fMin;
        v.ZMinOhm = 3.5;
        const ResultRecord r = RecordOf(m, AsShown(v), {}, 1700000000000, "lab-1");
        EXPECT_EQ(r.QMech, c.recordedQMech);
        EXPECT_EQ(r.FMinKHz, c.recordedFMin);
        // |Z|min goes with an f(min) only
        EXPECT_EQ(r.ZMinOhm, c.recordedFMin ? std::optional<double>(3.5) : std::nullopt);
        EXPECT_EQ(r.TimeMs, 1700000000000);
        EXPECT_EQ(r.Station, "lab-1");
    }
}

// Every value with its label's decimals: a record made in the window equals
// the one made from its saved data table, whose header holds the label texts.
TEST(RecordOf, EachValueKeepsItsLabelsDecimals) {
    MeasurementValues v;
    v.Mode = "kp";
    v.SpotKHz = 1.0004;
    v.CNF = 2.14400649;
    v.TanDeltaE4 = 91.51;
    v.EpsRel = 3082.49;
    v.FMaxKHz = 2237.52249;
    v.KEffPercent = 44.8449;
    v.KModePercent = 53.125;
    v.ZMinOhm = 12.3456789012;
    v.FMinKHz = 2000.0;
    const MeasurementValues s = AsShown(v);
    EXPECT_EQ(s.Mode, "kp");
    EXPECT_EQ(s.SpotKHz, 1.0);
    EXPECT_EQ(s.CNF, 2.144006);
    EXPECT_EQ(s.TanDeltaE4, 92.0);
    EXPECT_EQ(s.EpsRel, 3082.0);
    EXPECT_EQ(s.FMaxKHz, 2237.522);
    EXPECT_EQ(s.KEffPercent, 44.84);
    EXPECT_EQ(s.ZMinOhm, 12.345679); // the data table's eight significant digits
    // a value that is not a number stays one (not "missing"), and a record
    // of it is refused, naming the field
    v.CNF = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(AsShown(v).CNF);
    EXPECT_TRUE(std::isnan(*AsShown(v).CNF));
    ResultRecord r;
    for (const auto& [value, problem] :
         {std::pair{std::numeric_limits<double>::quiet_NaN(), "the c_nF value nan is not a finite number"},
          {-std::numeric_limits<double>::infinity(), "the c_nF value -inf is not a finite number"},
          {2.5, ""}}) {
        r.CNF = value;
        EXPECT_EQ(RecordProblem(r), problem);
    }
}

TEST(RecordOf, TakesTheSampleAndTheConditionsOfTheMeasurement) {
    Measurement m;
    m.Sample.Name = "disc 7";
    m.Sample.Operator = "K. Weber";
    m.Sample.Material = "PZT-5A";
    m.Sample.Shape = "Circular Disc / Rod";
    m.Sample.DistanceMM = 1.0;
    m.Sample.AreaMM2 = 78.5398;
    m.Conditions.Averaging = 4;
    m.Conditions.OscLevelV = 0.25;
    m.Conditions.BiasV = -2;
    const ResultRecord r = RecordOf(m, {}, "bytes", 1, "lab-2", FitValues{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(r.Sample, "disc 7");
    EXPECT_EQ(r.Operator, "K. Weber");
    EXPECT_EQ(r.Material, "PZT-5A");
    EXPECT_EQ(r.Shape, "Circular Disc / Rod");
    EXPECT_EQ(r.DistanceMM, 1.0);
    EXPECT_EQ(r.AreaMM2, 78.5398); // as given
    EXPECT_EQ(r.Averaging, 4);
    EXPECT_EQ(r.OscLevelV, 0.25);
    EXPECT_EQ(r.BiasV, -2.0);
    EXPECT_EQ(r.Spectrum, "bytes");
    EXPECT_EQ(r.FitR1Ohm, 1.0);
    EXPECT_EQ(r.FitFpKHz, 6.0);
    EXPECT_FALSE(r.Id.isEmpty());
}

TEST(RecordOf, ATypeJudgesTheRoundedValuesAsTheCatalogueHoldsThem) {
    const struct {
        double c;
        std::optional<RecordVerdict> verdict;
    } cases[] = {
        {2.1, RecordVerdict::OK},
        {2.5, RecordVerdict::Defect}, // on the limit
        {2.6, RecordVerdict::Defect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        MeasurementValues v;
        v.CNF = c.c;
        ResultRecord r = RecordOf(Measurement{}, AsShown(v), {}, 1, "lab");
        ApplyRecordType(r, SampleType{"disc", "2", "0.5", "0", "0", "0", "0", ""});
        EXPECT_EQ(r.Type, "disc");
        EXPECT_EQ(r.CNominalNF, 2.0);
        EXPECT_EQ(r.VerdictC, c.verdict);
        EXPECT_EQ(r.VerdictTan, std::nullopt); // a nominal of 0 is not judged
    }
}

} // namespace
