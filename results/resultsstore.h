#pragma once
// Storing records so that none is lost while a PostgreSQL server is away: a
// record the server cannot take waits in the outbox of the local SQLite
// file and is delivered when the server answers again. Each record's id is
// made on the station, so a delivery repeated after a failure between
// "stored on the server" and "removed from the outbox" stores nothing twice.

#include "results/resultrecord.h"
#include "results/resultslocation.h"

struct StoreOutcome {
    bool Added = false;          // a new record on the server or in the SQLite file
    bool Waiting = false;        // kept in the outbox: the server was not reached
    qint64 WaitingCount = 0;     // records in the outbox after this
    int Delivered = 0;           // waiting records delivered on the way
    QString Problem;             // why the server was not reached
    bool PasswordNeeded = false; // ... because it asks for a password
};

class ResultsStore {
  public:
    explicit ResultsStore(ResultsLocation where) : where_(std::move(where)) {}

    // Stores the record. With PostgreSQL it delivers the waiting records
    // first; when the server cannot be reached the record waits. Other
    // problems (a newer schema, a refused write) throw ResultsError.
    StoreOutcome Add(const ResultRecord& r);
    // Delivers the waiting records; their number. Throws ResultsUnreachable
    // while the server is away.
    int Deliver();
    // How many records wait (0 for an SQLite database).
    qint64 Waiting() const;

  private:
    ResultsLocation Outbox() const;
    bool HasOutbox() const;

    ResultsLocation where_;
};
