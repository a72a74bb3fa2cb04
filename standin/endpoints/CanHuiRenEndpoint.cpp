#include "CanHuiRenEndpoint.h"

#include "EndpointSupport.h"
#include "StandInDb.h"
#include "StandInServer.h"


namespace {

StandInReply comboList(StandInServer &server, const StandInRequest &r)
{
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT CanHuiRen_Id, NewId, TrueName, RegVoice, TrainState, TrainFailed, CreateDate "
                       "FROM canhuiren WHERE UserName = ? ORDER BY CanHuiRen_Id"),
        {r.field(QStringLiteral("user"))});
    return EndpointSupport::rowsReply(q);
}

} // namespace

void CanHuiRenEndpoint::install(StandInServer &server)
{
    server.db()->ensureSchema({QStringLiteral(
        "CREATE TABLE IF NOT EXISTS canhuiren (CanHuiRen_Id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "UserName TEXT NOT NULL, UserId INTEGER NOT NULL DEFAULT 0, NewId TEXT NOT NULL, "
        "TrueName TEXT NOT NULL DEFAULT '', RegVoice TEXT NOT NULL DEFAULT '', TrainState INTEGER NOT NULL DEFAULT 0, "
        "TrainFailed TEXT NOT NULL DEFAULT '', CreateDate INTEGER NOT NULL DEFAULT (strftime('%s','now')))")});
    server.addAction(QStringLiteral("canhuiren"), QStringLiteral("getcombolist"),
                     [&server](const StandInRequest &r) { return comboList(server, r); });
}

bool CanHuiRenEndpoint::addParticipant(StandInServer &server, const QString &user, const QString &trueName,
                                       int trainState)
{
    const QString failure = trainState == -1 ? QStringLiteral("音频质量不足，请重新录制") : QStringLiteral("");
    QMutexLocker guard(&server.db()->lock());
    return server.db()
        ->exec(QStringLiteral("INSERT INTO canhuiren (UserName, NewId, TrueName, TrainState, TrainFailed) "
                              "VALUES (?, ?, ?, ?, ?)"),
               EndpointSupport::storable({user, EndpointSupport::makeNewId(), trueName, trainState, failure}))
        .isActive();
}

int CanHuiRenEndpoint::count(StandInServer &server, const QString &user)
{
    QMutexLocker guard(&server.db()->lock());
    return EndpointSupport::countOf(
        server.db()->exec(QStringLiteral("SELECT COUNT(*) FROM canhuiren WHERE UserName = ?"), {user}));
}
