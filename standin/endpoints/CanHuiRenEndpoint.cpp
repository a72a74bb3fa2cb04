/*
 * Serves a user's participant table and its voiceprint enrolments: install creates the table and
 * registers handlers that list, fetch, save and delete rows, register uploaded samples, start
 * enrolments, list the participants a meeting's text names and record voice check-ins. Enrolment
 * state lives only in memory, in one Enrolments object shared by the action closures and the
 * "enroll-delay" control. Starting an enrolment sets TrainState to 0. Nothing runs on a timer:
 * settle sets TrainState to 1 only when a later list, details fetch or enrolment finds the due
 * time passed. Handlers take the database lock before settle or startEnrolment, which expect it
 * held.
 */
#include "CanHuiRenEndpoint.h"

#include "EndpointSupport.h"
#include "RecordTable.h"
#include "StandInDb.h"
#include "StandInServer.h"
#include "TaskStore.h"
#include "TranscriptMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QSet>

#include <atomic>
#include <memory>

namespace {

const QString kWord = QStringLiteral("canhuiren");
const QString kColumns = QStringLiteral("CanHuiRen_Id, NewId, TrueName, RegVoice, TrainState, TrainFailed, CreateDate");
const QString kNoSample = QStringLiteral("未找到注册音频，请重新录制");
// Counted in QString units, after trimming.
constexpr int kMaxNameLength = 20;

// Enrolments under way: participant id -> when it completes (ms since the
// epoch). Kept in memory: a restarted stand-in leaves them waiting, and the
// user enrols again.
struct Enrolments
{
    QMutex lock;
    QHash<int, qint64> due;
    // Atomic because the "enroll-delay" control writes it without taking `lock`, while
    // startEnrolment reads it under `lock`.
    std::atomic<int> delayMs{3000};
};

using EnrolmentsPtr = std::shared_ptr<Enrolments>;

// The scores the next check-in samples get, in order; once they are used up
// every sample scores kDefaultScore. Tests set them through the control
// "qiandao-score" ({"scores": [0.5, 0.9]}).
struct CheckInScores
{
    static constexpr double kDefaultScore = 0.9;
    QMutex lock;
    QQueue<double> next;

    double take()
    {
        QMutexLocker guard(&lock);
        // With the queue [0.5], the first take gives 0.5 and every later one 0.9 until a test
        // queues more.
        return next.isEmpty() ? kDefaultScore : next.dequeue();
    }
};

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Finishes the enrolments whose time has come. The caller holds the database lock.
void settle(StandInServer &server, Enrolments &enrolments)
{
    // The enrolment lock is taken inside the database lock held by the caller.
    QMutexLocker guard(&enrolments.lock);
    for (auto it = enrolments.due.begin(); it != enrolments.due.end();) {
        // A due time equal to now counts as reached: due 13000 at now 13000 is finished.
        if (it.value() > nowMs()) {
            ++it;
            continue;
        }
        // If the row was deleted meanwhile the UPDATE matches nothing, and the entry is still
        // dropped.
        server.db()->exec(QStringLiteral("UPDATE canhuiren SET TrainState = 1, TrainFailed = '' WHERE CanHuiRen_Id = ?"),
                          {it.key()});
        it = enrolments.due.erase(it);
    }
}

// Starts training the participant's voiceprint: waiting until the delay has
// passed. The caller holds the database lock.
void startEnrolment(StandInServer &server, Enrolments &enrolments, int id)
{
    // Clearing TrainFailed as well makes a participant whose earlier enrolment failed show as
    // waiting again.
    server.db()->exec(QStringLiteral("UPDATE canhuiren SET TrainState = 0, TrainFailed = '' WHERE CanHuiRen_Id = ?"),
                      {id});
    {
        QMutexLocker guard(&enrolments.lock);
        // Enrolling an id again replaces its due time. A delay of 3000 started at 10000 is due at
        // 13000.
        enrolments.due.insert(id, nowMs() + enrolments.delayMs);
    }
    // With a delay of 0 this call finishes the new enrolment at once, along with any others
    // already due.
    settle(server, enrolments);
}

// The file of a sample the user uploaded ("canhuiren/<name>"); empty when
// the text names anything else.
QString uploadedSample(StandInServer &server, const QString &user, const QString &regVoice)
{
    // Everything after the first slash: "canhuiren/a/b" gives "a/b", which must still pass
    // isPlainName.
    const QString name = regVoice.section(QLatin1Char('/'), 1);
    if (regVoice.section(QLatin1Char('/'), 0, 0) != kWord || !EndpointSupport::isPlainName(name))
        return QString();
    const QString path = EndpointSupport::recordingPath(server.dataDir(), user, regVoice);
    // A negative duration is read as no usable recording, so a missing or unreadable file gives an
    // empty path.
    return TranscriptMaker::durationMs(path) < 0 ? QString() : path;
}

QString checkedName(const QString &text, QString *problem)
{
    // `problem` is written only on a refusal, so callers pass an empty string and test it
    // afterwards. A name that trims to one character gets the length refusal.
    const QString name = text.trimmed();
    if (name.isEmpty())
        *problem = QStringLiteral("姓名不能为空");
    else if (name.size() < 2 || name.size() > kMaxNameLength)
        *problem = QStringLiteral("姓名长度错误");
    return name;
}

// The participant's owner and stored sample. The caller holds the database lock.
bool findParticipant(StandInServer &server, int id, QString *owner, QString *regVoice)
{
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT UserName, RegVoice FROM canhuiren WHERE CanHuiRen_Id = ?"), {id});
    // False when no row has that id; callers answer that the record does not exist.
    if (!q.next())
        return false;
    *owner = q.value(0).toString();
    *regVoice = q.value(1).toString();
    return true;
}

const RecordTable &participants()
{
    static const RecordTable table{kWord, QStringLiteral("CanHuiRen_Id"), kColumns.split(QStringLiteral(", ")),
                                   {QStringLiteral("TrueName")}};
    return table;
}

StandInReply pageList(StandInServer &server, Enrolments &enrolments, const StandInRequest &r)
{
    const QString user = r.field("user");
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    {
        QMutexLocker guard(&server.db()->lock());
        // Settling first makes rows whose delay has passed show TrainState 1 in this page. The
        // lock's scope ends before pageList runs.
        settle(server, enrolments);
    }
    return participants().pageList(server, r, QStringLiteral("UserName = ?"), {user},
                                   QStringLiteral("CanHuiRen_Id DESC"));
}

StandInReply removeIds(StandInServer &server, Enrolments &enrolments, const QString &field)
{
    QList<int> ids;
    StandInReply refusal;
    // On an id list that idsOf refuses, its refusal is returned as it stands.
    if (!RecordTable::idsOf(field, &ids, &refusal))
        return refusal;
    {
        // Removed ids stop waiting in memory, so settle no longer visits them.
        QMutexLocker guard(&enrolments.lock);
        for (int id : ids)
            enrolments.due.remove(id);
    }
    return participants().remove(server, ids);
}

StandInReply deleteMany(StandInServer &server, Enrolments &enrolments, const StandInRequest &r)
{
    return removeIds(server, enrolments, r.field("taskids"));
}

StandInReply deleteOne(StandInServer &server, Enrolments &enrolments, const StandInRequest &r)
{
    return removeIds(server, enrolments, r.field("taskid"));
}

StandInReply info(StandInServer &server, Enrolments &enrolments, const StandInRequest &r)
{
    QMutexLocker guard(&server.db()->lock());
    settle(server, enrolments);
    // Rows get ids from 1 upwards, so a 0 from positiveId matches no row.
    QSqlQuery q = server.db()->exec(QStringLiteral("SELECT %1 FROM canhuiren WHERE CanHuiRen_Id = ?").arg(kColumns),
                                    {EndpointSupport::positiveId(r.field("taskid"))});
    if (!q.next())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"data", EndpointSupport::rowJson(q)}});
}

// A save without a new sample: the name, and a sample only when it is one
// the user uploaded (or the one already stored).
StandInReply save(StandInServer &server, Enrolments &enrolments, const StandInRequest &r)
{
    const QString user = r.field("UserName");
    bool ok = false;
    // Id 0 creates a row and a positive id edits one. A negative or non-numeric id such as "abc"
    // is refused.
    const int id = r.field("CanHuiRen_Id").trimmed().toInt(&ok);
    // The user name also becomes part of the sample's recording path.
    if (!EndpointSupport::isPlainName(user))
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    if (!ok || id < 0)
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    QString problem;
    const QString name = checkedName(r.field("TrueName"), &problem);
    if (!problem.isEmpty())
        return StandInReply::failure(problem);
    const QString regVoice = r.field("RegVoice").trimmed();
    QMutexLocker guard(&server.db()->lock());
    QString owner, stored;
    // Only edits look the row up; for a new row `stored` stays empty, so any non-empty RegVoice
    // counts as a new sample.
    if (id > 0 && !findParticipant(server, id, &owner, &stored))
        return StandInReply::failure(QStringLiteral("记录不存在"));
    if (id > 0 && owner != user)
        return StandInReply::failure(QStringLiteral("无权修改此记录"));
    // Resending the stored sample, or sending none, starts no enrolment and leaves the training
    // state alone. The UPDATE below still writes whatever RegVoice was sent, empty included.
    const bool newSample = !regVoice.isEmpty() && regVoice != stored;
    if (newSample && uploadedSample(server, user, regVoice).isEmpty())
        return StandInReply::failure(QStringLiteral("注册语音无效"));
    int savedId = id;
    if (id == 0) {
        const QString newId = EndpointSupport::newIdOrMade(r.field("NewId"));
        QSqlQuery q = server.db()->exec(
            QStringLiteral("INSERT INTO canhuiren (UserName, UserId, NewId, TrueName, RegVoice) VALUES (?, ?, ?, ?, ?)"),
            EndpointSupport::storable({user, r.field("UserId").toInt(), newId, name, regVoice}));
        if (!q.isActive())
            return StandInReply::failure(QStringLiteral("保存失败"));
        // The new row's id serves both the reply and the enrolment.
        savedId = q.lastInsertId().toInt();
    } else if (!server.db()
                    ->exec(QStringLiteral("UPDATE canhuiren SET TrueName = ?, RegVoice = ? WHERE CanHuiRen_Id = ?"),
                           {name, regVoice, id})
                    .isActive()) {
        return StandInReply::failure(QStringLiteral("保存失败"));
    }
    // The enrolment starts after the row is written, so its UPDATE finds the row.
    if (newSample)
        startEnrolment(server, enrolments, savedId);
    return EndpointSupport::success(QStringLiteral("保存成功"), {{"data", QJsonObject{{"CanHuiRen_Id", savedId}}}});
}

// Trains the voiceprint from the registered sample; without a sample the
// enrolment fails at once and says why.
StandInReply enrol(StandInServer &server, Enrolments &enrolments, const StandInRequest &r)
{
    const int id = EndpointSupport::positiveId(r.field("taskid"));
    QMutexLocker guard(&server.db()->lock());
    QString owner, regVoice;
    if (id == 0 || !findParticipant(server, id, &owner, &regVoice))
        return StandInReply::failure(QStringLiteral("记录不存在"));
    // The sample is looked up in the owner's folder, by the text stored in the row.
    if (uploadedSample(server, owner, regVoice).isEmpty()) {
        // The failure is stored as TrainState -1 with its reason; the next startEnrolment clears
        // both.
        server.db()->exec(QStringLiteral("UPDATE canhuiren SET TrainState = -1, TrainFailed = ? WHERE CanHuiRen_Id = ?"),
                          {kNoSample, id});
        return StandInReply::failure(kNoSample);
    }
    startEnrolment(server, enrolments, id);
    return EndpointSupport::success(QStringLiteral("已提交声纹注册"));
}

// The registration after a sample's upload: makes the participant, or gives
// the one with that NewId the new sample and name, and starts its enrolment.
StandInReply registerUpload(StandInServer &server, Enrolments &enrolments, const StandInRequest &r)
{
    const QString user = r.field("username");
    const QString file = r.field("filename");
    const QString newId = r.field("newid");
    if (!EndpointSupport::isPlainName(user) || !EndpointSupport::isPlainName(file))
        return StandInReply::failure(QStringLiteral("非法文件名"));
    if (!EndpointSupport::isNewId(newId))
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    QString problem;
    const QString name = checkedName(r.field("taskname"), &problem);
    if (!problem.isEmpty())
        return StandInReply::failure(problem);
    // Built the same way a saved sample is named, so uploadedSample judges it by the same rules.
    const QString regVoice = kWord + QLatin1Char('/') + file;
    // The file is checked before the database lock is taken.
    if (uploadedSample(server, user, regVoice).isEmpty())
        return StandInReply::failure(QStringLiteral("音频文件不存在"));
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery found = server.db()->exec(
        QStringLiteral("SELECT CanHuiRen_Id FROM canhuiren WHERE UserName = ? AND NewId = ?"), {user, newId});
    // Matching on user and NewId makes a repeated upload for the same NewId update that row
    // instead of adding a second.
    int id = found.next() ? found.value(0).toInt() : 0;
    if (id > 0) {
        server.db()->exec(QStringLiteral("UPDATE canhuiren SET TrueName = ?, RegVoice = ? WHERE CanHuiRen_Id = ?"),
                          {name, regVoice, id});
    } else {
        QSqlQuery q = server.db()->exec(
            QStringLiteral("INSERT INTO canhuiren (UserName, UserId, NewId, TrueName, RegVoice) VALUES (?, ?, ?, ?, ?)"),
            {user, r.field("userid").toInt(), newId, name, regVoice});
        // A failed insert leaves id 0, which the check below refuses.
        id = q.isActive() ? q.lastInsertId().toInt() : 0;
    }
    if (id == 0)
        return StandInReply::failure(QStringLiteral("保存失败"));
    startEnrolment(server, enrolments, id);
    return EndpointSupport::success(QStringLiteral("上传成功"), {{"taskid", id}});
}

// The participants a meeting names. The meeting keeps them as one text of
// names separated by commas (",", "，"), "、", semicolons or white space; each
// name is matched exactly against the user's participants' TrueName, in the
// order of the text, each participant once.
StandInReply selectedList(StandInServer &server, const StandInRequest &r)
{
    // The "+" merges runs such as ", " into one split, and SkipEmptyParts drops empty pieces at
    // the ends, so "A, B 、C" gives A, B and C.
    static const QRegularExpression separators(QStringLiteral("[,，、;；\\s]+"));
    const QString user = r.field(QStringLiteral("user"));
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    QJsonArray data;
    QSet<int> listed;
    QMutexLocker guard(&server.db()->lock());
    for (const QString &name : r.field(QStringLiteral("canhuiren")).split(separators, Qt::SkipEmptyParts)) {
        QSqlQuery q = server.db()->exec(
            QStringLiteral("SELECT CanHuiRen_Id, NewId, TrueName, RegVoice, TrainState, CreateDate FROM canhuiren "
                           "WHERE UserName = ? AND TrueName = ? ORDER BY CanHuiRen_Id"),
            {user, name});
        while (q.next()) {
            // `listed` keeps each participant once, even when the text names it twice: "A,A"
            // yields one row.
            if (!listed.contains(q.value(0).toInt())) {
                listed.insert(q.value(0).toInt());
                data.append(EndpointSupport::rowJson(q));
            }
        }
    }
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"data", data}});
}

// A participant's check-in sample, uploaded under "canhuiqiandao": scored,
// added to the meeting's sign-in records ({CanHuiRenId, Score} in the
// meeting's CanHuiQiandao text), and answered with all of them.
StandInReply checkIn(StandInServer &server, CheckInScores &scores, const StandInRequest &r)
{
    const QString user = r.field(QStringLiteral("username"));
    const QString file = r.field(QStringLiteral("filename"));
    // The meeting id comes from "newid" and the participant id from "taskname".
    const int meetingId = EndpointSupport::positiveId(r.field(QStringLiteral("newid")));
    const int participantId = EndpointSupport::positiveId(r.field(QStringLiteral("taskname")));
    if (!EndpointSupport::isPlainName(user) || !EndpointSupport::isPlainName(file))
        return StandInReply::failure(QStringLiteral("非法文件名"));
    const QString sample =
        EndpointSupport::recordingPath(server.dataDir(), user, QStringLiteral("canhuiqiandao/") + file);
    // The sample's existence is checked before the database lock is taken.
    if (TranscriptMaker::durationMs(sample) < 0)
        return StandInReply::failure(QStringLiteral("音频文件不存在"));
    QMutexLocker guard(&server.db()->lock());
    TaskStore store(server.db());
    const QVariantMap meeting = store.find(QStringLiteral("realtimeconf"), meetingId);
    // The meeting must exist and belong to the same user as the sample.
    if (meeting.isEmpty() || meeting.value(QStringLiteral("UserName")).toString() != user)
        return StandInReply::failure(QStringLiteral("会议不存在"));
    QString owner, regVoice;
    if (!findParticipant(server, participantId, &owner, &regVoice) || owner != user)
        return StandInReply::failure(QStringLiteral("参会人不存在"));
    // The score is taken only after every check passes, so a refused check-in leaves the queue as
    // it was.
    const double score = scores.take();
    QJsonArray records =
        QJsonDocument::fromJson(meeting.value(QStringLiteral("CanHuiQiandao")).toString().toUtf8()).array();
    // Each check-in appends one entry; a participant who checks in twice appears twice.
    records.append(QJsonObject{{"CanHuiRenId", participantId}, {"Score", score}});
    const QString text = QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
    if (!store.update(meetingId, {{QStringLiteral("CanHuiQiandao"), text}}))
        return StandInReply::failure(QStringLiteral("保存失败"));
    // The reply's message is the whole updated record list, with the new score alongside.
    return EndpointSupport::success(text, {{"score", score}});
}

StandInReply comboList(StandInServer &server, const StandInRequest &r)
{
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT %1 FROM canhuiren WHERE UserName = ? ORDER BY CanHuiRen_Id").arg(kColumns),
        {r.field(QStringLiteral("user"))});
    return EndpointSupport::rowsReply(q);
}

} // namespace

void CanHuiRenEndpoint::install(StandInServer &server)
{
    // TrainState defaults to 0, waiting, and CreateDate to the insert time in seconds since the
    // epoch.
    server.db()->ensureSchema({QStringLiteral(
        "CREATE TABLE IF NOT EXISTS canhuiren (CanHuiRen_Id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "UserName TEXT NOT NULL, UserId INTEGER NOT NULL DEFAULT 0, NewId TEXT NOT NULL, "
        "TrueName TEXT NOT NULL DEFAULT '', RegVoice TEXT NOT NULL DEFAULT '', TrainState INTEGER NOT NULL DEFAULT 0, "
        "TrainFailed TEXT NOT NULL DEFAULT '', CreateDate INTEGER NOT NULL DEFAULT (strftime('%s','now')))")});
    // One Enrolments per install. The seven action closures and the "enroll-delay" control share
    // it, and their shared_ptr copies keep it alive.
    const EnrolmentsPtr enrolments = std::make_shared<Enrolments>();
    using Handler = StandInReply (*)(StandInServer &, Enrolments &, const StandInRequest &);
    const QList<QPair<QString, Handler>> actions{{"pagelist", &pageList},       {"DelRecords", &deleteMany},
                                                 {"DelRecord", &deleteOne},     {"getinfo", &info},
                                                 {"SaveRecord", &save},         {"getenrollvector", &enrol},
                                                 {"uploadtranstask", &registerUpload}};
    for (const auto &action : actions) {
        const Handler handler = action.second;
        // `server` is captured by reference, so it must outlive these handlers.
        server.addAction(kWord, action.first, [&server, enrolments, handler](const StandInRequest &r) {
            return handler(server, *enrolments, r);
        });
    }
    server.addAction(kWord, QStringLiteral("getcombolist"),
                     [&server](const StandInRequest &r) { return comboList(server, r); });
    server.addAction(kWord, QStringLiteral("getseledlist"),
                     [&server](const StandInRequest &r) { return selectedList(server, r); });
    const auto scores = std::make_shared<CheckInScores>();
    server.addAction(kWord, QStringLiteral("uploadqiandao"),
                     [&server, scores](const StandInRequest &r) { return checkIn(server, *scores, r); });
    // Each call replaces the whole queue and skips entries that are not numbers: {"scores": [0.5,
    // "x", 0.7]} queues 2.
    server.addControl(QStringLiteral("qiandao-score"), [scores](const QByteArray &body) {
        QMutexLocker guard(&scores->lock);
        scores->next.clear();
        for (const QJsonValue &score : QJsonDocument::fromJson(body).object().value("scores").toArray()) {
            if (score.isDouble())
                scores->next.enqueue(score.toDouble());
        }
        return QJsonDocument(QJsonObject{{"queued", scores->next.size()}}).toJson(QJsonDocument::Compact);
    });
    server.addControl(QStringLiteral("enroll-delay"), [enrolments](const QByteArray &body) {
        const QJsonValue ms = QJsonDocument::fromJson(body).object().value("ms");
        if (ms.isDouble())
            enrolments->delayMs = qMax(0, ms.toInt());
        return QJsonDocument(QJsonObject{{"ms", int(enrolments->delayMs)}}).toJson(QJsonDocument::Compact);
    });
}

bool CanHuiRenEndpoint::addParticipant(StandInServer &server, const QString &user, const QString &trueName,
                                       int trainState, const QByteArray &sampleWav)
{
    // Only state -1 gets a failure text; every other state stores an empty one.
    const QString failure = trainState == -1 ? QStringLiteral("音频质量不足，请重新录制") : QStringLiteral("");
    const QString newId = EndpointSupport::makeNewId();
    QString regVoice;
    if (!sampleWav.isEmpty()) {
        // The sample is named after the participant's fresh NewId.
        regVoice = kWord + QLatin1Char('/') + newId + QStringLiteral(".wav");
        const QString path = EndpointSupport::recordingPath(server.dataDir(), user, regVoice);
        // The folder is made before the open, so the file can be created.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // An empty path, a failed open or a short write returns false before any row is inserted.
        if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(sampleWav) != sampleWav.size())
            return false;
    }
    QMutexLocker guard(&server.db()->lock());
    // The state is stored as given and no enrolment is queued, so a waiting participant stays
    // waiting until an enrolment is started.
    return server.db()
        ->exec(QStringLiteral("INSERT INTO canhuiren (UserName, NewId, TrueName, RegVoice, TrainState, TrainFailed) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               EndpointSupport::storable({user, newId, trueName, regVoice, trainState, failure}))
        .isActive();
}

int CanHuiRenEndpoint::count(StandInServer &server, const QString &user)
{
    QMutexLocker guard(&server.db()->lock());
    return EndpointSupport::countOf(
        server.db()->exec(QStringLiteral("SELECT COUNT(*) FROM canhuiren WHERE UserName = ?"), {user}));
}
