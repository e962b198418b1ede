/*
 * Builds one MaterialCard from the resonator options or from a saved card, evaluates it and writes
 * the result as JSON or CSV. Both routes also fill a list of file labels that runs parallel to the
 * card's resonators, because problems, results and labels are matched by index. On the option
 * route every option text is parsed before the first measurement file is loaded, so a typing
 * mistake ends the command early. A single refused resonator ends it with nothing saved and
 * nothing on the output stream.
 */
#include "cli/constantscommand.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "evaluation/materialcard.h"
#include "evaluation/materialcardtext.h"
#include "measurement/measurementload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

// The resonators enter the card in this order, whatever the order of the options on the command
// line. Each shape's name doubles as its option name, so a shape left out here would be neither
// noticed nor parsed.
constexpr ResonatorShape kShapes[] = {ResonatorShape::Disc, ResonatorShape::Bar, ResonatorShape::Rod,
                                      ResonatorShape::Plate, ResonatorShape::Shear};

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString NameOf(ResonatorShape shape) {
    return Text(ShapeName(shape));
}

// The resonator of a card from the command line: its file loaded as evaluate
// loads it, kept as its spectrum.
CardResonator CardResonatorOf(ResonatorShape shape, const ResonatorOption& option) {
    CardResonator r;
    r.Shape = shape;
    r.Label = std::string(ShapeName(shape));
    // The window keys go to the search window in kHz; whatever is left counts as a dimension and
    // keeps its typed unit (mm or mm²). This relies on ParseResonatorOption having refused unknown
    // keys.
    for (const auto& [key, value] : option.Values) {
        if (key == "from")
            r.Window.FromKHz = value;
        else if (key == "to")
            r.Window.ToKHz = value;
        else if (key == "spot")
            r.Window.SpotKHz = value;
        else
            r.Dimensions[key.toStdString()] = value;
    }
    // The chart serves only to load the file; the card keeps the spectrum taken from it, not the
    // chart or the path.
    ChartModel chart;
    LoadMeasurementFile(chart, option.File);
    r.Spectrum = SpectrumOf(chart);
    return r;
}

// The dimensions in SI base units with their units.
void AddDimensions(const CardResonator& r, QJsonObject& o) {
    QJsonObject dims, units;
    for (const auto& [key, value] : r.Dimensions) {
        const QString k = QString::fromStdString(key);
        // A is an area, sigma and eps11 are pure numbers, and any other key is a length. So D=10
        // (mm) is written as 0.01 with unit m, and A=50 (mm²) as 0.00005 with unit m².
        const bool area = key == "A", plain = key == "sigma" || key == "eps11";
        dims[k] = plain ? value : area ? value * 1e-6 : value * 1e-3;
        units[k] = plain ? "1" : area ? "m²" : "m";
    }
    o["dimensions"] = dims;
    o["dimension_units"] = units;
}

// Dereferences both the measurement and the constants, so it must run only for an evaluated
// resonator that has both. ConstantsCommand gets here only after finding no Problem in the whole
// card.
QJsonObject ResonatorJson(const CardResonator& r, const QString& file, const EvaluatedResonator& e) {
    const ResonatorMeasurement& m = *e.Measurement;
    const ResonatorConstants& c = *e.Constants;
    QJsonObject o{{"shape", NameOf(r.Shape)},
                  {"file", file},
                  {"from_kHz", m.FromKHz},
                  {"to_kHz", m.ToKHz},
                  {"fs_Hz", m.FsHz},
                  {"fp_Hz", m.FpHz},
                  {"frequency_source", Text(FrequencySourceName(m.Source))},
                  {"spot_Hz", m.SpotHz}};
    AddDimensions(r, o);
    // Present only when the frequencies do not come from the fit; it then carries the fit's
    // problem text next to the source that was used instead.
    if (m.Source != FrequencySource::Fit) o["fit_problem"] = QString::fromStdString(m.FitProblem);
    if (m.CapacitanceF) o["c_F"] = *m.CapacitanceF;
    // The overtone and the origin of sigma are reported for discs only; for other shapes the keys
    // are absent, not null.
    if (r.Shape == ResonatorShape::Disc) {
        if (m.OvertoneHz) o["overtone_Hz"] = *m.OvertoneHz;
        o["sigma_source"] = Text(PoissonSourceName(c.Poisson));
    }
    QJsonObject constants, units;
    for (const MaterialConstant& k : c.Constants) {
        constants[QString::fromStdString(k.Symbol)] = k.Value;
        units[QString::fromStdString(k.Symbol)] = Text(k.Unit);
    }
    o["constants"] = constants;
    o["units"] = units;
    QJsonArray notes;
    for (const std::string& n : c.Notes)
        notes.append(QString::fromStdString(n));
    o["notes"] = notes;
    return o;
}

// The four objects share the constant's symbol as key, so a reader can look up the mean, the unit
// and the single values side by side.
QJsonObject CardJson(const std::vector<CardEntry>& card) {
    QJsonObject constants, units, sources, spread;
    for (const CardEntry& c : card) {
        const QString symbol = QString::fromStdString(c.Symbol);
        constants[symbol] = c.Mean;
        units[symbol] = Text(c.Unit);
        QJsonArray values;
        for (const CardValue& v : c.Values)
            values.append(QJsonObject{{"resonator", QString::fromStdString(v.Source)}, {"value", v.Value}});
        sources[symbol] = values;
        // One resonator alone gives no spread, so the key is left out instead of showing 0, which
        // would read as perfect agreement.
        if (c.Values.size() > 1) spread[symbol] = c.SpreadPercent;
    }
    return {{"constants", constants}, {"units", units}, {"values", sources}, {"spread_percent", spread}};
}

} // namespace

// ParseResonatorOption checks against this list and prints it in its error texts; it also takes
// the first key for its example, so the dimensions must stay in front.
QStringList ResonatorKeys(ResonatorShape shape) {
    QStringList keys;
    for (const std::string& key : DimensionKeys(shape))
        keys << QString::fromStdString(key);
    return keys << "from"
                << "to"
                << "spot";
}

ResonatorOption ParseResonatorOption(ResonatorShape shape, const QString& text) {
    const QString name = "--" + NameOf(shape);
    const QStringList keys = ResonatorKeys(shape);
    // Throws on every call, so the code after each check may rely on the condition having been
    // met.
    const auto refuse = [&](const QString& problem) {
        throw CliUsageError(name + " " + problem + " (FILE:KEY=VALUE,... with the keys " + keys.join(", ") +
                            ")");
    };
    // Searching from the end keeps a file name with colons whole: "run:2.txt:D=10,t=1" gives the
    // file "run:2.txt" and the items "D=10" and "t=1". The test below catches both a missing colon
    // (-1) and an empty file name (0).
    const qsizetype colon = text.lastIndexOf(':');
    if (colon <= 0) refuse("needs a file and its dimensions, e.g. FILE:" + keys[0] + "=10");
    ResonatorOption r;
    r.File = text.left(colon);
    // Empty parts are kept by split, so nothing after the colon, or a trailing comma, gives an
    // item without "=" and is refused.
    for (const QString& item : text.mid(colon + 1).split(',')) {
        const qsizetype eq = item.indexOf('=');
        if (eq < 0) refuse("takes KEY=VALUE, not \"" + item + "\"");
        // Trimmed before the lookups, so "t" and " t" count as the same key and the repeat is
        // noticed.
        const QString key = item.left(eq).trimmed();
        if (!keys.contains(key)) refuse("has no dimension \"" + key + "\"");
        if (r.Values.count(key)) refuse("has " + key + " twice");
        const auto v = CliNumber(item.mid(eq + 1).trimmed());
        if (!v)
            refuse(key + " needs a number (with \".\" as decimal point), not \"" + item.mid(eq + 1) + "\"");
        r.Values[key] = *v;
    }
    return r;
}

int ConstantsCommand(const CliArgs& args, QTextStream& out, QTextStream& err) {
    MaterialCard card;
    QStringList files;
    const bool resonatorGiven = std::any_of(std::begin(kShapes), std::end(kShapes),
                                            [&](ResonatorShape s) { return args.Has(NameOf(s)); });
    // The card brings its own density, material and resonators; options for these are refused, not
    // silently ignored or merged.
    if (args.Has("card")) {
        if (resonatorGiven || args.Has("density") || args.Has("material"))
            throw CliUsageError("--card takes the density, the material and the resonators from the card");
        card = LoadCard(args.Text("card"));
        for (const CardResonator& r : card.Resonators)
            files << args.Text("card") + "#" + QString::fromStdString(r.Label);
    } else {
        if (!args.Has("density"))
            throw CliUsageError("constants needs --density KG_M3 (or --card FILE.json)");
        if (!resonatorGiven)
            throw CliUsageError("constants needs at least one of --disc, --bar, --rod, --plate, --shear");
        // Collected first and loaded in the second loop, so a mistake in the last option is
        // reported before any file is read.
        std::vector<std::pair<ResonatorShape, ResonatorOption>> given;
        for (const ResonatorShape shape : kShapes)
            if (args.Has(NameOf(shape)))
                given.emplace_back(shape, ParseResonatorOption(shape, args.Text(NameOf(shape))));
        // Can be dereferenced because a missing --density was refused above.
        card.DensityKgM3 = *args.Number("density");
        card.Material = args.Text("material").toStdString();
        for (const auto& [shape, option] : given) {
            card.Resonators.push_back(CardResonatorOf(shape, option));
            files << option.File;
        }
    }

    const EvaluatedCard evaluated = EvaluateCard(card);
    // The loop goes through all resonators instead of stopping at the first problem, so one run
    // names every file that needs attention.
    bool refused = false;
    for (qsizetype i = 0; i < files.size(); ++i)
        if (const std::string& problem = evaluated.Resonators[static_cast<std::size_t>(i)].Problem;
            !problem.empty()) {
            err << "quarvex-cli: " << files[i] << ": " << QString::fromStdString(problem) << "\n";
            refused = true;
        }
    if (refused) return kCliFailed;
    // Comes after the refusal check, so a card with a failed resonator is never saved, and before
    // the output, so --save works with CSV as well as JSON.
    if (args.Has("save")) SaveCard(card, &evaluated, args.Text("save"));

    if (args.Has("csv")) {
        out << CardCsv(card, files, evaluated);
        return kCliOk;
    }
    QJsonObject o;
    if (!card.Material.empty()) o["material"] = QString::fromStdString(card.Material);
    o["density"] = card.DensityKgM3;
    o["density_unit"] = "kg/m³";
    QJsonArray list;
    for (std::size_t i = 0; i < card.Resonators.size(); ++i)
        list.append(
            ResonatorJson(card.Resonators[i], files[static_cast<qsizetype>(i)], evaluated.Resonators[i]));
    o["resonators"] = list;
    o["card"] = CardJson(evaluated.Entries);
    out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return kCliOk;
}
