// The stand-in's participants endpoint as the participants page uses it: a
// sample's registration after its upload, the voiceprint enrolment that
// finishes after the delay a test sets, and the saves it refuses.
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"
#include "WavBytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Fields = QList<QPair<QString, QString>>;

// The same message is expected in the enrolment reply and in the record's TrainFailed field.
const QString kNoSample = QStringLiteral("未找到注册音频，请重新录制");

// A 32-character record id of one repeated character, so the letters 'a', 'b', 'c' and '9' keep
// the tests' records apart.
QString newIdOf(char digit)
{
    return QString(32, QLatin1Char(digit));
}

} // namespace

class TestStandInCanHuiRen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registrationMakesThenUpdatesAndEnrols();
    void registrationRefusals_data();
    void registrationRefusals();
    void enrolmentAndSaveRefusals();

private:
    QJsonObject post(const QString &action, const Fields &fields);
    void upload(const QString &user, const QString &fileName);
    QJsonObject registerSample(const QString &user, const QString &newId, const QString &name, const QString &file);
    QJsonObject info(int id);
    QJsonObject save(const QString &user, int id, const QString &name, const QString &regVoice);

    // Made in initTestCase rather than in the constructor, so a failed start is reported through
    // QVERIFY.
    std::unique_ptr<StandIn> m_standIn;
    // Holds the part files written for uploads, and is removed together with the test object.
    QTemporaryDir m_parts;
};

void TestStandInCanHuiRen::initTestCase()
{
    m_standIn.reset(new StandIn);
    QVERIFY(m_standIn->isReady());
}

QJsonObject TestStandInCanHuiRen::post(const QString &action, const Fields &fields)
{
    TolvBase request;
    request.initParam();
    request.addQueryParam(QStringLiteral("action"), action);
    for (const auto &f : fields)
        request.addQueryParam(f.first, f.second);
    // Every action goes to the one canhuiren endpoint, chosen by the action query parameter. A
    // reply that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(request.postData(m_standIn->baseUrl() + "canhuiren")).object();
}

// One part and the finishing post, as the client's upload sends them.
void TestStandInCanHuiRen::upload(const QString &user, const QString &fileName)
{
    const QString part = m_parts.filePath(fileName + ".1");
    QFile file(part);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A short silent WAV stands in for the recorded voice sample.
    file.write(shortSilentWav());
    file.close();
    const QString url = m_standIn->baseUrl() + "uploadvoice";
    TolvBase request;
    request.initParam();
    for (const auto &f : Fields{{"username", user}, {"isUploaded", "false"}, {"partCount", "1"},
                                {"fileName", fileName + ".1"}, {"file", part}})
        request.addQueryParam(f.first, f.second);
    // The first post sends the single part with isUploaded false.
    QVERIFY(request.postUpfile(url).contains("success"));
    for (const auto &f : Fields{{"username", user}, {"isUploaded", "true"}, {"fileName", fileName},
                                {"partCount", "1"}, {"path", "canhuiren"}})
        request.addQueryParam(f.first, f.second);
    // The finishing post names the whole file and the canhuiren folder, which is the prefix
    // getinfo later shows in RegVoice.
    QVERIFY(request.postData(url).contains("success"));
}

QJsonObject TestStandInCanHuiRen::registerSample(const QString &user, const QString &newId, const QString &name,
                                                 const QString &file)
{
    // Registration goes through uploadtranstask with empty model fields. The same newid maps to
    // the same record, as the second registration shows.
    return post("uploadtranstask", {{"username", user},
                                    {"userid", "3"},
                                    {"serial", "0000000000000000"},
                                    {"newid", newId},
                                    {"taskname", name},
                                    {"modelname", ""},
                                    {"modelnewid", ""},
                                    {"filename", file}});
}

QJsonObject TestStandInCanHuiRen::info(int id)
{
    return post("getinfo", {{"serial", "0000000000000000"}, {"taskid", QString::number(id)}}).value("data").toObject();
}

QJsonObject TestStandInCanHuiRen::save(const QString &user, int id, const QString &name, const QString &regVoice)
{
    // An id of 0 makes a new record, and the record id comes back under data.
    return post("SaveRecord", {{"UserName", user},
                               {"UserId", "3"},
                               {"CanHuiRen_Id", QString::number(id)},
                               {"NewId", newIdOf('c')},
                               {"TrueName", name},
                               {"RegVoice", regVoice}});
}

void TestStandInCanHuiRen::registrationMakesThenUpdatesAndEnrols()
{
    // A 300 ms delay lets the first getinfo still see TrainState 0, and the QTRY then sees it turn
    // to 1 within its timeout.
    m_standIn->control("enroll-delay", R"({"ms":300})");
    const QString newId = newIdOf('a');
    upload("reg", newId + ".wav");
    // The spaces around the name are trimmed before it is stored.
    const QJsonObject made = registerSample("reg", newId, " 周杰 ", newId + ".wav");
    QCOMPARE(made.value("status").toString(), QStringLiteral("success"));
    const int id = made.value("taskid").toInt();
    QVERIFY(id > 0);
    QJsonObject stored = info(id);
    QCOMPARE(stored.value("TrueName").toString(), QStringLiteral("周杰"));
    QCOMPARE(stored.value("NewId").toString(), newId);
    QCOMPARE(stored.value("RegVoice").toString(), "canhuiren/" + newId + ".wav");
    QCOMPARE(stored.value("TrainState").toInt(), 0);
    QTRY_COMPARE(info(id).value("TrainState").toInt(), 1);

    // A new sample under the same record id replaces the old one and is trained again.
    m_standIn->control("enroll-delay", R"({"ms":60000})");
    const QJsonObject again = registerSample("reg", newId, "周杰伦", newId + ".wav");
    QCOMPARE(again.value("taskid").toInt(), id);
    stored = info(id);
    QCOMPARE(stored.value("TrueName").toString(), QStringLiteral("周杰伦"));
    QCOMPARE(stored.value("TrainState").toInt(), 0);
    // The key matches part of the name, and the total of 1 shows that re-registering added no
    // second record.
    const QJsonObject list = post("pagelist", {{"user", "reg"}, {"page", "1"}, {"size", "8"}, {"key", "杰伦"}});
    QCOMPARE(list.value("total").toInt(), 1);
    QCOMPARE(list.value("data").toArray().first().toObject().value("CanHuiRen_Id").toInt(), id);
}

void TestStandInCanHuiRen::registrationRefusals_data()
{
    QTest::addColumn<QString>("newId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    const QString id = newIdOf('b');
    // Every row is refused by one broken field; apart from "file never uploaded", all rows name
    // the file that was really uploaded.
    QTest::newRow("malformed record id") << "../b" << "周杰" << id + ".wav" << "记录编号错误";
    QTest::newRow("no name") << id << "  " << id + ".wav" << "姓名不能为空";
    QTest::newRow("file never uploaded") << id << "周杰" << newIdOf('9') + ".wav" << "音频文件不存在";
    QTest::newRow("file out of the folder") << id << "周杰" << "../" + id + ".wav" << "非法文件名";
}

void TestStandInCanHuiRen::registrationRefusals()
{
    QFETCH(QString, newId);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The valid file is uploaded again for each row, so only the row's broken field can cause the
    // refusal.
    upload("refused", newIdOf('b') + ".wav");
    const QJsonObject reply = registerSample("refused", newId, name, file);
    QVERIFY(reply.value("status").toString() != QLatin1String("success"));
    QCOMPARE(reply.value("message").toString(), message);
    // A refused registration stores nothing for the user.
    QCOMPARE(post("pagelist", {{"user", "refused"}, {"page", "1"}, {"size", "8"}, {"key", ""}}).value("total").toInt(),
             0);
}

void TestStandInCanHuiRen::enrolmentAndSaveRefusals()
{
    // Saved without a sample: the enrolment fails and says why.
    const QJsonObject saved = save("saver", 0, "吴刚", "");
    QCOMPARE(saved.value("status").toString(), QStringLiteral("success"));
    const int id = saved.value("data").toObject().value("CanHuiRen_Id").toInt();
    const QJsonObject enrol = post("getenrollvector", {{"serial", "0000000000000000"}, {"taskid", QString::number(id)}});
    QCOMPARE(enrol.value("message").toString(), kNoSample);
    // A failed enrolment sets TrainState to -1 and keeps the reason.
    QCOMPARE(info(id).value("TrainState").toInt(), -1);
    QCOMPARE(info(id).value("TrainFailed").toString(), kNoSample);
    // An unknown task id gets its own message rather than the missing-sample one.
    QCOMPARE(post("getenrollvector", {{"serial", "0"}, {"taskid", "999999"}}).value("message").toString(),
             QStringLiteral("记录不存在"));

    // A sample name that is not one of the user's uploads, another user's
    // record, a one-letter name.
    QCOMPARE(save("saver", id, "吴刚", "data/config.ini").value("message").toString(), QStringLiteral("注册语音无效"));
    // A path that climbs out of the folder is refused the same way as a name outside the uploads.
    QCOMPARE(save("saver", id, "吴刚", "canhuiren/../../x.wav").value("message").toString(),
             QStringLiteral("注册语音无效"));
    QCOMPARE(save("other", id, "吴刚", "").value("message").toString(), QStringLiteral("无权修改此记录"));
    // A one-character name is refused for its length.
    QCOMPARE(save("saver", id, "吴", "").value("message").toString(), QStringLiteral("姓名长度错误"));
    // None of the refused saves changed the sample, so RegVoice is still empty.
    QCOMPARE(info(id).value("RegVoice").toString(), QString());
}

// No GUI objects are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStandInCanHuiRen)

#include "tst_standin_canhuiren.moc"
