#pragma once
// The material card: a named set of measured standard resonators (material,
// batch, density; per resonator its shape, dimensions, evaluation window and
// spectrum) and what they give: each resonator's constants and the combined
// card. Saved as JSON with the spectra inside (each as its diagram file's
// bytes, base64), so that an opened card is evaluated anew.

#include "evaluation/materialconstants.h"
#include "evaluation/resonatormeasurement.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class ChartModel;

// The dimension keys a shape takes, as typed: D, t, l, w, d (mm), A (mm²),
// sigma, eps11. Disc D t sigma; bar l w t; rod l d A; plate t A D; shear t l w eps11.
const std::vector<std::string>& DimensionKeys(ResonatorShape shape);

struct CardResonator {
    ResonatorShape Shape = ResonatorShape::Disc;
    std::string Label;                        // the name shown for it, e.g. the sample's
    std::map<std::string, double> Dimensions; // by DimensionKeys
    ResonatorWindow Window;
    QByteArray Spectrum; // the measurement as diagram file bytes
};

struct MaterialCard {
    std::string Material;
    std::string Batch;
    double DensityKgM3 = 0;
    std::vector<CardResonator> Resonators;
};

// The spectrum of a chart, and the chart of a spectrum (throws EInOutError
// for bytes that are no diagram).
QByteArray SpectrumOf(const ChartModel& chart);
void ChartOfSpectrum(ChartModel& chart, const QByteArray& spectrum);

// The input of ComputeResonatorConstants from what was measured and what the
// resonator's dimensions and the density say.
ResonatorInput InputOf(const CardResonator& r, const ResonatorMeasurement& m, double densityKgM3);

struct EvaluatedResonator {
    std::optional<ResonatorMeasurement> Measurement;
    std::optional<ResonatorConstants> Constants;
    std::string Problem; // why there are none: the evaluation's refusal or the bad input
};
struct EvaluatedCard {
    std::vector<EvaluatedResonator> Resonators; // in the card's order
    std::vector<CardEntry> Entries;             // from the resonators that have constants
};
// Each resonator on its own: one that is refused keeps its problem, and the
// others still make the card.
EvaluatedCard EvaluateCard(const MaterialCard& card);

// A card file that cannot be read as one.
class CardFileError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The JSON of a card; with `evaluated`, also each resonator's measurement and
// constants and the combined card (for other programs: opening reads only
// the set itself).
QByteArray CardToJson(const MaterialCard& card, const EvaluatedCard* evaluated = nullptr);
// Throws CardFileError naming what is wrong.
MaterialCard CardFromJson(const QByteArray& json);

// Through a temporary file renamed over the target; throws EInOutError.
void SaveCard(const MaterialCard& card, const EvaluatedCard* evaluated, const QString& fileName);
// Throws EInOutError when the file cannot be read, CardFileError for its content.
MaterialCard LoadCard(const QString& fileName);
