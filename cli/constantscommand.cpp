#include "cli/constantscommand.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "cli/measurementload.h"
#include "evaluation/chartevaluation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <vector>

namespace {

constexpr ResonatorShape kShapes[] = {ResonatorShape::Disc, ResonatorShape::Bar, ResonatorShape::Rod,
                                      ResonatorShape::Plate, ResonatorShape::Shear};

QString NameOf(ResonatorShape shape) {
    return QString::fromUtf8(ShapeName(shape).data(), static_cast<qsizetype>(ShapeName(shape).size()));
}

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::optional<double> Value(const ResonatorSpec& spec, const char* key) {
    const auto it = spec.Values.find(key);
    return it == spec.Values.end() ? std::nullopt : std::optional(it->second);
}

// One evaluated resonator.
struct Evaluated {
    ResonatorShape Shape;
    ResonatorSpec Spec;
    ResonatorMeasurement Measurement;
    ResonatorConstants Constants;
};

Evaluated Evaluate(ResonatorShape shape, const ResonatorSpec& spec, double density) {
    ResonatorWindow window;
    window.FromKHz = Value(spec, "from");
    window.ToKHz = Value(spec, "to");
    window.SpotKHz = Value(spec, "spot").value_or(window.SpotKHz);
    ChartModel chart;
    LoadMeasurement(chart, spec.File);
    Evaluated e{shape, spec, {}, {}};
    try {
        e.Measurement = MeasureResonator(chart, shape, window);
    } catch (const EvaluationRefused& refused) {
        throw std::runtime_error((spec.File + ": ").toStdString() + refused.what());
    }
    ResonatorInput in = InputFromMeasurement(e.Measurement, shape);
    in.DensityKgM3 = density;
    in.DiameterMM = Value(spec, shape == ResonatorShape::Rod ? "d" : "D");
    in.ThicknessMM = Value(spec, "t");
    in.LengthMM = Value(spec, "l");
    in.WidthMM = Value(spec, "w");
    in.AreaMM2 = Value(spec, "A");
    in.Poisson = Value(spec, "sigma");
    in.Eps11Rel = Value(spec, "eps11");
    try {
        e.Constants = ComputeResonatorConstants(in);
    } catch (const MaterialInputError& refused) {
        throw std::runtime_error((spec.File + ": ").toStdString() + refused.what());
    }
    return e;
}

// The dimensions in SI base units with their units.
void AddDimensions(const Evaluated& e, QJsonObject& o) {
    QJsonObject dims, units;
    for (const auto& [key, value] : e.Spec.Values) {
        if (key == "from" || key == "to" || key == "spot") continue;
        const bool area = key == "A", plain = key == "sigma" || key == "eps11";
        dims[key] = plain ? value : area ? value * 1e-6 : value * 1e-3;
        units[key] = plain ? "1" : area ? "m²" : "m";
    }
    o["dimensions"] = dims;
    o["dimension_units"] = units;
}

QJsonObject ResonatorJson(const Evaluated& e) {
    const ResonatorMeasurement& m = e.Measurement;
    QJsonObject o{{"shape", NameOf(e.Shape)},
                  {"file", e.Spec.File},
                  {"from_kHz", m.FromKHz},
                  {"to_kHz", m.ToKHz},
                  {"fs_Hz", m.FsHz},
                  {"fp_Hz", m.FpHz},
                  {"frequency_source", Text(FrequencySourceName(m.Source))},
                  {"spot_Hz", m.SpotHz}};
    AddDimensions(e, o);
    if (m.Source != FrequencySource::Fit) o["fit_problem"] = QString::fromStdString(m.FitProblem);
    if (m.CapacitanceF) o["c_F"] = *m.CapacitanceF;
    if (e.Shape == ResonatorShape::Disc) {
        if (m.OvertoneHz) o["overtone_Hz"] = *m.OvertoneHz;
        o["sigma_source"] = Text(PoissonSourceName(e.Constants.Poisson));
    }
    QJsonObject constants, units;
    for (const MaterialConstant& c : e.Constants.Constants) {
        constants[QString::fromStdString(c.Symbol)] = c.Value;
        units[QString::fromStdString(c.Symbol)] = Text(c.Unit);
    }
    o["constants"] = constants;
    o["units"] = units;
    QJsonArray notes;
    for (const std::string& n : e.Constants.Notes)
        notes.append(QString::fromStdString(n));
    o["notes"] = notes;
    return o;
}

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
        if (c.Values.size() > 1) spread[symbol] = c.SpreadPercent;
    }
    return {{"constants", constants}, {"units", units}, {"values", sources}, {"spread_percent", spread}};
}

// CSV: a text in quotes when it holds a separator, a quote or a line break.
QString CsvText(const QString& text) {
    if (!text.contains(QRegularExpression("[,\"\r\n]"))) return text;
    QString quoted = text;
    return '"' + quoted.replace("\"", "\"\"") + '"';
}

QString CsvNumber(double v) {
    return QString::number(v, 'g', 10);
}

void WriteCsv(QTextStream& out, const std::vector<Evaluated>& resonators,
              const std::vector<CardEntry>& card) {
    out << "resonator,file,frequency_source,symbol,value,unit,spread_percent\r\n";
    for (const Evaluated& e : resonators)
        for (const MaterialConstant& c : e.Constants.Constants)
            out << NameOf(e.Shape) << ',' << CsvText(e.Spec.File) << ','
                << Text(FrequencySourceName(e.Measurement.Source)) << ',' << QString::fromStdString(c.Symbol)
                << ',' << CsvNumber(c.Value) << ',' << Text(c.Unit) << ",\r\n";
    for (const CardEntry& c : card)
        out << "card,,," << QString::fromStdString(c.Symbol) << ',' << CsvNumber(c.Mean) << ','
            << Text(c.Unit) << ',' << (c.Values.size() > 1 ? CsvNumber(c.SpreadPercent) : QString())
            << "\r\n";
}

} // namespace

QStringList ResonatorKeys(ResonatorShape shape) {
    QStringList keys;
    switch (shape) {
    case ResonatorShape::Disc:
        keys = {"D", "t", "sigma"};
        break;
    case ResonatorShape::Bar:
        keys = {"l", "w", "t"};
        break;
    case ResonatorShape::Rod:
        keys = {"l", "d", "A"};
        break;
    case ResonatorShape::Plate:
        keys = {"t", "A", "D"};
        break;
    case ResonatorShape::Shear:
        keys = {"t", "l", "w", "eps11"};
        break;
    }
    return keys << "from"
                << "to"
                << "spot";
}

ResonatorSpec ParseResonatorSpec(ResonatorShape shape, const QString& text) {
    const QString option = "--" + NameOf(shape);
    const QStringList keys = ResonatorKeys(shape);
    const auto refuse = [&](const QString& problem) {
        throw CliUsageError(option + " " + problem + " (FILE:KEY=VALUE,... with the keys " + keys.join(", ") +
                            ")");
    };
    const qsizetype colon = text.lastIndexOf(':');
    if (colon <= 0) refuse("needs a file and its dimensions, e.g. FILE:" + keys[0] + "=10");
    ResonatorSpec spec;
    spec.File = text.left(colon);
    for (const QString& item : text.mid(colon + 1).split(',')) {
        const qsizetype eq = item.indexOf('=');
        if (eq < 0) refuse("takes KEY=VALUE, not \"" + item + "\"");
        const QString key = item.left(eq).trimmed();
        if (!keys.contains(key)) refuse("has no dimension \"" + key + "\"");
        if (spec.Values.count(key)) refuse("has " + key + " twice");
        const auto v = CliNumber(item.mid(eq + 1).trimmed());
        if (!v)
            refuse(key + " needs a number (with \".\" as decimal point), not \"" + item.mid(eq + 1) + "\"");
        spec.Values[key] = *v;
    }
    return spec;
}

int ConstantsCommand(const CliArgs& args, QTextStream& out, QTextStream&) {
    const double density = *args.Number("density");
    std::vector<std::pair<ResonatorShape, ResonatorSpec>> specs;
    for (const ResonatorShape shape : kShapes)
        if (args.Has(NameOf(shape)))
            specs.emplace_back(shape, ParseResonatorSpec(shape, args.Text(NameOf(shape))));
    if (specs.empty())
        throw CliUsageError("constants needs at least one of --disc, --bar, --rod, --plate, --shear");

    std::vector<Evaluated> resonators;
    for (const auto& [shape, spec] : specs)
        resonators.push_back(Evaluate(shape, spec, density));
    std::vector<LabelledConstants> labelled;
    for (const Evaluated& e : resonators)
        labelled.push_back({std::string(ShapeName(e.Shape)), &e.Constants});
    const std::vector<CardEntry> card = CombineCard(labelled);

    if (args.Has("csv")) {
        WriteCsv(out, resonators, card);
        return kCliOk;
    }
    QJsonObject o;
    if (args.Has("material")) o["material"] = args.Text("material");
    o["density"] = density;
    o["density_unit"] = "kg/m³";
    QJsonArray list;
    for (const Evaluated& e : resonators)
        list.append(ResonatorJson(e));
    o["resonators"] = list;
    o["card"] = CardJson(card);
    out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return kCliOk;
}
