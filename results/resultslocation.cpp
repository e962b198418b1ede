#include "results/resultslocation.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

QString ResultsLocation::Url() const {
    if (Kind == SQLite) return "sqlite:" + Path;
    return QString("postgresql://%1@%2:%3/%4").arg(User, Host).arg(Port).arg(Database);
}

QString DefaultResultsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quarvex/results.sqlite");
}

namespace {

// "scheme://user:secret@": the secret; "...password=secret" in a query.
const QRegularExpression& UserPassword() {
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/?#@:]*):([^@]*)@"));
    return re;
}
const QRegularExpression& QueryPassword() {
    static const QRegularExpression re(QStringLiteral("([?&]password=)([^&#]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

bool UrlHoldsPassword(const QString& url) {
    return url.contains(UserPassword()) || url.contains(QueryPassword());
}

QString UrlWithoutPassword(const QString& url) {
    QString shown = url;
    shown.replace(UserPassword(), QStringLiteral("\\1:***@"));
    shown.replace(QueryPassword(), QStringLiteral("\\1***"));
    return shown;
}

ResultsLocation ParseResultsUrl(const QString& url) {
    if (UrlHoldsPassword(url))
        throw ResultsError("the database URL " + UrlWithoutPassword(url) +
                           " must not hold a password; put it into ~/.pgpass");
    ResultsLocation where;
    where.OutboxPath = DefaultResultsPath();
    if (url.startsWith(QLatin1String("sqlite:"))) {
        where.Path = url.mid(7);
        if (where.Path.startsWith(QLatin1String("//"))) where.Path = where.Path.mid(2);
        if (where.Path.isEmpty()) throw ResultsError("the URL " + url + " names no file");
        return where;
    }
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != "postgresql" && u.scheme() != "postgres"))
        throw ResultsError("cannot read the database URL \"" + UrlWithoutPassword(url) +
                           "\"; it takes sqlite:/path or postgresql://user@host:port/database");
    where.Kind = ResultsLocation::PostgreSQL;
    where.User = u.userName();
    where.Host = QUrlQuery(u).queryItemValue("host", QUrl::FullyDecoded);
    if (where.Host.isEmpty()) where.Host = u.host();
    if (where.Host.isEmpty()) where.Host = "localhost";
    where.Port = u.port(5432);
    where.Database = u.path().mid(1);
    if (where.Database.isEmpty() || where.Database.contains('/'))
        throw ResultsError("the database URL \"" + url + "\" names no database");
    return where;
}

ResultsLocation ChooseResultsLocation(const QString& url) {
    if (!url.isEmpty()) return ParseResultsUrl(url);
    const QString env = qEnvironmentVariable("QUARVEX_RESULTS_DB");
    if (!env.isEmpty()) return ParseResultsUrl(env);
    ResultsLocation where;
    where.Path = DefaultResultsPath();
    return where;
}

ResultsLocation ChooseWindowResultsLocation(const QString& saved) {
    if (!qEnvironmentVariableIsEmpty("QUARVEX_RESULTS_DB")) return ChooseResultsLocation({});
    return ChooseResultsLocation(saved);
}
