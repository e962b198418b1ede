#include "results/resultsstore.h"

#include "results/resultsdb.h"

#include <QFileInfo>
#include <memory>

namespace {

// Delivers the records waiting for `target`, oldest first. A record the
// server refuses (or would: RecordProblem) is set aside and the next one follows; any other failure
// ends the delivery, noted on the record it met.
void DeliverTo(ResultsDb& server, ResultsDb& box, const QString& target, StoreOutcome& outcome) {
    for (;;) {
        const std::vector<QString> ids = box.WaitingIds(target, 100);
        if (ids.empty()) return;
        for (const QString& id : ids) {
            const auto r = box.Find(id, RecordTable::Outbox); // with its spectrum
            if (!r) continue;                                 // delivered by another program meanwhile
            // queued before its texts were checked: the server would refuse
            // it (a NUL even breaks the statement), so it goes no further
            if (QString problem = RecordProblem(*r); !problem.isEmpty()) {
                outcome.Refusal = std::move(problem);
                ++outcome.Refused;
                box.NoteOutboxFailure(id, target, outcome.Refusal, true);
                continue;
            }
            try {
                server.Insert(*r); // a repeat stores nothing
            } catch (const ResultsRefused& e) {
                outcome.Refusal = QString::fromStdString(e.what());
                ++outcome.Refused;
                box.NoteOutboxFailure(id, target, outcome.Refusal, true);
                continue;
            } catch (const ResultsError& e) {
                outcome.Problem = QString::fromStdString(e.what());
                box.NoteOutboxFailure(id, target, outcome.Problem, false);
                return;
            }
            box.Remove(id, RecordTable::Outbox);
            ++outcome.Delivered;
        }
    }
}

// The outbox's counts for `target` into the outcome; the reason noted there
// when this call met none.
void Summarize(ResultsDb& box, const QString& target, StoreOutcome& outcome) {
    const OutboxSummary s = box.SummarizeOutbox(target);
    outcome.WaitingCount = s.Waiting;
    outcome.SetAsideCount = s.SetAside;
    outcome.ElsewhereCount = s.Elsewhere;
    if (outcome.Problem.isEmpty() && s.Waiting > 0) outcome.Problem = s.Reason;
}

} // namespace

ResultsLocation ResultsStore::Outbox() const {
    ResultsLocation box;
    box.Path = where_.OutboxPath.isEmpty() ? DefaultResultsPath() : where_.OutboxPath;
    return box;
}

bool ResultsStore::HasOutbox() const {
    return where_.Kind == ResultsLocation::PostgreSQL && QFileInfo::exists(Outbox().Path);
}

StoreOutcome ResultsStore::Add(const ResultRecord& r) {
    if (const QString problem = RecordProblem(r); !problem.isEmpty()) throw ResultsError(problem);
    StoreOutcome outcome;
    if (where_.Kind == ResultsLocation::SQLite) {
        ResultsDb db(where_);
        outcome.Added = db.Insert(r);
        return outcome;
    }
    // the new record first: on the server, else in the outbox
    const QString target = where_.Url(); // never with the password
    std::unique_ptr<ResultsDb> server;
    try {
        server = std::make_unique<ResultsDb>(where_);
        outcome.Added = server->Insert(r);
    } catch (const ResultsRefused& e) {
        outcome.SetAside = true;
        outcome.Refusal = QString::fromStdString(e.what());
        ++outcome.Refused;
    } catch (const ResultsError& e) {
        outcome.Problem = QString::fromStdString(e.what());
        outcome.PasswordNeeded = dynamic_cast<const ResultsPasswordNeeded*>(&e) != nullptr;
        server.reset(); // nothing more to try there now
    }
    outcome.Waiting = outcome.SetAside || !outcome.Problem.isEmpty();
    if (!outcome.Waiting && !HasOutbox()) return outcome;
    std::unique_ptr<ResultsDb> box;
    try {
        box = std::make_unique<ResultsDb>(Outbox());
        if (outcome.Waiting)
            outcome.Added = box->KeepInOutbox(r, target, outcome.SetAside ? outcome.Refusal : outcome.Problem,
                                              outcome.SetAside);
    } catch (const ResultsError& e) {
        if (!outcome.Waiting) { // the record is on the server; the waiting ones cannot be read
            outcome.Problem = QString::fromStdString(e.what());
            return outcome;
        }
        throw ResultsError((outcome.SetAside ? outcome.Refusal : outcome.Problem) +
                           "; the local outbox cannot keep the record either: " + e.what());
    }
    // then the records waiting for this server
    if (server) DeliverTo(*server, *box, target, outcome);
    Summarize(*box, target, outcome);
    return outcome;
}

StoreOutcome ResultsStore::DeliverWaiting() {
    StoreOutcome outcome;
    if (!HasOutbox()) return outcome;
    const QString target = where_.Url();
    ResultsDb box(Outbox());
    if (!box.WaitingIds(target, 1).empty()) {
        std::unique_ptr<ResultsDb> server;
        try {
            server = std::make_unique<ResultsDb>(where_);
        } catch (const ResultsError& e) {
            outcome.Problem = QString::fromStdString(e.what());
            outcome.PasswordNeeded = dynamic_cast<const ResultsPasswordNeeded*>(&e) != nullptr;
        }
        if (server) DeliverTo(*server, box, target, outcome);
    }
    Summarize(box, target, outcome);
    return outcome;
}

int ResultsStore::Deliver() {
    const StoreOutcome outcome = DeliverWaiting();
    if (outcome.WaitingCount > 0 && !outcome.Problem.isEmpty()) {
        if (outcome.PasswordNeeded) throw ResultsPasswordNeeded(outcome.Problem);
        throw ResultsUnreachable(outcome.Problem);
    }
    return outcome.Delivered;
}

qint64 ResultsStore::Waiting() const {
    if (!HasOutbox()) return 0;
    ResultsDb box(Outbox());
    return box.SummarizeOutbox(where_.Url()).Waiting;
}
