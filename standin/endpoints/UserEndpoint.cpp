#include "UserEndpoint.h"

#include "EndpointSupport.h"
#include "RecordTable.h"
#include "StandInDb.h"
#include "StandInServer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// The stored level that marks an administrator; the ordinary demo accounts use 0.
constexpr int kAdministrator = 1;

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Looks the account up by name and compares the stored hash with pass exactly, so the client must
// send it in the form it was stored in. An unknown name, an empty pass and a mismatch all get the
// same refusal. The answer also carries the engine host from the server.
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

// Columns that came after the first accounts were made; an older database
// gets them on opening, with values that keep its accounts as they were.
void addLaterColumns(StandInServer &server)
{
    // Each pair is a column name, then the statement that adds it.
    const QList<QPair<QString, QString>> later{
        {"department", "ALTER TABLE users ADD COLUMN department TEXT NOT NULL DEFAULT ''"},
        {"mobile", "ALTER TABLE users ADD COLUMN mobile TEXT NOT NULL DEFAULT ''"},
        {"audit", "ALTER TABLE users ADD COLUMN audit INTEGER NOT NULL DEFAULT 1"}};
    QSet<QString> present;
    {
        QMutexLocker guard(&server.db()->lock());
        // Field 1 of each table_info row is the column name.
        QSqlQuery q = server.db()->exec(QStringLiteral("PRAGMA table_info(users)"));
        while (q.next())
            present.insert(q.value(1).toString());
    }
    QStringList missing;
    for (const auto &column : later) {
        if (!present.contains(column.first))
            missing << column.second;
    }
    server.db()->ensureSchema(missing);
}

// A userid that is not a number reads as 0, which matches no row because AUTOINCREMENT ids start
// at 1, so it gets the not-found refusal.
StandInReply userInfo(StandInServer &server, const StandInRequest &request)
{
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT id AS User_Id, username AS UserName, realname AS TrueName, department AS Department, "
                       "mobile AS Mobile, level AS UserLevel, audit AS Audit, created AS CreateDate "
                       "FROM users WHERE id = ?"),
        {request.field(QStringLiteral("userid")).trimmed().toInt()});
    if (!q.next())
        return StandInReply::failure(QStringLiteral("用户不存在"));
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"data", EndpointSupport::rowJson(q)}});
}

// A 0/1 style number from a field; -1 when the field is not a number.
int flagOf(const QString &text)
{
    // Example: " 1 " gives 1 and "7" gives 7 (there is no upper bound), while "-2" and "x" give
    // -1.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 ? value : -1;
}

// The fields of an account save ("CreateUser", "ModifyUser").
struct AccountFields
{
    int id = 0;
    QString name;
    QString password; // the MD5 the client sends, lower-cased; empty keeps the stored one
    int level = -1;
    int audit = -1;
    QString trueName;
    QString mobile;
    QString department;
};

// The save's fields; false with the refusal when one of them is unusable.
bool readAccount(const StandInRequest &request, AccountFields *account, StandInReply *refusal)
{
    // Checks run in order and only the first problem is reported: an empty name, then a password
    // that is not 32 hex digits, then a non-numeric or negative level or audit. The password is
    // lower-cased before the check, so a hash in upper case is accepted and stored in lower case.
    static const QRegularExpression md5Hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{32}")));
    account->id = request.field(QStringLiteral("userid")).trimmed().toInt();
    account->name = request.field(QStringLiteral("user")).trimmed();
    account->password = request.field(QStringLiteral("password")).trimmed().toLower();
    account->level = flagOf(request.field(QStringLiteral("userlevel")));
    account->audit = flagOf(request.field(QStringLiteral("useraudit")));
    account->trueName = request.field(QStringLiteral("truename")).trimmed();
    account->mobile = request.field(QStringLiteral("mobile")).trimmed();
    account->department = request.field(QStringLiteral("department")).trimmed();
    QString problem;
    if (account->name.isEmpty())
        problem = QStringLiteral("用户名不能为空");
    else if (!account->password.isEmpty() && !md5Hex.match(account->password).hasMatch())
        problem = QStringLiteral("密码格式错误");
    else if (account->level < 0 || account->audit < 0)
        problem = QStringLiteral("角色或状态错误");
    if (problem.isEmpty())
        return true;
    *refusal = StandInReply::failure(problem);
    return false;
}

// userid must be 0 or absent, since a positive id means an edit. The password is required here,
// though an edit may leave it empty. The name is checked under the lock before inserting, and the
// new row's id is answered as User_Id.
StandInReply createUser(StandInServer &server, const StandInRequest &request)
{
    AccountFields a;
    StandInReply refusal;
    if (!readAccount(request, &a, &refusal))
        return refusal;
    if (a.id != 0)
        return StandInReply::failure(QStringLiteral("用户编号错误"));
    if (a.password.isEmpty())
        return StandInReply::failure(QStringLiteral("密码不能为空"));
    QMutexLocker guard(&server.db()->lock());
    StandInDb *db = server.db();
    if (db->exec(QStringLiteral("SELECT 1 FROM users WHERE username = ?"), {a.name}).next())
        return StandInReply::failure(QStringLiteral("用户名已存在"));
    QSqlQuery q = db->exec(QStringLiteral("INSERT INTO users (username, password_md5, level, audit, realname, mobile, "
                                          "department) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           EndpointSupport::storable({a.name, a.password, a.level, a.audit, a.trueName, a.mobile,
                                                      a.department}));
    if (!q.isActive())
        return StandInReply::failure(QStringLiteral("创建失败"));
    return EndpointSupport::success(QStringLiteral("创建成功"), {{"data", QJsonObject{{"User_Id", q.lastInsertId().toInt()}}}});
}

// The role rule reads the stored level. An account stored as administrator may be given any level
// and audit. For one stored with level 0 and audit 1, sending userlevel 1 or useraudit 0 is
// refused: the request must repeat the stored values.
StandInReply modifyUser(StandInServer &server, const StandInRequest &request)
{
    AccountFields a;
    StandInReply refusal;
    if (!readAccount(request, &a, &refusal))
        return refusal;
    QMutexLocker guard(&server.db()->lock());
    StandInDb *db = server.db();
    // A userid of 0, or one matching no row, ends here with the not-found refusal.
    QSqlQuery current = db->exec(QStringLiteral("SELECT level, audit FROM users WHERE id = ?"), {a.id});
    if (!current.next())
        return StandInReply::failure(QStringLiteral("用户不存在"));
    // Only an administrator's account may have its role or state changed.
    if (current.value(0).toInt() != kAdministrator
        && (current.value(0).toInt() != a.level || current.value(1).toInt() != a.audit))
        return StandInReply::failure(QStringLiteral("非管理员不能修改角色或状态"));
    // The name may stay the account's own, but must not belong to another id.
    if (db->exec(QStringLiteral("SELECT 1 FROM users WHERE username = ? AND id <> ?"), {a.name, a.id}).next())
        return StandInReply::failure(QStringLiteral("用户名已存在"));
    // An empty password keeps the old one.
    const bool updated =
        db->exec(QStringLiteral("UPDATE users SET username = ?, realname = ?, mobile = ?, department = ?, level = ?, "
                                "audit = ?, password_md5 = CASE WHEN ? = '' THEN password_md5 ELSE ? END WHERE id = ?"),
                 EndpointSupport::storable({a.name, a.trueName, a.mobile, a.department, a.level, a.audit,
                                            a.password, a.password, a.id}))
            .isActive();
    if (!updated)
        return StandInReply::failure(QStringLiteral("修改失败"));
    return EndpointSupport::success(QStringLiteral("修改成功"));
}

// One shared description of the users table: its key, the aliased columns the pages read, and the
// columns the list's key is searched in. Both the list and the deletion use it.
const RecordTable &accounts()
{
    static const RecordTable table{QStringLiteral("users"),
                                   QStringLiteral("id"),
                                   {"id AS User_Id", "username AS UserName", "realname AS TrueName",
                                    "department AS Department", "mobile AS Mobile", "level AS UserLevel",
                                    "audit AS Audit", "created AS CreateDate"},
                                   {"username", "realname", "department", "mobile"}};
    return table;
}

// Every account, whoever asks: accounts belong to the server, not to a user.
StandInReply userList(StandInServer &server, const StandInRequest &request)
{
    // The requester's name must be present but does not narrow the list: the condition is always
    // true, and the rows come in id order.
    if (request.field(QStringLiteral("user")).isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    return accounts().pageList(server, request, QStringLiteral("1 = 1"), {}, QStringLiteral("id"));
}

// An administrator's account is never deleted, alone or among others: the
// requests carry no requester, so the rule follows the accounts concerned.
StandInReply deleteUsers(StandInServer &server, const QList<int> &ids)
{
    {
        // Every id is checked before anything is removed, so one administrator among the ids
        // refuses the whole request; ids with no row pass the check.
        QMutexLocker guard(&server.db()->lock());
        for (int id : qAsConst(ids)) {
            QSqlQuery q = server.db()->exec(QStringLiteral("SELECT level FROM users WHERE id = ?"), {id});
            if (q.next() && q.value(0).toInt() == kAdministrator)
                return StandInReply::failure(QStringLiteral("不能删除管理员"));
        }
    }
    return accounts().remove(server, ids);
}

} // namespace

void UserEndpoint::install(StandInServer &server)
{
    // The table is made without department, mobile and audit; addLaterColumns, run next, adds them
    // to new and old databases alike.
    server.db()->ensureSchema({QStringLiteral(
        "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "username TEXT UNIQUE NOT NULL, password_md5 TEXT NOT NULL, level INTEGER NOT NULL DEFAULT 1, "
        "realname TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL DEFAULT (strftime('%s','now')))")});
    addLaterColumns(server);
    server.addAction(QStringLiteral("user"), QStringLiteral("CheckLogin"),
                     [&server](const StandInRequest &r) { return checkLogin(server, r); });
    server.addAction(QStringLiteral("user"), QStringLiteral("getinfo"),
                     [&server](const StandInRequest &r) { return userInfo(server, r); });
    server.addAction(QStringLiteral("user"), QStringLiteral("ModifyUser"),
                     [&server](const StandInRequest &r) { return modifyUser(server, r); });
    server.addAction(QStringLiteral("user"), QStringLiteral("CreateUser"),
                     [&server](const StandInRequest &r) { return createUser(server, r); });
    server.addAction(QStringLiteral("user"), QStringLiteral("pagelist"),
                     [&server](const StandInRequest &r) { return userList(server, r); });
    server.addAction(QStringLiteral("user"), QStringLiteral("DelUsers"), [&server](const StandInRequest &r) {
        QList<int> ids;
        StandInReply refusal;
        // idsOf parses userids and fills the refusal itself when the list is unusable.
        return RecordTable::idsOf(r.field("userids"), &ids, &refusal) ? deleteUsers(server, ids) : refusal;
    });
    server.addAction(QStringLiteral("user"), QStringLiteral("DelUser"), [&server](const StandInRequest &r) {
        const int id = EndpointSupport::positiveId(r.field("userid"));
        // An id of 0 from positiveId means the field gave no usable id.
        return id ? deleteUsers(server, {id}) : StandInReply::failure(QStringLiteral("记录编号错误"));
    });
    // Tests make the accounts they need: {"user", "password", "level"} -> {"userid"}.
    server.addControl(QStringLiteral("add-user"), [&server](const QByteArray &body) {
        // The password arrives as plain text and is hashed by ensureAccount; level defaults to 0.
        // With no user nothing is made, and the answer is idOf the empty name. For example,
        // {"user":"t","password":"p"} makes or updates t with the MD5 of "p" and answers its id.
        const QJsonObject o = QJsonDocument::fromJson(body).object();
        const QString user = o.value("user").toString();
        if (!user.isEmpty())
            ensureAccount(server, user, o.value("password").toString(), o.value("level").toInt(0));
        return QJsonDocument(QJsonObject{{"userid", idOf(server, user)}}).toJson(QJsonDocument::Compact);
    });
}

void UserEndpoint::seedDemo(StandInServer &server)
{
    struct DemoAccount
    {
        const char *name;
        const char *trueName;
        const char *department;
        const char *mobile;
        int level;
        int audit;
    };
    // Four accounts: one with the administrator level, and one with audit 0.
    static const DemoAccount demo[] = {{"sysadmin", "王强", "信息中心", "13800000001", kAdministrator, 1},
                                       {"zhangwei", "张伟", "综合办公室", "13900000002", 0, 1},
                                       {"lina2024", "李娜", "宣传部", "13700000003", 0, 0},
                                       {"chenjing", "陈静", "财务部", "13600000004", 0, 1}};
    QMutexLocker guard(&server.db()->lock());
    // INSERT OR IGNORE skips a name already present (username is UNIQUE), so seeding again leaves
    // existing accounts and their passwords untouched.
    for (const DemoAccount &a : demo) {
        // No one logs in with them: their passwords are nobody's.
        server.db()->exec(QStringLiteral("INSERT OR IGNORE INTO users (username, password_md5, level, audit, realname, "
                                         "department, mobile) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {QString::fromUtf8(a.name), md5Hex(EndpointSupport::makeNewId()), a.level, a.audit,
                           QString::fromUtf8(a.trueName), QString::fromUtf8(a.department),
                           QString::fromUtf8(a.mobile)});
    }
}

bool UserEndpoint::accountExists(StandInServer &server, const QString &user)
{
    // Ids start at 1, so 0 from idOf means there is no account.
    return idOf(server, user) > 0;
}

int UserEndpoint::idOf(StandInServer &server, const QString &user)
{
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(QStringLiteral("SELECT id FROM users WHERE username = ?"), {user});
    return q.next() ? q.value(0).toInt() : 0;
}

bool UserEndpoint::ensureAccount(StandInServer &server, const QString &user, const QString &password,
                                 int level)
{
    QMutexLocker guard(&server.db()->lock());
    // For a name already present only the password changes; the level passed is used only for a
    // new account. The password is hashed here, unlike the MD5 that saves receive from the client.
    return server.db()
        ->exec(QStringLiteral("INSERT INTO users (username, password_md5, level) VALUES (?, ?, ?) "
                              "ON CONFLICT(username) DO UPDATE SET password_md5 = excluded.password_md5"),
               {user, md5Hex(password), level})
        .isActive();
}
