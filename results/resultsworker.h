#pragma once
// A thread of its own for the Results page's queries: Qt SQL connections
// belong to the thread that opened them, so the worker opens its own
// connection there (again when the location changes) and runs the jobs one
// after the other. The window's thread never waits for the database.

#include "results/resultslocation.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class ResultsDb;

class ResultsWorker {
  public:
    ResultsWorker();
    // Waits for the job under way; closes the connection in its thread.
    ~ResultsWorker();
    ResultsWorker(const ResultsWorker&) = delete;
    ResultsWorker& operator=(const ResultsWorker&) = delete;

    // Runs `job` on the worker thread with the database at `where`; an
    // exception of opening or of the job goes to `failed` (on the worker
    // thread too, with its message).
    void Post(const ResultsLocation& where, std::function<void(ResultsDb&)> job,
              std::function<void(const QString&)> failed);
    // Jobs posted and not yet ended.
    bool Busy() const { return pending_ > 0; }

  private:
    QThread thread_;
    QObject* inThread_; // lives in thread_: the jobs are its queued calls
    std::unique_ptr<ResultsDb> db_;
    QString dbKey_; // the location (and password) db_ was opened for
    std::atomic<int> pending_{0};
};
