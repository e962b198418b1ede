#include "results/resultscontroller.h"

#include "app/dialogs.h"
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

ResultsController::ResultsController(Dialogs& dialogs, const ResultsControls& controls, ResultsHooks hooks)
    : dialogs_(dialogs), c_(controls), hooks_(std::move(hooks)) {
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

ResultsLocation ResultsController::Where() const {
    ResultsLocation where = ChooseWindowResultsLocation(c_.Location->text().trimmed());
    if (where.Url() == passwordFor_) where.Password = password_;
    return where;
}

void ResultsController::AskPassword(const ResultsLocation& where) {
    if (where.Url() == passwordFor_ && !password_.isEmpty()) return; // typed meanwhile
    const std::optional<QString> password =
        dialogs_.AskPassword(QString("Password of %1 for the results database %2@%3:%4/%5:")
                                 .arg(where.User, where.User, where.Host)
                                 .arg(where.Port)
                                 .arg(where.Database));
    if (!password || password->isEmpty()) return;
    password_ = *password;
    passwordFor_ = where.Url();
    ResultsLocation with = where;
    with.Password = password_;
    worker_.start([this, with] {
        QString line;
        try {
            const int delivered = ResultsStore(with).Deliver();
            if (delivered > 0)
                line = QString("Results database: %1 waiting record%2 delivered.")
                           .arg(delivered)
                           .arg(delivered == 1 ? "" : "s");
        } catch (const std::exception& e) {
            line = QString("Results database: %1; the records still wait.").arg(e.what());
        }
        if (!line.isEmpty())
            QMetaObject::invokeMethod(
                &context_, [this, line] { Report(line); }, Qt::QueuedConnection);
    });
}

void ResultsController::Store(const ShownSample& shown) {
    const ResultRecord record = RecordFromShown(shown, QDateTime::currentMSecsSinceEpoch(), StationName());
    ResultsLocation where;
    try {
        where = Where();
    } catch (const ResultsError& e) {
        Report(QString("Results database: %1; the record was not stored.").arg(e.what()));
        return;
    }
    worker_.start([this, where, record] {
        QString line;
        bool askPassword = false;
        try {
            const StoreOutcome outcome = ResultsStore(where).Add(record);
            line = OutcomeLine(outcome);
            askPassword = outcome.PasswordNeeded;
        } catch (const std::exception& e) {
            line = QString("Results database: %1; the record was not stored.").arg(e.what());
        }
        QMetaObject::invokeMethod(
            &context_,
            [this, line, askPassword, where] {
                Report(line);
                if (askPassword) AskPassword(where);
            },
            Qt::QueuedConnection);
    });
}

void ResultsController::WaitIdle() {
    // a password typed may start a delivery, whose outcome is logged in turn
    do {
        worker_.waitForDone();
        QCoreApplication::sendPostedEvents(&context_);
    } while (worker_.activeThreadCount() > 0);
}
