// quarvex-cli constants: the simulated material set measured through the
// in-process analyzer gives the material's constants back; the JSON and CSV
// forms; refusals of bad arguments and of resonators that do not fit.
#include "chart/chartmodel.h"
#include "cli/clicommands.h"
#include "evaluation/materialconstants.h"
#include "simulator/materialset.h"
#include "tests/cli/clirun.h"
#include "tests/e2e/quarvexsim.h"
#include "tests/support/materialsweep.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kEps0 = 8.8541878128e-12;

// The set's samples as measured, each over a window around its resonance with
// 401 points read in it ("--more").
struct SetMeasurement {
    const char* iface;
    const char* preset;
    const char* option;
    const char* dims;
    double fromKHz, toKHz;
};
const SetMeasurement kSet[] = {
    {"sim4", "material-disc", "--disc", "D=10,t=1", 150, 600},
    {"sim5", "material-bar", "--bar", "l=15,w=3,t=1", 85, 105},
    {"sim6", "material-rod", "--rod", "l=15,d=6", 80, 140},
    {"sim7", "material-plate", "--plate", "t=1,A=100", 1800, 2400},
};

class CliConstants : public CliFixture {
  protected:
    QString Measure(const SetMeasurement& s) {
        const QString file = Path(QString(s.preset) + ".dia");
        EXPECT_EQ(Run({"measure", "--connect", s.iface, "--from", QString::number(s.fromKHz), "--to",
                       QString::number(s.toKHz), "--more", "--out", file}),
                  kCliOk)
            << err_.toStdString();
        return file;
    }

    QStringList MeasureSet() {
        QStringList args{"constants", "--density", "7750", "--material", "simulated PZT"};
        for (const SetMeasurement& s : kSet)
            args << s.option << Measure(s) + ":" + s.dims;
        return args;
    }

    // A single-mode sample at `points` frequencies (kHz) plus its spot point
    // at 1 kHz, in series 1 to 4, shown from lo to hi.
    QString SaveSynthetic(const QString& name, const sim::Sample& sample, const std::vector<double>& points,
                          double lo, double hi) {
        ChartModel chart;
        FillSampleSpectrum(chart, sample, points, lo, hi);
        chart.SaveToFile(Path(name));
        return Path(name);
    }
};

std::map<std::string, double> Constants(const QJsonObject& o) {
    std::map<std::string, double> m;
    for (auto it = o.begin(); it != o.end(); ++it)
        m[it.key().toStdString()] = it.value().toDouble();
    return m;
}

// The material's constants by resonator, from the simulated material alone.
std::map<std::string, std::map<std::string, double>> Truth() {
    const sim::SimulatedMaterial m = sim::MaterialOfSet();
    const double k31 = m.K31(), k33 = m.K33();
    const sim::SetSample disc = sim::MaterialSetSample("material-disc");
    const sim::SetSample bar = sim::MaterialSetSample("material-bar");
    const sim::SetSample rod = sim::MaterialSetSample("material-rod");
    const sim::SetSample plate = sim::MaterialSetSample("material-plate");
    const double eps = m.Eps33T * kEps0;
    return {
        {"disc",
         {{"kp", m.Kp()},
          {"sigma", m.Poisson()},
          {"s11E", m.S11E},
          {"Np", disc.FsHz * 0.010},
          {"eps33T", m.Eps33T},
          {"d31", m.D31},
          {"g31", m.D31 / eps},
          {"Qm", m.QMech},
          {"tan_delta", m.TanDelta}}},
        {"bar",
         {{"k31", k31},
          {"s11E", m.S11E},
          {"s11D", m.S11E * (1 - k31 * k31)},
          {"N31", bar.FsHz * 0.015},
          {"eps33T", m.Eps33T},
          {"d31", m.D31},
          {"g31", m.D31 / eps},
          {"Qm", m.QMech},
          {"tan_delta", m.TanDelta}}},
        {"rod",
         {{"k33", k33},
          {"s33E", m.S33E},
          {"s33D", m.S33E * (1 - k33 * k33)},
          {"N33", rod.FsHz * 0.015},
          {"eps33T", m.Eps33T},
          {"d33", m.D33},
          {"g33", m.D33 / eps},
          {"Qm", m.QMech},
          {"tan_delta", m.TanDelta}}},
        {"plate",
         {{"kt", m.Kt},
          {"c33D", m.C33D},
          {"Nt", plate.FsHz * 0.001},
          {"eps33T", m.Eps33T},
          {"Qm", m.QMech},
          {"tan_delta", m.TanDelta}}},
    };
}

// What the frequency grid allows for each constant: the largest change that
// moving fs, fp (and the disc's overtone) by half a grid step, (to - from) /
// 400 / 2, makes in it; f(min) and f(max) alone are that close to the true
// resonances, the fit is closer still.
std::map<std::string, double> GridBound(const SetMeasurement& s) {
    const sim::SetSample sample = sim::MaterialSetSample(s.preset);
    const double h = (s.toKHz - s.fromKHz) * 1e3 / 400 / 2;
    ResonatorInput in;
    in.Shape = *ShapeFromName(QString(s.option).mid(2).toStdString());
    in.DiameterMM = sample.DiameterMM;
    in.ThicknessMM = sample.ThicknessMM;
    in.LengthMM = sample.LengthMM;
    in.WidthMM = sample.WidthMM;
    in.AreaMM2 = sample.AreaMM2;
    if (in.Shape == ResonatorShape::Rod) in.AreaMM2.reset();
    if (in.Shape == ResonatorShape::Disc) in.OvertoneHz = sample.OvertoneHz;
    in.DensityKgM3 = sim::MaterialOfSet().Density;
    in.CapacitanceF = sample.FreeCapacitanceF;
    in.FsHz = sample.FsHz;
    in.FpHz = sample.FpHz;
    const auto exact = ComputeResonatorConstants(in).Constants;
    std::map<std::string, double> bound;
    for (const double ds : {-h, h})
        for (const double dp : {-h, h})
            for (const double dn : {-h, h}) {
                ResonatorInput moved = in;
                moved.FsHz = sample.FsHz + ds;
                moved.FpHz = sample.FpHz + dp;
                if (moved.OvertoneHz) *moved.OvertoneHz += dn;
                const auto c = ComputeResonatorConstants(moved).Constants;
                for (std::size_t i = 0; i < c.size(); ++i)
                    bound[c[i].Symbol] = std::max(bound[c[i].Symbol], std::abs(c[i].Value - exact[i].Value));
            }
    return bound;
}

// The set measured on the in-process analyzer gives the material's constants
// back. Bound per constant: what half a grid step of fs and fp allows
// (GridBound), plus 0.1 % for the capacitance read at 1 kHz as C(1 + tan²
// delta) (0.04 %); Qm and tan delta within 1 % (the fit's Qm; tan delta at
// 1 kHz holds a little loss of the motional branches). Half a step is 0.06 to
// 0.75 kHz here, which allows 0.13 % (N31) to 4.5 % (sigma from the overtone).
TEST_F(CliConstants, MeasuredSetGivesTheMaterialsConstantsBack) {
    ASSERT_EQ(Run(MeasureSet()), kCliOk) << err_.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(o["material"].toString(), "simulated PZT");
    EXPECT_EQ(o["density"].toDouble(), 7750);
    const QJsonArray resonators = o["resonators"].toArray();
    ASSERT_EQ(resonators.size(), 4);
    const auto truth = Truth();
    for (int i = 0; i < 4; ++i) {
        const QJsonObject r = resonators[i].toObject();
        const std::string shape = r["shape"].toString().toStdString();
        SCOPED_TRACE(shape);
        EXPECT_EQ(r["frequency_source"].toString(), "fit");
        const auto got = Constants(r["constants"].toObject());
        const auto& want = truth.at(shape);
        EXPECT_EQ(got.size(), want.size());
        const auto grid = GridBound(kSet[i]);
        for (const auto& [symbol, value] : want) {
            ASSERT_TRUE(got.count(symbol)) << symbol;
            const bool loss = symbol == "Qm" || symbol == "tan_delta";
            const double tolerance = loss ? 0.01 * std::abs(value) : grid.at(symbol) + 1e-3 * std::abs(value);
            EXPECT_NEAR(got.at(symbol), value, tolerance) << symbol;
            // the fit finds the resonances between the points: 0.1 % (disc:
            // 2e-4 at most, from its overtone; the others 5e-4, eps33T)
            if (!loss) {
                EXPECT_NEAR(got.at(symbol) / value, 1, 1e-3) << symbol;
            }
            EXPECT_FALSE(r["units"].toObject()[QString::fromStdString(symbol)].toString().isEmpty())
                << symbol;
        }
        if (shape == "disc") {
            EXPECT_EQ(r["sigma_source"].toString(), "overtone");
        }
    }
    // the card: eps33T from all four, d31 from disc and bar, with their spread
    const QJsonObject card = o["card"].toObject();
    EXPECT_EQ(card["values"].toObject()["eps33T"].toArray().size(), 4);
    EXPECT_EQ(card["values"].toObject()["d31"].toArray().size(), 2);
    EXPECT_LT(card["spread_percent"].toObject()["eps33T"].toDouble(), 0.1);
    EXPECT_FALSE(card["spread_percent"].toObject().contains("kp"));
    EXPECT_EQ(card["units"].toObject()["s11E"].toString(), "m²/N");
    EXPECT_EQ(card["units"].toObject()["g31"].toString(), "V·m/N");
    EXPECT_NEAR(card["constants"].toObject()["d33"].toDouble(), 374e-12, 374e-12 * 2e-3);
}

// CSV: a row per constant of each resonator, then the card with the spread
// of what two resonators give; numbers with a decimal point; a data table
// evaluates as its diagram does (its x range is the whole sweep: the window
// is given).
TEST_F(CliConstants, CsvAndDataTables) {
    const QString bar = Measure(kSet[1]);
    ASSERT_EQ(Run({"totext", bar, Path("bar.txt")}), kCliOk) << err_.toStdString();
    const QString disc = Measure(kSet[0]);
    ASSERT_EQ(Run({"constants", "--density", "7750", "--disc", disc + ":D=10,t=1,sigma=0.35", "--bar",
                   Path("bar.txt") + ":l=15,w=3,t=1,from=85,to=105", "--csv"}),
              kCliOk)
        << err_.toStdString();
    const QStringList lines = out_.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "resonator,file,frequency_source,symbol,value,unit,spread_percent");
    const auto row = [&](const QString& start) {
        const auto it =
            std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        return it == lines.end() ? QStringList() : it->split(',');
    };
    const QStringList k31 = row("bar," + Path("bar.txt") + ",fit,k31,");
    ASSERT_EQ(k31.size(), 7) << out_.toStdString();
    EXPECT_NEAR(k31[4].toDouble(), sim::MaterialOfSet().K31(), 1e-6); // the table's eight digits
    EXPECT_EQ(row("disc,")[2], "fit");
    EXPECT_EQ(row("disc," + disc + ",fit,sigma,")[4], "0.35");
    const QStringList eps = row("card,,,eps33T,");
    ASSERT_EQ(eps.size(), 7);
    EXPECT_NEAR(eps[4].toDouble(), 1700, 2);
    EXPECT_TRUE(eps[6].contains('.')) << eps[6].toStdString();
    EXPECT_EQ(row("card,,,kp,")[6], "");
    EXPECT_EQ(row("card,,,Qm,")[5], "1");
    // nine constants each for the disc and the bar; the card: kp, k31, sigma,
    // s11E, s11D, d31, g31, eps33T, Np, N31, Qm, tan_delta
    EXPECT_EQ(lines.size(), 1 + 9 + 9 + 12);
}

// Too few points for the fit: f(min) and f(max) stand for fs and fp, and the
// JSON says so. Sample: one mode at 100 kHz, keff 0.35; seven points 94 to
// 112 kHz put f(min) at 100 and f(max) at 106 kHz (fp 106.75). k31 of fs 100,
// fp 106 (mpmath): 0.3687672042.
TEST_F(CliConstants, FallsBackToTheMinimumAndMaximum) {
    const QString file =
        SaveSynthetic("few.dia", sim::Preset("single-mode-bar"), {94, 97, 100, 103, 106, 109, 112}, 93, 113);
    ASSERT_EQ(Run({"constants", "--density", "7750", "--bar", file + ":l=15,w=3,t=1"}), kCliOk)
        << err_.toStdString();
    const QJsonObject r =
        QJsonDocument::fromJson(out_.toUtf8()).object()["resonators"].toArray()[0].toObject();
    EXPECT_EQ(r["frequency_source"].toString(), "fmin/fmax");
    EXPECT_TRUE(r["fit_problem"].toString().contains("Too few measured points"));
    EXPECT_EQ(r["fs_Hz"].toDouble(), 100000);
    EXPECT_EQ(r["fp_Hz"].toDouble(), 106000);
    EXPECT_NEAR(r["constants"].toObject()["k31"].toDouble(), 0.3687672042, 1e-9);
    EXPECT_TRUE(r["constants"].toObject()["Qm"].isDouble());
}

// --save keeps the card with its spectra; --card evaluates it anew to the
// same numbers, without the measured files.
TEST_F(CliConstants, SavedCardEvaluatesAgain) {
    const QString bar = Measure(kSet[1]), rod = Measure(kSet[2]);
    ASSERT_EQ(Run({"constants", "--density", "7750", "--material", "simulated PZT", "--bar",
                   bar + ":l=15,w=3,t=1", "--rod", rod + ":l=15,d=6", "--save", Path("card.json")}),
              kCliOk)
        << err_.toStdString();
    const QJsonObject first = QJsonDocument::fromJson(out_.toUtf8()).object();
    ASSERT_TRUE(QFile::remove(bar) && QFile::remove(rod));
    ASSERT_EQ(Run({"constants", "--card", Path("card.json")}), kCliOk) << err_.toStdString();
    const QJsonObject again = QJsonDocument::fromJson(out_.toUtf8()).object();
    EXPECT_EQ(again["material"].toString(), "simulated PZT");
    EXPECT_EQ(again["card"].toObject()["constants"], first["card"].toObject()["constants"]);
    EXPECT_EQ(again["resonators"].toArray()[1].toObject()["file"].toString(), Path("card.json") + "#rod");
}

// quarvex-sim serves the same samples by their preset names, on a fixture
// without parasitics: the rod's 28 pF come back as they are (with the default
// fixture's 2 pF across it, eps33T would read 7 % high).
TEST_F(CliConstants, QuarvexSimServesTheSet) {
    QuarvexSim server(0, {"--preset", "material-rod"});
    ASSERT_FALSE(server.Address().isEmpty());
    ASSERT_EQ(Run({"measure", "--connect", server.Address(), "--from", "80", "--to", "140", "--more", "--out",
                   Path("rod.dia")}),
              kCliOk)
        << err_.toStdString();
    ASSERT_EQ(Run({"constants", "--density", "7750", "--rod", Path("rod.dia") + ":l=15,d=6"}), kCliOk)
        << err_.toStdString();
    const QJsonObject r =
        QJsonDocument::fromJson(out_.toUtf8()).object()["resonators"].toArray()[0].toObject();
    const auto got = Constants(r["constants"].toObject());
    EXPECT_NEAR(got.at("k33"), sim::MaterialOfSet().K33(), 1e-6);
    EXPECT_NEAR(got.at("eps33T"), 1700, 1700 * 1e-3);
}

// A shear plate (no sample of the set): one mode at fs 900 kHz whose
// coupling puts fp at 1.25 MHz (keff² = 1 - 0.72² = 0.4816), density 7800,
// eps11 1700. Expected values from mpmath as in the worked examples of the
// evaluation's tests: k15 0.7295174186, s55E 4.384914575e-11, c55D 4.875e10,
// N15 900, d15 5.926728871e-10, g15 0.03937471369; Qm 80 of the sample.
TEST_F(CliConstants, ShearPlate) {
    sim::Sample plate;
    plate.C0 = 0.1e-9;
    plate.Modes = {{900e3, std::sqrt(0.4816), 80}};
    std::vector<double> f;
    for (int i = 0; i < 401; ++i)
        f.push_back(800 + 1.5 * i);
    const QString file = SaveSynthetic("shear.dia", plate, f, 799, 1401);
    ASSERT_EQ(Run({"constants", "--density", "7800", "--shear", file + ":t=1,l=10,w=5,eps11=1700"}), kCliOk)
        << err_.toStdString();
    const QJsonObject r =
        QJsonDocument::fromJson(out_.toUtf8()).object()["resonators"].toArray()[0].toObject();
    EXPECT_EQ(r["frequency_source"].toString(), "fit");
    EXPECT_EQ(r["dimensions"].toObject()["eps11"].toDouble(), 1700);
    EXPECT_EQ(r["dimensions"].toObject()["l"].toDouble(), 0.01);
    EXPECT_EQ(r["dimension_units"].toObject()["l"].toString(), "m");
    const auto got = Constants(r["constants"].toObject());
    const std::map<std::string, double> want{
        {"k15", 0.7295174186},    {"s55E", 4.384914575e-11}, {"c55D", 4.875e10}, {"N15", 900},
        {"d15", 5.926728871e-10}, {"g15", 0.03937471369},    {"Qm", 80}};
    for (const auto& [symbol, value] : want) {
        ASSERT_TRUE(got.count(symbol)) << symbol;
        EXPECT_NEAR(got.at(symbol) / value, 1, 1e-6) << symbol;
    }
    EXPECT_TRUE(got.count("tan_delta"));
    EXPECT_EQ(got.size(), want.size() + 1);
}

TEST_F(CliConstants, Refusals) {
    const QString bar = Measure(kSet[1]);
    sim::Sample wide = sim::Preset("single-mode-bar");
    wide.Modes[0].Coupling = 0.95; // fp/fs = 3.2: no real k31
    std::vector<double> f;
    for (int i = 0; i < 200; ++i)
        f.push_back(80 + 2.0 * i);
    const QString tooWide = SaveSynthetic("wide.dia", wide, f, 79, 480);
    struct Case {
        const char* name;
        QStringList args;
        int status;
        QString message;
    };
    const Case cases[] = {
        {"no density", {"--bar", bar + ":l=15,w=3,t=1"}, kCliUsage, "--density"},
        {"density out of range",
         {"--density", "500", "--bar", bar + ":l=15,w=3,t=1"},
         kCliUsage,
         "needs a density from 1000 to 20000"},
        {"decimal comma in the density",
         {"--density", "7750,5", "--bar", bar + ":l=15,w=3,t=1"},
         kCliUsage,
         "needs a density"},
        {"no resonator", {"--density", "7750"}, kCliUsage, "needs at least one of --disc, --bar"},
        {"no dimensions",
         {"--density", "7750", "--bar", bar},
         kCliUsage,
         "--bar needs a file and its dimensions"},
        {"unknown key",
         {"--density", "7750", "--bar", bar + ":l=15,w=3,x=1"},
         kCliUsage,
         "--bar has no dimension \"x\" (FILE:KEY=VALUE,... with the keys l, w, t, from, to, spot)"},
        {"key twice", {"--density", "7750", "--bar", bar + ":l=15,l=16,w=3,t=1"}, kCliUsage, "has l twice"},
        {"decimal comma in a value",
         {"--density", "7750", "--disc", bar + ":D=10,t=1,sigma=0,31"},
         kCliUsage,
         "takes KEY=VALUE, not \"31\""},
        {"not a number",
         {"--density", "7750", "--bar", bar + ":l=abc,w=3,t=1"},
         kCliUsage,
         "l needs a number"},
        {"missing file",
         {"--density", "7750", "--bar", Path("none.dia") + ":l=15,w=3,t=1"},
         kCliFailed,
         "none.dia"},
        {"zero thickness",
         {"--density", "7750", "--bar", bar + ":l=15,w=3,t=0"},
         kCliFailed,
         "bar: the thickness t (mm) must be above 0 (it is 0)"},
        {"missing width",
         {"--density", "7750", "--bar", bar + ":l=15,t=1"},
         kCliFailed,
         "bar: the width w (mm) is missing"},
        {"fp/fs of no real k31",
         {"--density", "7750", "--bar", tooWide + ":l=15,w=3,t=1"},
         kCliFailed,
         "gives no real k31"},
        {"--card with --density",
         {"--card", Path("card.json"), "--density", "7750"},
         kCliUsage,
         "--card takes the density, the material and the resonators from the card"},
        {"missing card", {"--card", Path("none.json")}, kCliFailed, "none.json"},
        {"one bad resonator spoils the card",
         {"--density", "7750", "--bar", bar + ":l=15,w=3,t=1", "--rod", bar + ":l=15"},
         kCliFailed,
         "rod: the diameter d (mm) or area A (mm²) is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(QStringList{"constants"} + c.args), c.status);
        EXPECT_TRUE(err_.contains(c.message)) << err_.toStdString();
        EXPECT_TRUE(out_.isEmpty()) << out_.toStdString();
    }
}

} // namespace
