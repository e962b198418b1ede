// The results database in the window: the "Results Database" group added to
// the Options page below the existing groups, and its controller.
#include "app/form1.h"
#include "instrument/measuringcontroller.h"
#include "results/resultscontroller.h"
#include "ui_form1.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

void TForm1::ConnectResultsControls() {
    auto* group = new QGroupBox(QStringLiteral("Results Database"), ui_->panelOptionsLeft);
    group->setObjectName(QStringLiteral("groupResultsDatabase"));
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(6, 2, 6, 2); // the page still fits at 800x600
    layout->setVerticalSpacing(2);
    auto* caption = new QLabel(QStringLiteral("Location:"), group);
    auto* location = new QLineEdit(group);
    location->setObjectName(QStringLiteral("EditResultsDb"));
    location->setPlaceholderText(QStringLiteral("empty: results.sqlite in the user's data folder"));
    location->setToolTip(QStringLiteral("postgresql://user@host:port/database or sqlite:/path; "
                                        "a password comes from ~/.pgpass, never from here"));
    auto* inUse = new QLabel(group);
    inUse->setObjectName(QStringLiteral("LabelResultsDb"));
    inUse->setWordWrap(true);
    inUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(location, 0, 1);
    layout->addWidget(inUse, 1, 0, 1, 2);
    // below the existing groups of the left column, before its stretch
    ui_->panelOptionsLeftLayout->insertWidget(ui_->panelOptionsLeftLayout->indexOf(ui_->RadioGroup2) + 1,
                                              group);

    ResultsHooks hooks;
    hooks.LogLine = [this](const QString& line) { measuring_->LogLine(line); };
    results_ =
        std::make_unique<ResultsController>(dialogs_, ResultsControls{location, inUse}, std::move(hooks));
    results_->LoadLocation();
    results_->StartDelivery(); // records left waiting by an earlier run
    connect(location, &QLineEdit::editingFinished, this, [this] { results_->LocationEdited(); });
}

void TForm1::WaitForResultsDb() {
    results_->WaitIdle();
}

void TForm1::SetResultsDeliveryInterval(std::chrono::milliseconds interval) {
    results_->SetDeliveryInterval(interval);
}
