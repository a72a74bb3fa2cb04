#include "TxtTrainEndpoint.h"

#include "EndpointSupport.h"
#include "StandInDb.h"
#include "StandInServer.h"


namespace {

constexpr int kDeployed = 2;

StandInReply models(StandInServer &server, const StandInRequest &r)
{
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT NewId, TxtName FROM txttrain WHERE UserName = ? AND TxtState = ? AND TxtEnabled = 1 "
                       "ORDER BY TxtTrain_Id"),
        {r.field(QStringLiteral("user")), kDeployed});
    return EndpointSupport::rowsReply(q);
}

} // namespace

void TxtTrainEndpoint::install(StandInServer &server)
{
    server.db()->ensureSchema({QStringLiteral(
        "CREATE TABLE IF NOT EXISTS txttrain (TxtTrain_Id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "UserName TEXT NOT NULL, UserId INTEGER NOT NULL DEFAULT 0, NewId TEXT NOT NULL, "
        "TxtName TEXT NOT NULL DEFAULT '', TxtContent TEXT NOT NULL DEFAULT '', TxtPath TEXT NOT NULL DEFAULT '', "
        "TxtDate INTEGER NOT NULL DEFAULT (strftime('%s','now')), TxtState INTEGER NOT NULL DEFAULT 0, "
        "TxtEnabled INTEGER NOT NULL DEFAULT 1)")});
    server.addAction(QStringLiteral("txttrain"), QStringLiteral("getmodel"),
                     [&server](const StandInRequest &r) { return models(server, r); });
}

bool TxtTrainEndpoint::addText(StandInServer &server, const QString &user, const QString &name, int state)
{
    QMutexLocker guard(&server.db()->lock());
    return server.db()
        ->exec(QStringLiteral("INSERT INTO txttrain (UserName, NewId, TxtName, TxtState) VALUES (?, ?, ?, ?)"),
               {user, EndpointSupport::makeNewId(), name, state})
        .isActive();
}

int TxtTrainEndpoint::count(StandInServer &server, const QString &user)
{
    QMutexLocker guard(&server.db()->lock());
    return EndpointSupport::countOf(
        server.db()->exec(QStringLiteral("SELECT COUNT(*) FROM txttrain WHERE UserName = ?"), {user}));
}
