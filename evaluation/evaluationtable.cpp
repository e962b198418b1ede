// An opened data table's sample, results and resonance on the evaluation
// side of the window.
#include "evaluation/evaluationcontroller.h"

#include "chart/fastgraph.h"
#include "evaluation/coupling.h"
#include "evaluation/graphstate.h"
#include "evaluation/results.h"
#include "measurement/measurementchart.h"
#include "records/datatable.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <tuple>

// Each caption goes two ways: parsed into results_ for later calculations, and unchanged into its
// label, so the label keeps the digits as the table has them. A caption without a number leaves
// its optional value empty.
void EvaluationController::ShowTable(const DataTableHeader& h, bool restoreSample) {
    if (restoreSample) {
        sample_.ShowTableSample(h.SampleName, h.DistanceMM, h.AreaMM2);
        // a table without a spot frequency (or with one that is no number
        // above 0) keeps the field's, which the next spot measurement uses
        const std::optional<double> spotKHz = CaptionValue(h.SpotKHz);
        if (spotKHz && *spotKHz > 0) c_.SpotFrequency->setText(h.SpotKHz);
    }
    Results& r = results_;
    r.CapacitanceNF = CaptionValue(h.Capacity);
    r.LossTangentE4 = CaptionValue(h.LossTangent);
    r.ShownFMinKHz = CaptionValue(h.FMin);
    r.ShownFMaxKHz = CaptionValue(h.FMax);
    r.KEffPercent = CaptionValue(h.KEff);
    // Clearing the flags first keeps those of the results before from surviving; the loop sets one
    // only for a caption that holds a number.
    r.Shown = 0;
    for (const auto& [item, caption, value] :
         {std::tuple{kResultPermittivity, &h.Permittivity, &r.PermittivityRel},
          std::tuple{kResultKMode, &h.KMode, &r.KModePercent},
          std::tuple{kResultQMech, &h.QMech, &r.QMech}}) {
        // These three are plain doubles without an empty state, so a missing value is stored as 0
        // and only its bit in Shown tells it from a real 0.
        const std::optional<double> v = CaptionValue(*caption);
        *value = v.value_or(0);
        if (v) r.Shown |= item;
    }
    // ShowResults takes the texts by position, so they must stand in the order of ResultLabelsOf,
    // with KMode third and KEff seventh.
    ShowResults(r, kAllResults,
                {h.Capacity, h.LossTangent, h.KMode, h.Permittivity, h.FMin, h.FMax, h.KEff, h.QMech});
}

// The table's points must be in the chart before this runs, because |Z| at f(min) is read from
// trace A. Without both frequencies or without points the search values become 0, so ModeChanged
// recomputes nothing and ZMinOhm returns nothing.
void EvaluationController::ShowTableResonance(std::optional<double> fMinKHz, std::optional<double> fMaxKHz) {
    Results& s = results_;
    const std::span<const TFastPoint> points = TracePoints(*c_.Chart, Trace::A);
    if (!fMinKHz || !fMaxKHz || points.empty()) {
        s.FoundMin = s.FoundMax = s.FoundMinZ = 0;
        graph_.ResonanceMarked = false;
        return;
    }
    const auto nearest = [&](double f) {
        return std::min_element(points.begin(), points.end(),
                                [f](const TFastPoint& a, const TFastPoint& b) {
                                    // The strict comparison lets the first of two equally near
                                    // points win: for 101 kHz between points at 100 and 102, the
                                    // one at 100 gives |Z|.
                                    return std::fabs(a.X - f) < std::fabs(b.X - f);
                                })
            ->Y;
    };
    // The Found values feed a recomputation on a mode change, the FMinKHz and FMaxKHz pair places
    // the markers.
    s.FoundMin = s.FMinKHz = *fMinKHz;
    s.FoundMax = s.FMaxKHz = *fMaxKHz;
    s.FoundMinZ = nearest(*fMinKHz);
    graph_.ResonanceMarked = true;
}

// Only the mark goes; the found frequencies stay, so a mode change can still recompute from them.
void EvaluationController::ForgetResonance() {
    graph_.ResonanceMarked = false;
}

std::optional<double> EvaluationController::ZMinOhm() const {
    if (results_.FoundMinZ > 0) return results_.FoundMinZ;
    return std::nullopt;
}

MeasurementValues EvaluationController::ShownValues() const {
    const Results& r = results_;
    MeasurementValues v;
    // A combo box without a selection reports -1, which the clamp turns into mode 0.
    const auto mode = static_cast<VibrationMode>(std::clamp(c_.Mode->currentIndex(), 0, 4));
    // "kt         [%]": the mode's name leads its caption
    v.Mode = QString::fromUtf8(ModeText(mode).Caption.data(),
                               static_cast<qsizetype>(ModeText(mode).Caption.size()))
                 .section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (const double spotKHz = SpotKHz(); spotKHz > 0) v.SpotKHz = spotKHz;
    v.CNF = ShownValue(r, kResultCapacitance);
    v.TanDeltaE4 = ShownValue(r, kResultLossTangent);
    v.EpsRel = ShownValue(r, kResultPermittivity);
    v.FMinKHz = ShownValue(r, kResultFMin);
    v.FMaxKHz = ShownValue(r, kResultFMax);
    v.ZMinOhm = ZMinOhm();
    v.KEffPercent = ShownValue(r, kResultKEff);
    v.KModePercent = ShownValue(r, kResultKMode);
    v.QMech = ShownValue(r, kResultQMech);
    return AsShown(v);
}
