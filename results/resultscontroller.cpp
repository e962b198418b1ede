/*
 * Runs storing and delivering as jobs on a one-thread pool and brings each outcome back to the
 * thread of context_ as a queued call. The window's side reads the controls and the typed
 * password, hands the job copies, and alone changes the delivery flags and the timer, so no lock
 * is needed. Store and TryDelivery start the jobs; their outcomes go to the log and to
 * KeepDelivering, which runs the timer that calls TryDelivery again. A typed password or a changed
 * location also leads to TryDelivery.
 */
#include "results/resultscontroller.h"

#include "app/dialogs.h"
#include "results/resultrecord.h"
#include "results/resultsstore.h"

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

constexpr std::chrono::seconds kDeliveryInterval{60};

QString RecordsWord(qint64 n) {
    return n == 1 ? QStringLiteral("1 record waits") : QString("%1 records wait").arg(n);
}

QString DeliveredLine(int delivered) {
    return QString("Results database: %1 waiting record%2 delivered.")
        .arg(delivered)
        .arg(delivered == 1 ? "" : "s");
}

QString WaitingLine(qint64 waiting, const QString& problem) {
    return QString("Results database: %1 for the server (%2).").arg(RecordsWord(waiting), problem);
}

// The records the server refused for their content: set aside, not delivered again.
QString RefusedLine(const StoreOutcome& o) {
    // Refused counts the record just stored too when that one was set aside: with Refused 3 and
    // SetAside true, the line speaks of "the record" and of 2 waiting ones.
    const int others = o.Refused - (o.SetAside ? 1 : 0);
    QString line;
    if (o.SetAside)
        line = QString("Results database: the server refused the record (%1); it is set aside in the local "
                       "outbox.")
                   .arg(o.Refusal);
    if (others > 0) {
        if (!line.isEmpty()) line += ' ';
        line +=
            QString("Results database: the server refused %1 waiting record%2 (%3); set aside in the local "
                    "outbox.")
                .arg(others)
                .arg(others == 1 ? "" : "s")
                .arg(o.Refusal);
    }
    if (!line.isEmpty()) line += QString(" %1 set aside in all.").arg(o.SetAsideCount);
    return line;
}

// What came of storing or delivering, as the log says it; empty for nothing to say.
QString OutcomeLine(const StoreOutcome& o) {
    // Up to three sentences, in the order delivered, refused, waiting. Records that wait without a
    // problem are not mentioned.
    QStringList parts;
    if (o.Delivered > 0) parts << DeliveredLine(o.Delivered);
    if (o.Refused > 0) parts << RefusedLine(o);
    if (o.WaitingCount > 0 && !o.Problem.isEmpty()) parts << WaitingLine(o.WaitingCount, o.Problem);
    return parts.join(' ');
}

} // namespace

ResultsController::ResultsController(Dialogs& dialogs, const ResultsControls& controls, ResultsHooks hooks)
    : dialogs_(dialogs), c_(controls), hooks_(std::move(hooks)) {
    worker_.setMaxThreadCount(1); // one record after the other, in order
    deliveryTimer_.setInterval(kDeliveryInterval);
    QObject::connect(&deliveryTimer_, &QTimer::timeout, &context_, [this] { TryDelivery(); });
}

ResultsController::~ResultsController() {
    deliveryTimer_.stop();
    // The jobs capture this, so they must end before the members go. Outcomes still queued are
    // dropped with context_; a caller that needs their log lines calls WaitIdle first.
    worker_.waitForDone();
}

void ResultsController::LoadLocation() {
    c_.Location->setText(ProgramSettings().value(kLocationKey).toString());
    ShowInUse();
}

void ResultsController::LocationEdited() {
    const QString text = c_.Location->text().trimmed();
    if (UrlHoldsPassword(text)) {
        // refused before anything is saved; the field keeps the URL without it
        const QString shown = UrlWithoutPassword(text);
        c_.Location->setText(shown);
        c_.InUse->setText("Not saved: the database URL " + shown +
                          " must not hold a password; put it into ~/.pgpass");
        return;
    }
    QSettings settings = ProgramSettings();
    // Leaving the field without a change starts no delivery.
    if (text == settings.value(kLocationKey).toString()) return;
    settings.setValue(kLocationKey, text);
    ShowInUse();
    TryDelivery(); // waiting records go to the new server, if it answers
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
    // Callers may pass an empty OutcomeLine; an unset hook is skipped because calling an empty
    // std::function throws.
    if (!line.isEmpty() && hooks_.LogLine) hooks_.LogLine(line);
}

ResultsLocation ResultsController::Where() const {
    ResultsLocation where = ChooseWindowResultsLocation(c_.Location->text().trimmed());
    // The password goes along only with the URL it was typed for, so after a change of location it
    // is not handed to another server.
    if (where.Url() == passwordFor_) where.Password = password_;
    return where;
}

void ResultsController::AskPassword(const ResultsLocation& where) {
    // Several stored records may each have queued this question before the first was answered; the
    // later ones end here.
    if (where.Url() == passwordFor_ && !password_.isEmpty()) return; // typed meanwhile
    const std::optional<QString> password =
        dialogs_.AskPassword(QString("Password of %1 for the results database %2@%3:%4/%5:")
                                 .arg(where.User, where.User, where.Host)
                                 .arg(where.Port)
                                 .arg(where.Database));
    // Cancelled or left empty: the password kept so far stays and no delivery starts.
    if (!password || password->isEmpty()) return;
    // Both members must be set before TryDelivery, whose call of Where reads them.
    password_ = *password;
    passwordFor_ = where.Url();
    TryDelivery();
}

void ResultsController::Store(const ResultRecord& record) {
    ResultsLocation where;
    try {
        where = Where();
    } catch (const ResultsError& e) {
        Report(QString("Results database: %1; the record was not stored.").arg(e.what()));
        return;
    }
    // The location and record are copied, as the job may run after the caller's record is gone.
    // ResultsStore is made inside the job because Qt allows a database connection only in the
    // thread that opened it.
    worker_.start([this, where, record] {
        QString line;
        bool askPassword = false;
        // Stays -1 when Add throws; the timer and the count last said are then left as they were.
        qint64 waiting = -1; // unknown
        try {
            const StoreOutcome outcome = ResultsStore(where).Add(record);
            line = OutcomeLine(outcome);
            askPassword = outcome.PasswordNeeded;
            waiting = outcome.WaitingCount;
        } catch (const std::exception& e) {
            line = QString("Results database: %1; the record was not stored.").arg(e.what());
        }
        QMetaObject::invokeMethod(
            &context_,
            [this, line, askPassword, where, waiting] {
                // The log line comes first, so it is written before the password question opens.
                Report(line);
                if (waiting >= 0) KeepDelivering(waiting);
                if (askPassword) AskPassword(where);
            },
            Qt::QueuedConnection);
    });
}

void ResultsController::WaitIdle() {
    // a password typed may start a delivery, whose outcome is logged in turn
    do {
        worker_.waitForDone();
        // When the jobs have ended, their outcomes are still posted events. Sending them runs them
        // now, without the event loop, and needs the thread of context_. One of them may start
        // another job, hence the loop.
        QCoreApplication::sendPostedEvents(&context_);
    } while (worker_.activeThreadCount() > 0);
}

void ResultsController::StartDelivery() {
    TryDelivery();
}

void ResultsController::SetDeliveryInterval(std::chrono::milliseconds interval) {
    deliveryTimer_.setInterval(interval);
}

void ResultsController::TryDelivery() {
    if (delivering_) {
        // Requests made during a delivery fold into one: three of them lead to a single further
        // run, which reads the location and password afresh.
        deliverAgain_ = true;
        return;
    }
    ResultsLocation where;
    try {
        where = Where();
    } catch (const ResultsError&) {
        deliveryTimer_.stop(); // nowhere to deliver to: said when a record is stored
        return;
    }
    // Only a server is delivered to; with a SQLite location there is nothing to try at the
    // interval.
    if (where.Kind != ResultsLocation::PostgreSQL) {
        deliveryTimer_.stop();
        return;
    }
    delivering_ = true;
    worker_.start([this, where] {
        StoreOutcome outcome;
        qint64 waiting = 0;
        // A failure must become an outcome too: delivering_ is cleared only in Delivered, and
        // without that call later requests would just set deliverAgain_.
        try {
            outcome = ResultsStore(where).DeliverWaiting();
            waiting = outcome.WaitingCount;
        } catch (const std::exception& e) {
            // the outbox itself cannot be read: nothing to try again
            outcome.Problem = QString::fromStdString(e.what());
            waiting = -1;
        }
        QMetaObject::invokeMethod(
            &context_, [this, outcome, waiting] { Delivered(outcome, waiting); }, Qt::QueuedConnection);
    });
}

void ResultsController::Delivered(const StoreOutcome& outcome, qint64 waiting) {
    // Cleared before the TryDelivery below, which would otherwise only note the request again.
    delivering_ = false;
    const QString& problem = outcome.Problem;
    if (outcome.Delivered > 0) Report(DeliveredLine(outcome.Delivered));
    if (outcome.Refused > 0) Report(RefusedLine(outcome));
    if (waiting < 0) {
        Report(QString("Results database: %1; the records still wait.").arg(problem));
        deliveryTimer_.stop();
    } else if (waiting > 0 && !problem.isEmpty() && waiting != waitingSaid_) {
        // Said only when the count differs from the last one: tries that find 3, 3 and 2 waiting
        // log the first and the third. The comparison must precede KeepDelivering, which
        // overwrites waitingSaid_.
        Report(WaitingLine(waiting, problem));
    }
    if (waiting >= 0) KeepDelivering(waiting);
    if (deliverAgain_) {
        deliverAgain_ = false;
        TryDelivery();
    }
}

// A running timer is left alone, since start() would begin its interval anew and frequent storing
// could keep putting off the next try. A count of 0 also resets waitingSaid_, so a later wait is
// logged again.
void ResultsController::KeepDelivering(qint64 waiting) {
    waitingSaid_ = waiting;
    if (waiting == 0)
        deliveryTimer_.stop();
    else if (!deliveryTimer_.isActive())
        deliveryTimer_.start();
}
