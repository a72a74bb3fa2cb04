// The stand-in's account and meeting plan endpoints as the user and plan
// pages use them: accounts created, listed, searched and deleted with the
// rules that follow the accounts concerned (administrators are never
// deleted); plans saved under "ConferecePlan_Id", listed without their long
// texts, fetched whole, edited only by their owner and deleted; demo records.
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

using Fields = QList<QPair<QString, QString>>;

// Lowercase hex MD5 of the UTF-8 text. This is the password form CreateUser and CheckLogin are
// given; the "clear password" row shows that other forms are refused.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Builds the CreateUser/ModifyUser form in the order it is sent. A userid of "0" asks for a new
// account, and the "id on create" row shows that any other id is refused on create. A level of "1"
// makes an administrator, which is how administratorsAreNeverDeleted builds one.
Fields account(const QString &name, const QString &password, const QString &id = QStringLiteral("0"),
               const QString &level = QStringLiteral("0"))
{
    return {{"serial", "0000000000000000"}, {"userid", id},   {"user", name},       {"password", password},
            {"truename", "测试"},           {"mobile", ""},    {"department", "部门"}, {"userlevel", level},
            {"useraudit", "1"}};
}

// Builds a plan save with the id under "ConferecePlan_Id", while replies name it
// "ConferencePlan_Id". Only id 0, a create, sends a NewId: a fixed 32-character value that later
// edits do not send and the server is expected to keep.
Fields plan(const QString &user, int id, const QString &name)
{
    Fields fields{{"UserName", user}, {"UserId", "1"}, {"ConferecePlan_Id", QString::number(id)}};
    if (id == 0)
        fields.append({"NewId", QString(32, QLatin1Char('c'))});
    return fields + Fields{{"ConferencePlan_Name", name},           {"ConferencePlan_Topic", "主题"},
                           {"ConferencePlan_Guimo", "50人"},         {"ConferencePlan_Huiqi", "1天"},
                           {"ConferencePlan_Zhubanfang", "办公室"},  {"ConferencePlan_Chuxiren", "全体"},
                           {"ConferencePlan_Buzhi", "课桌式"},       {"ConferencePlan_YiCheng", "议程"},
                           {"ConferencePlan_Contact", "张伟"},       {"ConferencePlan_Telephone", "13812345678"}};
}

} // namespace

// Drives the user and conferenceplan endpoints through TolvBase posts. All slots share one StandIn
// that is never reset, so each slot works with names and owners of its own and searches only by
// them.
class TestStandInPeople : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void accountsCreatedListedAndSearched();
    void accountRefusals_data();
    void accountRefusals();
    void administratorsAreNeverDeleted();
    void plansSavedListedAndFetched();
    void planRefusals_data();
    void planRefusals();
    void seededDemo();

private:
    QJsonObject post(const QString &word, const QString &action, const Fields &fields);
    int createAccount(const QString &name, const QString &level = QStringLiteral("0"));
    QJsonObject list(const QString &word, const QString &user, const QString &key = QString());

    // Shared by every slot and data row; accounts and plans created earlier stay in place.
    std::unique_ptr<StandIn> m_standIn;
};

void TestStandInPeople::initTestCase()
{
    m_standIn.reset(new StandIn);
    QVERIFY(m_standIn->isReady());
}

// Sends action first, then the fields, as the parameters of one POST to baseUrl + word. A body
// that is not a JSON object parses to an empty object, so every lookup on it returns its default.
QJsonObject TestStandInPeople::post(const QString &word, const QString &action, const Fields &fields)
{
    TolvBase request;
    request.initParam();
    request.addQueryParam(QStringLiteral("action"), action);
    for (const auto &f : fields)
        request.addQueryParam(f.first, f.second);
    return QJsonDocument::fromJson(request.postData(m_standIn->baseUrl() + word)).object();
}

// Every account gets the password "secret1" as a digest. The result is the new User_Id, or 0 when
// the reply carries no data, which is why callers check for > 0.
int TestStandInPeople::createAccount(const QString &name, const QString &level)
{
    const QJsonObject reply = post("user", "CreateUser", account(name, md5("secret1"), "0", level));
    return reply.value("data").toObject().value("User_Id").toInt();
}

// First page, at most 8 rows, for the given owner and search key; "total" is the count of all
// matches.
QJsonObject TestStandInPeople::list(const QString &word, const QString &user, const QString &key)
{
    return post(word, "pagelist", {{"user", user}, {"page", "1"}, {"size", "8"}, {"key", key}});
}

void TestStandInPeople::accountsCreatedListedAndSearched()
{
    const int id = createAccount("searchme01");
    QVERIFY(id > 0);
    // The stored MD5 logs the account in.
    QCOMPARE(post("user", "CheckLogin", {{"user", "searchme01"}, {"pass", md5("secret1")}}).value("status").toString(),
             QStringLiteral("success"));
    // The key is part of the new name, and exactly one account matches it.
    const QJsonObject found = list("user", "demouser", "searchme");
    QCOMPARE(found.value("total").toInt(), 1);
    const QJsonObject row = found.value("data").toArray().first().toObject();
    QCOMPARE(row.value("User_Id").toInt(), id);
    QCOMPARE(row.value("UserLevel").toInt(), 0);
    QCOMPARE(row.value("Audit").toInt(), 1);
    // The listed row must not echo the stored digest anywhere in its JSON.
    QVERIFY(!QJsonDocument(row).toJson().contains(md5("secret1").toLatin1()));
    // A list with an empty owner is refused rather than answered.
    QCOMPARE(post("user", "pagelist", {{"user", ""}}).value("status").toString(), QStringLiteral("error"));
}

void TestStandInPeople::accountRefusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("fields"); // name, password, id, level
    QTest::addColumn<QString>("message");
    const QString pw = md5("secret1");
    QTest::newRow("name taken") << "CreateUser" << QStringList{"demouser", pw, "0", "0"} << "用户名已存在";
    // "secret1" sent as it is, not as an md5() digest.
    QTest::newRow("clear password") << "CreateUser" << QStringList{"newname01", "secret1", "0", "0"} << "密码格式错误";
    QTest::newRow("no password") << "CreateUser" << QStringList{"newname01", "", "0", "0"} << "密码不能为空";
    QTest::newRow("id on create") << "CreateUser" << QStringList{"newname01", pw, "5", "0"} << "用户编号错误";
    QTest::newRow("bad level") << "CreateUser" << QStringList{"newname01", pw, "0", "x"} << "角色或状态错误";
    // ModifyUser for user id 9999, which no account has.
    QTest::newRow("no such account") << "ModifyUser" << QStringList{"nobody01", "", "9999", "0"} << "用户不存在";
}

void TestStandInPeople::accountRefusals()
{
    QFETCH(QString, action);
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    // The four strings are name, password, id and level, in that order, matching account()'s
    // parameters.
    const QJsonObject reply = post("user", action, account(fields[0], fields[1], fields[2], fields[3]));
    QCOMPARE(reply.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(reply.value("message").toString(), message);
    // Every create row except "name taken" uses newname01, so a total of 0 shows that no refused
    // create left an account behind.
    QCOMPARE(list("user", "demouser", "newname01").value("total").toInt(), 0);
}

void TestStandInPeople::administratorsAreNeverDeleted()
{
    const int admin = createAccount("boss00001", "1");
    const int member = createAccount("member001");
    QVERIFY(admin > 0 && member > 0);
    // The member comes first, so a delete that removed accounts one at a time would remove the
    // member before it reached the administrator. The check that follows shows the member is still
    // there.
    const QString both = QStringLiteral("%1,%2").arg(member).arg(admin);
    QCOMPARE(post("user", "DelUsers", {{"serial", "s"}, {"userids", both}}).value("message").toString(),
             QStringLiteral("不能删除管理员"));
    QCOMPARE(post("user", "DelUser", {{"serial", "s"}, {"userid", QString::number(admin)}}).value("message").toString(),
             QStringLiteral("不能删除管理员"));
    // Nothing of a refused bulk delete happened.
    QCOMPARE(list("user", "demouser", "member001").value("total").toInt(), 1);
    // A list containing an id that is not a number is refused as a whole.
    QCOMPARE(post("user", "DelUsers", {{"serial", "s"}, {"userids", "1x"}}).value("status").toString(),
             QStringLiteral("error"));
    QCOMPARE(post("user", "DelUser", {{"serial", "s"}, {"userid", QString::number(member)}}).value("status").toString(),
             QStringLiteral("success"));
    QCOMPARE(list("user", "demouser", "member001").value("total").toInt(), 0);
}

void TestStandInPeople::plansSavedListedAndFetched()
{
    const QJsonObject saved = post("conferenceplan", "saverecord", plan("planner", 0, "月度例会"));
    QCOMPARE(saved.value("status").toString(), QStringLiteral("success"));
    // The reply names the id with the spelling "ConferencePlan_Id", not the request's
    // "ConferecePlan_Id".
    const int id = saved.value("data").toObject().value("ConferencePlan_Id").toInt();
    QVERIFY(id > 0);
    // A second plan for the same owner, which the search key below must not match but the
    // unfiltered list counts.
    post("conferenceplan", "saverecord", plan("planner", 0, "季度总结"));

    const QJsonObject found = list("conferenceplan", "planner", "月度");
    QCOMPARE(found.value("total").toInt(), 1);
    const QJsonObject row = found.value("data").toArray().first().toObject();
    QCOMPARE(row.value("ConferencePlan_Id").toInt(), id);
    QCOMPARE(row.value("NewId").toString(), QString(32, QLatin1Char('c')));
    // Listed rows leave out the long texts, and getinfo below still returns them.
    QVERIFY(!row.contains("ConferencePlan_Topic") && !row.contains("ConferencePlan_YiCheng"));
    QCOMPARE(list("conferenceplan", "planner").value("total").toInt(), 2);
    // Plans are listed by owner, so another owner's list is empty.
    QCOMPARE(list("conferenceplan", "someoneelse").value("total").toInt(), 0);

    // An edit keeps the NewId; getinfo gives every text.
    QCOMPARE(post("conferenceplan", "saverecord", plan("planner", id, "月度例会（改）")).value("status").toString(),
             QStringLiteral("success"));
    const QJsonObject data =
        post("conferenceplan", "getinfo", {{"serial", "s"}, {"taskid", QString::number(id)}}).value("data").toObject();
    QCOMPARE(data.value("ConferencePlan_Name").toString(), QStringLiteral("月度例会（改）"));
    QCOMPARE(data.value("ConferencePlan_Buzhi").toString(), QStringLiteral("课桌式"));
    QCOMPARE(data.value("NewId").toString(), QString(32, QLatin1Char('c')));

    // Collects the ids of every remaining plan for one bulk delete; afterwards the owner has none.
    const QJsonArray rows = list("conferenceplan", "planner").value("data").toArray();
    QStringList ids;
    for (const QJsonValue &v : rows)
        ids << QString::number(v.toObject().value("ConferencePlan_Id").toInt());
    QCOMPARE(post("conferenceplan", "DelRecords", {{"serial", "s"}, {"taskids", ids.join(',')}}).value("status").toString(),
             QStringLiteral("success"));
    QCOMPARE(list("conferenceplan", "planner").value("total").toInt(), 0);
}

void TestStandInPeople::planRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The key is empty, so no field is replaced; only the empty owner makes this save fail.
    QTest::newRow("no owner") << "" << "" << "" << "用户名不能为空";
    QTest::newRow("bad id") << "planner2" << "ConferecePlan_Id" << "-3" << "记录编号错误";
    // Like the row above, this replaces the value under "ConferecePlan_Id", here with text that is
    // not a number.
    QTest::newRow("id under the reply's name") << "planner2" << "ConferecePlan_Id" << "abc" << "记录编号错误";
    // A name that is only whitespace counts as empty.
    QTest::newRow("no name") << "planner2" << "ConferencePlan_Name" << " " << "会议名称不能为空";
    QTest::newRow("no telephone") << "planner2" << "ConferencePlan_Telephone" << "" << "联系电话不能为空";
    // Only this user edits an existing record, planner2's plan, instead of creating one.
    QTest::newRow("someone else's plan") << "intruder" << "" << "" << "无权修改此记录";
}

void TestStandInPeople::planRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // Static, so planner2's plan is saved once, by the first row, and every later row reuses its
    // id. The final check therefore expects planner2 to have exactly that one plan.
    static int owned = 0;
    if (!owned)
        owned = post("conferenceplan", "saverecord", plan("planner2", 0, "原预案"))
                    .value("data").toObject().value("ConferencePlan_Id").toInt();
    // Every row except intruder's sends id 0 and so creates a plan.
    Fields fields = plan(user, user == QLatin1String("intruder") ? owned : 0, "新预案");
    // A key that names no field, such as the empty key, leaves the plan as built.
    for (auto &f : fields) {
        if (f.first == key)
            f.second = value;
    }
    const QJsonObject reply = post("conferenceplan", "saverecord", fields);
    QCOMPARE(reply.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(reply.value("message").toString(), message);
    // The count is still 1, so none of the refused saves added a plan for planner2.
    QCOMPARE(list("conferenceplan", "planner2").value("total").toInt(), 1);
}

void TestStandInPeople::seededDemo()
{
    // Seeds demo records for the named user through the control channel, not through an endpoint.
    m_standIn->control("seed-demo", R"({"user":"seededplans"})");
    const int plans = list("conferenceplan", "seededplans").value("total").toInt();
    QVERIFY(plans >= 2);
    const QJsonObject accounts = list("user", "seededplans");
    bool administrator = false;
    // The check passes if any listed account has UserLevel 1, the administrator level.
    for (const QJsonValue &v : accounts.value("data").toArray())
        administrator = administrator || v.toObject().value("UserLevel").toInt() == 1;
    QVERIFY(administrator);
    // Seeding again, as every start of the demo does, adds nothing.
    m_standIn->control("seed-demo", R"({"user":"seededplans"})");
    QCOMPARE(list("conferenceplan", "seededplans").value("total").toInt(), plans);
    QCOMPARE(list("user", "seededplans").value("total").toInt(), accounts.value("total").toInt());
}

QTEST_GUILESS_MAIN(TestStandInPeople)
#include "tst_standin_people.moc"
