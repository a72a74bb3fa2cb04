// The stand-in's text training endpoint as the training page uses it: texts
// created and listed, a training that answers "Training" for a scripted
// number of polls and is then deployed, the switch that makes a trained
// text a model, and what it refuses.
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

using Fields = QList<QPair<QString, QString>>;

} // namespace

// Every slot shares one StandIn, so records pile up across slots and data rows. Each slot
// therefore works under its own user name, and refusals reads the newest "owner" text.
class TestStandInTrain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createListAndSearch();
    void trainingTakesScriptedPolls();
    void refusals_data();
    void refusals();
    void seededDemo();

private:
    QJsonObject post(const QString &action, const Fields &fields);
    int create(const QString &user, const QString &name);
    QString message(const QString &action, const QString &user, int id);
    QJsonArray list(const QString &user, const QString &key = QString());

    // Made once in initTestCase, so its records and its training-polls setting carry over from
    // slot to slot.
    std::unique_ptr<StandIn> m_standIn;
};

void TestStandInTrain::initTestCase()
{
    m_standIn.reset(new StandIn);
    QVERIFY(m_standIn->isReady());
}

// Sends action and fields as query parameters to the txttrain endpoint. A reply that does not
// parse as a JSON object gives an empty QJsonObject, so status reads empty and the comparisons
// fail instead of crashing.
QJsonObject TestStandInTrain::post(const QString &action, const Fields &fields)
{
    TolvBase request;
    request.initParam();
    request.addQueryParam(QStringLiteral("action"), action);
    for (const auto &f : fields)
        request.addQueryParam(f.first, f.second);
    return QJsonDocument::fromJson(request.postData(m_standIn->baseUrl() + QStringLiteral("txttrain"))).object();
}

// Returns the new TxtTrain_Id, or 0 on any refusal, so callers test for > 0. The eight-character
// content matters: refusals shows that a seven-character text is refused.
int TestStandInTrain::create(const QString &user, const QString &name)
{
    const QJsonObject reply = post("createrecord", {{"UserName", user}, {"UserId", "3"}, {"TxtName", name},
                                                    {"TxtContent", "一二三四五六七八"}});
    return reply.value("status").toString() == QLatin1String("success")
               ? reply.value("data").toObject().value("TxtTrain_Id").toInt()
               : 0;
}

// Folds the reply into "status:message", e.g. "success:Training". Callers that only care whether
// the request succeeded keep section 0.
QString TestStandInTrain::message(const QString &action, const QString &user, int id)
{
    const QJsonObject reply = post(action, {{"UserName", user}, {"UserId", "3"}, {"trainid", QString::number(id)}});
    return reply.value("status").toString() + QLatin1Char(':') + reply.value("message").toString();
}

// Always the first page of eight; an empty key lists every text of the user.
QJsonArray TestStandInTrain::list(const QString &user, const QString &key)
{
    return post("pagelist", {{"user", user}, {"page", "1"}, {"size", "8"}, {"key", key}}).value("data").toArray();
}

void TestStandInTrain::createListAndSearch()
{
    QVERIFY(create("lister", "周报素材") > 0);
    QVERIFY(create("lister", "法律文书") > 0);
    // Same name under another user: the count of 2 below proves that pagelist filters by user.
    QVERIFY(create("other", "周报素材") > 0);
    const QJsonArray all = list("lister");
    QCOMPARE(all.size(), 2);
    // Newest first, so the text created second leads.
    const QJsonObject newest = all.first().toObject();
    QCOMPARE(newest.value("TxtName").toString(), QStringLiteral("法律文书"));
    // These must arrive as JSON numbers, not strings.
    for (const char *key : {"TxtTrain_Id", "TxtDate", "TxtState", "TxtEnabled"})
        QVERIFY2(newest.value(key).isDouble(), key);
    QVERIFY(newest.value("TxtPath").toString().endsWith(".txt"));
    QCOMPARE(newest.value("TxtState").toInt(), 0);
    QCOMPARE(newest.value("TxtEnabled").toInt(), 0);
    const QJsonArray found = list("lister", "周报");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().toObject().value("TxtName").toString(), QStringLiteral("周报素材"));
}

void TestStandInTrain::trainingTakesScriptedPolls()
{
    // With the count at 3, trainstart and the next two polls answer Training, and the third poll
    // already answers Deployed; the count covers the start's own answer. control echoes the body
    // it accepted.
    QCOMPARE(m_standIn->control("training-polls", R"({"polls":3})"), QByteArray(R"({"polls":3})"));
    const int id = create("trainer", "会议");
    QCOMPARE(message("trainprogress", "trainer", id), QStringLiteral("success:Ready"));
    // Enabling is refused while the text has never been trained.
    QCOMPARE(message("trainenable", "trainer", id).section(':', 0, 0), QStringLiteral("error"));
    QCOMPARE(message("trainstart", "trainer", id), QStringLiteral("success:Training"));
    // TxtState reads 1 while training is under way.
    QCOMPARE(list("trainer").first().toObject().value("TxtState").toInt(), 1);
    QStringList polls;
    for (int i = 0; i < 4; ++i)
        polls << message("trainprogress", "trainer", id);
    QCOMPARE(polls, QStringList({"success:Training", "success:Training", "success:Deployed", "success:Deployed"}));
    // Starting a deployed text again does not restart training.
    QCOMPARE(message("trainstart", "trainer", id), QStringLiteral("success:Deployed"));

    // Enabled, the text is a model and cannot be deleted; disabled, it can.
    QCOMPARE(message("trainenable", "trainer", id).section(':', 0, 0), QStringLiteral("success"));
    QCOMPARE(post("getmodel", {{"user", "trainer"}}).value("data").toArray().size(), 1);
    QCOMPARE(post("DelRecord", {{"serial", "0"}, {"trainid", QString::number(id)}}).value("status").toString(),
             QStringLiteral("error"));
    QCOMPARE(message("traindisable", "trainer", id).section(':', 0, 0), QStringLiteral("success"));
    // The bulk delete takes its ids under "trainids", where DelRecord takes a single "trainid".
    QCOMPARE(post("DelRecords", {{"serial", "0"}, {"trainids", QString::number(id)}}).value("status").toString(),
             QStringLiteral("success"));
    QVERIFY(list("trainer").isEmpty());

    // No polls: deployed at the start.
    m_standIn->control("training-polls", R"({"polls":0})");
    // With 0 polls there is no Training phase at all.
    QCOMPARE(message("trainstart", "trainer", create("trainer", "即时")), QStringLiteral("success:Deployed"));
    // Puts the count back to 2 so slots run later do not inherit 0.
    m_standIn->control("training-polls", R"({"polls":2})");
}

void TestStandInTrain::refusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("trainId"); // "own" for a text of "owner"
    QTest::newRow("start someone else's") << "trainstart" << "intruder" << "own";
    QTest::newRow("poll someone else's") << "trainprogress" << "intruder" << "own";
    QTest::newRow("enable someone else's") << "trainenable" << "intruder" << "own";
    QTest::newRow("start a missing text") << "trainstart" << "owner" << "999999";
    QTest::newRow("start without a user") << "trainstart" << "" << "own";
    QTest::newRow("disable an untrained text") << "traindisable" << "owner" << "own";
}

void TestStandInTrain::refusals()
{
    QFETCH(QString, action);
    QFETCH(QString, user);
    QFETCH(QString, trainId);
    // Each row creates a fresh text for "owner", so first() below is this row's own text. State 0
    // shows the refused request left it untrained.
    const int own = create("owner", "自己的");
    // "own" is replaced by the row's new id; other values are sent as given, e.g. 999999.
    const int id = trainId == QLatin1String("own") ? own : trainId.toInt();
    QCOMPARE(message(action, user, id).section(':', 0, 0), QStringLiteral("error"));
    QCOMPARE(list("owner").first().toObject().value("TxtState").toInt(), 0);
    // One character short of what create sends, and refused.
    const QJsonObject shortText =
        post("createrecord", {{"UserName", "owner"}, {"UserId", "3"}, {"TxtName", "短"}, {"TxtContent", "一二三四五六七"}});
    QCOMPARE(shortText.value("status").toString(), QStringLiteral("error"));
}

void TestStandInTrain::seededDemo()
{
    // Seeding a fresh user gives texts in states 0, 1 and 2, and getmodel returns two of them.
    m_standIn->control("seed-demo", R"({"user":"seededtrain"})");
    QSet<int> states;
    for (const QJsonValue &v : list("seededtrain"))
        states << v.toObject().value("TxtState").toInt();
    QCOMPARE(states, (QSet<int>{0, 1, 2}));
    QCOMPARE(post("getmodel", {{"user", "seededtrain"}}).value("data").toArray().size(), 2);
}

QTEST_MAIN(TestStandInTrain)
#include "tst_standin_train.moc"
