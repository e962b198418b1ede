/*
 * Runs database jobs one after another on a private thread through queued calls to an object
 * living there, and keeps one connection open between jobs for as long as the location stays the
 * same.
 */
#include "results/resultsworker.h"

#include "results/resultsdb.h"

#include <exception>

ResultsWorker::ResultsWorker() : inThread_(new QObject) {
    thread_.setObjectName(QStringLiteral("results page queries"));
    inThread_->moveToThread(&thread_);
    thread_.start();
}

// The reset waits in the queue behind jobs already posted, so they run first and may still use
// db_.
ResultsWorker::~ResultsWorker() {
    QMetaObject::invokeMethod(
        inThread_, [this] { db_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete inThread_;
}

void ResultsWorker::Post(const ResultsLocation& where, std::function<void(ResultsDb&)> job,
                         std::function<void(const QString&)> failed) {
    ++pending_;
    QMetaObject::invokeMethod(
        inThread_,
        [this, where, job = std::move(job), failed = std::move(failed)] {
            try {
                // The password is part of the key, so changing it alone also reconnects.
                const QString key = where.Url() + '\n' + where.Password + '\n' + where.OutboxPath;
                if (!db_ || dbKey_ != key) {
                    db_.reset();
                    db_ = std::make_unique<ResultsDb>(where);
                    dbKey_ = key;
                }
                job(*db_);
            } catch (const std::exception& e) {
                db_.reset(); // the next job connects again (a server back, a file repaired)
                failed(QString::fromUtf8(e.what()));
            }
            --pending_;
        },
        Qt::QueuedConnection);
}
