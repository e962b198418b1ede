#pragma once
// Storing records so that none is lost: a record a PostgreSQL server cannot
// take waits in the outbox of the local SQLite file, for that database, and
// is delivered when the server takes records again. Each record's id is
// made on the station, so a delivery repeated after a failure between
// "stored on the server" and "removed from the outbox" stores nothing twice.
// A record the server refuses for its content is set aside in the outbox:
// it would be refused again, and the others go on past it.

#include "results/resultrecord.h"
#include "results/resultslocation.h"

struct StoreOutcome {
    bool Added = false;          // a new record on the server, in the SQLite file or in the outbox
    bool Waiting = false;        // the new record is kept in the outbox, not on the server
    bool SetAside = false;       // ... set aside: the server refused its content (Refusal)
    qint64 WaitingCount = 0;     // records waiting in the outbox for this database after this
    qint64 SetAsideCount = 0;    // records of this database set aside in the outbox
    qint64 ElsewhereCount = 0;   // records waiting in the outbox for other databases
    int Delivered = 0;           // waiting records delivered on the way
    int Refused = 0;             // records the server refused on the way (the new one too), now set aside
    QString Problem;             // why records wait: the newest failure
    QString Refusal;             // why the server refused the newest of them
    bool PasswordNeeded = false; // ... because it asks for a password
};

class ResultsStore {
  public:
    explicit ResultsStore(ResultsLocation where) : where_(std::move(where)) {}

    // Stores the record: into the SQLite file, or on the PostgreSQL server and
    // then the records waiting for it. Whatever keeps the server from taking
    // it (away, a lost connection, a missing right, a read-only or newer
    // database, a time-out) keeps it in the outbox with the reason; refused
    // for its content, it is set aside there. Throws ResultsError when it is
    // kept nowhere: a text with a control character or a number that is not finite (RecordProblem), an
    // SQLite file or an outbox that cannot take it.
    StoreOutcome Add(const ResultRecord& r);
    // Delivers the records waiting for this database, setting aside those it
    // refuses; connects only when some wait. Throws ResultsError when the
    // outbox cannot be read.
    StoreOutcome DeliverWaiting();
    // DeliverWaiting: the number delivered. Throws ResultsError when the
    // server could not take them (they keep waiting).
    int Deliver();
    // How many records wait for this database (0 for an SQLite database).
    qint64 Waiting() const;

  private:
    ResultsLocation Outbox() const;
    bool HasOutbox() const;

    ResultsLocation where_;
};
