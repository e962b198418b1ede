// The result labels of the "Measurement" page. They are written here only,
// from the values behind them (Results), so that a label, its value and its
// verdict never disagree.
#include "app/form1.h"
#include "app/misc.h"
#include "app/session.h"
#include "ui_form1.h"

#include <array>

namespace {

struct ResultLabel {
    ResultItem Item;
    QLabel* Label;
};

std::array<ResultLabel, 8> ResultLabelsOf(const Ui::TForm1& ui) {
    return {{{kResultCapacitance, ui.Label24},
             {kResultLossTangent, ui.Label25},
             {kResultKMode, ui.Label26},
             {kResultPermittivity, ui.Label27},
             {kResultFMin, ui.Label28},
             {kResultFMax, ui.Label29},
             {kResultKEff, ui.Label30},
             {kResultQMech, ui.Label31}}};
}

} // namespace

void TForm1::ShowResults(const Results& r, unsigned items, const QStringList& written) {
    int i = 0;
    for (const auto& [item, label] : ResultLabelsOf(*ui_)) {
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
    if (items & kJudgedResults) ShowVerdicts();
}

// The search behind f(min) and f(max) goes with them: a mode change
// recomputes nothing and a manual pick's Q(mech) has no |Z|min until the next
// search.
void TForm1::ClearResults(unsigned items) {
    Results& s = session_.results;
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
    ShowResults(s, items);
    // a verdict whose value went is re-judged at once: "---"
    if (judged() != judgedBefore) qcontrol();
}

std::function<void()> TForm1::ResultsRestorer() {
    QStringList texts;
    for (const ResultLabel& r : ResultLabelsOf(*ui_))
        texts << r.Label->text();
    return [this, texts, before = session_.results] {
        const auto labels = ResultLabelsOf(*ui_);
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i].Label->setText(texts[static_cast<qsizetype>(i)]);
        session_.results = before;
        qcontrol();
    };
}
