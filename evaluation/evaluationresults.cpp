// The result labels of the "Measurement" page. They are written here only,
// from the values behind them (Results), so that a label, its value and its
// verdict never disagree.
#include "base/misc.h"
#include "evaluation/evaluationcontroller.h"
#include "evaluation/results.h"

#include <QLabel>
#include <array>

namespace {

struct ResultLabel {
    ResultItem Item;
    QLabel* Label;
};

std::array<ResultLabel, 8> ResultLabelsOf(const EvaluationControls& c) {
    return {{{kResultCapacitance, c.Capacitance},
             {kResultLossTangent, c.LossTangent},
             {kResultKMode, c.KMode},
             {kResultPermittivity, c.Permittivity},
             {kResultFMin, c.FMin},
             {kResultFMax, c.FMax},
             {kResultKEff, c.KEff},
             {kResultQMech, c.QMech}}};
}

} // namespace

void EvaluationController::ShowResults(const Results& r, unsigned items, const QStringList& written) {
    int i = 0;
    for (const auto& [item, label] : ResultLabelsOf(c_)) {
        const int n = i++;
        if (!(items & item)) continue;
        if (n < written.size()) {
            label->setText(written[n]);
            continue;
        }
        const std::optional<double> v = ShownValue(r, item);
        label->setText(v ? QString::fromStdString(FormatFixed(1, ResultDecimals(item), *v))
                         : QStringLiteral("---"));
    }
    if (items & kJudgedResults) hooks_.ShowVerdicts();
}

// The search behind f(min) and f(max) goes with them: a mode change
// recomputes nothing and a manual pick's Q(mech) has no |Z|min until the next
// search.
void EvaluationController::ClearResults(unsigned items) {
    Results& s = results_;
    const auto judged = [&] {
        return s.CapacitanceNF.has_value() + s.LossTangentE4.has_value() + s.KEffPercent.has_value();
    };
    const int judgedBefore = judged();
    if (items & kResultCapacitance) s.CapacitanceNF.reset();
    if (items & kResultLossTangent) s.LossTangentE4.reset();
    if (items & kResultPermittivity) s.PermittivityRel = 0;
    if (items & kResultKEff) s.KEffPercent.reset();
    if (items & kResultKMode) s.KModePercent = 0;
    if (items & kResultQMech) s.QMech = 0;
    if (items & kResultFMin) s.ShownFMinKHz.reset();
    if (items & kResultFMax) s.ShownFMaxKHz.reset();
    if (items & (kResultFMin | kResultFMax)) {
        s.FoundMin = s.FoundMax = 0;
        s.FoundMinZ = 0;
    }
    s.Shown &= ~items;
    if ((items & kAllResults) == kAllResults) keptFit_.reset();
    ShowResults(s, items);
    // a verdict whose value went is re-judged at once: "---"
    if (judged() != judgedBefore) hooks_.CheckTolerances();
}

std::function<void()> EvaluationController::ResultsRestorer() {
    QStringList texts;
    for (const ResultLabel& r : ResultLabelsOf(c_))
        texts << r.Label->text();
    return [this, texts, before = results_, fit = keptFit_] {
        const auto labels = ResultLabelsOf(c_);
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i].Label->setText(texts[static_cast<qsizetype>(i)]);
        results_ = before;
        keptFit_ = fit;
        hooks_.CheckTolerances();
    };
}
