#pragma once
// The back ends every database test runs against: SQLite in a temporary
// folder, and PostgreSQL in a private cluster when QUARVEX_TEST_PG_URL names
// one (./test.sh starts it with scripts/pgcluster.sh and sets
// QUARVEX_TEST_PG_REQUIRED, so that there the PostgreSQL cases cannot be
// left out). Each test gets a database of its own.

#include "results/resultslocation.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

enum class Backend { SQLite, PostgreSQL };

inline std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

inline QString TestPgUrl() {
    return qEnvironmentVariable("QUARVEX_TEST_PG_URL");
}

inline std::vector<Backend> TestBackends() {
    std::vector<Backend> b{Backend::SQLite};
    if (!TestPgUrl().isEmpty()) b.push_back(Backend::PostgreSQL);
    return b;
}

// The cluster script, for stopping and starting the server.
inline int PgCluster(const QString& verb) {
    const QString script = qEnvironmentVariable("QUARVEX_TEST_SOURCE_DIR") + "/scripts/pgcluster.sh";
    const QString dir = qEnvironmentVariable("QUARVEX_TEST_PG_DIR");
    return std::system(
        ("bash '" + script + "' " + verb + " '" + dir + "' >/dev/null").toLocal8Bit().constData());
}

// A fresh database of one back end, removed at the end.
class TestDatabase {
  public:
    explicit TestDatabase(Backend b) : backend_(b) {
        if (b == Backend::SQLite) {
            where_.Path = dir_.path() + "/results.sqlite";
            return;
        }
        where_ = ParseResultsUrl(TestPgUrl());
        where_.OutboxPath = dir_.path() + "/outbox.sqlite";
        name_ = "t" + QUuid::createUuid().toString(QUuid::Id128);
        Admin("CREATE DATABASE " + name_);
        where_.Database = name_;
    }
    ~TestDatabase() {
        if (!name_.isEmpty()) Admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const ResultsLocation& Location() const { return where_; }
    QString Url() const { return where_.Url(); }
    QString Folder() const { return dir_.path(); }
    Backend Kind() const { return backend_; }

    // Runs SQL on the test's database directly, past the program's checks,
    // with bound values when given; Value gives the first column of its first row.
    void Sql(const QString& sql, const QVariantList& values = {}) { Exec(where_, sql, values); }
    QVariant Value(const QString& sql) { return Exec(where_, sql); }
    // The same on the cluster's own database (for what a database cannot do
    // to itself), or on any database or SQLite file.
    static void Admin(const QString& sql) { Exec(ParseResultsUrl(TestPgUrl()), sql); }
    static QVariant SqlAt(const ResultsLocation& w, const QString& sql) { return Exec(w, sql); }

  private:
    static QVariant Exec(const ResultsLocation& w, const QString& sql, const QVariantList& values = {}) {
        const QString name = "test-admin-" + QUuid::createUuid().toString();
        QVariant first;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(w.Kind == ResultsLocation::SQLite ? "QSQLITE" : "QPSQL", name);
            if (w.Kind == ResultsLocation::SQLite) {
                db.setDatabaseName(w.Path);
            } else {
                db.setHostName(w.Host);
                db.setPort(w.Port);
                db.setUserName(w.User);
                db.setDatabaseName(w.Database);
            }
            if (!db.open()) ADD_FAILURE() << db.lastError().text().toStdString();
            QSqlQuery q(db);
            bool done = false;
            if (values.isEmpty()) {
                done = q.exec(sql);
            } else {
                done = q.prepare(sql);
                for (const QVariant& v : values)
                    q.addBindValue(v);
                done = done && q.exec();
            }
            if (!done) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            if (q.next()) first = q.value(0);
        }
        QSqlDatabase::removeDatabase(name);
        return first;
    }

    Backend backend_;
    QTemporaryDir dir_;
    ResultsLocation where_;
    QString name_;
};
