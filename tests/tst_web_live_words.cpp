// The live meeting's word lists through the window: a meeting opened from
// its card loads the user's replacement and common words; the replacement
// cards switch words on and off; the recognition client replaces with the
// enabled ones and sends the common words to the engine at its next
// connection; failed replies keep what was there.
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "Public/TolvBase/TolvBase.h"
#include "Speech/RecordSpeech.h"
#include "UiHelper.h"
#include "item/RealTimeConfReplaceListItem.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Given as NewId in both the page-list and the getinfo replies queued in init, so the listed
// meeting and its details name the same meeting.
const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");
// Both replacements applied to one text show which are in use.
const QString kSpoken = QStringLiteral("董事长讲话区快链");
// The stand-in's words of the demo user, as the cards show them.
const QStringList kCards{"董事长>董司长 启用", "区快链>区块链 停用"};

// Compact JSON bytes for the canned replies that init queues on the StandIn.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Each test function gets a fresh fixture from init, with the demo user's words saved and both
// meeting replies queued; cleanup destroys the window along with it, so no state carries from one
// test to the next.
class TestWebLiveWords : public QObject
{
    Q_OBJECT

private slots:
    // Chinese texts are set once for the whole run, since the expected box texts and card states
    // are Chinese.
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void openingLoadsTheReplacements();
    void switchingAWord();
    void replies_data();
    void replies();
    void commonWordsAtTheNextConnection_data();
    void commonWordsAtTheNextConnection();

private:
    // Looks up an object of the fixture's window by object name; the tests use it for buttons,
    // lists and stacked widgets of the meeting page.
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    // Saves a word of the demo user as the vocabulary pages do; its id.
    int addWord(const QString &endpoint, const QStringList &keys, const QStringList &texts, int state);
    QListWidget *cardList() { return w<QListWidget>("listRealTimeConfReplaceWord"); }
    RealTimeConfReplaceListItem *card(int row);
    // Each card as "word>replacement button".
    QStringList cards();
    // Clicks the state button inside the card of that row, which sends an upstate request for that
    // word.
    void clickCard(int row) { QTest::mouseClick(card(row)->findChild<QPushButton *>("btnWordState"), Qt::LeftButton); }
    // Runs a text through the replacement step of the window's recognition client, so a test sees
    // which replacements the client holds right now, whatever the cards show.
    QString recognised(const QString &text) { return m_fx->window()->recordSpeech()->replaceContent(text); }
    // The vocabulary of the start message of a fresh engine connection of
    // the window's recognition client; `ok` false when none came.
    QJsonValue vocabulary(bool *ok);

    MainWndFixture *m_fx = nullptr;
    // Port of the StandIn's speech engine, read from its output in init; it stays -1 until then.
    int m_enginePort = -1;
    // Ids the StandIn gave the two saved replacements, in save order: the enabled word first, the
    // disabled one second; switchingAWord checks the upstate id against them.
    QList<int> m_replacementIds;
};

// Starts a window against a StandIn whose engine picks its own port, saves the demo user's words,
// and queues the meeting list and details before the window opens.
void TestWebLiveWords::init()
{
    m_fx = new MainWndFixture({"--engine-port", "0"});
    QVERIFY(m_fx->isReady());
    // Reads the port from a line such as "engine-port=40123"; mid(12) skips exactly that
    // 12-character prefix, giving 40123.
    for (const QString &line : m_fx->standIn().output()) {
        if (line.startsWith(QLatin1String("engine-port=")))
            m_enginePort = line.mid(12).toInt();
    }
    // Fails when no such line came or it held no number, since toInt then gives 0.
    QVERIFY(m_enginePort > 0);
    const QStringList replaceKeys{"ReplaceWord_Id", "VoiceWord", "ReplaceWord"};
    const QStringList commonKeys{"CommonWord_Id", "VobWord", "WordWeights"};
    m_replacementIds = {addWord("replaceword", replaceKeys, {"董事长", "董司长"}, 1),
                        addWord("replaceword", replaceKeys, {"区快链", "区块链"}, 0)};
    // addWord returns 0 when the reply carries no id, so a 0 here means one of the saves failed.
    QVERIFY(!m_replacementIds.contains(0));
    // One enabled and one disabled common word; later only the enabled one is expected in the
    // engine's vocabulary, as 会议 with weight 3.
    QVERIFY(addWord("commonword", commonKeys, {"会议", "三级"}, 1));
    QVERIFY(addWord("commonword", commonKeys, {"停用的词", "五级"}, 0));
    // One meeting that has not started, on the list the window opens with.
    m_fx->standIn().reply("realtimeconf/pagelist",
                          json({{"status", "success"},
                                {"message", "ok"},
                                {"total", 1},
                                {"data", QJsonArray{QJsonObject{
                                             {"Task_Id", 5}, {"NewId", kNewId}, {"TaskName", "周例会"}, {"TaskState", 0}}}}}));
    // Details of the same meeting, with an empty voice name, no participants and an empty sign-in
    // list.
    m_fx->standIn().reply("realtimeconf/getinfo",
                          json({{"status", "success"},
                                {"message", "ok"},
                                {"data", QJsonObject{{"Task_Id", 5},
                                                     {"NewId", kNewId},
                                                     {"TaskName", "周例会"},
                                                     {"VoiceName", ""},
                                                     {"CanHuiRen", ""},
                                                     {"CanHuiQiandao", "[]"}}}}));
    // The window opens only after every reply is queued.
    QVERIFY(m_fx->openWindow());
}

void TestWebLiveWords::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

// Posts a SaveRecord form the way the client's request class does: keys[0] is the id field, sent
// as 0 for a new record, and keys[1] and keys[2] carry texts[0] and texts[1]. It returns the id
// from the reply's data under keys[0].
int TestWebLiveWords::addWord(const QString &endpoint, const QStringList &keys, const QStringList &texts, int state)
{
    TolvBase request;
    request.initParam();
    const QList<QPair<QString, QString>> fields{{"action", "SaveRecord"},
                                                {"UserName", m_fx->standIn().demoUser()},
                                                {"UserId", "1"},
                                                {keys.at(0), "0"},
                                                {"WordState", QString::number(state)},
                                                {keys.at(1), texts.at(0)},
                                                {keys.at(2), texts.at(1)}};
    for (const auto &field : fields)
        request.addQueryParam(field.first, field.second);
    // A body that is empty or not JSON parses to an empty object, so the chain below yields 0
    // instead of an id.
    const QJsonObject reply = QJsonDocument::fromJson(request.postData(m_fx->standIn().baseUrl() + endpoint)).object();
    return reply.value("data").toObject().value(keys.at(0)).toInt();
}

RealTimeConfReplaceListItem *TestWebLiveWords::card(int row)
{
    // The widget of that list row, or null when it is not a replacement card.
    return qobject_cast<RealTimeConfReplaceListItem *>(cardList()->itemWidget(cardList()->item(row)));
}

// Builds each row as "word>replacement state", for example "董事长>董司长 启用". A row without a card
// still adds an entry, so a stray row makes the comparison fail instead of vanishing.
QStringList TestWebLiveWords::cards()
{
    QStringList shown;
    for (int row = 0; row < cardList()->count(); ++row) {
        RealTimeConfReplaceListItem *c = card(row);
        if (!c) {
            shown << QStringLiteral("(no card)");
            continue;
        }
        shown << QStringLiteral("%1>%2 %3")
                     .arg(c->findChild<QLabel *>("labVoiceWord")->text(),
                          c->findChild<QLabel *>("labReplaceWord")->text(),
                          c->findChild<QPushButton *>("btnWordState")->text());
    }
    return shown;
}

// Points the client at the StandIn's engine, counts the StartTranscription messages that are
// already there, and connects. It then waits up to 10 s for one more and reads payload.vocab from
// the newest. Counting first keeps a message from an earlier connection from being taken.
QJsonValue TestWebLiveWords::vocabulary(bool *ok)
{
    // All engine frames of one type, read afresh from the StandIn's control endpoint on each call.
    auto frames = [this](const QString &type) {
        QJsonArray found;
        for (const QJsonValue &v : QJsonDocument::fromJson(m_fx->standIn().control("engine-frames")).array()) {
            if (v.toObject().value("type").toString() == type)
                found.append(v);
        }
        return found;
    };
    // Text frames whose JSON header names StartTranscription; other text frames and text that is
    // not JSON are skipped.
    auto starts = [&frames] {
        QList<QJsonObject> found;
        for (const QJsonValue &v : frames("text")) {
            const QJsonObject message = QJsonDocument::fromJson(v.toObject().value("text").toString().toUtf8()).object();
            if (message.value("header").toObject().value("name").toString() == QLatin1String("StartTranscription"))
                found << message;
        }
        return found;
    };
    RecordSpeech *client = m_fx->window()->recordSpeech();
    client->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(m_enginePort));
    const int before = starts().size();
    client->createDataRecvWS();
    *ok = QTest::qWaitFor([&] { return starts().size() > before; }, 10000);
    // Undefined when the start message has no vocab field, which is what the emptied case expects.
    const QJsonValue vocab = *ok ? starts().last().value("payload").toObject().value("vocab") : QJsonValue();
    // Closed again, so that the next connection is a fresh one.
    client->stopSpeechRecord();
    *ok = *ok && QTest::qWaitFor([&] { return frames("close").size() == frames("open").size(); }, 10000);
    return vocab;
}

void TestWebLiveWords::openingLoadsTheReplacements()
{
    // Opening the meeting fetches each word list exactly once and fills the cards and the client's
    // replacements.
    QVERIFY(m_fx->startListedMeeting());
    const QList<RecordedRequest> lists = m_fx->requests("replaceword", "replist");
    QCOMPARE(lists.size(), 1);
    // Exactly these two fields, in this order, with the user given as the demo user's name in
    // UTF-8.
    QCOMPARE(lists.first().fieldNames(), QStringList({"action", "user"}));
    QCOMPARE(lists.first().field("user"), m_fx->standIn().demoUser().toUtf8());
    const QList<RecordedRequest> common = m_fx->requests("commonword", "rtcwordlist");
    QCOMPARE(common.size(), 1);
    QCOMPARE(common.first().fieldNames(), QStringList({"action", "user"}));
    QCOMPARE(common.first().field("user"), m_fx->standIn().demoUser().toUtf8());

    QCOMPARE(cards(), kCards);
    // The state button's colour shows the state: blue for the enabled word, red for the disabled
    // one.
    QCOMPARE(card(0)->findChild<QPushButton *>("btnWordState")->styleSheet(), QString("QPushButton{ color:#0000ff;}"));
    QCOMPARE(card(1)->findChild<QPushButton *>("btnWordState")->styleSheet(), QString("QPushButton{ color:#ff0000;}"));
    // Each card row is sized 110 by 120.
    QCOMPARE(cardList()->item(0)->sizeHint(), QSize(110, 120));
    // The first meeting is recognised with the enabled replacement, although
    // the side panel stays on the participants and the tab is never opened.
    QCOMPARE(recognised(QStringLiteral("董事长讲话")), QStringLiteral("董司长讲话"));
    // Only the enabled replacement applies; the second word stays as spoken.
    QCOMPARE(recognised(kSpoken), QStringLiteral("董司长讲话区快链"));
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConfMrWidRep")->currentIndex(), 0);
    QVERIFY(w<QPushButton>("btnTabRealTimeConfReplace")->isEnabled());
    // No message box came up along the way.
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestWebLiveWords::switchingAWord()
{
    QVERIFY(m_fx->startListedMeeting());
    click("btnTabRealTimeConfReplace");
    // Page 1 of the side panel holds the word cards; while it shows, the tab's own button is
    // disabled and the participants' button is enabled.
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConfMrWidRep")->currentIndex(), 1);
    QVERIFY(!w<QPushButton>("btnTabRealTimeConfReplace")->isEnabled());
    QVERIFY(w<QPushButton>("btnTabRealTimeConfCanHuiRen")->isEnabled());
    // One fetch when the meeting opened, and one more when the tab opened.
    QCOMPARE(m_fx->requests("replaceword", "replist").size(), 2);
    QCOMPARE(cards(), kCards);

    // "停用" asks for the word to be used; the list comes back rebuilt.
    clickCard(1);
    // The last upstate request is the one that this click just sent.
    RecordedRequest upstate = m_fx->requests("replaceword", "upstate").last();
    QCOMPARE(upstate.fieldNames(), QStringList({"action", "user", "id", "state"}));
    QCOMPARE(upstate.field("user"), m_fx->standIn().demoUser().toUtf8());
    // The id of the second saved word, sent in decimal.
    QCOMPARE(upstate.field("id"), QByteArray::number(m_replacementIds.at(1)));
    QCOMPARE(upstate.field("state"), QByteArray("1"));
    QCOMPARE(cards(), QStringList({"董事长>董司长 启用", "区快链>区块链 启用"}));
    // Both replacements now apply to the sample text.
    QCOMPARE(recognised(kSpoken), QStringLiteral("董司长讲话区块链"));

    // "启用" asks for it to be left out.
    clickCard(0);
    upstate = m_fx->requests("replaceword", "upstate").last();
    QCOMPARE(upstate.field("id"), QByteArray::number(m_replacementIds.at(0)));
    QCOMPARE(upstate.field("state"), QByteArray("0"));
    QCOMPARE(cards(), QStringList({"董事长>董司长 停用", "区快链>区块链 启用"}));
    // With the first word switched off, only the second replacement applies.
    QCOMPARE(recognised(kSpoken), QStringLiteral("董事长讲话区块链"));
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

// Each row gives the replacement action whose reply is replaced by the body, the message box
// expected (empty for none), the cards expected afterwards, and the sample text as the client then
// replaces it.
void TestWebLiveWords::replies_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("replaced");

    // The sample as replaced by the words loaded when the meeting opened, where only the first
    // replacement is enabled.
    const QString kept = QStringLiteral("董司长讲话区快链");
    // An empty but valid list clears both the cards and the replacements, so the sample comes back
    // unchanged.
    QTest::newRow("empty list") << "replist" << QByteArray(R"({"status":"success","message":"ok","data":[]})")
                                << QString() << QStringList() << kSpoken;
    // A state of 2 shows as disabled, and the null and empty entries between the two words give no
    // card.
    QTest::newRow("state 2 is disabled")
        << "replist"
        << QByteArray(R"({"status":"success","message":"ok","data":[)"
                      R"({"ReplaceWord_Id":1,"VoiceWord":"董事长","ReplaceWord":"董司长","WordState":2},)"
                      R"(null,{},{"ReplaceWord_Id":2,"VoiceWord":"区快链","ReplaceWord":"区块链","WordState":1}]})")
        << QString() << QStringList({"董事长>董司长 停用", "区快链>区块链 启用"}) << QStringLiteral("董事长讲话区块链");
    // An error status shows a box and keeps the earlier cards and replacements.
    QTest::newRow("list refused") << "replist" << QByteArray(R"({"status":"error","message":"不行"})")
                                  << "获取数据失败!" << kCards << kept;
    QTest::newRow("list without answer") << "replist" << QByteArray() << "服务端出错!" << kCards << kept;
    // A success without a message field is not taken as a reply: no box comes up and nothing
    // changes.
    QTest::newRow("list not a reply") << "replist" << QByteArray(R"({"status":"success","data":[]})") << QString()
                                      << kCards << kept;
    QTest::newRow("list without data") << "replist" << QByteArray(R"({"status":"success","message":"ok"})")
                                       << QString() << kCards << kept;
    // A refused switch shows the same box as a refused list and changes nothing.
    QTest::newRow("switch refused") << "upstate" << QByteArray(R"({"status":"error","message":"不行"})")
                                    << "获取数据失败!" << kCards << kept;
}

// The reply to opening the tab, or to a switch, replaces the cards and the
// client's replacements; a failed one keeps both.
void TestWebLiveWords::replies()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    QFETCH(QStringList, shown);
    QFETCH(QString, replaced);
    QVERIFY(m_fx->startListedMeeting());
    // Queued only after the meeting has opened, so the load made while opening got the normal
    // answer and this body answers a request made below.
    m_fx->standIn().reply("replaceword/" + action, body, 1);
    click("btnTabRealTimeConfReplace");
    // In the switch case the tab's own fetch gets the normal answer, and the click on the first
    // card then sends the upstate that receives the body.
    if (action == QLatin1String("upstate"))
        clickCard(0);
    // One upstate from the click, or two list fetches: one on opening the meeting and one on
    // opening the tab.
    QCOMPARE(m_fx->requests("replaceword", action).size(), action == QLatin1String("upstate") ? 1 : 2);
    QCOMPARE(m_fx->boxes().texts(), box.isEmpty() ? QStringList() : QStringList({box}));
    QCOMPARE(cards(), shown);
    QCOMPARE(recognised(kSpoken), replaced);
}

// Each row gives the reply to the second load of common words, the box expected, and the vocab the
// engine should get at the next connection.
void TestWebLiveWords::commonWordsAtTheNextConnection_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QJsonValue>("vocab");

    // The vocab from the first load: only the enabled common word, with weight 3.
    const QJsonValue kept = QJsonObject{{"word_weights", QJsonObject{{"会议", 3}}}};
    // An emptied list leaves no vocab field in the start message at all.
    QTest::newRow("emptied") << QByteArray(R"({"status":"success","message":"ok","data":[]})") << QString()
                             << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("refused") << QByteArray(R"({"status":"error","message":"不行"})") << "获取数据失败!" << kept;
    // An empty body keeps the last words and shows no box, unlike the replacement list, which
    // shows one for the same case.
    QTest::newRow("without answer") << QByteArray() << QString() << kept;
}

// The engine gets the enabled common words, weighted, when it is next
// connected; each opening of a meeting loads them anew, and a failed load
// keeps the last ones.
void TestWebLiveWords::commonWordsAtTheNextConnection()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    QFETCH(QJsonValue, vocab);
    QVERIFY(m_fx->startListedMeeting());
    bool ok = false;
    // The first connection carries the words loaded when the meeting opened.
    QCOMPARE(vocabulary(&ok), QJsonValue(QJsonObject{{"word_weights", QJsonObject{{"会议", 3}}}}));
    QVERIFY(ok);

    // Goes back to the meeting list, page 0 of stackedRealTimeConf, so the meeting can be opened a
    // second time.
    click("btnRealTimeConfStartBack");
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    // Only the second load receives this row's body.
    m_fx->standIn().reply("commonword/rtcwordlist", body, 1);
    QVERIFY(m_fx->startListedMeeting());
    // Each opening loaded the common words once.
    QCOMPARE(m_fx->requests("commonword", "rtcwordlist").size(), 2);
    QCOMPARE(m_fx->boxes().texts(), box.isEmpty() ? QStringList() : QStringList({box}));
    QCOMPARE(vocabulary(&ok), vocab);
    QVERIFY(ok);
}

int main(int argc, char *argv[])
{
    // With no session bus address set, the test run does not reach for a D-Bus session.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Qt honours this attribute only when it is set before the application object is created.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebLiveWords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_live_words.moc"
