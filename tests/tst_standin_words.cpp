// The stand-in's vocabulary endpoints as the word pages and the live meeting
// page use them: replacement and common words saved, listed, searched,
// edited and deleted; the live page's full replacement list, its switch and
// the enabled common words with their weights as numbers.
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

using Fields = QList<QPair<QString, QString>>;

// What tells the twins apart, as the pages send and read them.
struct WordKind
{
    QString idKey;
    QString first;  // voice word, or common word
    QString second; // replacement, or weight level
};

// Any endpoint name other than "commonword" gets the replacement keys.
WordKind kindOf(const QString &word)
{
    if (word == QLatin1String("commonword"))
        return {"CommonWord_Id", "VobWord", "WordWeights"};
    return {"ReplaceWord_Id", "VoiceWord", "ReplaceWord"};
}

// A second text the kind accepts: a replacement, or a weight level.
QString secondText(const QString &word, int i)
{
    // Levels cycle with i: i=7 gives 7 % 5 = 2, i.e. "三级". Replacement words get "替换7".
    static const QStringList levels{"一级", "二级", "三级", "四级", "五级"};
    return word == QLatin1String("commonword") ? levels.at(i % levels.size()) : QStringLiteral("替换%1").arg(i);
}

// The endpoint-name column every data function starts with.
void addWordColumn()
{
    QTest::addColumn<QString>("word");
}

} // namespace

// Both endpoints run against one shared StandIn. User names carry the endpoint, as in
// "pager-replaceword", so one kind's rows never meet the other's.
class TestStandInWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // A _data of bothKinds runs the slot once per endpoint.
    void listsPageNewestFirst_data() { bothKinds(); }
    void listsPageNewestFirst();
    void keySearch_data();
    void keySearch();
    void updateKeepsNewId_data() { bothKinds(); }
    void updateKeepsNewId();
    void saveRefusals_data();
    void saveRefusals();
    void deletes_data() { bothKinds(); }
    void deletes();
    void liveReplacementListAndSwitch();
    void liveSwitchRefusals_data();
    void liveSwitchRefusals();
    void liveCommonWordsWeighted();
    void seededDemo();

private:
    static void bothKinds();
    // word is the endpoint name appended to baseUrl, "replaceword" or "commonword".
    QJsonObject post(const QString &word, const QString &action, const Fields &fields);
    // "SaveRecord" with the page's keys in its order; `NewId` only for a new record.
    QJsonObject save(const QString &word, const QString &user, const QString &first, const QString &second,
                     const QString &id = QStringLiteral("0"), int state = 1);
    // Returns the saved record's id, the same id for an update, or 0 when refused.
    int saveWord(const QString &word, const QString &user, const QString &first, const QString &second, int id = 0,
                 int state = 1);
    QJsonObject list(const QString &word, const QString &user, int page, int size, const QString &key = QString());
    QJsonObject info(const QString &word, int id);
    QJsonArray liveList(const QString &action, const QString &word, const QString &user);

    std::unique_ptr<StandIn> m_standIn;
};

void TestStandInWords::initTestCase()
{
    m_standIn.reset(new StandIn);
    QVERIFY(m_standIn->isReady());
}

void TestStandInWords::bothKinds()
{
    addWordColumn();
    QTest::newRow("replacement words") << "replaceword";
    QTest::newRow("common words") << "commonword";
}

QJsonObject TestStandInWords::post(const QString &word, const QString &action, const Fields &fields)
{
    // The request is built the same way as in the training tests, only the endpoint varies.
    TolvBase request;
    request.initParam();
    request.addQueryParam(QStringLiteral("action"), action);
    for (const auto &f : fields)
        request.addQueryParam(f.first, f.second);
    return QJsonDocument::fromJson(request.postData(m_standIn->baseUrl() + word)).object();
}

QJsonObject TestStandInWords::save(const QString &word, const QString &user, const QString &first,
                                   const QString &second, const QString &id, int state)
{
    const WordKind kind = kindOf(word);
    Fields fields{{"UserName", user}, {"UserId", "7"}, {kind.idKey, id}, {"WordState", QString::number(state)}};
    // "x1".toInt() is 0 and "-1" is -1, so those refusal rows also send a NewId. Only ids from 1
    // up go without one.
    if (id.toInt() < 1)
        fields.append({"NewId", QString(32, QLatin1Char('b'))});
    fields << Fields{{kind.first, first}, {kind.second, second}};
    return post(word, "SaveRecord", fields);
}

int TestStandInWords::saveWord(const QString &word, const QString &user, const QString &first, const QString &second,
                               int id, int state)
{
    // save takes the id as text so refusal rows can send "x1" or "-1"; here it is always a number.
    const QJsonObject reply = save(word, user, first, second, QString::number(id), state);
    return reply.value("status").toString() == QLatin1String("success")
               ? reply.value("data").toObject().value(kindOf(word).idKey).toInt()
               : 0;
}

QJsonObject TestStandInWords::list(const QString &word, const QString &user, int page, int size, const QString &key)
{
    return post(word, "pagelist",
                {{"user", user}, {"page", QString::number(page)}, {"size", QString::number(size)}, {"key", key}});
}

QJsonObject TestStandInWords::info(const QString &word, int id)
{
    // Empty object when the record is gone or refused, so field reads come back empty or 0.
    return post(word, "getinfo", {{"serial", "dev"}, {"taskid", QString::number(id)}}).value("data").toObject();
}

QJsonArray TestStandInWords::liveList(const QString &action, const QString &word, const QString &user)
{
    const QJsonObject reply = post(word, action, {{"user", user}});
    // A refusal becomes ["refused"] so it can never compare equal to an empty list. isEmpty then
    // means a successful reply with no words.
    return reply.value("status").toString() == QLatin1String("success") ? reply.value("data").toArray()
                                                                          : QJsonArray{QJsonValue("refused")};
}

void TestStandInWords::listsPageNewestFirst()
{
    QFETCH(QString, word);
    const WordKind kind = kindOf(word);
    const QString user = "pager-" + word;
    QList<int> ids;
    // prepend leaves ids newest first. State i % 2 makes the tenth, newest word disabled (0).
    for (int i = 1; i <= 10; ++i)
        ids.prepend(saveWord(word, user, QStringLiteral("词语%1").arg(i), secondText(word, i), 0, i % 2));
    QVERIFY(!ids.contains(0));
    // Another user's word must not count toward the total of 10.
    QVERIFY(saveWord(word, "someoneelse", "别人的词", secondText(word, 0)) > 0);

    const QJsonObject first = list(word, user, 1, 8);
    QCOMPARE(first.value("status").toString(), QStringLiteral("success"));
    QVERIFY(first.contains("message"));
    QCOMPARE(first.value("total").toInt(), 10);
    const QJsonArray rows = first.value("data").toArray();
    QCOMPARE(rows.size(), 8);
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).toObject().value(kind.idKey).toInt(), ids.at(i));
    const QJsonObject row = rows.first().toObject();
    const QStringList keys = row.keys();
    // The exact key set: nothing missing and nothing extra.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
             QSet<QString>({kind.idKey, "NewId", kind.first, kind.second, "WordState", "CreateDate"}));
    for (const QString &number : {kind.idKey, QStringLiteral("WordState"), QStringLiteral("CreateDate")})
        QVERIFY2(row.value(number).isDouble(), qPrintable(number));
    QCOMPARE(row.value(kind.first).toString(), QStringLiteral("词语10"));
    QCOMPARE(row.value(kind.second).toString(), secondText(word, 10));
    QCOMPARE(row.value("WordState").toInt(), 0);
    QCOMPARE(row.value("NewId").toString(), QString(32, QLatin1Char('b')));
    // CreateDate is seconds since the epoch, within an hour of now.
    QVERIFY(qAbs(row.value("CreateDate").toDouble() - QDateTime::currentSecsSinceEpoch()) < 3600);

    // Page 2 holds the last 10 − 8 = 2. Page 3 is empty but still reports the total.
    QCOMPARE(list(word, user, 2, 8).value("data").toArray().size(), 2);
    const QJsonObject beyond = list(word, user, 3, 8);
    QCOMPARE(beyond.value("total").toInt(), 10);
    QVERIFY(beyond.value("data").toArray().isEmpty());
    // The twins keep their own records.
    const QString twin = word == QLatin1String("commonword") ? "replaceword" : "commonword";
    QCOMPARE(list(twin, user, 1, 8).value("total").toInt(), 0);
}

void TestStandInWords::keySearch_data()
{
    addWordColumn();
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("found");
    // Expected order is newest first: keySearch saves 董事长, then 100%, then a_b.
    QTest::newRow("replacement: everything") << "replaceword" << "" << QStringList{"a_b", "100%", "董事长"};
    QTest::newRow("replacement: voice word") << "replaceword" << "事长" << QStringList{"董事长"};
    // For replacement words the key also searches the replacement text (董司长).
    QTest::newRow("replacement: replacement") << "replaceword" << "司长" << QStringList{"董事长"};
    // % and _ are matched as plain characters: % finds only 100%, not every word.
    QTest::newRow("replacement: percent is text") << "replaceword" << "%" << QStringList{"100%"};
    QTest::newRow("replacement: underscore is text") << "replaceword" << "_" << QStringList{"a_b"};
    // A quoted key is just text and matches nothing.
    QTest::newRow("replacement: quote") << "replaceword" << "' OR '1'='1" << QStringList{};
    QTest::newRow("common: everything") << "commonword" << "" << QStringList{"a_b", "100%", "董事长"};
    QTest::newRow("common: word") << "commonword" << "董事" << QStringList{"董事长"};
    QTest::newRow("common: percent is text") << "commonword" << "%" << QStringList{"100%"};
    QTest::newRow("common: no match") << "commonword" << "不存在" << QStringList{};
}

void TestStandInWords::keySearch()
{
    QFETCH(QString, word);
    QFETCH(QString, key);
    QFETCH(QStringList, found);
    const WordKind kind = kindOf(word);
    // Every row shares "searcher", so only the first row of each kind saves the three words. Later
    // rows find them already there.
    if (list(word, "searcher", 1, 8).value("total").toInt() == 0) {
        // Common words need a weight level as their second text, not a replacement.
        const QString replacement = word == QLatin1String("commonword") ? "三级" : "董司长";
        QVERIFY(saveWord(word, "searcher", "董事长", replacement));
        QVERIFY(saveWord(word, "searcher", "100%", secondText(word, 1)));
        QVERIFY(saveWord(word, "searcher", "a_b", secondText(word, 2)));
    }
    const QJsonObject reply = list(word, "searcher", 1, 8, key);
    QStringList words;
    for (const QJsonValue &row : reply.value("data").toArray())
        words << row.toObject().value(kind.first).toString();
    QCOMPARE(words, found);
    // total counts the matches, not every word of the user.
    QCOMPARE(reply.value("total").toInt(), found.size());
}

void TestStandInWords::updateKeepsNewId()
{
    QFETCH(QString, word);
    const WordKind kind = kindOf(word);
    const QString user = "editor-" + word;
    // Blanks around the words are not kept.
    const int id = saveWord(word, user, "  初稿 ", secondText(word, 0));
    QVERIFY(id > 0);
    QCOMPARE(info(word, id).value(kind.first).toString(), QStringLiteral("初稿"));
    // Saving with the record's id updates it in place and returns the same id.
    QCOMPARE(saveWord(word, user, "定稿", secondText(word, 4), id, 0), id);
    const QJsonObject record = info(word, id);
    QCOMPARE(record.value(kind.idKey).toInt(), id);
    QCOMPARE(record.value(kind.first).toString(), QStringLiteral("定稿"));
    QCOMPARE(record.value(kind.second).toString(), secondText(word, 4));
    QCOMPARE(record.value("WordState").toInt(), 0);
    // The update sends no NewId, yet the one from creation survives.
    QCOMPARE(record.value("NewId").toString(), QString(32, QLatin1Char('b')));
    // Still one record: the update did not add another.
    QCOMPARE(list(word, user, 1, 8).value("total").toInt(), 1);
}

void TestStandInWords::saveRefusals_data()
{
    addWordColumn();
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("id");
    for (const char *w : {"replaceword", "commonword"}) {
        const QString word = QString::fromLatin1(w);
        // "theirs" stands for a record of "owner", created in saveRefusals.
        QTest::addRow("%s: blank word", w) << word << "   " << secondText(word, 1) << "0";
        QTest::addRow("%s: unknown record", w) << word << "词语" << secondText(word, 1) << "99999";
        QTest::addRow("%s: another user's record", w) << word << "词语" << secondText(word, 1) << "theirs";
        QTest::addRow("%s: id not a number", w) << word << "词语" << secondText(word, 1) << "x1";
        QTest::addRow("%s: negative id", w) << word << "词语" << secondText(word, 1) << "-1";
    }
    QTest::newRow("replaceword: blank replacement") << "replaceword" << "词语" << " " << "0";
    QTest::newRow("commonword: no weight") << "commonword" << "词语" << "" << "0";
    QTest::newRow("commonword: weight not a level") << "commonword" << "词语" << "六级" << "0";
}

void TestStandInWords::saveRefusals()
{
    QFETCH(QString, word);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, id);
    const WordKind kind = kindOf(word);
    int theirs = 0;
    // Creates the owner's record and sends its real id, so the refusal has to come from the
    // ownership check.
    if (id == QLatin1String("theirs")) {
        theirs = saveWord(word, "owner", "他人的词", secondText(word, 0));
        id = QString::number(theirs);
    }
    const QJsonObject reply = save(word, "intruder", first, second, id);
    QCOMPARE(reply.value("status").toString(), QStringLiteral("error"));
    QVERIFY(!reply.value("message").toString().isEmpty());
    // No refused save may leave a record behind for "intruder".
    QCOMPARE(list(word, "intruder", 1, 8).value("total").toInt(), 0);
    // The other user's word must be unchanged after the refused edit.
    if (theirs)
        QCOMPARE(info(word, theirs).value(kind.first).toString(), QStringLiteral("他人的词"));
}

void TestStandInWords::deletes()
{
    QFETCH(QString, word);
    const QString user = "deleter-" + word;
    const int a = saveWord(word, user, "甲词", secondText(word, 0));
    const int b = saveWord(word, user, "乙词", secondText(word, 1));
    const int c = saveWord(word, user, "丙词", secondText(word, 2));
    QVERIFY(a && b && c);
    // Posts a delete or getinfo under the given id key and returns only the status.
    auto status = [this](const QString &endpoint, const QString &action, const QString &key, const QString &ids) {
        return post(endpoint, action, {{"serial", "dev"}, {key, ids}}).value("status").toString();
    };
    const QString error = QStringLiteral("error");
    const QString success = QStringLiteral("success");
    // One bad id in the list refuses the whole request: a is not deleted and the total stays 3.
    QCOMPARE(status(word, "DelRecords", "taskids", QStringLiteral("%1,x").arg(a)), error);
    QCOMPARE(status(word, "DelRecords", "taskids", ""), error);
    QCOMPARE(list(word, user, 1, 8).value("total").toInt(), 3);
    QCOMPARE(status(word, "DelRecords", "taskids", QStringLiteral("%1,%2").arg(a).arg(b)), success);
    QCOMPARE(list(word, user, 1, 8).value("total").toInt(), 1);
    QCOMPARE(status(word, "DelRecord", "taskid", QString::number(c)), success);
    // Deleting c a second time, or reading it, is an error once it is gone.
    QCOMPARE(status(word, "DelRecord", "taskid", QString::number(c)), error);
    QCOMPARE(status(word, "getinfo", "taskid", QString::number(c)), error);
    QCOMPARE(list(word, user, 1, 8).value("total").toInt(), 0);
}

void TestStandInWords::liveReplacementListAndSwitch()
{
    // The first word is enabled and the second disabled, to check that replist returns both.
    const int first = saveWord("replaceword", "live", "人工只能", "人工智能", 0, 1);
    const int second = saveWord("replaceword", "live", "区快链", "区块链", 0, 0);
    QVERIFY(saveWord("replaceword", "other", "别人", "他人"));
    auto states = [](const QJsonArray &data) {
        QList<QPair<int, int>> out;
        for (const QJsonValue &v : data)
            out.append({v.toObject().value("ReplaceWord_Id").toInt(), v.toObject().value("WordState").toInt()});
        return out;
    };
    // Every word of the user, in the order they were made, enabled or not.
    const QJsonArray all = liveList("replist", "replaceword", "live");
    QCOMPARE(states(all), (QList<QPair<int, int>>{{first, 1}, {second, 0}}));
    const QJsonObject row = all.first().toObject();
    QCOMPARE(row.value("VoiceWord").toString(), QStringLiteral("人工只能"));
    QCOMPARE(row.value("ReplaceWord").toString(), QStringLiteral("人工智能"));
    QVERIFY(row.value("CreateDate").isDouble());
    QVERIFY(row.contains("NewId"));

    // upstate answers with the user's whole list after the switch, not just the changed word.
    const auto switchWord = [this](int id, const QString &state) {
        return post("replaceword", "upstate", {{"user", "live"}, {"id", QString::number(id)}, {"state", state}});
    };
    const QJsonObject enabled = switchWord(second, "1");
    QCOMPARE(enabled.value("status").toString(), QStringLiteral("success"));
    QCOMPARE(states(enabled.value("data").toArray()), (QList<QPair<int, int>>{{first, 1}, {second, 1}}));
    QCOMPARE(states(switchWord(first, "0").value("data").toArray()),
             (QList<QPair<int, int>>{{first, 0}, {second, 1}}));
    // The page lists see the switch.
    QCOMPARE(info("replaceword", first).value("WordState").toInt(), 0);
    // A user with no words gets success with an empty list, not a refusal.
    QVERIFY(liveList("replist", "replaceword", "nobody").isEmpty());
}

void TestStandInWords::liveSwitchRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("state");
    // "mine" is replaced by the id of the word created in the slot.
    QTest::newRow("another user's word") << "intruder" << "mine" << "1";
    QTest::newRow("unknown word") << "switcher" << "99999" << "1";
    QTest::newRow("id not a number") << "switcher" << "x" << "1";
    QTest::newRow("state not 0 or 1") << "switcher" << "mine" << "2";
    QTest::newRow("no state") << "switcher" << "mine" << "";
}

void TestStandInWords::liveSwitchRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, id);
    QFETCH(QString, state);
    // Each row saves a new disabled word for "switcher", and the refused switch must leave it at
    // 0.
    const int mine = saveWord("replaceword", "switcher", "开关词", "开关", 0, 0);
    if (id == QLatin1String("mine"))
        id = QString::number(mine);
    const QJsonObject reply = post("replaceword", "upstate", {{"user", user}, {"id", id}, {"state", state}});
    QCOMPARE(reply.value("status").toString(), QStringLiteral("error"));
    QVERIFY(!reply.value("message").toString().isEmpty());
    QCOMPARE(info("replaceword", mine).value("WordState").toInt(), 0);
}

void TestStandInWords::liveCommonWordsWeighted()
{
    // Saved in level order, so the word at position i carries weight i + 1.
    const QStringList levels{"一级", "二级", "三级", "四级", "五级"};
    for (int i = 0; i < levels.size(); ++i)
        QVERIFY(saveWord("commonword", "vocab", QStringLiteral("词%1").arg(i + 1), levels.at(i)));
    // Disabled, so rtcwordlist must leave it out.
    QVERIFY(saveWord("commonword", "vocab", "停用词", "五级", 0, 0));
    QVERIFY(saveWord("commonword", "other", "别人的词", "一级"));

    // Only the enabled words, each weight the level's number.
    const QJsonArray data = liveList("rtcwordlist", "commonword", "vocab");
    QCOMPARE(data.size(), levels.size());
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject o = data.at(i).toObject();
        QCOMPARE(o.value("VobWord").toString(), QStringLiteral("词%1").arg(i + 1));
        QVERIFY(o.value("WordWeights").isDouble());
        // The level becomes its number: "一级" is 1 and "五级" is 5.
        QCOMPARE(o.value("WordWeights").toInt(), i + 1);
    }
    // The page still reads the level as text.
    QCOMPARE(
        list("commonword", "vocab", 1, 8).value("data").toArray().first().toObject().value("WordWeights").toString(),
        QStringLiteral("五级"));
    // No words means success with an empty list.
    QVERIFY(liveList("rtcwordlist", "commonword", "nobody").isEmpty());
}

void TestStandInWords::seededDemo()
{
    m_standIn->control("seed-demo", R"({"user":"seededwords"})");
    const QJsonArray replacements = liveList("replist", "replaceword", "seededwords");
    const QJsonArray vocabulary = liveList("rtcwordlist", "commonword", "seededwords");
    const int commonTotal = list("commonword", "seededwords", 1, 8).value("total").toInt();
    // At least two replacements, with enabled and disabled both present, as the state set below
    // checks.
    QVERIFY(replacements.size() >= 2);
    QVERIFY(!vocabulary.isEmpty());
    QVERIFY(commonTotal > vocabulary.size()); // a disabled one besides
    QSet<int> states;
    for (const QJsonValue &v : replacements)
        states << v.toObject().value("WordState").toInt();
    QCOMPARE(states, (QSet<int>{0, 1}));
    for (const QJsonValue &v : vocabulary) {
        QVERIFY(!v.toObject().value("VobWord").toString().isEmpty());
        QVERIFY(v.toObject().value("WordWeights").toInt() >= 1);
    }
    // Seeding again, as every start of the demo does, adds nothing.
    m_standIn->control("seed-demo", R"({"user":"seededwords"})");
    QCOMPARE(liveList("replist", "replaceword", "seededwords").size(), replacements.size());
    QCOMPARE(list("commonword", "seededwords", 1, 8).value("total").toInt(), commonTotal);
}

QTEST_GUILESS_MAIN(TestStandInWords)
#include "tst_standin_words.moc"
