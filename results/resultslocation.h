#pragma once
// Where the results are kept: an SQLite file (the default, results.sqlite in
// the user's data folder) or a PostgreSQL database, named by a URL:
//   sqlite:/path/to/results.sqlite
//   postgresql://user@host:port/database   (also ?host=/socket/folder)
// A password never goes into the URL: libpq reads it from ~/.pgpass.

#include <QString>
#include <stdexcept>

// A problem with the results database, as the user reads it.
class ResultsError : public std::runtime_error {
  public:
    explicit ResultsError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The server could not be reached; a record then waits in the local outbox.
class ResultsUnreachable : public ResultsError {
    using ResultsError::ResultsError;
};

// The server wants a password and none was given (nor found in ~/.pgpass).
class ResultsPasswordNeeded : public ResultsUnreachable {
    using ResultsUnreachable::ResultsUnreachable;
};

// The server refused what a statement carried (a data error: PostgreSQL's
// SQLSTATE classes 22 and 23, a value beyond a limit of the server): a
// record that met it would meet it again, unlike a server away, a lost
// connection, a missing right or a time-out.
class ResultsRefused : public ResultsError {
    using ResultsError::ResultsError;
};

struct ResultsLocation {
    enum Kind { SQLite, PostgreSQL } Kind = SQLite;
    QString Path; // SQLite: the file
    QString Host; // PostgreSQL
    int Port = 5432;
    QString User;
    QString Database;
    QString Password; // typed by the user: kept in memory only, never in Url()
    // PostgreSQL: the local SQLite file whose outbox keeps the records the
    // server could not take yet.
    QString OutboxPath;

    // The URL again, for messages.
    QString Url() const;
};

// The default SQLite file: results.sqlite in the user's data folder of
// Quarvex (shared by the window and quarvex-cli).
QString DefaultResultsPath();

// Reads a URL; throws ResultsError naming what is wrong, with the URL as
// UrlWithoutPassword shows it. A URL holding a password in any form
// ("user:secret@", "?password=") is refused.
ResultsLocation ParseResultsUrl(const QString& url);

// Whether a URL's text holds a password in any form, well formed or not.
bool UrlHoldsPassword(const QString& url);
// The URL's text with any password in it replaced by "***", for messages
// and the Options page's field.
QString UrlWithoutPassword(const QString& url);

// The database to use: `url` (the --db option) when given, else the
// environment's QUARVEX_RESULTS_DB, else the default file.
ResultsLocation ChooseResultsLocation(const QString& url);

// The window's database: the environment's QUARVEX_RESULTS_DB, else the
// location saved on the Options page, else the default file.
ResultsLocation ChooseWindowResultsLocation(const QString& saved);
