// The material card as a plain model: evaluation of its resonators, JSON
// round trip with the spectra inside, refusals of files that are no card.
#include "chart/chartmodel.h"
#include "evaluation/materialcard.h"
#include "simulator/materialset.h"
#include "tests/support/materialsweep.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// A sample of the material set at n points from lo to hi (kHz) and at the
// 1 kHz spot, in series 1 to 4 as a measurement holds them.
QByteArray Spectrum(const char* preset, double lo, double hi, int n = 401) {
    ChartModel chart;
    // The same preset, range and point count must give the same spectrum, since tests build the
    // card more than once.
    FillMaterialSpectrum(chart, preset, lo, hi, n);
    return SpectrumOf(chart);
}

// A valid card with two shapes that share some constants: disc and bar both give d31 and eps33T,
// while kp needs the disc and k31 the bar. Tests copy it and spoil one part.
MaterialCard Card() {
    MaterialCard card;
    card.Material = "PZT \xc3\xa4hnlich, \"weich\""; // UTF-8 and a quote survive
    card.Batch = "2026-12/7";
    card.DensityKgM3 = 7750;
    CardResonator disc{
        ResonatorShape::Disc, "disc no. 1", {{"D", 10}, {"t", 1}}, {}, Spectrum("material-disc", 150, 600)};
    CardResonator bar{
        ResonatorShape::Bar, "bar", {{"l", 15}, {"w", 3}, {"t", 1}}, {}, Spectrum("material-bar", 85, 105)};
    // The bar gets a window of its own while the disc keeps the defaults, so the round trip covers
    // both set and untouched windows.
    bar.Window.FromKHz = 88;
    bar.Window.ToKHz = 102.5;
    bar.Window.SpotKHz = 1;
    card.Resonators = {disc, bar};
    return card;
}

// The spectra are computed from a known material, so the evaluation must lead back to that
// material's constants.
TEST(MaterialCard, EvaluatesItsResonators) {
    const EvaluatedCard e = EvaluateCard(Card());
    ASSERT_EQ(e.Resonators.size(), 2u);
    for (const EvaluatedResonator& r : e.Resonators) {
        EXPECT_TRUE(r.Problem.empty()) << r.Problem;
        ASSERT_TRUE(r.Constants);
        // The frequencies must come from the fit; the narrow tolerances below rely on it.
        EXPECT_EQ(r.Measurement->Source, FrequencySource::Fit);
    }
    const sim::SimulatedMaterial m = sim::MaterialOfSet();
    // Looks a constant up by symbol. An unknown symbol gives a default entry, so a missing
    // constant shows up as a failed comparison and not as a crash.
    const auto entry = [&](const char* symbol) {
        for (const CardEntry& c : e.Entries)
            if (c.Symbol == symbol) return c;
        return CardEntry{};
    };
    EXPECT_NEAR(entry("k31").Mean, m.K31(), 1e-6);
    EXPECT_NEAR(entry("kp").Mean, m.Kp(), 1e-3);
    // One value from each resonator, in the order of the card; this is asserted before the first
    // is read by index.
    ASSERT_EQ(entry("d31").Values.size(), 2u);
    EXPECT_EQ(entry("d31").Values[0].Source, "disc no. 1");
    // Compared as a ratio, because d31 is so small in C/N that an absolute tolerance of 1e-3 would
    // accept any value.
    EXPECT_NEAR(entry("d31").Mean / m.D31, 1, 1e-3);
    EXPECT_LT(entry("eps33T").SpreadPercent, 0.05);
}

// One resonator that is refused keeps its problem; the others still make
// the card.
TEST(MaterialCard, RefusedResonatorLeavesTheOthers) {
    // Without its diameter the disc cannot be computed. The problem text is kept with that
    // resonator, and its constants stay empty.
    MaterialCard card = Card();
    card.Resonators[0].Dimensions.erase("D");
    const EvaluatedCard e = EvaluateCard(card);
    EXPECT_EQ(e.Resonators[0].Problem, "disc: the diameter D (mm) is missing");
    EXPECT_FALSE(e.Resonators[0].Constants);
    ASSERT_TRUE(e.Resonators[1].Constants);
    // Only the disc gives kp, so the symbol must be absent from the card altogether, not listed
    // with an empty value.
    for (const CardEntry& c : e.Entries)
        EXPECT_NE(c.Symbol, "kp");
}

TEST(MaterialCard, RoundTripThroughJson) {
    const MaterialCard card = Card();
    const EvaluatedCard evaluated = EvaluateCard(card);
    QTemporaryDir dir;
    const QString file = dir.filePath("card.json");
    // The results are written beside the inputs, but loading returns a plain card, which has to be
    // evaluated again.
    SaveCard(card, &evaluated, file);
    const MaterialCard back = LoadCard(file);
    EXPECT_EQ(back.Material, card.Material);
    EXPECT_EQ(back.Batch, card.Batch);
    EXPECT_EQ(back.DensityKgM3, 7750);
    ASSERT_EQ(back.Resonators.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.Resonators[i].Shape, card.Resonators[i].Shape);
        EXPECT_EQ(back.Resonators[i].Label, card.Resonators[i].Label);
        EXPECT_EQ(back.Resonators[i].Dimensions, card.Resonators[i].Dimensions);
        EXPECT_EQ(back.Resonators[i].Window.FromKHz, card.Resonators[i].Window.FromKHz);
        EXPECT_EQ(back.Resonators[i].Window.ToKHz, card.Resonators[i].Window.ToKHz);
        EXPECT_EQ(back.Resonators[i].Window.SpotKHz, card.Resonators[i].Window.SpotKHz);
        // Byte for byte the same; an altered spectrum could shift the fitted frequencies.
        EXPECT_EQ(back.Resonators[i].Spectrum, card.Resonators[i].Spectrum);
    }
    // evaluated anew, it gives the same numbers
    const EvaluatedCard again = EvaluateCard(back);
    ASSERT_EQ(again.Entries.size(), evaluated.Entries.size());
    for (std::size_t i = 0; i < again.Entries.size(); ++i) {
        EXPECT_EQ(again.Entries[i].Symbol, evaluated.Entries[i].Symbol);
        // Compared without a tolerance: the same inputs must give the same doubles, so the file
        // may not round a dimension, the density or a window limit.
        EXPECT_EQ(again.Entries[i].Mean, evaluated.Entries[i].Mean) << again.Entries[i].Symbol;
    }
    // the saved results are there for other programs, the numbers with a point
    const QByteArray json = CardToJson(card, &evaluated);
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_NEAR(o["card"].toObject()["constants"].toObject()["k31"].toDouble(), sim::MaterialOfSet().K31(),
                1e-6);
    EXPECT_EQ(o["card"].toObject()["units"].toObject()["s11E"].toString(), "m²/N");
    // Searches the raw text, since parsing would hide how the number was written. It also fixes
    // the blank after the colon.
    EXPECT_TRUE(json.contains("\"density_kg_m3\": 7750"));
    EXPECT_FALSE(json.contains("0,34"));
}

TEST(MaterialCard, RefusesWhatIsNoCard) {
    // Saved without results, which are optional. Each case below starts from this valid object.
    const QJsonObject good = QJsonDocument::fromJson(CardToJson(Card())).object();
    // Changes a copy, so each case has exactly one fault and the good object stays intact for the
    // next.
    const auto with = [&](auto change) {
        QJsonObject o = good;
        change(o);
        return QJsonDocument(o).toJson();
    };
    // toArray and toObject return copies, so the changed resonator has to be written back into the
    // list and the list into the object; otherwise the change would be lost.
    const auto resonator = [](QJsonObject& o, const char* key, const QJsonValue& v) {
        QJsonArray list = o["resonators"].toArray();
        QJsonObject r = list[0].toObject();
        r[key] = v;
        list[0] = r;
        o["resonators"] = list;
    };
    struct Case {
        const char* name;
        QByteArray json;
        const char* message;
    };
    // The cases go from the outside in: the text, the format and version, the card's own fields,
    // then a resonator's. Messages count resonators from 1, so list[0] is "resonator 1". The last
    // two cases separate text that cannot be decoded from text that decodes but holds no diagram.
    const Case cases[] = {
        {"not JSON", "{\"format\": ", "not a material card: "},
        {"another format", with([](QJsonObject& o) { o["format"] = "quarvex diagram"; }),
         "no \"format\": \"quarvex material card\""},
        {"newer version", with([](QJsonObject& o) { o["version"] = 2; }),
         "version 2 (this program reads version 1)"},
        {"no density", with([](QJsonObject& o) { o.remove("density_kg_m3"); }),
         "needs the number \"density_kg_m3\""},
        {"unknown shape", with([&](QJsonObject& o) { resonator(o, "shape", "cube"); }),
         "resonator 1 has no known shape"},
        {"unknown dimension", with([&](QJsonObject& o) {
             resonator(o, "dimensions", QJsonObject{{"x", 1}});
         }),
         "resonator 1 has no dimension \"x\""},
        {"dimension as text", with([&](QJsonObject& o) {
             // The number is given as a string. It must be refused and not converted, even though
             // the text reads as 10.
             resonator(o, "dimensions", QJsonObject{{"D", "10"}});
         }),
         "resonator 1: D is no number"},
        {"damaged base64", with([&](QJsonObject& o) { resonator(o, "spectrum", "###"); }),
         "resonator 1 has no spectrum"},
        {"spectrum no diagram", with([&](QJsonObject& o) { resonator(o, "spectrum", "AAAA"); }),
         "resonator 1: its spectrum is no diagram"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only CardFileError is caught. Any other exception leaves the loop and fails the
            // test.
            CardFromJson(c.json);
            ADD_FAILURE() << "not refused";
        } catch (const CardFileError& e) {
            // The message need only contain the expected part, so the details around it can change
            // freely.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
