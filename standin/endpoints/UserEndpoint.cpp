#include "UserEndpoint.h"

#include "StandInDb.h"
#include "StandInServer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

StandInReply checkLogin(StandInServer &server, const StandInRequest &request)
{
    const QString user = request.field(QStringLiteral("user"));
    const QString pass = request.field(QStringLiteral("pass"));
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT id, username, password_md5, level FROM users WHERE username = ?"), {user});
    // The client sends the MD5 of the password; the same value is handed back
    // as `userpass` and accepted as `pass` on the next silent login.
    if (!q.next() || pass.isEmpty() || q.value(2).toString() != pass)
        return StandInReply::failure(QStringLiteral("用户名或密码错误"));
    const QJsonObject data{{"user_id", q.value(0).toInt()},
                           {"username", q.value(1).toString()},
                           {"asrengineip", server.engineHost()},
                           {"userpass", q.value(2).toString()},
                           {"userlevel", q.value(3).toInt()}};
    const QJsonObject reply{{"status", "success"}, {"message", "登录成功"}, {"data", data}};
    return StandInReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

} // namespace

void UserEndpoint::install(StandInServer &server)
{
    server.db()->ensureSchema({QStringLiteral(
        "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "username TEXT UNIQUE NOT NULL, password_md5 TEXT NOT NULL, level INTEGER NOT NULL DEFAULT 1, "
        "realname TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL DEFAULT (strftime('%s','now')))")});
    server.addAction(QStringLiteral("user"), QStringLiteral("CheckLogin"),
                     [&server](const StandInRequest &r) { return checkLogin(server, r); });
}

bool UserEndpoint::accountExists(StandInServer &server, const QString &user)
{
    QMutexLocker guard(&server.db()->lock());
    return server.db()->exec(QStringLiteral("SELECT 1 FROM users WHERE username = ?"), {user}).next();
}

bool UserEndpoint::ensureAccount(StandInServer &server, const QString &user, const QString &password,
                                 int level)
{
    QMutexLocker guard(&server.db()->lock());
    return server.db()
        ->exec(QStringLiteral("INSERT INTO users (username, password_md5, level) VALUES (?, ?, ?) "
                              "ON CONFLICT(username) DO UPDATE SET password_md5 = excluded.password_md5"),
               {user, md5Hex(password), level})
        .isActive();
}
