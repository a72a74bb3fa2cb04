/*
 * Serves the "txttrain" actions for training texts. The txttrain table holds each user's texts
 * with a state (not started, training or deployed) and an enabled flag, and the actions list,
 * save, delete, enable and train them. Training is simulated: trainstart marks a text Training and
 * records a poll budget in memory, and each trainprogress poll counts that budget down until the
 * text is set Deployed. Handlers take the database lock before any query. The text actions run
 * inside onOwnText, which checks ownership under that lock, and the training actions then also
 * take the Trainings lock, so that lock always comes second. A control command changes the budget
 * that later trainings start with.
 */
#include "TxtTrainEndpoint.h"

#include "EndpointSupport.h"
#include "RecordTable.h"
#include "StandInDb.h"
#include "StandInServer.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <memory>

namespace {

// Values stored in TxtState; only Deployed texts can be enabled and offered as models.
enum TrainState { NotStarted = 0, Training = 1, Deployed = 2 };

const QString kColumns =
    QStringLiteral("TxtTrain_Id, NewId, TxtName, TxtPath, TxtDate, TxtState, TxtEnabled");

// Trainings under way: how many polls each still answers "Training". Kept
// in memory; a training the stand-in has forgotten (a restart) ends at its
// next poll.
struct Trainings
{
    QMutex lock;
    // Overwritten by install with its trainingPolls argument, clamped at 0.
    int polls = 2;
    // An entry exists only between trainstart and the poll that deploys the text.
    QHash<int, int> pollsLeft; // by TxtTrain_Id
};

QString pathOf(const QString &newId)
{
    // Only a path string is built; no file is written here.
    return QStringLiteral("txttrain/%1.txt").arg(newId);
}

struct Text
{
    // found stays false when no row has the id, and the other fields keep their defaults.
    bool found = false;
    QString owner;
    int state = NotStarted;
    int enabled = 0;
};

// The caller holds the database lock.
Text textOf(StandInServer &server, int id)
{
    Text t;
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT UserName, TxtState, TxtEnabled FROM txttrain WHERE TxtTrain_Id = ?"), {id});
    if (q.next()) {
        t.found = true;
        t.owner = q.value(0).toString();
        t.state = q.value(1).toInt();
        t.enabled = q.value(2).toInt();
    }
    return t;
}

StandInReply models(StandInServer &server, const StandInRequest &r)
{
    // Only the user's deployed, enabled texts are offered as models, in creation order; an empty
    // user matches nothing.
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT NewId, TxtName FROM txttrain WHERE UserName = ? AND TxtState = ? AND TxtEnabled = 1 "
                       "ORDER BY TxtTrain_Id"),
        {r.field(QStringLiteral("user")), Deployed});
    return EndpointSupport::rowsReply(q);
}

StandInReply pageList(StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field("user");
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    // Built once; the listed columns come from kColumns, and searches look in TxtName only.
    static const RecordTable texts{QStringLiteral("txttrain"), QStringLiteral("TxtTrain_Id"),
                                   kColumns.split(QStringLiteral(", ")), {QStringLiteral("TxtName")}};
    return texts.pageList(server, r, QStringLiteral("UserName = ?"), {user}, QStringLiteral("TxtTrain_Id DESC"));
}

// An enabled text is a model in use: it is switched off before it goes.
StandInReply removeIds(StandInServer &server, const QList<int> &ids)
{
    // One "?" per id, so the same value list binds both the check and the delete.
    QVariantList values;
    QStringList marks;
    for (int id : ids) {
        values << id;
        marks << QStringLiteral("?");
    }
    const QString in = marks.join(QLatin1Char(','));
    QMutexLocker guard(&server.db()->lock());
    // If any one of the ids is enabled, the whole batch is refused and nothing is deleted.
    if (EndpointSupport::countOf(server.db()->exec(
            QStringLiteral("SELECT COUNT(*) FROM txttrain WHERE TxtEnabled = 1 AND TxtTrain_Id IN (%1)").arg(in), values)))
        return StandInReply::failure(QStringLiteral("启用中的文本不能删除"));
    QSqlQuery q = server.db()->exec(QStringLiteral("DELETE FROM txttrain WHERE TxtTrain_Id IN (%1)").arg(in), values);
    // Ids that match no row are skipped silently; the failure reply comes only when no row was
    // deleted.
    if (q.numRowsAffected() <= 0)
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("删除成功"));
}

StandInReply deleteMany(StandInServer &server, const StandInRequest &r)
{
    QList<int> ids;
    // A malformed list and an empty one get different failure replies.
    if (!EndpointSupport::idList(r.field("trainids"), &ids))
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    if (ids.isEmpty())
        return StandInReply::failure(QStringLiteral("请选择要删除的记录"));
    return removeIds(server, ids);
}

StandInReply deleteOne(StandInServer &server, const StandInRequest &r)
{
    // A result of 0 is answered as a missing record without touching the database.
    const int id = EndpointSupport::positiveId(r.field("trainid"));
    if (id == 0)
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return removeIds(server, {id});
}

StandInReply info(StandInServer &server, const StandInRequest &r)
{
    QMutexLocker guard(&server.db()->lock());
    // The reply's data object carries the kColumns fields plus TxtContent.
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT %1, TxtContent FROM txttrain WHERE TxtTrain_Id = ?").arg(kColumns),
        {EndpointSupport::positiveId(r.field("trainid"))});
    if (!q.next())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"data", EndpointSupport::rowJson(q)}});
}

// "createrecord" makes a text; "SaveRecord" does the same for an id of 0 and
// otherwise changes the name and text of one the user owns that has not
// been trained yet.
StandInReply save(StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field("UserName");
    const QString name = r.field("TxtName");
    const QString content = r.field("TxtContent");
    bool ok = true;
    const QString idText = r.field("TxtTrain_Id").trimmed();
    // A blank id means a new text; a non-numeric id clears ok, and a negative one is refused as
    // well.
    const int id = idText.isEmpty() ? 0 : idText.toInt(&ok);
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    if (!ok || id < 0)
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    if (name.trimmed().isEmpty())
        return StandInReply::failure(QStringLiteral("文本名称不能为空"));
    // size() counts UTF-16 code units, so the content needs at least 8 of them.
    if (content.size() <= 7)
        return StandInReply::failure(QStringLiteral("待训练的文本不能少于4个词"));
    QMutexLocker guard(&server.db()->lock());
    if (id == 0) {
        const QString newId = EndpointSupport::newIdOrMade(r.field("NewId"));
        // A new text starts NotStarted and disabled, overriding the table's default of enabled.
        QSqlQuery q = server.db()->exec(
            QStringLiteral("INSERT INTO txttrain (UserName, UserId, NewId, TxtName, TxtContent, TxtPath, TxtState, "
                           "TxtEnabled) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
            {user, r.field("UserId").toInt(), newId, name, content, pathOf(newId), NotStarted});
        if (!q.isActive())
            return StandInReply::failure(QStringLiteral("保存失败"));
        return EndpointSupport::success(QStringLiteral("保存成功"),
                                        {{"data", QJsonObject{{"TxtTrain_Id", q.lastInsertId().toInt()},
                                                              {"NewId", newId}}}});
    }
    // Ownership and state are read under the same lock as the update, so no other request can
    // change them in between.
    const Text t = textOf(server, id);
    if (!t.found)
        return StandInReply::failure(QStringLiteral("记录不存在"));
    if (t.owner != user)
        return StandInReply::failure(QStringLiteral("无权修改此记录"));
    // Once a text is Training or Deployed, its name and content are fixed.
    if (t.state != NotStarted)
        return StandInReply::failure(QStringLiteral("已训练的文本不能修改"));
    if (!server.db()
             ->exec(QStringLiteral("UPDATE txttrain SET TxtName = ?, TxtContent = ? WHERE TxtTrain_Id = ?"),
                    {name, content, id})
             .isActive())
        return StandInReply::failure(QStringLiteral("保存失败"));
    return EndpointSupport::success(QStringLiteral("保存成功"), {{"data", QJsonObject{{"TxtTrain_Id", id}}}});
}

// Runs `action` under the database lock on the text named by `trainid`,
// when it is one of the requesting user's.
StandInReply onOwnText(StandInServer &server, const StandInRequest &r,
                       const std::function<StandInReply(int id, const Text &text)> &action)
{
    const QString user = r.field("UserName");
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    const int id = EndpointSupport::positiveId(r.field("trainid"));
    QMutexLocker guard(&server.db()->lock());
    // An id of 0 skips the query and falls into the not-found reply.
    const Text text = id ? textOf(server, id) : Text();
    if (!text.found)
        return StandInReply::failure(QStringLiteral("记录不存在"));
    if (text.owner != user)
        return StandInReply::failure(QStringLiteral("无权操作此记录"));
    // The action runs with the database lock still held.
    return action(id, text);
}

// The caller holds the database lock.
bool setColumn(StandInServer &server, const QString &column, int value, int id)
{
    // The column name comes only from string literals in this file, never from the request.
    return server.db()
        ->exec(QStringLiteral("UPDATE txttrain SET %1 = ? WHERE TxtTrain_Id = ?").arg(column), {value, id})
        .isActive();
}

StandInReply setEnabled(StandInServer &server, int id, const Text &text, bool enable)
{
    // Only deployed texts can be switched on or off.
    if (text.state != Deployed)
        return StandInReply::failure(QStringLiteral("文本尚未训练完成"));
    if (!setColumn(server, QStringLiteral("TxtEnabled"), enable ? 1 : 0, id))
        return StandInReply::failure(QStringLiteral("保存失败"));
    return EndpointSupport::success(enable ? QStringLiteral("启用成功") : QStringLiteral("禁用成功"));
}

StandInReply startTraining(StandInServer &server, Trainings &trainings, int id, const Text &text)
{
    QMutexLocker guard(&trainings.lock);
    // A second trainstart during training keeps the existing countdown.
    if (text.state == Training)
        return EndpointSupport::success(QStringLiteral("Training"));
    // With a budget of 0, or a text that is already deployed, the text is deployed at once with no
    // countdown.
    if (text.state == Deployed || trainings.polls == 0) {
        setColumn(server, QStringLiteral("TxtState"), Deployed, id);
        return EndpointSupport::success(QStringLiteral("Deployed"));
    }
    setColumn(server, QStringLiteral("TxtState"), Training, id);
    // E.g. with polls = 2, the next trainprogress leaves 1 and answers Training, and the one after
    // that reaches 0 and deploys.
    trainings.pollsLeft.insert(id, trainings.polls);
    return EndpointSupport::success(QStringLiteral("Training"));
}

StandInReply trainingState(StandInServer &server, Trainings &trainings, int id, const Text &text)
{
    if (text.state == Deployed)
        return EndpointSupport::success(QStringLiteral("Deployed"));
    // Texts that have not started answer "Ready" and are left untouched.
    if (text.state != Training)
        return EndpointSupport::success(QStringLiteral("Ready"));
    QMutexLocker guard(&trainings.lock);
    // A missing entry reads as 0, so left becomes -1 and the text deploys on this poll; this
    // covers a training forgotten by a restart.
    const int left = trainings.pollsLeft.value(id, 0) - 1;
    if (left > 0) {
        trainings.pollsLeft.insert(id, left);
        return EndpointSupport::success(QStringLiteral("Training"));
    }
    trainings.pollsLeft.remove(id);
    setColumn(server, QStringLiteral("TxtState"), Deployed, id);
    return EndpointSupport::success(QStringLiteral("Deployed"));
}

} // namespace

void TxtTrainEndpoint::install(StandInServer &server, int trainingPolls)
{
    // TxtDate defaults to the insert time in Unix seconds; TxtEnabled defaults to 1, but both
    // insert paths in this file set it explicitly.
    server.db()->ensureSchema({QStringLiteral(
        "CREATE TABLE IF NOT EXISTS txttrain (TxtTrain_Id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "UserName TEXT NOT NULL, UserId INTEGER NOT NULL DEFAULT 0, NewId TEXT NOT NULL, "
        "TxtName TEXT NOT NULL DEFAULT '', TxtContent TEXT NOT NULL DEFAULT '', TxtPath TEXT NOT NULL DEFAULT '', "
        "TxtDate INTEGER NOT NULL DEFAULT (strftime('%s','now')), TxtState INTEGER NOT NULL DEFAULT 0, "
        "TxtEnabled INTEGER NOT NULL DEFAULT 1)")});
    // Lives as long as the handlers, which live as long as the server.
    auto trainings = std::make_shared<Trainings>();
    // Negative budgets become 0, which makes trainstart deploy at once.
    trainings->polls = qMax(0, trainingPolls);
    const QString word = QStringLiteral("txttrain");
    using Handler = StandInReply (*)(StandInServer &, const StandInRequest &);
    // Both save names go to one function, which tells them apart by the TxtTrain_Id field, not by
    // the action name.
    const QList<QPair<QString, Handler>> actions{{"getmodel", &models},   {"pagelist", &pageList},
                                                 {"DelRecords", &deleteMany}, {"DelRecord", &deleteOne},
                                                 {"getinfo", &info},      {"SaveRecord", &save},
                                                 {"createrecord", &save}};
    for (const auto &action : actions) {
        const Handler handler = action.second;
        // The lambda copies the function pointer and holds server by reference, so the server must
        // outlive the handlers.
        server.addAction(word, action.first, [&server, handler](const StandInRequest &r) { return handler(server, r); });
    }
    using TextAction = std::function<StandInReply(int, const Text &)>;
    const QList<QPair<QString, TextAction>> textActions{
        {"trainenable", [&server](int id, const Text &t) { return setEnabled(server, id, t, true); }},
        {"traindisable", [&server](int id, const Text &t) { return setEnabled(server, id, t, false); }},
        {"trainstart", [&server, trainings](int id, const Text &t) { return startTraining(server, *trainings, id, t); }},
        {"trainprogress",
         [&server, trainings](int id, const Text &t) { return trainingState(server, *trainings, id, t); }}};
    for (const auto &action : textActions) {
        const TextAction run = action.second;
        // All four text actions pass through onOwnText, so ownership is checked before any of them
        // runs.
        server.addAction(word, action.first, [&server, run](const StandInRequest &r) { return onOwnText(server, r, run); });
    }
    server.addControl(QStringLiteral("training-polls"), [trainings](const QByteArray &body) {
        // A body that is not JSON, or that lacks a numeric "polls", leaves the budget unchanged;
        // the reply always reports the current budget. Trainings already under way keep the count
        // they started with.
        const QJsonValue polls = QJsonDocument::fromJson(body).object().value("polls");
        QMutexLocker guard(&trainings->lock);
        if (polls.isDouble())
            trainings->polls = qMax(0, polls.toInt());
        return QJsonDocument(QJsonObject{{"polls", trainings->polls}}).toJson(QJsonDocument::Compact);
    });
}

bool TxtTrainEndpoint::addText(StandInServer &server, const QString &user, const QString &name, int state)
{
    // Seeds a text: the id is made before the lock is taken, and deployed seeds start enabled
    // while all others start disabled.
    const QString newId = EndpointSupport::makeNewId();
    QMutexLocker guard(&server.db()->lock());
    return server.db()
        ->exec(QStringLiteral("INSERT INTO txttrain (UserName, NewId, TxtName, TxtContent, TxtPath, TxtState, "
                              "TxtEnabled) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {user, newId, name, QStringLiteral("示例训练文本：") + name, pathOf(newId), state,
                state == Deployed ? 1 : 0})
        .isActive();
}

int TxtTrainEndpoint::count(StandInServer &server, const QString &user)
{
    QMutexLocker guard(&server.db()->lock());
    // Counts all of the user's texts, whatever their state.
    return EndpointSupport::countOf(
        server.db()->exec(QStringLiteral("SELECT COUNT(*) FROM txttrain WHERE UserName = ?"), {user}));
}
