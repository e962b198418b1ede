#pragma once
// The results database in the main window: the "Results Database" group of
// the Options page (where the records go, kept in the program's settings)
// and the record that "Add Measured Data" stores. Storing runs on a worker
// thread, one record after the other, so that a server that is away (libpq
// waits up to its connect time-out) never holds the window; what came of it
// is written to the instrument log. While records wait in the outbox, the
// worker tries to deliver them at an interval, without the user.

#include "results/resultslocation.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <functional>

class Dialogs;
struct ResultRecord;
struct StoreOutcome;
class QLabel;
class QLineEdit;

struct ResultsControls {
    QLineEdit* Location = nullptr; // empty: the default file; else a URL
    QLabel* InUse = nullptr;       // the database the records go to, or what is wrong
};

struct ResultsHooks {
    std::function<void(const QString&)> LogLine; // the instrument log (measuring)
};

class ResultsController {
  public:
    // The password question, when a server asks for one.
    ResultsController(Dialogs& dialogs, const ResultsControls& controls, ResultsHooks hooks);
    // Waits for a record under way.
    ~ResultsController();
    ResultsController(const ResultsController&) = delete;
    ResultsController& operator=(const ResultsController&) = delete;

    // The saved location into the field.
    void LoadLocation();
    // The field was left: the location is saved and shown.
    void LocationEdited();
    // Stores the sample's record (made now: time, station, new id) on the
    // worker thread; the outcome comes to the log.
    void Store(const ResultRecord& record);
    // Waits until the records handed over are stored and their log lines written.
    void WaitIdle();
    // At the window's start: the waiting records, if any, are delivered on
    // the worker thread or the log says how many wait; then delivery is
    // tried again at the interval until none waits.
    void StartDelivery();
    // How often delivery is tried while records wait (60 s unless set).
    void SetDeliveryInterval(std::chrono::milliseconds interval);
    // The location in use, with the password typed for it (the Results page reads there too).
    ResultsLocation Location() const { return Where(); }

  private:
    void ShowInUse();
    void Report(const QString& line);
    // The location in use, with the password typed for it.
    ResultsLocation Where() const;
    // Asks for the server's password; with one, the waiting records are delivered.
    void AskPassword(const ResultsLocation& where);
    // One delivery of the waiting records on the worker thread.
    void TryDelivery();
    // What came of it (waiting -1: the outbox cannot be read); a count of
    // waiting records is logged when it changed, records refused each time.
    void Delivered(const StoreOutcome& outcome, qint64 waiting);
    // Tried again at the interval while records wait.
    void KeepDelivering(qint64 waiting);

    Dialogs& dialogs_;

    ResultsControls c_;
    ResultsHooks hooks_;
    QString password_; // typed for passwordFor_ (user@host:port/db); in memory only
    QString passwordFor_;
    QThreadPool worker_;
    QTimer deliveryTimer_;
    bool delivering_ = false;   // a delivery is under way
    bool deliverAgain_ = false; // ... and another was asked for meanwhile
    qint64 waitingSaid_ = 0;    // the number of waiting records the log said last
    QObject context_;           // the log lines of the worker arrive in its (the window's) thread
};
