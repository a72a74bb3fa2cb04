/*
 * Serves the task record actions of the realtimeconf, offlineconf and voicefast kinds over one
 * task table. install registers every action once per kind with the kind word bound in, plus an
 * import for meetings and a control that sets how many polls a running task answers before it
 * finishes. An upload registration marks a non-meeting task running with that count; pollResult
 * counts it down, and then finishTask measures the recording and writes a generated transcript.
 * Each handler holds the database lock for all its reads and writes through a TaskStore.
 */
#include "TaskRecordEndpoint.h"

#include "EndpointSupport.h"
#include "StandInDb.h"
#include "StandInServer.h"
#include "TaskStore.h"
#include "TranscriptMaker.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString kRealTime = QStringLiteral("realtimeconf");
const QString kDownloadFailed = QStringLiteral("FILE_DOWNLOAD_FAILED");

// What differs between kinds: the keys a list row carries and the columns its keyword is searched
// in. Meetings show speaker, place and attendees; the other two kinds show voice fields.
struct Kind
{
    QString word;
    QStringList listKeys; // what the list page reads from each record
    QStringList searched; // columns the list's keyword is looked for in
};

const QList<Kind> &kinds()
{
    static const QStringList taskKeys{"Task_Id",   "TaskName",  "NewId",    "VoiceTaskId", "VoiceName",
                                      "VoicePath", "ModelName", "TaskDate", "TaskState"};
    static const QList<Kind> list{
        {kRealTime,
         {"Task_Id", "TaskName", "NewId", "Speaker", "Address", "CanHuiRen", "TaskDate", "ManualSpeaker", "TaskState"},
         {"TaskName", "Speaker", "Address", "CanHuiRen"}},
        {QStringLiteral("offlineconf"), taskKeys, {"TaskName"}},
        {QStringLiteral("voicefast"), taskKeys, {"TaskName"}}};
    return list;
}

// An unknown word falls back to the first kind, the meetings.
const Kind &kindNamed(const QString &word)
{
    for (const Kind &k : kinds()) {
        if (k.word == word)
            return k;
    }
    return kinds().first();
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

StandInReply savedReply(int taskId, const QString &newId)
{
    return EndpointSupport::success(QStringLiteral("保存成功"),
                                    {{"data", QJsonObject{{"Task_Id", taskId}, {"NewId", newId}}}});
}

// Makes the transcript of the task's recording and marks the task done; a
// recording that has gone since the registration fails it the way the
// engine reports a file it cannot fetch. A transcript already there (saved
// from the live page) is kept.
bool finishTask(TaskStore &store, const QString &dataDir, const QVariantMap &row)
{
    const int id = row.value("Task_Id").toInt();
    const qint64 duration = TranscriptMaker::durationMs(
        EndpointSupport::recordingPath(dataDir, row.value("UserName").toString(), row.value("VoicePath").toString()));
    // A negative duration means the recording at the stored path could not be read. PollsLeft goes
    // to 0, and later polls answer from the Failed branch with the stored reason.
    if (duration < 0) {
        store.update(id, {{"TaskState", TaskStore::Failed}, {"FailReason", kDownloadFailed}, {"PollsLeft", 0}});
        return false;
    }
    QVariantMap values{{"TaskState", TaskStore::Done},
                       {"DurationMs", duration},
                       {"PollsLeft", 0},
                       {"ModifyDate", nowSeconds()}};
    // Only an empty Content is replaced, so text saved through saveContent while the meeting ran
    // is kept.
    if (row.value("Content").toString().isEmpty()) {
        const TranscriptMaker::Transcript made = TranscriptMaker::make(duration);
        values.insert("Content", QString::fromUtf8(made.content));
        values.insert("ZhaiYao", QString::fromUtf8(made.summary));
    }
    return store.update(id, values);
}

} // namespace

// A negative poll count is stored as 0, which makes registered tasks finish at once.
TaskRecordEndpoint::TaskRecordEndpoint(StandInServer &server, int runningPolls)
    : m_server(server), m_runningPolls(qMax(0, runningPolls))
{
}

void TaskRecordEndpoint::install()
{
    // The schema is made sure of before any route exists, so no request can reach a missing table.
    m_server.db()->ensureSchema(TaskStore::schema());
    using Handler = StandInReply (TaskRecordEndpoint::*)(const QString &, const StandInRequest &);
    // Both getinfo spellings go to info. Each action is registered for every kind, and the lambda
    // captures the kind word and member pointer by value, so each route calls its handler with its
    // own kind.
    const QList<QPair<QString, Handler>> actions{{"pagelist", &TaskRecordEndpoint::pageList},
                                                 {"DelRecords", &TaskRecordEndpoint::deleteMany},
                                                 {"DelRecord", &TaskRecordEndpoint::deleteOne},
                                                 {"getinfo", &TaskRecordEndpoint::info},
                                                 {"GetInfo", &TaskRecordEndpoint::info},
                                                 {"SaveRecord", &TaskRecordEndpoint::save},
                                                 {"uploadtranstask", &TaskRecordEndpoint::registerUpload},
                                                 {"gettransresult", &TaskRecordEndpoint::pollResult},
                                                 {"SaveContent", &TaskRecordEndpoint::saveContent},
                                                 {"SaveTitle", &TaskRecordEndpoint::saveTitle}};
    for (const Kind &kind : kinds()) {
        for (const auto &action : actions) {
            const QString word = kind.word;
            const Handler handler = action.second;
            m_server.addAction(word, action.first,
                               [this, word, handler](const StandInRequest &r) { return (this->*handler)(word, r); });
        }
    }
    // Only meetings can be imported.
    m_server.addAction(kRealTime, QStringLiteral("ImportRecord"),
                       [this](const StandInRequest &r) { return importRecord(r); });
    // A body such as {"polls":3} sets the count to 3; negative numbers become 0, and a missing or
    // non-numeric value leaves it unchanged. The reply always gives the current count. Tasks
    // already running keep the PollsLeft they were given.
    m_server.addControl(QStringLiteral("running-polls"), [this](const QByteArray &body) {
        const QJsonValue polls = QJsonDocument::fromJson(body).object().value("polls");
        if (polls.isDouble())
            m_runningPolls = qMax(0, polls.toInt());
        return QJsonDocument(QJsonObject{{"polls", int(m_runningPolls)}}).toJson(QJsonDocument::Compact);
    });
}

StandInReply TaskRecordEndpoint::pageList(const QString &kind, const StandInRequest &r)
{
    const QString user = r.field("user");
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    bool ok = false;
    // Page and size default to 1 and 8 when missing or below 1, and the size passed to the store
    // is capped at 100.
    int page = r.field("page").toInt(&ok);
    if (!ok || page < 1)
        page = 1;
    int size = r.field("size").toInt(&ok);
    if (!ok || size < 1)
        size = 8;
    const Kind &k = kindNamed(kind);
    int total = 0;
    QJsonArray data;
    QMutexLocker guard(&m_server.db()->lock());
    TaskStore store(m_server.db());
    const auto rows = store.page(kind, user, r.field("key").trimmed(), k.searched, page, qMin(size, 100), &total);
    for (const QVariantMap &row : rows)
        data.append(TaskStore::toJson(row, k.listKeys));
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"total", total}, {"data", data}});
}

StandInReply TaskRecordEndpoint::deleteMany(const QString &kind, const StandInRequest &r)
{
    QList<int> ids;
    if (!EndpointSupport::idList(r.field("taskids"), &ids))
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    if (ids.isEmpty())
        return StandInReply::failure(QStringLiteral("请选择要删除的记录"));
    QMutexLocker guard(&m_server.db()->lock());
    // remove reports how many rows went; 0 means none of the ids exists in this kind.
    if (TaskStore(m_server.db()).remove(kind, ids) == 0)
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("删除成功"));
}

StandInReply TaskRecordEndpoint::deleteOne(const QString &kind, const StandInRequest &r)
{
    const int id = EndpointSupport::positiveId(r.field("taskid"));
    QMutexLocker guard(&m_server.db()->lock());
    // A missing or malformed taskid gives 0 and is reported as a missing record without touching
    // the store.
    if (id == 0 || TaskStore(m_server.db()).remove(kind, {id}) == 0)
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("删除成功"));
}

StandInReply TaskRecordEndpoint::info(const QString &kind, const StandInRequest &r)
{
    const int id = EndpointSupport::positiveId(r.field("taskid"));
    QMutexLocker guard(&m_server.db()->lock());
    const QVariantMap row = id ? TaskStore(m_server.db()).find(kind, id) : QVariantMap();
    if (row.isEmpty())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("获取成功"),
                                    {{"data", TaskStore::toJson(row, TaskStore::replyKeys())}});
}

StandInReply TaskRecordEndpoint::save(const QString &kind, const StandInRequest &r)
{
    const QString user = r.field("UserName");
    const QString name = r.field("TaskName");
    const qint64 date = EndpointSupport::unixSecondsOf(r.field("TaskDate"));
    bool ok = false;
    // Task_Id must be sent: 0 creates a record, a positive id edits one, and an empty or
    // non-numeric field is refused. All checks run before the lock is taken.
    const int taskId = r.field("Task_Id").trimmed().toInt(&ok);
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    if (name.trimmed().isEmpty())
        return StandInReply::failure(QStringLiteral("会议名称不能为空"));
    if (date < 0)
        return StandInReply::failure(QStringLiteral("会议日期格式错误"));
    if (!ok || taskId < 0)
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    QVariantMap values{{"TaskName", name},
                       {"Speaker", r.field("Speaker")},
                       {"CanHuiRen", r.field("CanHuiRen")},
                       {"Address", r.field("Address")},
                       {"ModelName", r.field("ModelName")},
                       {"ModelNewId", r.field("ModelNewId")},
                       {"TaskDate", date},
                       {"ModifyDate", nowSeconds()}};
    QMutexLocker guard(&m_server.db()->lock());
    TaskStore store(m_server.db());
    // A new record starts NotStarted. It keeps the client's NewId when that has 32 lower-case hex
    // digits, else gets a made one; an insert that returns 0 added no row.
    if (taskId == 0) {
        values.insert("UserName", user);
        values.insert("UserId", r.field("UserId").toInt());
        values.insert("NewId", EndpointSupport::newIdOrMade(r.field("NewId")));
        values.insert("TaskState", TaskStore::NotStarted);
        const int id = store.insert(kind, values);
        if (id == 0)
            return StandInReply::failure(QStringLiteral("保存失败"));
        return savedReply(id, values.value("NewId").toString());
    }
    const QVariantMap row = store.find(kind, taskId);
    if (row.isEmpty())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    // Only the owner, matched by name, may edit the record; UserName and TaskState stay as stored.
    if (row.value("UserName").toString() != user)
        return StandInReply::failure(QStringLiteral("无权修改此记录"));
    // An edited record keeps its NewId (the client sends a new one with every
    // save): its recording and transcript are filed under the first one.
    if (!store.update(taskId, values))
        return StandInReply::failure(QStringLiteral("保存失败"));
    return savedReply(taskId, row.value("NewId").toString());
}

StandInReply TaskRecordEndpoint::registerUpload(const QString &kind, const StandInRequest &r)
{
    const QString user = r.field("username");
    const QString file = r.field("filename");
    // Both names become path components, so a slash, a control character, "." or ".." refuses the
    // request.
    if (!EndpointSupport::isPlainName(user) || !EndpointSupport::isPlainName(file))
        return StandInReply::failure(QStringLiteral("非法文件名"));
    const QString voicePath = kind + QLatin1Char('/') + file;
    if (TranscriptMaker::durationMs(EndpointSupport::recordingPath(m_server.dataDir(), user, voicePath)) < 0)
        return StandInReply::failure(QStringLiteral("音频文件不存在"));
    const QString newId = EndpointSupport::newIdOrMade(r.field("newid"));
    QVariantMap values{{"UserName", user},
                       {"UserId", r.field("userid").toInt()},
                       {"NewId", newId},
                       {"VoiceName", file},
                       {"VoicePath", voicePath},
                       {"ModifyDate", nowSeconds()}};
    // A meeting's recording comes without its name or model: keep the meeting's own.
    for (const char *field : {"TaskName", "ModelName", "ModelNewId"}) {
        // Request fields use the lower-case names: TaskName is read from "taskname", and for
        // offline tasks Speaker from "speaker". Kinds other than meetings store these values even
        // when empty.
        const QString value = r.field(QString::fromLatin1(field).toLower());
        if (kind != kRealTime || !value.isEmpty())
            values.insert(field, value);
    }
    // Every other kind restarts as a running task, so a re-upload under the same NewId is
    // transcribed again. It gets a new VoiceTaskId, a fresh countdown from m_runningPolls, and
    // cleared transcript, summary and failure. TaskDate falls back to now when the date text is
    // not valid.
    if (kind != kRealTime) {
        values.insert("VoiceTaskId", EndpointSupport::makeNewId());
        values.insert("TaskState", TaskStore::Running);
        values.insert("RequestTime", QDateTime::currentMSecsSinceEpoch());
        values.insert("PollsLeft", int(m_runningPolls));
        values.insert("Content", QString());
        values.insert("ZhaiYao", QString());
        values.insert("FailReason", QString());
        const qint64 date = EndpointSupport::unixSecondsOf(r.field("taskdate"));
        values.insert("TaskDate", date < 0 ? nowSeconds() : date);
        if (kind == QLatin1String("offlineconf")) {
            for (const char *field : {"Speaker", "CanHuiRen", "Address"})
                values.insert(field, r.field(QString::fromLatin1(field).toLower()));
        }
    }
    QMutexLocker guard(&m_server.db()->lock());
    TaskStore store(m_server.db());
    // Registration is keyed by kind, user and NewId: a record the client already saved is updated
    // in place, otherwise one is created.
    int id = store.idOfNewId(kind, user, newId);
    if (id > 0) {
        store.update(id, values);
    } else {
        // A created record needs a name and a date. A meeting uploaded without its name is named
        // after its file, and one without a date gets now; only meetings reach this point without
        // a TaskDate.
        if (!values.contains("TaskName"))
            values.insert("TaskName", file);
        values.insert("TaskDate", values.value("TaskDate", nowSeconds()));
        id = store.insert(kind, values);
    }
    if (id == 0)
        return StandInReply::failure(QStringLiteral("保存失败"));
    // A meeting is transcribed live: its recording completes it at once.
    if (kind == kRealTime || m_runningPolls == 0)
        finishTask(store, m_server.dataDir(), store.find(kind, id));
    // This reply reports the upload even when finishTask above left the task Failed because its
    // recording could not be read; a later poll then reports FILE_DOWNLOAD_FAILED.
    return EndpointSupport::success(QStringLiteral("上传成功"), {{"taskid", id}});
}

// A finished meeting taken from another installation's archive: its record
// arrives whole (the transcript as the Base64 the record reply gives it, the
// date as Unix seconds), its recording follows through the upload under the
// new NewId and the names given here.
StandInReply TaskRecordEndpoint::importRecord(const StandInRequest &r)
{
    const QString user = r.field("UserName");
    const QString newId = r.field("NewId");
    const QString voiceName = r.field("VoiceName");
    bool dateOk = false;
    const qint64 date = r.field("TaskDate").toLongLong(&dateOk);
    bool userIdOk = false;
    const int userId = r.field("UserId").toInt(&userIdOk);
    // Content is decoded before the checks; AbortOnBase64DecodingErrors makes any invalid
    // character fail the decode, which the content check then refuses.
    const auto content = QByteArray::fromBase64Encoding(r.field("Content").toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // A name that is not a plain path component and a UserId that is not a number both get the
    // empty-user message.
    if (!EndpointSupport::isPlainName(user) || !userIdOk)
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    if (!EndpointSupport::isNewId(newId))
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    if (r.field("TaskName").trimmed().isEmpty())
        return StandInReply::failure(QStringLiteral("会议名称不能为空"));
    // TaskDate here is Unix seconds, not the date text that save takes; negative values are
    // refused.
    if (!dateOk || date < 0)
        return StandInReply::failure(QStringLiteral("会议日期格式错误"));
    if (!content)
        return StandInReply::failure(QStringLiteral("会议内容格式错误"));
    // VoicePath must be exactly realtimeconf/<VoiceName>, the path the following upload will use,
    // so the record finds its recording.
    if (!EndpointSupport::isPlainName(voiceName) || r.field("VoicePath") != kRealTime + QLatin1Char('/') + voiceName)
        return StandInReply::failure(QStringLiteral("非法文件名"));
    QVariantMap values{{"UserName", user},
                       {"UserId", userId},
                       {"NewId", newId},
                       {"TaskName", r.field("TaskName")},
                       {"Speaker", r.field("Speaker")},
                       {"CanHuiRen", r.field("CanHuiRen")},
                       {"Address", r.field("Address")},
                       {"TaskDate", date},
                       {"Content", QString::fromUtf8(*content)},
                       {"VoiceName", voiceName},
                       {"VoicePath", r.field("VoicePath")},
                       {"TaskState", TaskStore::Done},
                       {"ModifyDate", nowSeconds()}};
    QMutexLocker guard(&m_server.db()->lock());
    TaskStore store(m_server.db());
    // An existing record with this NewId for the user is never overwritten, so importing the same
    // archive twice is refused.
    if (store.idOfNewId(kRealTime, user, newId) > 0)
        return StandInReply::failure(QStringLiteral("记录已存在"));
    const int id = store.insert(kRealTime, values);
    if (id == 0)
        return StandInReply::failure(QStringLiteral("保存失败"));
    return savedReply(id, newId);
}

StandInReply TaskRecordEndpoint::pollResult(const QString &kind, const StandInRequest &r)
{
    const int id = EndpointSupport::positiveId(r.field("taskid"));
    QMutexLocker guard(&m_server.db()->lock());
    TaskStore store(m_server.db());
    QVariantMap row = id ? store.find(kind, id) : QVariantMap();
    if (row.isEmpty())
        return StandInReply::failure(QStringLiteral("任务不存在"));
    // Checks run in order: finished and failed tasks answer from their state, a task without a
    // recording fails as if its file could not be fetched, and any other task is counted down.
    const int state = row.value("TaskState").toInt();
    if (state == TaskStore::Done)
        return EndpointSupport::success(QStringLiteral("SUCCESS"));
    if (state == TaskStore::Failed) {
        const QString reason = row.value("FailReason").toString();
        return StandInReply::failure(reason.isEmpty() ? QStringLiteral("RECOGNIZE_FAILED") : reason);
    }
    if (row.value("VoicePath").toString().isEmpty())
        return StandInReply::failure(kDownloadFailed);
    if (state != TaskStore::Running) {
        // Asking for a task that has its recording but never ran starts it.
        row.insert("RequestTime", QDateTime::currentMSecsSinceEpoch());
        row.insert("PollsLeft", int(m_runningPolls));
        store.update(id, {{"TaskState", TaskStore::Running},
                          {"RequestTime", row.value("RequestTime")},
                          {"PollsLeft", row.value("PollsLeft")}});
    }
    const int pollsLeft = row.value("PollsLeft").toInt();
    // With a countdown of 2, the first poll stores 1 and the second stores 0, both answering
    // RUNNING, and the third finishes the task; request_time is in milliseconds.
    if (pollsLeft > 0) {
        store.update(id, {{"PollsLeft", pollsLeft - 1}});
        return EndpointSupport::success(QStringLiteral("RUNNING"),
                                        {{"request_time", row.value("RequestTime").toLongLong()}});
    }
    // finishTask gets the row read at the start of this poll, with its stored VoicePath and
    // Content.
    if (!finishTask(store, m_server.dataDir(), row))
        return StandInReply::failure(kDownloadFailed);
    return EndpointSupport::success(QStringLiteral("SUCCESS"));
}

// The editors send the transcript and summary as plain JSON text; the
// details reply hands them out as Base64 again.
StandInReply TaskRecordEndpoint::saveContent(const QString &kind, const StandInRequest &r)
{
    QVariantMap values{{"Content", r.field("Content")}, {"ModifyDate", nowSeconds()}};
    // Content is always written. ZhaiYao is written only when the request has a field of that
    // name, even an empty one, so saving the transcript alone leaves the summary as it was.
    const bool hasSummary = std::any_of(r.fields.cbegin(), r.fields.cend(),
                                        [](const QPair<QString, QByteArray> &f) { return f.first == "ZhaiYao"; });
    if (hasSummary)
        values.insert("ZhaiYao", r.field("ZhaiYao"));
    return updateByNewId(kind, r, values);
}

StandInReply TaskRecordEndpoint::saveTitle(const QString &kind, const StandInRequest &r)
{
    // The new title arrives in the Content field; a blank title is refused.
    const QString title = r.field("Content").trimmed();
    if (title.isEmpty())
        return StandInReply::failure(QStringLiteral("标题不能为空"));
    return updateByNewId(kind, r, {{"TaskName", title}, {"ModifyDate", nowSeconds()}});
}

StandInReply TaskRecordEndpoint::updateByNewId(const QString &kind, const StandInRequest &r, const QVariantMap &values)
{
    QMutexLocker guard(&m_server.db()->lock());
    TaskStore store(m_server.db());
    // The lookup uses UserName together with NewId, so another user's NewId finds nothing; a
    // failed update gets the same not-found reply.
    const int id = store.idOfNewId(kind, r.field("UserName"), r.field("NewId"));
    if (id == 0 || !store.update(id, values))
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("保存成功"));
}
