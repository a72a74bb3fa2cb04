// The stand-in's participants endpoint as the live page uses it: the
// participants a meeting's text names, and the voice check-in that scores a
// sample, keeps it in the meeting's sign-in records and answers with them.
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"
#include "WavBytes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

using Fields = QList<QPair<QString, QString>>;

// Owner of the test meeting and of four participants. One of the four names is another name with a
// character added, so whole-name matching can be checked.
const QString kUser = QStringLiteral("signer");

// TrueName of each data row in reply order, so comparing these lists also checks the order.
QStringList namesOf(const QJsonObject &reply)
{
    QStringList names;
    for (const QJsonValue &v : reply.value("data").toArray())
        names << v.toObject().value("TrueName").toString();
    return names;
}

} // namespace

// initTestCase creates participants and one meeting through SaveRecord. The slots then drive
// getseledlist and uploadqiandao, placing sample files straight into the data folder where the
// check-in looks for them.
class TestStandInQianDao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void participantsNamedByTheMeeting_data();
    void participantsNamedByTheMeeting();
    void checkInScoresAndKeepsRecords();
    void checkInRefusals_data();
    void checkInRefusals();

private:
    // Unlike the other test files, the action is sent as one of the fields.
    QJsonObject post(const QString &endpoint, const Fields &fields);
    // Returns the new CanHuiRen_Id, or 0 when the save fails. A CanHuiRen_Id of "0" asks for a new
    // record.
    int addParticipant(const QString &user, const QString &name);
    // The meeting's id.
    int addMeeting(const QString &user, const QString &canHuiRen);
    // A sample as the upload leaves it: under the user's check-in folder.
    void putSample(const QString &user, const QString &fileName);
    // The check-in reuses the upload form's field names: newid carries the meeting id and taskname
    // the participant id.
    QJsonObject checkIn(const QString &user, int meetingId, int participantId, const QString &fileName);

    std::unique_ptr<StandIn> m_standIn;
    // Participant id by name, for kUser's four participants.
    QMap<QString, int> m_ids;
    // kUser's meeting. Its participant text names two of them, separated by a full-width comma.
    int m_meeting = 0;
};

void TestStandInQianDao::initTestCase()
{
    m_standIn.reset(new StandIn);
    QVERIFY(m_standIn->isReady());
    for (const QString &name : {"张伟", "王强", "刘洋", "张伟伟"})
        m_ids.insert(name, addParticipant(kUser, name));
    // A 0 in the map means one of the saves failed.
    QVERIFY(!m_ids.values().contains(0));
    // A participant owned by another user; kUser's lists must never include it.
    QVERIFY(addParticipant("someone", "李娜") > 0);
    m_meeting = addMeeting(kUser, "张伟，王强");
    QVERIFY(m_meeting > 0);
}

QJsonObject TestStandInQianDao::post(const QString &endpoint, const Fields &fields)
{
    TolvBase request;
    request.initParam();
    for (const auto &f : fields)
        request.addQueryParam(f.first, f.second);
    return QJsonDocument::fromJson(request.postData(m_standIn->baseUrl() + endpoint)).object();
}

int TestStandInQianDao::addParticipant(const QString &user, const QString &name)
{
    return post("canhuiren", {{"action", "SaveRecord"},
                              {"UserName", user},
                              {"UserId", "3"},
                              {"CanHuiRen_Id", "0"},
                              {"NewId", ""},
                              {"TrueName", name},
                              {"RegVoice", ""}})
        .value("data")
        .toObject()
        .value("CanHuiRen_Id")
        .toInt();
}

int TestStandInQianDao::addMeeting(const QString &user, const QString &canHuiRen)
{
    return post("realtimeconf", {{"action", "SaveRecord"},
                                 {"UserName", user},
                                 {"UserId", "3"},
                                 {"Task_Id", "0"},
                                 {"TaskName", "周例会"},
                                 {"TaskDate", "2026-12-14 09:00:00"},
                                 {"CanHuiRen", canHuiRen}})
        .value("data")
        .toObject()
        .value("Task_Id")
        .toInt();
}

void TestStandInQianDao::putSample(const QString &user, const QString &fileName)
{
    const QString folder = m_standIn->dataDir() + "/Attachment/" + user + "/canhuiqiandao";
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + "/" + fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Every sample has the same content; only the user folder and file name change from call to
    // call.
    file.write(shortSilentWav());
}

QJsonObject TestStandInQianDao::checkIn(const QString &user, int meetingId, int participantId, const QString &fileName)
{
    return post("canhuiren", {{"username", user},
                              {"userid", "3"},
                              {"serial", "0000000000000000"},
                              {"newid", QString::number(meetingId)},
                              {"taskname", QString::number(participantId)},
                              {"modelname", ""},
                              {"modelnewid", ""},
                              {"filename", fileName},
                              {"action", "uploadqiandao"}});
}

void TestStandInQianDao::participantsNamedByTheMeeting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Mixed separators and stray spaces. A name given twice is returned once, at its first
    // position, and the longer name is not mistaken for the shorter one.
    QTest::newRow("every separator, in the text's order")
        << " 刘洋、张伟,王强；张伟伟 ;  张伟 " << QStringList({"刘洋", "张伟", "王强", "张伟伟"});
    // Single characters of a name match nothing, and another user's participant is not listed for
    // kUser even when its name appears.
    QTest::newRow("whole names only, others' participants never")
        << "张 李娜 伟伟" << QStringList();
    QTest::newRow("nobody") << "" << QStringList();
}

void TestStandInQianDao::participantsNamedByTheMeeting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const QJsonObject reply = post("canhuiren", {{"action", "getseledlist"}, {"user", kUser}, {"canhuiren", text}});
    QCOMPARE(reply.value("status").toString(), QStringLiteral("success"));
    QCOMPARE(namesOf(reply), names);
    for (const QJsonValue &v : reply.value("data").toArray()) {
        const QJsonObject p = v.toObject();
        // The keys must be exactly these. QJsonObject::keys() returns them sorted, which is the
        // order written here.
        QCOMPARE(QStringList(p.keys()), QStringList({"CanHuiRen_Id", "CreateDate", "NewId", "RegVoice", "TrainState",
                                                     "TrueName"}));
        // Ties each returned row to the participant created under that name in initTestCase.
        QCOMPARE(p.value("CanHuiRen_Id").toInt(), m_ids.value(p.value("TrueName").toString()));
        QVERIFY(p.value("NewId").toString().contains(QRegularExpression("^[0-9a-f]{32}$")));
    }
}

void TestStandInQianDao::checkInScoresAndKeepsRecords()
{
    // The file is named after the meeting id; every call writes the same sample again.
    const QString file = QString::number(m_meeting) + ".wav";
    putSample(kUser, file);
    // Queues one score of 0.4 for the next check-in.
    m_standIn->control("qiandao-score", R"({"scores":[0.4]})");
    const QJsonObject first = checkIn(kUser, m_meeting, m_ids.value("张伟"), file);
    QCOMPARE(first.value("status").toString(), QStringLiteral("success"));
    QCOMPARE(first.value("score").toDouble(), 0.4);
    // After the queued scores, every sample scores 0.9.
    const QJsonObject second = checkIn(kUser, m_meeting, m_ids.value("张伟"), file);
    QCOMPARE(second.value("score").toDouble(), 0.9);
    const QJsonArray expected{QJsonObject{{"CanHuiRenId", m_ids.value("张伟")}, {"Score", 0.4}},
                              QJsonObject{{"CanHuiRenId", m_ids.value("张伟")}, {"Score", 0.9}}};
    // The message is a JSON text listing every check-in kept for this meeting, in order. Both
    // entries belong to the same participant, so a repeated check-in adds an entry and does not
    // replace the earlier one.
    QCOMPARE(QJsonDocument::fromJson(second.value("message").toString().toUtf8()).array(), expected);
    // The meeting keeps them for its next opening.
    const QJsonObject info =
        post("realtimeconf", {{"action", "getinfo"}, {"serial", "0"}, {"taskid", QString::number(m_meeting)}});
    // getinfo for the meeting returns the same list, as a JSON text in CanHuiQiandao.
    QCOMPARE(QJsonDocument::fromJson(info.value("data").toObject().value("CanHuiQiandao").toString().toUtf8()).array(),
             expected);
}

void TestStandInQianDao::checkInRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("meeting"); // 0: the test's meeting
    QTest::addColumn<QString>("participant");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such meeting") << kUser << 999999 << "王强" << "ok.wav" << "会议不存在";
    QTest::newRow("another user's meeting") << "someone" << 0 << "王强" << "ok.wav" << "会议不存在";
    // An empty name maps to participant id 999999, which no participant has.
    QTest::newRow("no such participant") << kUser << 0 << "" << "ok.wav" << "参会人不存在";
    QTest::newRow("sample never uploaded") << kUser << 0 << "王强" << "missing.wav" << "音频文件不存在";
    // Refused with a message of its own, not the one for a missing file.
    QTest::newRow("file out of the folder") << kUser << 0 << "王强" << "../ok.wav" << "非法文件名";
}

void TestStandInQianDao::checkInRefusals()
{
    QFETCH(QString, user);
    QFETCH(int, meeting);
    QFETCH(QString, participant);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // Both users have ok.wav, so the row for another user's meeting fails on the meeting and not
    // on the file.
    putSample(kUser, "ok.wav");
    putSample("someone", "ok.wav");
    const int meetingId = meeting ? meeting : m_meeting;
    // An empty participant name means 999999, which no participant has.
    const int participantId = participant.isEmpty() ? 999999 : m_ids.value(participant);
    const QJsonObject reply = checkIn(user, meetingId, participantId, file);
    // Any status other than success is accepted; the message must match exactly.
    QVERIFY(reply.value("status").toString() != QLatin1String("success"));
    QCOMPARE(reply.value("message").toString(), message);
}

QTEST_GUILESS_MAIN(TestStandInQianDao)
#include "tst_standin_qiandao.moc"
