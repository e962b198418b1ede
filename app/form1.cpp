#include "app/form1.h"
#include "chart/fastgraph.h"

#include "app/exithandlers.h"
#include "app/guard.h"
#include "app/session.h"
#include "base/backupfile.h"
#include "base/fieldnumber.h"
#include "base/misc.h"
#include "comparison/comparisoncontroller.h"
#include "evaluation/evaluationcontroller.h"
#include "instrument/measuringcontroller.h"
#include "quality/qualitycontroller.h"
#include "records/recordscontroller.h"
#include "report/reportcontroller.h"
#include "results/resultscontroller.h"
#include "results/resultspage.h"
#include "ui_form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

TForm1::TForm1(Session& session, Dialogs& dialogs, const TForm1Options& options, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()), session_(session), dialogs_(dialogs),
      options_(options), exitHandlers_(std::make_unique<ExitHandlers>(dialogs)) {
    ui_->setupUi(this);
    // the protocol's font is 11 pixels high, which a form can only give in points
    QFont protocolFont = ui_->Memo1->font();
    protocolFont.setPixelSize(11);
    ui_->Memo1->setFont(protocolFont);
    for (const QString& name : EnterKeyFields())
        if (auto* field = findChild<QWidget*>(name)) exitHandlers_->EnableEnterKey(field);
    // centred on the screen
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    InitChartDesign();
    ConnectMeasuringControls();
    ConnectQualityControls();
    ConnectEvaluationControls();
    ConnectRecordsControls();
    ConnectComparisonControls();
    ConnectReportControls();
    ConnectResultsControls();
    ConnectResultsPage();
    ConnectMaterialCardControls();
    connect(ui_->Beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);
    connect(ui_->Hilfe1, &QAction::triggered, this, &TForm1::Hilfe1Click);
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
    // The widgets outlive this part of the window (QWidget destroys them
    // later) and may still signal then, e.g. a field losing its focus when
    // the window closes: nothing may reach the handlers any more.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    TFastGraph& chart = *ui_->fastgraph1;
    chart.OnAfterPaint = nullptr;
    chart.OnMouseDown = nullptr;
    chart.OnMouseMove = nullptr;
    chart.OnMouseUp = nullptr;
}

const QStringList& TForm1::EnterKeyFields() {
    static const QStringList fields{"Edit1",  "Edit2",  "Edit4",  "Edit5",  "Edit7",  "Edit9", "Edit10",
                                    "Edit11", "Edit12", "Edit14", "Edit15", "Edit18", "Edit19"};
    return fields;
}

void TForm1::SetExitHandler(QWidget* field, std::function<void()> handler) {
    exitHandlers_->Set(field, std::move(handler));
}

// An error in a step is shown and the remaining steps are skipped; the
// window opens all the same.
void TForm1::FormCreate() {
    Guarded(dialogs_, [&] {
        SelectStartEntries();
        records_->SetWorkingFolders(options_.ProgramPath);
        quality_->LoadTypeList();
        measuring_->InitChart();
        SetSessionStartValues();
        records_->SetDialogFolders();
        comparison_->InitChart();
        records_->OpenStartupFile(options_.Arguments.value(0), options_.ProgramPath);
    });
}

// Selecting here must not run the lists' change handlers; those answer the
// user's choice (QComboBox::activated), not changes made by the program.
void TForm1::SelectStartEntries() {
    ui_->ComboBox1->setCurrentIndex(0); // "|Z| - theta"
    ui_->ComboBox2->setCurrentIndex(0); // "none"
    ui_->ComboBox3->setCurrentIndex(0); // "Arbitrary Geometry"
    ui_->ComboBox4->setCurrentIndex(2); // "kt  - Thickness Mode"
}

void TForm1::SetSessionStartValues() {
    session_.SetStartValues();
    measuring_->TakeStartSettings();
    // the electrode distance and area used are the ones the "Sample" page shows
    evaluation_->Sample().ApplyGeometryFields();
}

// The question about the protocol comes with closing, once.
void TForm1::Beenden1Click() {
    close();
}

void TForm1::EndWithoutQuestions() {
    records_->SkipEndQuestions();
    endRequested_ = true;
    // An open question or dialog is closed unanswered, which counts as
    // Cancel; the window closes once the handler that asked has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QTimer::singleShot(50, this, &TForm1::EndWithoutQuestions);
        return;
    }
    close();
}

bool TForm1::FormClose() {
    bool leave = false;
    Guarded(dialogs_, [&] { leave = records_->ProtocolMayBeLeft(); });
    return leave;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (measuring_->PutOffCloseWhileRunning()) {
        event->ignore();
        return;
    }
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // other windows (the About window) do not keep the program alive then
    if (endRequested_) QApplication::quit();
}

// Runs once. Each step runs on after an error in an earlier one: a failed
// backup must not skip the protocol question or closing the analyzer.
void TForm1::FormDestroy() {
    if (ended_) return;
    ended_ = true;
    const BackupName name = records_->EndBackupName();
    int number = 1;
    RunSteps(dialogs_, {
                           [&] { number = records_->WriteDataTableBackup(name); },
                           [&] { records_->WriteProtocolBackup(name, number); },
                           [&] { records_->AskSaveProtocolAtEnd(); },
                           [&] { measuring_->CloseAnalyzer(); },
                       });
}

void TForm1::Hilfe1Click() {
    emit aboutRequested();
}
