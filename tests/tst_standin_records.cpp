// The stand-in's record endpoints as the client's pages use them: meetings
// saved, listed, searched and deleted; uploads registered as tasks that run
// for a few polls and finish with a transcript; models, participants and the
// user's own record.
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

using Fields = QList<QPair<QString, QString>>;

// A date in the form SaveRecord accepts. Listed and fetched records return it as seconds since the
// epoch, which the tests compute with QDateTime in local time.
const QString kDate = QStringLiteral("2024-03-05 14:30:00");

QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// True only for 32 lowercase hex digits with nothing else around them.
bool isId(const QString &text)
{
    return QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(text).hasMatch();
}

// 16 kHz mono 16-bit; `sizeUnset` writes the header of a recorder that streams.
QByteArray wav(int ms, bool sizeUnset = false)
{
    // 16000 samples per second at 2 bytes each is 32000 bytes per second, or 32 per millisecond;
    // 12500 ms gives 400000 bytes.
    const quint32 bytes = quint32(ms) * 32;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    // The RIFF size counts the 36 header bytes that follow it, plus the data. A streaming recorder
    // writes 0xffffffff here and in the data size, yet the "streaming recorder" row still expects
    // a 5000 ms transcript.
    s << quint32(sizeUnset ? 0xffffffffu : 36 + bytes);
    s.writeRawData("WAVEfmt ", 8);
    // The fmt chunk: size 16, PCM format 1, one channel, 16000 Hz, 32000 bytes per second, 2 bytes
    // per frame, 16 bits per sample.
    s << quint32(16) << quint16(1) << quint16(1) << quint32(16000) << quint32(32000) << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << quint32(sizeUnset ? 0xffffffffu : bytes);
    return out + QByteArray(int(bytes), '\x10');
}

// Content and ZhaiYao hold base64 of a JSON array. Anything that does not decode to an array gives
// an empty array, which the callers reject.
QJsonArray decodedJson(const QJsonValue &base64)
{
    return QJsonDocument::fromJson(QByteArray::fromBase64(base64.toString().toLatin1())).array();
}

} // namespace

// All slots share one StandIn. init() resets it and sets running polls to 2 before every slot and
// data row. Upload parts are written to m_parts, outside the server's data folder, before they are
// sent.
class TestStandInRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listsPageNewestFirst();
    void keySearch_data();
    void keySearch();
    void saveUpdatesKeepingNewId();
    void saveRefusals_data();
    void saveRefusals();
    void deletes();
    void registeredUploadRunsThenFinishes_data();
    void registeredUploadRunsThenFinishes();
    void meetingRecordingCompletesMeeting();
    void registrationRefusals_data();
    void registrationRefusals();
    void vanishedRecordingFailsTask();
    void scriptedReplyStillComesFirst();
    void seededDemo();
    void modifyUser_data();
    void modifyUser();
    void modifyUserPassword();
    void earlierDatabaseOpensAgain();

private:
    // A standIn argument sends the request to that server instead of m_standIn;
    // earlierDatabaseOpensAgain uses this for its own instances.
    QJsonObject post(const QString &word, const QString &action, const Fields &fields, StandIn *standIn = nullptr);
    // "SaveRecord" with the meeting form's fields in order, `changes` replacing their values.
    QJsonObject saveRecord(const Fields &changes, StandIn *standIn = nullptr);
    // Returns the Task_Id, or 0 for any reply whose status is not success. A taskId of 0 creates a
    // meeting; any other value edits that one.
    int saveMeeting(const QString &user, const QString &name, const QString &speaker = QStringLiteral("张伟"),
                    const QString &address = QString(), const QString &participants = QStringLiteral("李娜"),
                    int taskId = 0);
    QJsonObject list(const QString &word, const QString &user, int page, int size, const QString &key = QString());
    // Only the data object of the GetInfo reply. For an unknown id its fields read as empty
    // strings or 0.
    QJsonObject info(const QString &word, int taskId);
    void upload(const QString &user, const QString &word, const QString &fileName, const QByteArray &bytes);
    void setRunningPolls(int polls);

    std::unique_ptr<StandIn> m_standIn;
    // Holds the part files that upload() sends; it is removed along with the test object.
    QTemporaryDir m_parts;
};

void TestStandInRecords::initTestCase()
{
    m_standIn.reset(new StandIn);
    QVERIFY(m_standIn->isReady());
}

void TestStandInRecords::init()
{
    // Runs before every slot and every data row; records that a row needs are created by that row
    // or checked for first, as keySearch does.
    m_standIn->reset();
    // Rows of registeredUploadRunsThenFinishes and vanishedRecordingFailsTask change the poll
    // count, so each slot starts again from 2.
    setRunningPolls(2);
}

QJsonObject TestStandInRecords::post(const QString &word, const QString &action, const Fields &fields,
                                     StandIn *standIn)
{
    TolvBase request;
    request.initParam();
    request.addQueryParam(QStringLiteral("action"), action);
    for (const auto &f : fields)
        request.addQueryParam(f.first, f.second);
    const QByteArray body = request.postData((standIn ? standIn : m_standIn.get())->baseUrl() + word);
    return QJsonDocument::fromJson(body).object();
}

QJsonObject TestStandInRecords::saveRecord(const Fields &changes, StandIn *standIn)
{
    // The meeting form's fields in the order it sends them. The fixed 32-character NewId is what
    // saveUpdatesKeepingNewId and meetingRecordingCompletesMeeting expect to find on the saved
    // meeting.
    Fields fields{{"UserName", "tester"},  {"UserId", "1"},         {"NewId", QString(32, QLatin1Char('a'))},
                  {"TaskName", "会议"},     {"Speaker", "张伟"},      {"CanHuiRen", "李娜"},
                  {"Address", ""},          {"ModelName", "默认模型"}, {"ModelNewId", ""},
                  {"TaskDate", kDate},      {"Task_Id", "0"}};
    for (auto &field : fields) {
        // A change whose name matches none of these fields is dropped, not appended.
        for (const auto &change : changes) {
            if (change.first == field.first)
                field.second = change.second;
        }
    }
    return post("realtimeconf", "SaveRecord", fields, standIn);
}

int TestStandInRecords::saveMeeting(const QString &user, const QString &name, const QString &speaker,
                                    const QString &address, const QString &participants, int taskId)
{
    const QJsonObject reply = saveRecord({{"UserName", user}, {"TaskName", name}, {"Speaker", speaker},
                                          {"CanHuiRen", participants}, {"Address", address},
                                          {"Task_Id", QString::number(taskId)}});
    return reply.value("status").toString() == QLatin1String("success")
               ? reply.value("data").toObject().value("Task_Id").toInt()
               : 0;
}

QJsonObject TestStandInRecords::list(const QString &word, const QString &user, int page, int size, const QString &key)
{
    return post(word, "pagelist",
                {{"user", user}, {"page", QString::number(page)}, {"size", QString::number(size)}, {"key", key}});
}

QJsonObject TestStandInRecords::info(const QString &word, int taskId)
{
    return post(word, "GetInfo", {{"serial", "dev"}, {"taskid", QString::number(taskId)}}).value("data").toObject();
}

// One part and the finishing post, as the client's upload sends them.
void TestStandInRecords::upload(const QString &user, const QString &word, const QString &fileName,
                                const QByteArray &bytes)
{
    // The single part of a one-part upload, named after the file with ".1" appended.
    const QString part = m_parts.filePath(fileName + ".1");
    QFile file(part);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString url = m_standIn->baseUrl() + "uploadvoice";
    TolvBase request;
    request.initParam();
    // First post: the part itself, marked as not yet complete.
    for (const auto &f : Fields{{"username", user}, {"isUploaded", "false"}, {"partCount", "1"},
                                {"fileName", fileName + ".1"}, {"file", part}})
        request.addQueryParam(f.first, f.second);
    QVERIFY(request.postUpfile(url).contains("success"));
    for (const auto &f : Fields{{"username", user}, {"isUploaded", "true"}, {"fileName", fileName},
                                {"partCount", "1"}, {"path", word}})
        request.addQueryParam(f.first, f.second);
    QVERIFY(request.postData(url).contains("success"));
}

void TestStandInRecords::setRunningPolls(int polls)
{
    // The server answers with the count it now keeps. toInt(-1) makes a missing field fail the
    // comparison even when the count asked for is 0.
    const QByteArray reply = m_standIn->control("running-polls", QJsonDocument(QJsonObject{{"polls", polls}}).toJson());
    QCOMPARE(QJsonDocument::fromJson(reply).object().value("polls").toInt(-1), polls);
}

void TestStandInRecords::listsPageNewestFirst()
{
    QList<int> ids;
    // Prepending leaves ids newest first, the order the list is expected to return.
    for (int i = 1; i <= 10; ++i)
        ids.prepend(saveMeeting("pager", QStringLiteral("会议%1").arg(i)));
    // Another user's meeting must not be counted in pager's total.
    QVERIFY(saveMeeting("someoneelse", "别人的会议") > 0);
    QVERIFY(!ids.contains(0));

    const QJsonObject first = list("realtimeconf", "pager", 1, 8);
    QCOMPARE(first.value("status").toString(), QStringLiteral("success"));
    QCOMPARE(first.value("total").toInt(), 10);
    const QJsonArray rows = first.value("data").toArray();
    QCOMPARE(rows.size(), 8);
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).toObject().value("Task_Id").toInt(), ids.at(i));
    const QJsonObject row = rows.first().toObject();
    // The listed fields must have JSON number or string types, not just matching values.
    for (const char *number : {"Task_Id", "TaskDate", "ManualSpeaker", "TaskState"})
        QVERIFY2(row.value(number).isDouble(), number);
    for (const char *text : {"TaskName", "NewId", "Speaker", "Address", "CanHuiRen"})
        QVERIFY2(row.value(text).isString(), text);
    QCOMPARE(row.value("TaskName").toString(), QStringLiteral("会议10"));
    QCOMPARE(row.value("TaskDate").toInt(),
             int(QDateTime::fromString(kDate, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch()));
    QCOMPARE(row.value("TaskState").toInt(), 0);

    // Page 2 of 8 holds rows 9 and 10; page 3 is empty but still reports a total of 10.
    QCOMPARE(list("realtimeconf", "pager", 2, 8).value("data").toArray().size(), 2);
    const QJsonObject beyond = list("realtimeconf", "pager", 3, 8);
    QCOMPARE(beyond.value("total").toInt(), 10);
    QVERIFY(beyond.value("data").toArray().isEmpty());
    // Kinds keep their own records.
    QCOMPARE(list("offlineconf", "pager", 1, 8).value("total").toInt(), 0);
}

void TestStandInRecords::keySearch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("names");
    // With no key, all three meetings come back in reverse save order.
    QTest::newRow("everything, newest first") << "" << QStringList{"a_b 评审", "100%达标复盘", "周例会"};
    QTest::newRow("name") << "例会" << QStringList{"周例会"};
    QTest::newRow("speaker") << "刘洋" << QStringList{"100%达标复盘"};
    QTest::newRow("address") << "报告厅" << QStringList{"100%达标复盘"};
    QTest::newRow("participant") << "王强" << QStringList{"周例会"};
    // "%" and "_" match only themselves, not any text, so each finds only the name that contains
    // it.
    QTest::newRow("percent is plain text") << "%" << QStringList{"100%达标复盘"};
    QTest::newRow("underscore is plain text") << "_" << QStringList{"a_b 评审"};
    // A key with quotes is matched as text and finds no meeting.
    QTest::newRow("quote") << "' OR '1'='1" << QStringList{};
    QTest::newRow("no match") << "不存在" << QStringList{};
}

void TestStandInRecords::keySearch()
{
    QFETCH(QString, key);
    QFETCH(QStringList, names);
    // The three meetings are saved only when searcher has none, so they are created once whether
    // or not a reset removed them since the last row.
    if (list("realtimeconf", "searcher", 1, 8).value("total").toInt() == 0) {
        // QVERIFY treats the returned Task_Id as true only when it is not 0.
        QVERIFY(saveMeeting("searcher", "周例会", "张伟", "第一会议室", "李娜,王强"));
        QVERIFY(saveMeeting("searcher", "100%达标复盘", "刘洋", "报告厅", "陈静"));
        QVERIFY(saveMeeting("searcher", "a_b 评审", "陈静", "线上", "张伟"));
    }
    const QJsonObject reply = list("realtimeconf", "searcher", 1, 8, key);
    QStringList found;
    for (const QJsonValue &row : reply.value("data").toArray())
        found << row.toObject().value("TaskName").toString();
    QCOMPARE(found, names);
    QCOMPARE(reply.value("total").toInt(), names.size());
}

void TestStandInRecords::saveUpdatesKeepingNewId()
{
    const int id = saveMeeting("editor", "初稿会议");
    QVERIFY(id > 0);
    const QString newId = info("realtimeconf", id).value("NewId").toString();
    QCOMPARE(newId, QString(32, QLatin1Char('a')));
    // Saving with an existing Task_Id edits that meeting and returns the same id.
    QCOMPARE(saveMeeting("editor", "定稿会议", "王强", "二楼", "李娜,陈静", id), id);
    const QJsonObject record = info("realtimeconf", id);
    QCOMPARE(record.value("TaskName").toString(), QStringLiteral("定稿会议"));
    QCOMPARE(record.value("Speaker").toString(), QStringLiteral("王强"));
    QCOMPARE(record.value("CanHuiRen").toString(), QStringLiteral("李娜,陈静"));
    QCOMPARE(record.value("NewId").toString(), newId);
    // The edit did not add a second meeting.
    QCOMPARE(list("realtimeconf", "editor", 1, 8).value("total").toInt(), 1);
}

void TestStandInRecords::saveRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("taskId");
    QTest::newRow("empty name") << "  " << kDate << "0";
    QTest::newRow("date not as the picker writes it") << "会议" << "2024/03/05 14:30" << "0";
    QTest::newRow("unknown record") << "会议" << kDate << "99999";
    // Replaced below by the id of a meeting owned by "owner", so intruder's save tries to change
    // another user's record.
    QTest::newRow("another user's record") << "会议" << kDate << "mine";
    // "x1".toInt() gives 0, so the lookup below asks for id 0.
    QTest::newRow("id not a number") << "会议" << kDate << "x1";
}

void TestStandInRecords::saveRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, date);
    QFETCH(QString, taskId);
    if (taskId == QLatin1String("mine"))
        taskId = QString::number(saveMeeting("owner", "他人的会议"));
    const QJsonObject reply =
        saveRecord({{"UserName", "intruder"}, {"TaskName", name}, {"TaskDate", date}, {"Task_Id", taskId}});
    QCOMPARE(reply.value("status").toString(), QStringLiteral("error"));
    QVERIFY(!reply.value("message").toString().isEmpty());
    QCOMPARE(list("realtimeconf", "intruder", 1, 8).value("total").toInt(), 0);
    // Only the other user's meeting exists and must keep its name. For the other rows the id is 0
    // ("0" or "x1") or 99999, and no meeting is found.
    QCOMPARE(info("realtimeconf", taskId.toInt()).value("TaskName").toString(),
             taskId.toInt() > 0 && taskId != "99999" ? QStringLiteral("他人的会议") : QString());
}

void TestStandInRecords::deletes()
{
    const int a = saveMeeting("deleter", "甲");
    const int b = saveMeeting("deleter", "乙");
    const int c = saveMeeting("deleter", "丙");
    auto status = [this](const QString &word, const QString &action, const Fields &fields) {
        return post(word, action, fields).value("status").toString();
    };
    // Another kind's endpoint does not reach these records.
    const QString error = QStringLiteral("error");
    const QString success = QStringLiteral("success");
    QCOMPARE(status("offlineconf", "DelRecord", {{"serial", "dev"}, {"taskid", QString::number(a)}}), error);
    // One id that is not a number refuses the whole list. The success that follows, with one
    // meeting left, shows that a survived this refusal.
    QCOMPARE(status("realtimeconf", "DelRecords", {{"serial", "dev"}, {"taskids", QStringLiteral("%1,x").arg(a)}}),
             error);
    QCOMPARE(status("realtimeconf", "DelRecords", {{"serial", "dev"}, {"taskids", QStringLiteral("%1,%2").arg(a).arg(b)}}),
             success);
    QCOMPARE(list("realtimeconf", "deleter", 1, 8).value("total").toInt(), 1);
    QCOMPARE(status("realtimeconf", "DelRecord", {{"serial", "dev"}, {"taskid", QString::number(c)}}), success);
    // Deleting a record that is already gone is an error.
    QCOMPARE(status("realtimeconf", "DelRecord", {{"serial", "dev"}, {"taskid", QString::number(c)}}), error);
    QCOMPARE(list("realtimeconf", "deleter", 1, 8).value("total").toInt(), 0);
}

void TestStandInRecords::registeredUploadRunsThenFinishes_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("audio");
    QTest::addColumn<int>("polls");
    QTest::addColumn<int>("durationMs");
    // 12500 ms at 32 bytes per millisecond; the last sentence must end after 11500 and no later
    // than 12500.
    QTest::newRow("offline WAV") << "offlineconf" << ".wav" << wav(12500) << 2 << 12500;
    QTest::newRow("fast WAV from a streaming recorder") << "voicefast" << ".wav" << wav(5000, true) << 1 << 5000;
    // 4000 bytes that are not audio, under an .mp3 name; the transcript is still expected to run
    // to about 30000 ms.
    QTest::newRow("fast MP3, length assumed") << "voicefast" << ".mp3" << QByteArray(4000, 'm') << 2 << 30000;
    // With no running polls the task is listed already finished, as state 2, and the first poll
    // reports SUCCESS.
    QTest::newRow("no running polls") << "voicefast" << ".wav" << wav(3000) << 0 << 3000;
}

void TestStandInRecords::registeredUploadRunsThenFinishes()
{
    QFETCH(QString, word);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, audio);
    QFETCH(int, polls);
    QFETCH(int, durationMs);
    setRunningPolls(polls);
    // 32 hex digits with no braces or dashes, the same form isId accepts.
    const QString newId = QUuid::createUuid().toString(QUuid::Id128);
    upload("uploader", word, newId + suffix, audio);
    // Only the offline kind sends speaker, participants, address and date when it registers.
    const bool offline = word == QLatin1String("offlineconf");
    Fields fields{{"username", "uploader"}, {"userid", "7"},     {"serial", "dev"},
                  {"newid", newId},         {"taskname", "访谈"}, {"modelname", "通用模型"},
                  {"modelnewid", QString(32, QLatin1Char('b'))}};
    if (offline)
        fields << Fields{{"speaker", "张伟"}, {"canhuiren", "李娜,王强"}, {"address", "会议室"},
                         {"taskdate", kDate}};
    fields << qMakePair(QStringLiteral("filename"), newId + suffix);
    // Every RUNNING poll must report a request_time between these two times, so that time is taken
    // when the task is registered.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject registered = post(word, "uploadtranstask", fields);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(registered.value("status").toString(), QStringLiteral("success"));
    QVERIFY(registered.value("taskid").isDouble());
    const int taskId = registered.value("taskid").toInt();
    QVERIFY(taskId > 0);

    const QJsonObject row = list(word, "uploader", 1, 8).value("data").toArray().first().toObject();
    QCOMPARE(row.value("Task_Id").toInt(), taskId);
    // State 1 while polls remain, 2 when the task is finished from the start.
    QCOMPARE(row.value("TaskState").toInt(), polls > 0 ? 1 : 2);
    QCOMPARE(row.value("VoiceName").toString(), newId + suffix);
    QCOMPARE(row.value("VoicePath").toString(), word + "/" + newId + suffix);
    QVERIFY(isId(row.value("VoiceTaskId").toString()));
    const Fields poll{{"serial", "dev"}, {"taskid", QString::number(taskId)}};
    // Each of the set number of polls answers RUNNING; the next one answers SUCCESS.
    for (int i = 0; i < polls; ++i) {
        const QJsonObject running = post(word, "gettransresult", poll);
        QCOMPARE(running.value("status").toString(), QStringLiteral("success"));
        QCOMPARE(running.value("message").toString(), QStringLiteral("RUNNING"));
        QVERIFY(running.value("request_time").isDouble());
        const qint64 requested = qint64(running.value("request_time").toDouble());
        QVERIFY(requested >= before && requested <= after);
    }
    const QJsonObject done = post(word, "gettransresult", poll);
    QCOMPARE(done.value("status").toString(), QStringLiteral("success"));
    QCOMPARE(done.value("message").toString(), QStringLiteral("SUCCESS"));

    const QJsonObject record = info(word, taskId);
    QCOMPARE(record.value("TaskState").toInt(), 2);
    QCOMPARE(record.value("TaskName").toString(), QStringLiteral("访谈"));
    QCOMPARE(record.value("UserName").toString(), QStringLiteral("uploader"));
    QCOMPARE(record.value("Speaker").toString(), offline ? QStringLiteral("张伟") : QString());
    if (offline)
        QCOMPARE(record.value("TaskDate").toInt(),
                 int(QDateTime::fromString(kDate, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch()));
    const QJsonArray sentences = decodedJson(record.value("Content"));
    QVERIFY(!sentences.isEmpty());
    QStringList ids;
    qint64 lastEnd = 0;
    for (const QJsonValue &v : sentences) {
        const QJsonObject s = v.toObject();
        QVERIFY(isId(s.value("result_id").toString()));
        QVERIFY(!s.value("content").toString().isEmpty());
        QVERIFY(s.value("silence").isDouble());
        const qint64 start = qint64(s.value("start_time").toDouble());
        const qint64 end = qint64(s.value("end_time").toDouble());
        // Sentences must come in order, without overlap, and each must have a length.
        QVERIFY(start >= lastEnd && end > start);
        lastEnd = end;
        ids << s.value("result_id").toString();
    }
    // The last sentence ends within the last second of the recording; for 5000 ms, after 4000 and
    // no later than 5000.
    QVERIFY(lastEnd <= durationMs && lastEnd > durationMs - 1000);
    const QJsonArray summary = decodedJson(record.value("ZhaiYao"));
    QVERIFY(!summary.isEmpty());
    for (const QJsonValue &v : summary) {
        const QJsonObject entry = v.toObject();
        // Each summary entry points at a sentence by index. ids.value() gives an empty string for
        // an index out of range, and that never equals a result_id that passed isId.
        QCOMPARE(entry.value("result_id").toString(), ids.value(entry.value("index").toInt(-1)));
        QVERIFY(!entry.value("content").toString().isEmpty());
    }
}

void TestStandInRecords::meetingRecordingCompletesMeeting()
{
    const int id = saveMeeting("speaker1", "周会");
    const QString newId = QString(32, QLatin1Char('a'));
    // The upload is named after the meeting's NewId, the fixed value saveRecord sends.
    upload("speaker1", "realtimeconf", newId + ".wav", wav(8000));
    // The live page's upload carries no task name or model.
    const QJsonObject registered = post("realtimeconf", "uploadtranstask",
                                        {{"username", "speaker1"}, {"userid", "1"}, {"serial", "dev"}, {"newid", newId},
                                         {"taskname", ""}, {"modelname", ""}, {"modelnewid", ""},
                                         {"filename", newId + ".wav"}});
    // Registering with the meeting's NewId returns the meeting's own Task_Id, not a new task.
    QCOMPARE(registered.value("taskid").toInt(), id);
    const QJsonObject record = info("realtimeconf", id);
    // The meeting is finished at once, even though init() set running polls to 2.
    QCOMPARE(record.value("TaskState").toInt(), 2);
    QCOMPARE(record.value("TaskName").toString(), QStringLiteral("周会"));
    // The model comes from the meeting as it was saved, because the upload sent none.
    QCOMPARE(record.value("ModelName").toString(), QStringLiteral("默认模型"));
    QCOMPARE(record.value("VoicePath").toString(), "realtimeconf/" + newId + ".wav");
    QVERIFY(!decodedJson(record.value("Content")).isEmpty());
    QCOMPARE(list("realtimeconf", "speaker1", 1, 8).value("total").toInt(), 1);
}

void TestStandInRecords::registrationRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("fileName");
    // Each name that is refused would otherwise reach a file that exists.
    QTest::newRow("file never uploaded") << "uploader" << "missing.wav";
    QTest::newRow("file name climbing out") << "uploader" << "../../../standin.sqlite";
    QTest::newRow("user name with a path") << "uploader/../uploader" << "known.wav";
}

void TestStandInRecords::registrationRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, fileName);
    // known.wav exists for uploader, so the row with a path in the user name fails on the name and
    // not on a missing file.
    upload("uploader", "voicefast", "known.wav", wav(1000));
    const QJsonObject reply = post("voicefast", "uploadtranstask",
                                   {{"username", user}, {"userid", "7"}, {"serial", "dev"}, {"newid", ""},
                                    {"taskname", "x"}, {"modelname", ""}, {"modelnewid", ""}, {"filename", fileName}});
    QCOMPARE(reply.value("status").toString(), QStringLiteral("error"));
    QVERIFY(!reply.contains("taskid"));
    // No registration in this slot returned this id, so a poll for it is refused too.
    const QJsonObject poll = post("voicefast", "gettransresult", {{"serial", "dev"}, {"taskid", "424242"}});
    QCOMPARE(poll.value("status").toString(), QStringLiteral("error"));
}

void TestStandInRecords::vanishedRecordingFailsTask()
{
    // One poll answers RUNNING before the task looks for its file.
    setRunningPolls(1);
    const QString file = QString(32, QLatin1Char('c')) + ".wav";
    upload("vanisher", "offlineconf", file, wav(2000));
    const int taskId = post("offlineconf", "uploadtranstask",
                            {{"username", "vanisher"}, {"userid", "7"}, {"serial", "dev"}, {"newid", ""},
                             {"taskname", "x"}, {"modelname", ""}, {"modelnewid", ""}, {"speaker", "a"},
                             {"canhuiren", "b"}, {"address", ""}, {"taskdate", kDate}, {"filename", file}})
                           .value("taskid")
                           .toInt();
    QVERIFY(taskId > 0);
    // Removes the recording from the place the upload put it, after the task has been registered.
    QVERIFY(QFile::remove(m_standIn->dataDir() + "/Attachment/vanisher/offlineconf/" + file));
    const Fields poll{{"serial", "dev"}, {"taskid", QString::number(taskId)}};
    QCOMPARE(post("offlineconf", "gettransresult", poll).value("message").toString(), QStringLiteral("RUNNING"));
    // The failure repeats on every later poll, and the record is left in state 3.
    for (int i = 0; i < 2; ++i) {
        const QJsonObject failed = post("offlineconf", "gettransresult", poll);
        QCOMPARE(failed.value("status").toString(), QStringLiteral("error"));
        QCOMPARE(failed.value("message").toString(), QStringLiteral("FILE_DOWNLOAD_FAILED"));
    }
    QCOMPARE(info("offlineconf", taskId).value("TaskState").toInt(), 3);
}

void TestStandInRecords::scriptedReplyStillComesFirst()
{
    // The scripted reply is used once, for the next matching request. After that, the endpoint's
    // own handling answers as usual for an unknown task.
    m_standIn->reply("voicefast/gettransresult", R"({"status":"error","message":"RECOGNIZE_FAILED"})", 1);
    const Fields poll{{"serial", "dev"}, {"taskid", "424242"}};
    QCOMPARE(post("voicefast", "gettransresult", poll).value("message").toString(), QStringLiteral("RECOGNIZE_FAILED"));
    QCOMPARE(post("voicefast", "gettransresult", poll).value("message").toString(), QStringLiteral("任务不存在"));
}

void TestStandInRecords::seededDemo()
{
    const QStringList words{"realtimeconf", "offlineconf", "voicefast"};
    m_standIn->control("seed-demo", R"({"user":"seeded"})");
    QList<int> totals;
    // Counted before the second seed, so the comparison in the loop below shows that seeding again
    // added nothing.
    for (const QString &word : words)
        totals << list(word, "seeded", 1, 8).value("total").toInt();
    // Seeding again, as every start of the demo does, adds nothing.
    m_standIn->control("seed-demo", R"({"user":"seeded"})");

    const QJsonArray models = post("txttrain", "getmodel", {{"user", "seeded"}}).value("data").toArray();
    // The seeded user has exactly two models; a user with nothing seeded gets empty lists.
    QCOMPARE(models.size(), 2);
    for (const QJsonValue &m : models) {
        QVERIFY(isId(m.toObject().value("NewId").toString()));
        QVERIFY(!m.toObject().value("TxtName").toString().isEmpty());
    }
    const QJsonArray participants = post("canhuiren", "getcombolist", {{"user", "seeded"}}).value("data").toArray();
    QVERIFY(participants.size() >= 3);
    QVERIFY(participants.first().toObject().value("CanHuiRen_Id").isDouble());
    QVERIFY(!participants.first().toObject().value("TrueName").toString().isEmpty());
    QVERIFY(post("txttrain", "getmodel", {{"user", "nobody"}}).value("data").toArray().isEmpty());
    QVERIFY(post("canhuiren", "getcombolist", {{"user", "nobody"}}).value("data").toArray().isEmpty());

    // Every state on every list; finished records carry their recording and transcript.
    for (int i = 0; i < words.size(); ++i) {
        // A page size of 100 returns every seeded record at once, so the set of states covers them
        // all.
        const QJsonObject reply = list(words.at(i), "seeded", 1, 100);
        QCOMPARE(reply.value("total").toInt(), totals.at(i));
        QSet<int> states;
        for (const QJsonValue &row : reply.value("data").toArray()) {
            const int state = row.toObject().value("TaskState").toInt();
            states << state;
            if (state != 2)
                continue;
            const QJsonObject record = info(words.at(i), row.toObject().value("Task_Id").toInt());
            QVERIFY(!decodedJson(record.value("Content")).isEmpty());
            // A finished record's VoicePath resolves to a file under the user's folder in the data
            // directory.
            QVERIFY(QFile::exists(m_standIn->dataDir() + "/Attachment/seeded/" + record.value("VoicePath").toString()));
        }
        // Each list must include states 0, 1 and 2; other states may appear as well.
        QVERIFY2((QSet<int>{0, 1, 2} - states).isEmpty(), qPrintable(words.at(i)));
    }
}

void TestStandInRecords::modifyUser_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("accountLevel");
    QTest::addColumn<QString>("levelSent");
    QTest::addColumn<QString>("auditSent");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("user keeps role and state") << "keeper1" << 0 << "0" << "1" << true;
    // An ordinary user may not raise its own level.
    QTest::newRow("user makes itself administrator") << "climber" << 0 << "1" << "1" << false;
    // An ordinary user may not turn off its own audit flag.
    QTest::newRow("user disables itself") << "quitter" << 0 << "0" << "0" << false;
    // An administrator may change its own audit flag.
    QTest::newRow("administrator changes its state") << "admin01" << 1 << "1" << "0" << true;
}

void TestStandInRecords::modifyUser()
{
    QFETCH(QString, account);
    QFETCH(int, accountLevel);
    QFETCH(QString, levelSent);
    QFETCH(QString, auditSent);
    QFETCH(bool, accepted);
    const QString name = account;
    // add-user sets only the name, password and level. The true name, department and mobile
    // therefore stay empty unless a ModifyUser is accepted.
    const QJsonObject made = QJsonDocument::fromJson(m_standIn->control(
        "add-user", QJsonDocument(QJsonObject{{"user", name}, {"password", "secret1"}, {"level", accountLevel}}).toJson()))
                                 .object();
    const QString userId = QString::number(made.value("userid").toInt());
    // A missing userid reads as 0, meaning add-user created no account.
    QVERIFY(userId != "0");
    const QJsonObject reply = post("user", "ModifyUser",
                                   {{"serial", "dev"}, {"userid", userId}, {"user", name}, {"password", ""},
                                    {"truename", "王小明"}, {"mobile", "13800000000"}, {"department", "研发部"},
                                    {"userlevel", levelSent}, {"useraudit", auditSent}});
    QCOMPARE(reply.value("status").toString(), accepted ? QStringLiteral("success") : QStringLiteral("error"));
    if (!accepted)
        QVERIFY(reply.value("message").toString().contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
    const QJsonObject record = post("user", "getinfo", {{"serial", "dev"}, {"userid", userId}}).value("data").toObject();
    QCOMPARE(record.value("User_Id").toInt(), userId.toInt());
    QCOMPARE(record.value("UserName").toString(), name);
    QCOMPARE(record.value("TrueName").toString(), accepted ? QStringLiteral("王小明") : QString());
    QCOMPARE(record.value("Department").toString(), accepted ? QStringLiteral("研发部") : QString());
    QCOMPARE(record.value("Mobile").toString(), accepted ? QStringLiteral("13800000000") : QString());
    QCOMPARE(record.value("UserLevel").toInt(), accountLevel);
    // A refused modify leaves audit at 1, the value it has after add-user.
    QCOMPARE(record.value("Audit").toInt(), accepted ? auditSent.toInt() : 1);
}

void TestStandInRecords::modifyUserPassword()
{
    const QString user = m_standIn->demoUser();
    // The demo account's id, read from its login reply.
    const QString userId = QString::number(
        post("user", "CheckLogin", {{"user", user}, {"pass", md5(m_standIn->demoPassword())}})
            .value("data").toObject().value("user_id").toInt());
    auto logsIn = [&](const QString &password) {
        return post("user", "CheckLogin", {{"user", user}, {"pass", md5(password)}}).value("status").toString()
               == QLatin1String("success");
    };
    auto modify = [&](const QString &passwordMd5) {
        return post("user", "ModifyUser",
                    {{"serial", "dev"}, {"userid", userId}, {"user", user}, {"password", passwordMd5},
                     {"truename", "演示"}, {"mobile", ""}, {"department", ""}, {"userlevel", "0"}, {"useraudit", "1"}})
            .value("status")
            .toString();
    };
    // An empty password keeps the current one.
    QCOMPARE(modify(""), QStringLiteral("success"));
    QVERIFY(logsIn(m_standIn->demoPassword()));
    // A value that is not a digest is refused, and the old password still logs in.
    QCOMPARE(modify("not-a-digest"), QStringLiteral("error"));
    QVERIFY(logsIn(m_standIn->demoPassword()));
    QCOMPARE(modify(md5("newpass1")), QStringLiteral("success"));
    QVERIFY(logsIn("newpass1"));
    // After the change, only the new password logs in.
    QVERIFY(!logsIn(m_standIn->demoPassword()));
}

void TestStandInRecords::earlierDatabaseOpensAgain()
{
    QTemporaryDir data;
    // Both instances are given the same data folder.
    const QStringList args{"--data", data.path()};
    int meeting = 0;
    {
        // Scoped, so the first server is destroyed before the second opens the same folder.
        StandIn first(args);
        QVERIFY(first.isReady());
        meeting = saveRecord({{"UserName", "keeper"}, {"TaskName", "留存会议"}}, &first)
                      .value("data").toObject().value("Task_Id").toInt();
        QVERIFY(meeting > 0);
    }
    StandIn second(args);
    QVERIFY(second.isReady());
    // The demo account still logs in on the reopened database, next to the meeting saved before it
    // was reopened.
    const QJsonObject login = post("user", "CheckLogin",
                                   {{"user", second.demoUser()}, {"pass", md5(second.demoPassword())}}, &second);
    QCOMPARE(login.value("status").toString(), QStringLiteral("success"));
    QCOMPARE(post("realtimeconf", "getinfo", {{"serial", "dev"}, {"taskid", QString::number(meeting)}}, &second)
                 .value("data").toObject().value("TaskName").toString(),
             QStringLiteral("留存会议"));
}

QTEST_GUILESS_MAIN(TestStandInRecords)
#include "tst_standin_records.moc"
