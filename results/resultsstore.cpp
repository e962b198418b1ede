#include "results/resultsstore.h"

#include "results/resultsdb.h"

#include <QFileInfo>

namespace {

int DeliverTo(ResultsDb& server, ResultsDb& box) {
    int delivered = 0;
    for (;;) {
        const std::vector<ResultRecord> page = box.Query({}, 100, 0, RecordTable::Outbox);
        if (page.empty()) return delivered;
        for (const ResultRecord& head : page) {
            const auto r = box.Find(head.Id, RecordTable::Outbox); // with its spectrum
            if (r) server.Insert(*r);                              // a repeat stores nothing
            box.Remove(head.Id, RecordTable::Outbox);
            ++delivered;
        }
    }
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
    StoreOutcome outcome;
    if (where_.Kind == ResultsLocation::SQLite) {
        ResultsDb db(where_);
        outcome.Added = db.Insert(r);
        return outcome;
    }
    try {
        ResultsDb server(where_);
        if (HasOutbox()) {
            ResultsDb box(Outbox());
            outcome.Delivered = DeliverTo(server, box);
        }
        outcome.Added = server.Insert(r);
        return outcome;
    } catch (const ResultsUnreachable& e) {
        outcome.Problem = QString::fromStdString(e.what());
        outcome.PasswordNeeded = dynamic_cast<const ResultsPasswordNeeded*>(&e) != nullptr;
    }
    ResultsDb box(Outbox());
    outcome.Added = box.Insert(r, RecordTable::Outbox);
    outcome.Waiting = true;
    outcome.WaitingCount = box.Count({}, RecordTable::Outbox);
    return outcome;
}

int ResultsStore::Deliver() {
    if (!HasOutbox()) return 0;
    ResultsDb server(where_);
    ResultsDb box(Outbox());
    return DeliverTo(server, box);
}

qint64 ResultsStore::Waiting() const {
    if (!HasOutbox()) return 0;
    ResultsDb box(Outbox());
    return box.Count({}, RecordTable::Outbox);
}
