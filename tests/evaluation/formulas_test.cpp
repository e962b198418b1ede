// The evaluation's formulas on worked examples: resonance search, coupling
// factors and Q(mech), spot values, permittivity and electrode areas; the
// search part of a chart's evaluation with the caller's check.
#include "chart/chartmodel.h"
#include "evaluation/chartevaluation.h"
#include "evaluation/coupling.h"
#include "evaluation/resonance.h"
#include "evaluation/spot.h"
#include "measurement/measurement.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Keeps the points in the order given; the distances expected below count steps in that order.
std::vector<TFastPoint> Trace(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<TFastPoint> v;
    for (const auto& [x, y] : xy)
        v.push_back({x, y});
    return v;
}

// The search takes the lowest and highest |Z| strictly between xMin and xMax. On equal values the
// later point wins, for the minimum as for the maximum.
TEST(FindMinMax, Table) {
    struct Case {
        const char* name;
        std::vector<TFastPoint> points;
        double xMin, xMax;
        // Empty when no point lies inside; minY and maxY then keep the search's starting values
        // 1e300 and -1e300.
        std::optional<double> minX, maxX;
        double minY, maxY;
        // Steps between the two points in the list, without a sign. In the first case the minimum
        // is at index 1 and the maximum at index 3, so 2; with the maximum before the minimum it
        // is still positive.
        int distance;
    };
    const Case cases[] = {
        {"resonance before antiresonance", Trace({{90, 50}, {100, 10}, {105, 300}, {110, 900}, {120, 400}}),
         0, 200, 100, 110, 10, 900, 2},
        {"all equal: the last point inside, distance 0", Trace({{1, 5}, {2, 5}, {3, 5}, {4, 5}}), 1, 4, 3, 3,
         5, 5, 0},
        {"two equal minima: the higher frequency", Trace({{100, 1}, {110, 7}, {120, 1}}), 0, 200, 120, 110, 1,
         7, 1},
        {"points on the window's edges do not count", Trace({{100, 0.1}, {110, 7}, {115, 3}, {120, 99}}), 100,
         120, 115, 110, 3, 7, 1},
        {"no point inside", Trace({{10, 1}, {20, 2}}), 30, 40, std::nullopt, std::nullopt, 1e300, -1e300, 0},
        {"empty", {}, 0, 100, std::nullopt, std::nullopt, 1e300, -1e300, 0},
    };
    for (const Case& c : cases) {
        const MinMaxSearch r = FindMinMax(c.points, c.xMin, c.xMax);
        EXPECT_EQ(r.MinX, c.minX) << c.name;
        EXPECT_EQ(r.MaxX, c.maxX) << c.name;
        EXPECT_EQ(r.MinY, c.minY) << c.name;
        EXPECT_EQ(r.MaxY, c.maxY) << c.name;
        EXPECT_EQ(r.Distance, c.distance) << c.name;
    }
}

// keff = sqrt(1 - (100/110)²) = 41.66 %. For kt, k33 and k15, k² = (pi/2)(100/110)
// tan((pi/2)(10/110)) = 0.2053, so 45.31 %. For k31, x = (pi/2)(1.1) tan((pi/2)(0.1)) = 0.2737 and
// k² = x/(1 + x) = 0.2149, so 46.35 %. The kp value fits sqrt(2.51 d - d²) with d = 0.1, which is
// 49.09 %.
TEST(Couple, WorkedExamplesAt100And110kHz) {
    struct Case {
        VibrationMode mode;
        double kMode;
    };
    for (const Case c :
         {Case{VibrationMode::kt, 45.31}, Case{VibrationMode::k33, 45.31}, Case{VibrationMode::k15, 45.31},
          Case{VibrationMode::k31, 46.35}, Case{VibrationMode::kp, 49.09}}) {
        // Both orders must give the same result: the smaller frequency becomes FMinKHz whichever
        // argument it came in.
        for (const auto& [fA, fB] : {std::pair{100.0, 110.0}, std::pair{110.0, 100.0}}) {
            const CouplingResult r = Couple(fA, fB, c.mode, 10, 1);
            EXPECT_EQ(r.FMinKHz, 100);
            EXPECT_EQ(r.FMaxKHz, 110);
            EXPECT_NEAR(r.KEffPercent, 41.66, 0.005);
            ASSERT_TRUE(r.KModePercent);
            EXPECT_NEAR(*r.KModePercent, c.kMode, 0.005) << static_cast<int>(c.mode);
            // With 10 ohm and 1 nF, 1 / (2 pi * 100 kHz * 10 * 1e-9) = 159.15, divided by keff² =
            // 0.17355 gives 917.
            EXPECT_NEAR(r.QMech, 917, 0.5);
        }
    }
}

// Both the resistance and the capacitance are in the divisor of Q. If either is 0 the result is 0
// and not infinity.
TEST(Couple, QMechIsZeroWithoutCapacitance) {
    EXPECT_EQ(Couple(100, 110, VibrationMode::kt, 10, 0).QMech, 0);
    EXPECT_EQ(Couple(100, 110, VibrationMode::kt, 0, 1).QMech, 0);
}

// Beyond some frequency ratio the square of a mode's factor turns negative, and KModePercent is
// then empty. For k31, x is -1.43 at ratio 2.8, so x/(1 + x) is positive; at 2.9 x is -0.72 and
// the quotient is negative. For kp the root of 2.51 d - d² ends at d = 2.51, ratio 3.51. For kt
// the tangent's argument stays below pi/2, so ratio 50 still has a root.
TEST(Couple, SquareRootDomainOfTheModes) {
    struct Case {
        VibrationMode mode;
        double ratio;
        bool real;
    };
    const Case cases[] = {
        {VibrationMode::k31, 2.8, true}, {VibrationMode::k31, 2.9, false}, {VibrationMode::k31, 3.0, false},
        {VibrationMode::kp, 3.51, true}, {VibrationMode::kp, 3.6, false},  {VibrationMode::kt, 50, true},
    };
    for (const Case& c : cases) {
        const CouplingResult r = Couple(100, 100 * c.ratio, c.mode, 10, 1);
        EXPECT_EQ(r.KModePercent.has_value(), c.real) << static_cast<int>(c.mode) << " ratio " << c.ratio;
        // 1 - 1/ratio² is above 0 for each ratio above 1, so a missing mode factor must not take
        // keff with it.
        EXPECT_GT(r.KEffPercent, 0); // keff is there in any case
    }
}

// The blanks belong to the text: six after k31, eight after kt. Trimming or evening them out
// breaks the comparison.
TEST(ModeText, CaptionsWithTheirBlanks) {
    EXPECT_EQ(ModeText(VibrationMode::k31).Caption, "k31      [%]");
    EXPECT_EQ(ModeText(VibrationMode::kt).Caption, "kt        [%]");
    EXPECT_EQ(ModeText(VibrationMode::kp).Item, "kp  - Planar Mode");
}

TEST(SpotFromImpedance, WorkedExampleAndTheSpotFrequency) {
    // C = 1 / (2 pi f |Z| sin 89°), where the sine adds the 0.000152 to an even 1 nF; the loss
    // tangent is tan 1° in units of 1e-4.
    const SpotValues at1 = SpotFromImpedance(159154.943, -89, 1);
    EXPECT_NEAR(at1.CapacitanceNF, 1.000152, 5e-7);
    EXPECT_NEAR(at1.LossTangentE4, 174.55, 0.005);
    // the same impedance measured at 10 kHz is a capacitor ten times smaller
    const SpotValues at10 = SpotFromImpedance(159154.943, -89, 10);
    EXPECT_NEAR(at10.CapacitanceNF, 0.1000152, 5e-8);
    // Exactly equal, since the loss tangent comes from the phase alone and the frequency has no
    // part in it.
    EXPECT_EQ(at10.LossTangentE4, at1.LossTangentE4);
}

// 1 nF * 1 mm / (8.85e-6 * 78.54 mm²) = 1438.7. An area of 0 gives 0 instead of a division by
// zero.
TEST(RelativePermittivity, PlateCapacitor) {
    EXPECT_NEAR(RelativePermittivity(1, 1, 78.54), 1438.7, 0.05);
    EXPECT_EQ(RelativePermittivity(1, 1, 0), 0);
}

// The meaning of the arguments depends on the shape: diameter for a disc, outer and inner diameter
// for a ring, two sides for a rectangle. An arbitrary shape ignores both and returns the last
// argument as its area.
TEST(AreaFromDimensions, Shapes) {
    EXPECT_NEAR(AreaFromDimensions(SampleShape::Disc, 11.284, 0, 0), 100.0, 0.005);
    const double outer = 2 * std::sqrt(100 / std::numbers::pi); // the disc of 100 mm²
    // The outer disc has 100 mm² and the hole of 10 mm diameter takes 78.540, which leaves 21.460.
    EXPECT_NEAR(AreaFromDimensions(SampleShape::Ring, outer, 10, 0), 21.460, 0.0005);
    EXPECT_EQ(AreaFromDimensions(SampleShape::Rectangle, 4, 2.5, 0), 10);
    EXPECT_EQ(AreaFromDimensions(SampleShape::Arbitrary, 4, 2.5, 42), 42);
    EXPECT_LT(AreaFromDimensions(SampleShape::Ring, 5, 6, 0), 0); // inner above outer: negative, kept
}

} // namespace

namespace {

// The spot point of a spectrum, as an opened diagram's spot values are found.
std::optional<SpotReading> SpotOf(std::vector<SpectrumPoint> points, double spotKHz) {
    Measurement m;
    // The reading arrives in m.Spot, which stays empty when no point matches or when the matching
    // one has |Z| or theta 0.
    SeparateSpot(std::move(points), spotKHz, m);
    return m.Spot;
}

TEST(SpotPoint, FirstExactMatchWithItsPhase) {
    // Two points share 1 kHz. The first must win, and its phase must come from the same point, not
    // from the second.
    const std::vector<SpectrumPoint> points{{0.5, 1, -1}, {1, 159154.943, -89}, {1, 7, -10}, {2, 3, -3}};
    const auto p = SpotOf(points, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ZOhm, 159154.943);
    EXPECT_EQ(p->ThetaDeg, -89);
    EXPECT_FALSE(SpotOf(points, 1.0000001)); // exactly equal only
    // the analyzer returned nothing: no spot values
    EXPECT_FALSE(SpotOf({{1, 0, -89}}, 1));
    EXPECT_FALSE(SpotOf({{1, 5, 0}}, 1));
    // and the one computation of C and tan delta takes it
    const SpotEvaluation e = EvaluateSpot(p, 1.0, 78.54);
    // Both optionals are checked before the lines below dereference them.
    ASSERT_TRUE(e.Spot && e.PermittivityRel);
    EXPECT_NEAR(e.Spot->CapacitanceNF, 1.000152, 5e-7);
    EXPECT_NEAR(*e.PermittivityRel, 1439.0, 1.0);
}

} // namespace

namespace {

// The check between the search and its refusals: it sees every search, a
// search again sees what the chart has gained meanwhile, and the refusals
// come only after the check said to use the search.
TEST(SearchChartWindow, TheCheckSeesEachSearchBeforeTheRefusals) {
    struct Case {
        const char* name;
        // The check gives these answers in turn, so their number is also the number of searches
        // expected.
        std::vector<SearchAnswer> answers; // one per search
        bool ended;
        int distance; // of the search used
    };
    const Case cases[] = {
        {"used at once", {SearchAnswer::Use}, false, 1},
        {"ended", {SearchAnswer::End}, true, 0},
        {"searched again after more points", {SearchAnswer::SearchAgain, SearchAnswer::Use}, false, 41},
        {"ended after more points", {SearchAnswer::SearchAgain, SearchAnswer::End}, true, 0},
    };
    for (const Case& c : cases) {
        ChartModel chart;
        chart.AddPoint(1, 100, 10); // two points: minimum at 100 kHz, maximum at 110 kHz
        chart.AddPoint(1, 110, 1000);
        chart.XAxis.Min = 0;
        chart.XAxis.Max = 200;
        std::vector<MinMaxSearch> seen;
        // The search is recorded before the answer is picked, so the first call reads answers[0].
        // One call too many would index past the end of the list.
        const auto s = SearchChartWindow(chart, ChartEvaluationRequest{}, [&](const MinMaxSearch& search) {
            seen.push_back(search);
            if (c.answers[seen.size() - 1] == SearchAnswer::SearchAgain) {
                // more points read: 40 more between the two
                chart.ClearSeries(1);
                chart.AddPoint(1, 100, 10);
                for (int i = 1; i <= 40; ++i)
                    chart.AddPoint(1, 100 + i * 0.2, 20);
                chart.AddPoint(1, 110, 1000);
            }
            return c.answers[seen.size() - 1];
        });
        EXPECT_EQ(seen.size(), c.answers.size()) << c.name;
        // An empty result means that the check ended the evaluation; this is not a refusal, and
        // nothing is thrown.
        EXPECT_EQ(!s, c.ended) << c.name;
        if (c.ended) continue;
        ASSERT_TRUE(s) << c.name;
        // The request is left at its defaults, so the window comes from the chart's x axis.
        EXPECT_EQ(s->FromKHz, 0) << c.name;
        EXPECT_EQ(s->ToKHz, 200) << c.name;
        EXPECT_EQ(s->Search.MinX, 100) << c.name;
        EXPECT_EQ(s->Search.MaxX, 110) << c.name;
        EXPECT_EQ(s->Search.Distance, c.distance) << c.name;
        // The search handed back must be the one the check saw last, not an earlier one.
        EXPECT_EQ(seen.back().Distance, c.distance) << c.name;
    }
}

// An empty chart is refused before any search, so the check does not run. The other two refusals
// need a search result and come after the check has seen it. The last case fails on frequency: its
// maximum is at 100 kHz, below the minimum at 110 kHz.
TEST(SearchChartWindow, RefusalsAfterTheCheckAndWithoutIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        int checks; // how often the check runs
        std::string refusal;
    };
    const Case cases[] = {
        {"no data", {}, 0, "No Data!"},
        {"no point inside the window", {{300, 10}, {310, 900}}, 1, "No measured point inside the window!"},
        {"maximum below the minimum", {{100, 900}, {110, 10}}, 1, "Max|Z| must be higher than Min|Z|!"},
    };
    for (const Case& c : cases) {
        // The refusals must be the same with no check given; an empty SearchCheck counts as
        // permission to go on.
        for (const bool withCheck : {true, false}) {
            ChartModel chart;
            for (const auto& [x, y] : c.points)
                chart.AddPoint(1, x, y);
            chart.XAxis.Min = 0;
            chart.XAxis.Max = 200;
            int checks = 0;
            const SearchCheck check = [&](const MinMaxSearch&) {
                ++checks;
                return SearchAnswer::Use;
            };
            try {
                SearchChartWindow(chart, ChartEvaluationRequest{}, withCheck ? check : SearchCheck{});
                // Reached only if nothing was thrown; without it a missing refusal would pass
                // unnoticed.
                ADD_FAILURE() << c.name << ": not refused";
            } catch (const EvaluationRefused& refused) {
                EXPECT_EQ(refused.what(), c.refusal) << c.name;
            }
            EXPECT_EQ(checks, withCheck ? c.checks : 0) << c.name;
        }
    }
}

} // namespace
