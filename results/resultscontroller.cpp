#include "results/resultscontroller.h"

#include "results/resultsstore.h"
#include "results/shownrecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace {

const QString kLocationKey = QStringLiteral("ResultsDatabase/Location");

QSettings ProgramSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("quarvex"),
                     QStringLiteral("quarvex"));
}

QString RecordsWord(qint64 n) {
    return n == 1 ? QStringLiteral("1 record waits") : QString("%1 records wait").arg(n);
}

// What came of storing one record, as the log says it; empty for nothing to say.
QString OutcomeLine(const StoreOutcome& o) {
    QString line;
    if (o.Delivered > 0)
        line = QString("Results database: %1 waiting record%2 delivered.")
                   .arg(o.Delivered)
                   .arg(o.Delivered == 1 ? "" : "s");
    if (o.Waiting) {
        if (!line.isEmpty()) line += ' ';
        line +=
            QString("Results database: %1 for the server (%2).").arg(RecordsWord(o.WaitingCount), o.Problem);
    }
    return line;
}

} // namespace

ResultsController::ResultsController(const ResultsControls& controls, ResultsHooks hooks)
    : c_(controls), hooks_(std::move(hooks)) {
    worker_.setMaxThreadCount(1); // one record after the other, in order
}

ResultsController::~ResultsController() {
    worker_.waitForDone();
}

void ResultsController::LoadLocation() {
    c_.Location->setText(ProgramSettings().value(kLocationKey).toString());
    ShowInUse();
}

void ResultsController::LocationEdited() {
    const QString text = c_.Location->text().trimmed();
    QSettings settings = ProgramSettings();
    if (text == settings.value(kLocationKey).toString()) return;
    settings.setValue(kLocationKey, text);
    ShowInUse();
}

void ResultsController::ShowInUse() {
    try {
        const ResultsLocation where = ChooseWindowResultsLocation(c_.Location->text().trimmed());
        QString text = "Records go to " + where.Url();
        if (!qEnvironmentVariableIsEmpty("QUARVEX_RESULTS_DB")) text += " (set by QUARVEX_RESULTS_DB)";
        c_.InUse->setText(text);
    } catch (const ResultsError& e) {
        c_.InUse->setText(QString::fromStdString(e.what()));
    }
}

void ResultsController::Report(const QString& line) {
    if (!line.isEmpty() && hooks_.LogLine) hooks_.LogLine(line);
}

void ResultsController::Store(const ShownSample& shown) {
    const ResultRecord record = RecordFromShown(shown, QDateTime::currentMSecsSinceEpoch(), StationName());
    ResultsLocation where;
    try {
        where = ChooseWindowResultsLocation(c_.Location->text().trimmed());
    } catch (const ResultsError& e) {
        Report(QString("Results database: %1; the record was not stored.").arg(e.what()));
        return;
    }
    worker_.start([this, where, record] {
        QString line;
        try {
            line = OutcomeLine(ResultsStore(where).Add(record));
        } catch (const std::exception& e) {
            line = QString("Results database: %1; the record was not stored.").arg(e.what());
        }
        if (!line.isEmpty())
            QMetaObject::invokeMethod(
                &context_, [this, line] { Report(line); }, Qt::QueuedConnection);
    });
}

void ResultsController::WaitIdle() {
    worker_.waitForDone();
    QCoreApplication::sendPostedEvents(&context_);
}
