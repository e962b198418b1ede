/*
 * Drives the simulated analyzer with text messages, as a control program would, and checks the
 * replies, the sweep and the errors. Settings persist from one Execute to the next, so each test
 * builds its own interpreter and the order of the messages matters. A reply carries its text, the
 * time at which it is due, and a mark for one that never arrives. Most tests read only the text
 * through Ask, while those on timing and faults look at the reply itself. Number format and
 * parameter conversion are checked directly, without messages.
 */
#include "simulator/analyzer.h"
#include "tests/support/realtext.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace sim;

std::string Ask(AnalyzerInterpreter& a, const std::string& message) {
    const auto r = a.Execute(message);
    return r ? r->Text : std::string("<none>");
}

// Both the comma and the line feed end an item, so "a,b\n" gives "a" and "b" with no empty item
// after them.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of(",\n", pos);
        items.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return items;
}

TEST(AnalyzerReal, Format) {
    // Four decimals at least and twelve at most: 40 is filled up with zeros, 123456.789 takes the
    // eight it needs, and 1/3 is cut at 13 significant digits.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {40, "+4.0000E+01"},
        {110e6, "+1.1000E+08"},
        {0, "+0.0000E+00"},
        {-89.5, "-8.9500E+01"},
        {1e-12, "+1.0000E-12"},
        {123456.789, "+1.23456789E+05"},
        {1.0 / 3, "+3.333333333333E-01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAnalyzerReal(c.value), c.text) << c.value;
}

TEST(AnalyzerInterpreter, PresetRangeAndQueries) {
    AnalyzerInterpreter a;
    // Sets a range different from the preset first, so that the answers below prove that PRES has
    // restored it.
    a.Execute("STAR 1000;STOP 2000;POIN 11");
    EXPECT_EQ(Ask(a, "PRES"), "<none>");
    EXPECT_EQ(Ask(a, "STAR?"), "+4.0000E+01\n");
    EXPECT_EQ(Ask(a, "STOP?"), "+1.1000E+08\n");
    // Several queries in one message give one reply, joined by semicolons, with a single line feed
    // at the end.
    EXPECT_EQ(Ask(a, "POIN?;MEAS?"), "+4.0100E+02;IMPH\n");
    EXPECT_EQ(Ask(a, "*OPC?"), "1\n");
    // the program's own spacing and case
    a.Execute("star  5.000");
    EXPECT_EQ(Ask(a, "STAR?"), "+4.0000E+01\n"); // below the analyzer's lowest frequency
    a.Execute("STAR 5000000.000");
    a.Execute("STOP 110000000.000");
    EXPECT_EQ(Ask(a, "STAR?;STOP?"), "+5.0000E+06;+1.1000E+08\n");
}

TEST(AnalyzerInterpreter, CentreAndZeroSpan) {
    AnalyzerInterpreter a;
    a.Execute("CENT 1000.000;SPAN 0;SING");
    EXPECT_EQ(Ask(a, "STAR?;STOP?;SPAN?"), "+1.0000E+03;+1.0000E+03;+0.0000E+00\n");
    const auto f = a.SweepFrequencies();
    // A zero span keeps all 401 points, each at the centre frequency.
    ASSERT_EQ(f.size(), 401u);
    EXPECT_EQ(f.front(), 1000);
    EXPECT_EQ(f.back(), 1000);
}

TEST(AnalyzerInterpreter, LinearSweepOfTheSetPoints) {
    AnalyzerInterpreter a;
    a.Execute("STAR 1000;STOP 2000;POIN 5");
    // Both ends belong to the sweep, so 5 points make 4 steps of (2000 - 1000) / 4 = 250 Hz.
    EXPECT_EQ(a.SweepFrequencies(), (std::vector<double>{1000, 1250, 1500, 1750, 2000}));
}

TEST(AnalyzerInterpreter, TraceIsPairsOfValueAndZeroEndingInLineFeed) {
    AnalyzerInterpreter a;
    a.Execute("MEAS IMPH;SING");
    const std::string text = Ask(a, "TRAC A;OUTPDTRC?");
    ASSERT_EQ(text.back(), '\n');
    const auto items = Items(text);
    // 401 points with two numbers each.
    ASSERT_EQ(items.size(), 802u);
    for (std::size_t i = 1; i < items.size(); i += 2)
        ASSERT_EQ(items[i], "+0.0000E+00");
    // trace A is |Z| in Ohm, trace B theta in degrees, of the same sweep
    const auto f = a.SweepFrequencies();
    // Point 7 of the sweep is item 14 of the trace, since each point takes two items.
    const Complex z = a.MeasuredImpedance(f[7]);
    // 13 significant digits
    EXPECT_NEAR(RealText(items[14]) / std::abs(z), 1, 1e-12);
    // No new SING in between, so trace B has to come from the sweep that trace A was read from.
    const auto b = Items(Ask(a, "TRAC B;OUTPDTRC?"));
    EXPECT_NEAR(RealText(b[14]) / (std::arg(z) * 180 / std::numbers::pi), 1, 1e-12);
}

TEST(AnalyzerInterpreter, ParameterPairs) {
    // 3 Ohm in series with a reactance of -4 Ohm at f = 1/(2 pi) Hz (w = 1)
    const Complex z(3, -4);
    const double f = 1 / (2 * std::numbers::pi);
    // With w = 1 the reactance -4 is also the series inductance, and the series capacitance is 1/4
    // = 0.25 with a loss of 3/4 = 0.75. The admittance is 1/(3 - 4i) = (3 + 4i)/25 = 0.12 + 0.16i,
    // which gives the magnitude 0.2, the parallel capacitance 0.16 and the parallel resistance
    // 1/0.12.
    const struct {
        Param p;
        double a, b;
    } cases[] = {
        {Param::IMPH, 5, std::atan2(-4, 3) * 180 / std::numbers::pi},
        {Param::IRIM, 3, -4},
        {Param::LSR, -4, 3},
        {Param::CSD, 0.25, 0.75},
        {Param::AMPH, 0.2, -std::atan2(-4, 3) * 180 / std::numbers::pi},
        {Param::ARIM, 0.12, 0.16},
        {Param::CPD, 0.16, 0.75},
        {Param::CPR, 0.16, 1 / 0.12},
        {Param::IMCS, 5, 0.25},
    };
    for (const auto& c : cases) {
        const auto [a, b] = ParameterValues(c.p, z, f);
        EXPECT_NEAR(a, c.a, 1e-12) << static_cast<int>(c.p);
        EXPECT_NEAR(b, c.b, 1e-12) << static_cast<int>(c.p);
    }
}

TEST(AnalyzerInterpreter, KnowsTheProgramsVocabulary) {
    AnalyzerInterpreter a;
    const char* lines[] = {
        "PRES",
        "MEAS IMPH;SING",
        "TRAC A;AUTO;TRAC B;AUTO;CONT",
        "CONT;TRAC A;AUTO;TRAC B;AUTO",
        "FMT LOGY",
        "FMT LINY",
        "PAVERFACT 16;PAVER ON;AVERREST",
        "POWMOD VOLT;POWE 0.500",
        "DCMOD VOLT;DCV 0.000;DCO",
        "COMA",
        "COMB",
        "COMSTA ON",
        "COMSTB ON",
        "POIN 401",
        "MEAS CPD",
        "MEAS LPR",
        "MEAS IMLS",
    };
    // A setting must neither reply nor leave an error. All lines go to the same interpreter, so
    // the queries below see what they have set together.
    for (const char* line : lines)
        EXPECT_FALSE(a.Execute(line)) << line;
    EXPECT_TRUE(a.Errors().empty()) << a.Errors().front();
    EXPECT_EQ(Ask(a, "PAVERFACT?;PAVER?;POWE?;DCO?;COMSTA?;COMSTB?"), "+1.6000E+01;1;+5.0000E-01;1;1;1\n");
    // An unknown command and an unknown argument of a known one each add an error.
    a.Execute("FOO 1");
    a.Execute("MEAS XYZ");
    ASSERT_EQ(a.Errors().size(), 2u);
    // The oldest error is reported first.
    EXPECT_EQ(Ask(a, "OUTPERRO?"), "-113,\"Undefined header; FOO\"\n");
}

TEST(AnalyzerInterpreter, OpcAnswersWhenTheSweepIsOver) {
    AnalyzerConfig cfg;
    cfg.SweepTimeMs = 300;
    AnalyzerInterpreter a(cfg);
    const auto before = Clock::now();
    a.Execute("SING");
    const auto r = a.Execute("*OPC?");
    ASSERT_TRUE(r);
    // The due time in the reply is compared, not how long Execute takes. The upper limit leaves
    // room for a slow machine.
    EXPECT_GE(r->ReadyAt - before, std::chrono::milliseconds(300));
    EXPECT_LT(r->ReadyAt - before, std::chrono::milliseconds(1000));
}

TEST(AnalyzerInterpreter, InjectedFaults) {
    AnalyzerConfig cfg;
    cfg.Fault.ShortTrace = 5;
    cfg.Fault.GarbleIndex = 2;
    cfg.Fault.OpcMissing = true;
    AnalyzerInterpreter a(cfg);
    a.Execute("SING");
    const auto items = Items(Ask(a, "OUTPDTRC?"));
    // ShortTrace 5 leaves five points, so ten items.
    ASSERT_EQ(items.size(), 10u);
    // GarbleIndex counts items and not points: item 2 is the value of the second point.
    EXPECT_EQ(items[2][3], '#');
    // A reply still exists here, but it is marked as never arriving.
    EXPECT_TRUE(a.Execute("*OPC?")->Never);
    // Replaces all faults while the interpreter runs: *OPC? replies again, now at least 250 ms
    // late.
    a.SetFaults(Faults{250, false, -1, -1, -1});
    const auto before = Clock::now();
    EXPECT_GE(a.Execute("*OPC?")->ReadyAt - before, std::chrono::milliseconds(250));
}

TEST(AnalyzerInterpreter, FallsSilentAfterSomeAnswers) {
    AnalyzerConfig cfg;
    cfg.Fault.SilentAfter = 2;
    AnalyzerInterpreter a(cfg);
    EXPECT_FALSE(a.Execute("STAR?")->Never);
    // SING has no reply and does not count. STAR? and the first *OPC? use up the two, and every
    // query after them stays silent.
    a.Execute("SING");
    EXPECT_FALSE(a.Execute("*OPC?")->Never);
    EXPECT_TRUE(a.Execute("STAR?")->Never);
    EXPECT_TRUE(a.Execute("*OPC?")->Never);
}

TEST(AnalyzerInterpreter, AveragingReducesNoise) {
    // Returns the relative standard deviation of one trace. A new interpreter with the same seed
    // is made for each call, so the results can be compared with each other.
    auto spread = [](const char* setup) {
        AnalyzerConfig cfg;
        cfg.Noise = 0.01;
        cfg.Seed = 7;
        AnalyzerInterpreter a(cfg);
        a.Execute(setup);
        // With zero span all points share one frequency and one true impedance, so what varies is
        // the noise alone.
        a.Execute("CENT 1000;SPAN 0;SING");
        const auto items = Items(Ask(a, "TRAC A;OUTPDTRC?"));
        double sum = 0, sum2 = 0;
        const int n = static_cast<int>(items.size() / 2);
        for (int i = 0; i < n; ++i) {
            // Even items hold the values; the zeros between them are skipped.
            const double v = RealText(items[2 * i]);
            sum += v;
            sum2 += v * v;
        }
        const double mean = sum / n;
        return std::sqrt(sum2 / n - mean * mean) / mean;
    };
    const double plain = spread("PAVER OFF");
    const double averaged = spread("PAVERFACT 16;PAVER ON");
    EXPECT_NEAR(plain, 0.01, 0.002);
    // Averaging over 16 reduces the noise by the square root of 16: 0.01 / 4 = 0.0025.
    EXPECT_NEAR(averaged, 0.0025, 0.0006);
    EXPECT_EQ(spread("PAVER OFF"), plain); // fixed seed
}

} // namespace
