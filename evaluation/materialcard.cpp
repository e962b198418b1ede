/*
 * Evaluates a set of resonators and stores it as JSON. EvaluateCard decodes each stored spectrum
 * into a chart, measures it, computes the constants and then combines them across the resonators.
 * CardToJson writes the inputs and, when given, the results; CardFromJson takes back only the
 * inputs, so a loaded card has no constants until it goes through EvaluateCard. SaveCard and
 * LoadCard add the file access. Card and evaluated resonators are paired by index, so both lists
 * must keep the same order.
 */
#include "evaluation/materialcard.h"

#include "base/errors.h"
#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "evaluation/chartevaluation.h"
#include "measurement/measurementchart.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace {

constexpr const char* kFormat = "quarvex material card";
// CardFromJson accepts exactly this number, and its error message spells out "version 1" as text,
// so both change together.
constexpr int kVersion = 1;

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Keeps "not given" apart from a given 0: a missing key yields an empty optional.
std::optional<double> Dimension(const CardResonator& r, const char* key) {
    const auto it = r.Dimensions.find(key);
    return it == r.Dimensions.end() ? std::nullopt : std::optional(it->second);
}

QJsonObject MeasurementJson(const ResonatorMeasurement& m) {
    QJsonObject o{{"from_kHz", m.FromKHz},
                  {"to_kHz", m.ToKHz},
                  {"fs_Hz", m.FsHz},
                  {"fp_Hz", m.FpHz},
                  {"frequency_source", Q(FrequencySourceName(m.Source))},
                  {"spot_Hz", m.SpotHz}};
    // The reason the fit was not used is written only when the frequencies came from another
    // source.
    if (m.Source != FrequencySource::Fit) o["fit_problem"] = QString::fromStdString(m.FitProblem);
    if (m.CapacitanceF) o["c_F"] = *m.CapacitanceF;
    if (m.OvertoneHz) o["overtone_Hz"] = *m.OvertoneHz;
    return o;
}

QJsonObject ConstantsJson(const ResonatorConstants& c) {
    // Both objects are keyed by symbol, so a symbol that occurred twice would keep its last value
    // and unit.
    QJsonObject values, units;
    for (const MaterialConstant& k : c.Constants) {
        values[QString::fromStdString(k.Symbol)] = k.Value;
        units[QString::fromStdString(k.Symbol)] = Q(k.Unit);
    }
    QJsonArray notes;
    for (const std::string& n : c.Notes)
        notes.append(QString::fromStdString(n));
    return {{"constants", values}, {"units", units}, {"notes", notes}};
}

// Never returning is what lets the callers use a value right after its check, such as *shape in
// ResonatorFrom.
[[noreturn]] void Bad(const QString& what) {
    throw CardFileError(("not a material card: " + what).toStdString());
}

double NumberAt(const QJsonObject& o, const char* key, const QString& where) {
    // False for a missing key as well as for a number in quotes, so "7800" as a string is refused.
    if (!o.value(key).isDouble()) Bad(where + " needs the number \"" + key + "\"");
    return o.value(key).toDouble();
}

CardResonator ResonatorFrom(const QJsonValue& v, int index) {
    // Messages count from 1: index 0 is "resonator 1".
    const QString where = "resonator " + QString::number(index + 1);
    if (!v.isObject()) Bad(where + " is no object");
    const QJsonObject o = v.toObject();
    CardResonator r;
    const auto shape = ShapeFromName(o.value("shape").toString().toStdString());
    if (!shape) Bad(where + " has no known shape");
    r.Shape = *shape;
    r.Label = o.value("label").toString().toStdString();
    // A missing object reads as an empty one, so a resonator without dimensions still loads.
    const QJsonObject dims = o.value("dimensions").toObject();
    const auto& keys = DimensionKeys(r.Shape);
    for (auto it = dims.begin(); it != dims.end(); ++it) {
        const std::string key = it.key().toStdString();
        // A key that belongs to another shape is refused rather than ignored: "w" is valid for a
        // bar but not for a disc.
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            Bad(where + " has no dimension \"" + it.key() + "\"");
        if (!it.value().isDouble()) Bad(where + ": " + it.key() + " is no number");
        r.Dimensions[key] = it.value().toDouble();
    }
    const QJsonObject window = o.value("window").toObject();
    // Absent limits stay unset and EvaluateCard fills them from the chart; a limit that is present
    // must be a number.
    if (window.contains("from_kHz")) r.Window.FromKHz = NumberAt(window, "from_kHz", where);
    if (window.contains("to_kHz")) r.Window.ToKHz = NumberAt(window, "to_kHz", where);
    if (window.contains("spot_kHz")) r.Window.SpotKHz = NumberAt(window, "spot_kHz", where);
    // Without the abort option Qt skips invalid characters and returns whatever bytes remain, so a
    // damaged spectrum would get past this step.
    const auto spectrum = QByteArray::fromBase64Encoding(o.value("spectrum").toString().toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    if (!spectrum || spectrum.decoded.isEmpty()) Bad(where + " has no spectrum");
    r.Spectrum = spectrum.decoded;
    // A trial decoding whose chart is thrown away: a spectrum that is no diagram is refused while
    // loading, with the resonator's number in the message.
    try {
        ChartModel chart;
        ChartOfSpectrum(chart, r.Spectrum);
    } catch (const EInOutError&) {
        Bad(where + ": its spectrum is no diagram");
    }
    return r;
}

} // namespace

const std::vector<std::string>& DimensionKeys(ResonatorShape shape) {
    // Static because the function returns a reference into this map. A new shape needs an entry
    // here, otherwise at() throws std::out_of_range.
    static const std::map<ResonatorShape, std::vector<std::string>> keys{
        {ResonatorShape::Disc, {"D", "t", "sigma"}},
        {ResonatorShape::Bar, {"l", "w", "t"}},
        {ResonatorShape::Rod, {"l", "d", "A"}},
        {ResonatorShape::Plate, {"t", "A", "D"}},
        {ResonatorShape::Shear, {"t", "l", "w", "eps11"}}};
    return keys.at(shape);
}

QByteArray SpectrumOf(const ChartModel& chart) {
    return diagram::ToBytes(chart, QStringLiteral("spectrum"));
}

void ChartOfSpectrum(ChartModel& chart, const QByteArray& spectrum) {
    diagram::FromBytes(chart, spectrum, QStringLiteral("spectrum"));
}

ResonatorInput InputOf(const CardResonator& r, const ResonatorMeasurement& m, double densityKgM3) {
    ResonatorInput in = InputFromMeasurement(m, r.Shape);
    in.DensityKgM3 = densityKgM3;
    // The keys are case-sensitive: a rod's diameter is "d", while disc and plate use "D".
    // Dimensions the shape does not have stay empty in the input.
    in.DiameterMM = Dimension(r, r.Shape == ResonatorShape::Rod ? "d" : "D");
    in.ThicknessMM = Dimension(r, "t");
    in.LengthMM = Dimension(r, "l");
    in.WidthMM = Dimension(r, "w");
    in.AreaMM2 = Dimension(r, "A");
    in.Poisson = Dimension(r, "sigma");
    in.Eps11Rel = Dimension(r, "eps11");
    return in;
}

EvaluatedCard EvaluateCard(const MaterialCard& card) {
    EvaluatedCard out;
    std::vector<LabelledConstants> labelled;
    for (const CardResonator& r : card.Resonators) {
        EvaluatedResonator e;
        try {
            ChartModel chart;
            ChartOfSpectrum(chart, r.Spectrum);
            // the window a diagram shows unless the card gives one
            ResonatorWindow window = r.Window;
            // Only the local copy of the window is filled in, so the card itself still says "not
            // given" when it is saved.
            if (!window.FromKHz) window.FromKHz = chart.XAxis.Min;
            if (!window.ToKHz) window.ToKHz = chart.XAxis.Max;
            // Stored before the constants are computed, so a resonator refused in the next step
            // keeps its measurement next to its problem.
            e.Measurement = MeasureResonator(MeasurementOfChart(chart, window.SpotKHz), r.Shape, window);
            e.Constants = ComputeResonatorConstants(InputOf(r, *e.Measurement, card.DensityKgM3));
        } catch (const EvaluationRefused& refused) {
            e.Problem = refused.what();
        } catch (const MaterialInputError& refused) {
            e.Problem = refused.what();
        } catch (const EInOutError& damaged) {
            e.Problem = damaged.what();
        }
        // Also reached after a refusal, which keeps out.Resonators[i] matched to
        // card.Resonators[i].
        out.Resonators.push_back(std::move(e));
    }
    // A second loop, because the labelled entries point into out.Resonators: a push_back after
    // taking such a pointer could move the elements and leave it dangling.
    for (std::size_t i = 0; i < card.Resonators.size(); ++i)
        if (out.Resonators[i].Constants) {
            const CardResonator& r = card.Resonators[i];
            labelled.push_back(
                {r.Label.empty() ? std::string(ShapeName(r.Shape)) : r.Label, &*out.Resonators[i].Constants});
        }
    out.Entries = CombineCard(labelled);
    return out;
}

QByteArray CardToJson(const MaterialCard& card, const EvaluatedCard* evaluated) {
    QJsonArray resonators;
    for (std::size_t i = 0; i < card.Resonators.size(); ++i) {
        const CardResonator& r = card.Resonators[i];
        QJsonObject dims, window{{"spot_kHz", r.Window.SpotKHz}};
        for (const auto& [key, value] : r.Dimensions)
            dims[QString::fromStdString(key)] = value;
        // Unset limits are left out rather than written as 0, so that they load as unset again.
        if (r.Window.FromKHz) window["from_kHz"] = *r.Window.FromKHz;
        if (r.Window.ToKHz) window["to_kHz"] = *r.Window.ToKHz;
        QJsonObject o{{"shape", Q(ShapeName(r.Shape))},
                      {"label", QString::fromStdString(r.Label)},
                      {"dimensions", dims},
                      {"window", window},
                      {"spectrum", QString::fromLatin1(r.Spectrum.toBase64())}};
        if (evaluated && i < evaluated->Resonators.size()) {
            const EvaluatedResonator& e = evaluated->Resonators[i];
            if (e.Measurement) o["measurement"] = MeasurementJson(*e.Measurement);
            if (e.Constants) o["results"] = ConstantsJson(*e.Constants);
            if (!e.Problem.empty()) o["problem"] = QString::fromStdString(e.Problem);
        }
        resonators.append(o);
    }
    QJsonObject o{{"format", kFormat},
                  {"version", kVersion},
                  {"material", QString::fromStdString(card.Material)},
                  {"batch", QString::fromStdString(card.Batch)},
                  {"density_kg_m3", card.DensityKgM3},
                  {"resonators", resonators}};
    if (evaluated) {
        QJsonObject constants, units, spread;
        for (const CardEntry& e : evaluated->Entries) {
            const QString symbol = QString::fromStdString(e.Symbol);
            constants[symbol] = e.Mean;
            units[symbol] = Q(e.Unit);
            // One value has no spread, so its symbol is missing from this object instead of
            // showing 0.
            if (e.Values.size() > 1) spread[symbol] = e.SpreadPercent;
        }
        o["card"] = QJsonObject{{"constants", constants}, {"units", units}, {"spread_percent", spread}};
    }
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

MaterialCard CardFromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) Bad(error.errorString());
    // A document whose top level is an array gives an empty object here and fails the format check
    // that follows.
    const QJsonObject o = doc.object();
    if (o.value("format").toString() != kFormat) Bad("no \"format\": \"" + QString(kFormat) + "\"");
    // A missing version reads as 0 and is reported as version 0.
    if (o.value("version").toInt() != kVersion)
        Bad("version " + QString::number(o.value("version").toInt()) + " (this program reads version 1)");
    MaterialCard card;
    card.Material = o.value("material").toString().toStdString();
    card.Batch = o.value("batch").toString().toStdString();
    card.DensityKgM3 = NumberAt(o, "density_kg_m3", "the card");
    // A missing list reads as empty, so the result is a card without resonators and not an error.
    const QJsonArray list = o.value("resonators").toArray();
    for (int i = 0; i < list.size(); ++i)
        card.Resonators.push_back(ResonatorFrom(list[i], i));
    return card;
}

void SaveCard(const MaterialCard& card, const EvaluatedCard* evaluated, const QString& fileName) {
    QSaveFile file(fileName);
    // The order matters: the target is replaced only by commit(), and a failed open or write stops
    // before it, leaving an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(CardToJson(card, evaluated)) < 0 || !file.commit())
        throw EInOutError(0, (file.errorString() + ": " + fileName).toStdString());
}

MaterialCard LoadCard(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(0, (file.errorString() + ": " + fileName).toStdString());
    // The parser does not know the file, so its message gets the file name in front here; the
    // exception type stays the same for the caller.
    try {
        return CardFromJson(file.readAll());
    } catch (const CardFileError& e) {
        throw CardFileError(fileName.toStdString() + ": " + e.what());
    }
}
