// The window against a server that is slow, silent or hostile: every request
// fails within its limit and the window takes input again right after, a
// record is never read after a request that let the list reload, a list page
// shows one page of cards whatever the reply holds, an oversized reply is
// refused, each record editor's recording download is its own, and the
// lists a reply gives whole stop at their bounds.
#include "CMainWnd.h"
#include "InputProbe.h"
#include "MainWndFixture.h"
#include "Public/TolvBase/TolvBase.h"
#include "ReplyBounds.h"
#include "Speech/RecordSpeech.h"
#include "UiHelper.h"
#include "WavBytes.h"
#include "WebPage/PreviewPage.h"
#include "Widget/MulSelectComboBox.h"
#include "common/FileBytes.h"
#include "item/RealTimeConfCanHuiRenListItem.h"
#include "item/RealTimeConfListItem.h"
#include "item/RealTimeConfReplaceListItem.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// The page timeout every test here runs under, set in init before the fixture starts. The timing
// checks below are all measured against it: 90 % of it is 1350 ms, and its half, 750 ms, bounds
// the longest gap between repaints.
constexpr int kLimitMs = 1500;
// Every record, meeting and editor in these tests shares this one id. The saves sent through the
// bridge pass it back unchanged.
const char kNewId[] = "0123456789abcdef0123456789abcdef";

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A successful list reply. When total is left at -1 it takes the count of records actually sent.
// Passing a total apart from the records lets a reply declare the full size of a list, as
// aPageShowsOnePageOfRecords does with 5000.
QByteArray listOf(const QJsonArray &records, int total = -1)
{
    return json({{"status", "success"}, {"message", "ok"}, {"total", total < 0 ? records.size() : total},
                 {"data", records}});
}

// A finished record; a meeting yet to be held with state 0.
QJsonObject record(int id, const QString &voiceName = QString(), int state = 2)
{
    // Each task is named after its id, so record(5) is titled 会议5. That lets a card, or a meeting
    // opened later, be traced back to the record it came from.
    return {{"Task_Id", id}, {"TaskName", QStringLiteral("会议%1").arg(id)}, {"NewId", kNewId},
            {"VoiceName", voiceName}, {"TaskState", state}};
}

// Far more than any meeting or user has, each list in a reply under the
// size cap.
constexpr int kMany = 100000;
// Generous for building a bounded list, even on a busy machine.
constexpr int kQuickMs = 5000;

// The log's one line for a list cut to its bound.
void expectIgnored(const char *list, int bound)
{
    // The pattern is anchored at both ends, so only this exact line matches. For example, ("common
    // words", n) expects "common words: the first n of 100000 listed, the rest ignored". QTest
    // also fails the test if a registered message never arrives, so each call both silences the
    // warning and requires it.
    const QString line = QStringLiteral("^%1: the first %2 of %3 listed, the rest ignored$");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(line.arg(QLatin1String(list)).arg(bound).arg(kMany)));
}

QByteArray info(const QJsonObject &data)
{
    // A successful single-object reply, with no total field, as the info requests return.
    return json({{"status", "success"}, {"message", "ok"}, {"data", data}});
}

// A mono 16 kHz 16-bit recording of `seconds`.
QByteArray recording(double seconds, int level)
{
    // Every sample carries the same level. Two recordings with different seconds or levels
    // therefore differ byte for byte, which lets a test tell a.wav from b.wav by content.
    QByteArray samples;
    // The sample count is 16000 times seconds: recording(2, 1000) holds 32000 samples, or 64000
    // bytes of data.
    for (int i = 0; i < int(16000 * seconds); ++i)
        samples += le16(quint16(level));
    return riffWave(wavChunk("fmt ", wavFormatBody({1, 16000, 16})) + wavChunk("data", samples));
}

enum class Request { ListLoad, RecordOpen, MeetingOpen, RecordDelete, ContentSave, TitleSave };

} // namespace

// Needed so Request can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Request)

class TestMainWndSlowServer : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test. The box and label texts compared below are the Chinese ones.
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();

    void silentServerFailsWithinTheLimit_data();
    void silentServerFailsWithinTheLimit();
    void listReloadDuringAMeetingsRequest();
    void aPageShowsOnePageOfRecords();
    void oversizedReplyIsRefused();
    void recordingDownloadsAreBounded_data();
    void recordingDownloadsAreBounded();
    void aNewEditorsDownloadReplacesTheLastOne();
    void liveListsStopAtTheirBounds();
    void meetingFormListsStopAtTheirBounds();

private:
    // Finds a widget by object name through the fixture. The result is null when no such widget
    // exists.
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    QPushButton *cardButton(const QString &list, int row, const QString &button);
    void serve(const QString &voicePath, const QByteArray &bytes);
    // Lists these fast records and opens the one at `row` in its editor.
    void openFastRecord(const QJsonArray &records, int row, const QJsonObject &details);
    PreviewPage *bridge(const QString &model);
    // The words of the vocabulary the recognition client sends when it next
    // connects to the engine.
    QStringList vocabularySent();
    // The widget of a card of a list.
    template <class T> T *cardAt(const QString &list, int row);

    MainWndFixture *m_fx = nullptr;
    int m_enginePort = -1;
};

void TestMainWndSlowServer::init()
{
    // Set before the fixture starts, so every request the window makes fails after kLimitMs
    // instead of the 30000 ms restored in cleanup.
    TolvBase::setPageTimeout(kLimitMs);
    m_fx = new MainWndFixture({"--engine-port", "0"});
    QVERIFY(m_fx->isReady());
    for (const QString &line : m_fx->standIn().output()) {
        // The prefix is 12 characters long, so a line "engine-port=41234" yields 41234.
        if (line.startsWith(QLatin1String("engine-port=")))
            m_enginePort = line.mid(12).toInt();
    }
    QVERIFY(m_fx->openWindow());
}

void TestMainWndSlowServer::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
    // Puts back the longer limit for whatever runs after this test.
    TolvBase::setPageTimeout(30000);
}

QPushButton *TestMainWndSlowServer::cardButton(const QString &list, int row, const QString &button)
{
    auto *cards = w<QListWidget>(list);
    // Null for a missing list or a row past the last card, for example row 1 of a one-card list.
    if (!cards || row >= cards->count())
        return nullptr;
    // Assumes every row carries a card widget; the button is then looked up by object name within
    // that card.
    return cards->itemWidget(cards->item(row))->findChild<QPushButton *>(button);
}

void TestMainWndSlowServer::serve(const QString &voicePath, const QByteArray &bytes)
{
    const QString path = m_fx->standIn().dataDir() + "/Attachment/" + m_fx->standIn().demoUser() + "/" + voicePath;
    // Creates the parent folder, for example voicefast, before the file is written into it.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(writeFile(path, bytes));
}

void TestMainWndSlowServer::openFastRecord(const QJsonArray &records, int row, const QJsonObject &details)
{
    // Both replies are set before the tab is clicked, so the list and the record's details arrive
    // already scripted.
    m_fx->standIn().reply("voicefast/pagelist", listOf(records));
    QJsonObject data = details;
    // The user name is added to every set of details, keeping the record tied to the demo user
    // whose Attachment folder serve writes into.
    data.insert("UserName", m_fx->standIn().demoUser());
    // The transcript is sent as base64 of a JSON array holding one sentence, 第一句, running from 0
    // to 1000.
    data.insert("Content", QString::fromLatin1(QByteArray(R"([{"result_id":"a1","start_time":0,"end_time":1000,)"
                                                          R"("silence":0,"content":"第一句"}])")
                                                   .toBase64()));
    m_fx->standIn().reply("voicefast/GetInfo", info(data));
    // The tab is clicked only when the list page is not showing or the list is empty. After Back
    // with cards already listed, the cards still showing are reused.
    if (w<QStackedWidget>("stackedVoiceFast")->currentIndex() != 0 || w<QListWidget>("listWidgetVoiceFast")->count() == 0)
        click("btnTabVoiceFast");
    QTRY_COMPARE(w<QListWidget>("listWidgetVoiceFast")->count(), records.size());
    QTest::mouseClick(cardButton("listWidgetVoiceFast", row, "modItemBtn"), Qt::LeftButton);
    // Index 2 of the stack is the record editor, 0 the list.
    QTRY_COMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 2);
}

PreviewPage *TestMainWndSlowServer::bridge(const QString &model)
{
    // Returns the first page whose model matches, or null when none does.
    for (PreviewPage *page : m_fx->window()->findChildren<PreviewPage *>()) {
        if (page->model() == model)
            return page;
    }
    return nullptr;
}

void TestMainWndSlowServer::silentServerFailsWithinTheLimit_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("target");
    QTest::newRow("list page") << Request::ListLoad << "realtimeconf/pagelist";
    QTest::newRow("record for its editor") << Request::RecordOpen << "voicefast/GetInfo";
    QTest::newRow("meeting to record") << Request::MeetingOpen << "realtimeconf/getinfo";
    QTest::newRow("record delete") << Request::RecordDelete << "realtimeconf/DelRecord";
    QTest::newRow("content save") << Request::ContentSave << "voicefast/SaveContent";
    QTest::newRow("title save") << Request::TitleSave << "voicefast/SaveTitle";
}

void TestMainWndSlowServer::silentServerFailsWithinTheLimit()
{
    QFETCH(Request, request);
    QFETCH(QString, target);
    StandIn &standIn = m_fx->standIn();
    const QJsonArray one{record(5, "rec.wav")};
    // Opening or deleting a meeting needs a card in the live list first; state 0 makes it a
    // meeting yet to be held.
    if (request == Request::MeetingOpen || request == Request::RecordDelete) {
        standIn.reply("realtimeconf/pagelist", listOf({record(5, QString(), 0)}));
        click("btnRealTimeConfPageRefresh");
        QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 1);
    } else if (request == Request::RecordOpen) {
        standIn.reply("voicefast/pagelist", listOf(one));
        click("btnTabVoiceFast");
        QTRY_COMPARE(w<QListWidget>("listWidgetVoiceFast")->count(), 1);
    } else if (request == Request::ContentSave || request == Request::TitleSave) {
        // The recording is served so Play becomes enabled. The edit is then marked unchanged-saved
        // as false, so the save request is really sent and Back is refused afterwards.
        serve("voicefast/rec.wav", recording(1, 100));
        openFastRecord(one, 0, {{"NewId", kNewId}, {"VoiceName", "rec.wav"}, {"VoicePath", "voicefast/rec.wav"}});
        QTRY_VERIFY(w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled());
        bridge("voicefast")->setEditChange("voicefast", true);
    }
    // Cleared so that only the box raised by the failing request is checked below.
    m_fx->boxes().clear();
    standIn.script({{"target", target}, {"mode", "noanswer"}});

    // The probe's input is sent 100 ms into the wait, while the action below is still waiting for
    // its reply.
    InputProbe probe(m_fx->window());
    QTimer::singleShot(100, &probe, [&probe] { probe.send(); });
    QElapsedTimer waited;
    waited.start();
    switch (request) {
    case Request::ListLoad:
        click("btnRealTimeConfPageRefresh");
        break;
    case Request::RecordOpen:
        QTest::mouseClick(cardButton("listWidgetVoiceFast", 0, "modItemBtn"), Qt::LeftButton);
        break;
    case Request::MeetingOpen:
        QTest::mouseClick(cardButton("listWidgetRealTimeConf", 0, "startItemBtn"), Qt::LeftButton);
        break;
    case Request::RecordDelete:
        QTest::mouseClick(cardButton("listWidgetRealTimeConf", 0, "delItemBtn"), Qt::LeftButton);
        break;
    case Request::ContentSave:
        bridge("voicefast")->saveContent("voicefast", kNewId, "[]", "[]");
        break;
    case Request::TitleSave:
        bridge("voicefast")->saveEditTitle("voicefast", kNewId, QStringLiteral("新标题"));
        break;
    }
    // Read as soon as the action's call returns, so it measures how long that call lasted before
    // the request failed.
    const qint64 failedAfter = waited.elapsed();
    // The limit's timer may fire a little early (coarse timers: 5 %).
    QVERIFY2(failedAfter >= kLimitMs * 9 / 10, qPrintable(QString::number(failedAfter)));
    // Must be under 6500 ms, the limit plus 5 s for a busy machine.
    QVERIFY2(failedAfter < kLimitMs + 5000, qPrintable(QString::number(failedAfter)));
    QVERIFY(m_fx->boxes().texts().contains(QStringLiteral("服务端出错!")));

    // The click and the key sent during the wait arrive once it is over; the
    // window went on repainting meanwhile.
    QTRY_VERIFY(probe.inputArrived());
    probe.stop();
    // The longest repaint gap must stay under 750 ms, so the window kept drawing while it waited.
    QVERIFY2(probe.longestPaintGapMs() < kLimitMs / 2, qPrintable(QString::number(probe.longestPaintGapMs())));

    if (request == Request::ContentSave) {
        // The edit is still unsaved: Back is refused.
        m_fx->boxes().clear();
        click("btnVoiceFastModifyBack");
        // The failed save left the edit unsaved, so Back shows exactly this one box and the editor
        // stays open.
        QCOMPARE(m_fx->boxes().texts(), QStringList({"请先保存内容"}));
        QCOMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 2);
    }
    // Drops this row's scripts and replies.
    standIn.reset();
}

void TestMainWndSlowServer::listReloadDuringAMeetingsRequest()
{
    StandIn &standIn = m_fx->standIn();
    // A single meeting with id 11. The pointer to its card is kept so the card can be compared
    // after the reload.
    standIn.reply("realtimeconf/pagelist", listOf({record(11, QString(), 0)}));
    click("btnRealTimeConfPageRefresh");
    QListWidget *list = w<QListWidget>("listWidgetRealTimeConf");
    QTRY_COMPARE(list->count(), 1);
    auto *card = qobject_cast<RealTimeConfListItem *>(list->itemWidget(list->item(0)));
    QVERIFY(card);

    // The meeting's details come late; meanwhile something reloads the list,
    // whose only record is now another one.
    standIn.script({{"target", "realtimeconf/getinfo"}, {"mode", "delay"}, {"delayMs", 1000},
                    {"body", QString::fromUtf8(info({{"TaskName", "会议11"}, {"VoiceName", ""}}))}});
    bool reloaded = false;
    // Fires at 200 ms, inside the click's 1000 ms wait. It makes the list's only record id 22 and
    // reloads the list through the window's refresh slot.
    QTimer::singleShot(200, m_fx->window(), [&] {
        standIn.reply("realtimeconf/pagelist", listOf({record(22, QString(), 0)}));
        QMetaObject::invokeMethod(m_fx->window(), "slot_RealTimeConf_refresh");
        reloaded = true;
    });
    QTest::mouseClick(cardButton("listWidgetRealTimeConf", 0, "startItemBtn"), Qt::LeftButton);
    // True only if the reload ran before the click returned, that is, during the request.
    QVERIFY(reloaded);

    // The record the card held is gone; the meeting opened is the one asked for.
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 2);
    // The request still asked for task 11, the id the clicked card held.
    QCOMPARE(m_fx->requests("realtimeconf", "getinfo").value(0).field("taskid"), QByteArray("11"));
    QCOMPARE(list->count(), 1);
    auto *now = qobject_cast<RealTimeConfListItem *>(list->itemWidget(list->item(0)));
    // The reload replaced the card, so the old card pointer is no longer in the list.
    QVERIFY(now && now != card);
    // The meeting's recording path is named after task 11, not 22, so the opened meeting is still
    // the one asked for.
    QVERIFY2(bridge("realtimeconfstart")->path().endsWith("/11.wav"), qPrintable(bridge("realtimeconfstart")->path()));
    // No box was shown at any point.
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestMainWndSlowServer::aPageShowsOnePageOfRecords()
{
    QJsonArray many;
    // 5000 records, far more than a page, all sent in one reply.
    for (int id = 1; id <= 5000; ++id)
        many.append(record(id));
    m_fx->standIn().reply("realtimeconf/pagelist", listOf(many, 5000));
    click("btnRealTimeConfPageRefresh");
    QListWidget *list = w<QListWidget>("listWidgetRealTimeConf");
    // Only 8 cards are shown. With the declared total of 5000 at 8 a page, the label reads 1/625.
    QTRY_COMPARE(list->count(), 8);
    QCOMPARE(w<QLabel>("labRealTimeConfPage")->text(), QStringLiteral("1/625"));
    // The eighth card, row 7, is a real meeting card.
    auto *last = qobject_cast<RealTimeConfListItem *>(list->itemWidget(list->item(7)));
    QVERIFY(last);
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestMainWndSlowServer::oversizedReplyIsRefused()
{
    // A list reply far past any real one, declared or sent without a length.
    m_fx->standIn().script({{"target", "realtimeconf/pagelist"}, {"mode", "huge"},
                            {"body", R"({"status":"success","message":"ok","total":1,"data":[)"},
                            {"size", double(TolvBase::replyCap() + 4 * 1024 * 1024)}});
    m_fx->boxes().clear();
    click("btnRealTimeConfPageRefresh");
    // Checked straight after the click: by the time the click returns, the reply has been refused
    // and the error box shown.
    QCOMPARE(m_fx->boxes().texts(), QStringList({"服务端出错!"}));
    // No cards are built from any part of the refused reply.
    QCOMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 0);
}

void TestMainWndSlowServer::recordingDownloadsAreBounded_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("declaredSize");
    // Sends a little and then nothing: the stall limit ends it.
    QTest::newRow("stalled") << 1000.0 << 100000.0;
    // Declares more than any disk holds: refused before anything is written.
    QTest::newRow("larger than the free disk") << 0.0 << 1e15;
}

void TestMainWndSlowServer::recordingDownloadsAreBounded()
{
    QFETCH(double, size);
    QFETCH(double, declaredSize);
    // The download is answered with a body beginning with RIFF, then sent and declared as this row
    // gives.
    m_fx->standIn().script({{"target", "attachment"}, {"mode", "huge"}, {"body", "RIFF"}, {"size", size},
                            {"declaredSize", declaredSize}});
    openFastRecord({record(5, "rec.wav")}, 0, {{"NewId", kNewId}, {"VoiceName", "rec.wav"}, {"VoicePath", "voicefast/rec.wav"}});
    QLabel *tip = w<QLabel>("labVoiceFastModifyTaskTip");
    // Allows the limit plus 5 s before the tip must report the failed download.
    QTRY_COMPARE_WITH_TIMEOUT(tip->text(), QStringLiteral("录音下载失败"), kLimitMs + 5000);
    QTRY_VERIFY(!m_fx->window()->loadingLayer()->isVisible());
    // No partial recording is left in the download folder.
    QCOMPARE(QDir(m_fx->workDir().path() + "/data/voicefast").entryList(QDir::Files), QStringList());
    // Play stays disabled, since no recording was loaded.
    QVERIFY(!w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled());
    // The transcript stays open for work.
    QCOMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 2);
    m_fx->standIn().reset();
}

void TestMainWndSlowServer::aNewEditorsDownloadReplacesTheLastOne()
{
    // Different lengths and levels make the two files differ byte for byte, so the file kept can
    // be told apart.
    const QByteArray first = recording(2, 1000);
    const QByteArray second = recording(1, 2000);
    serve("voicefast/a.wav", first);
    serve("voicefast/b.wav", second);
    const QJsonArray records{record(1, "a.wav"), record(2, "b.wav")};

    // Both recordings are slow to come (within the limit); the user opens A,
    // goes back and opens B while A's is still on its way.
    TolvBase::setPageTimeout(20000);
    // Both of the next two attachment requests, A's and B's, are delayed.
    m_fx->standIn().script({{"target", "attachment"}, {"mode", "delay"}, {"delayMs", 2000}, {"times", 2}});
    openFastRecord(records, 0, {{"NewId", kNewId}, {"VoiceName", "a.wav"}, {"VoicePath", "voicefast/a.wav"}});
    // Waits until A's download has reached the server before leaving the editor.
    QTRY_COMPARE(m_fx->standIn().requests("/Attachment/demouser/voicefast/a.wav").size(), 1);
    // Back is allowed, since nothing in A's editor was changed.
    click("btnVoiceFastModifyBack");
    QCOMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 0);
    openFastRecord(records, 1, {{"NewId", kNewId}, {"VoiceName", "b.wav"}, {"VoicePath", "voicefast/b.wav"}});
    // B's request may not have been sent yet, hence at most one.
    QVERIFY(m_fx->standIn().requests("/Attachment/demouser/voicefast/b.wav").size() <= 1);

    // B's recording loads, whatever became of A's.
    const QString folder = m_fx->workDir().path() + "/data/voicefast/";
    // Waits up to 10 s, long enough to cover the 2000 ms delay with margin.
    QTRY_VERIFY_WITH_TIMEOUT(w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled(), 10000);
    QCOMPARE(readFile(folder + "b.wav"), second);
    // Only b.wav is left in the folder; no a.wav remains.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"b.wav"}));
    QCOMPARE(w<QLabel>("labVoiceFastModifyTaskTip")->text(), QString());
    // The player points at B's file.
    QCOMPARE(m_fx->window()->mediaPlayer().media().request().url(), QUrl::fromLocalFile(folder + "b.wav"));
}

QStringList TestMainWndSlowServer::vocabularySent()
{
    RecordSpeech *client = m_fx->window()->recordSpeech();
    client->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(m_enginePort));
    client->createDataRecvWS();
    QJsonObject start;
    QTest::qWaitFor(
        [&] {
            for (const QJsonValue &frame : QJsonDocument::fromJson(m_fx->standIn().control("engine-frames")).array()) {
                const QJsonObject message =
                    QJsonDocument::fromJson(frame.toObject().value("text").toString().toUtf8()).object();
                if (message.value("header").toObject().value("name") == QLatin1String("StartTranscription"))
                    start = message;
            }
            return !start.isEmpty();
        },
        10000);
    // Stops the recording, so the connection made here does not outlive the check.
    client->stopSpeechRecord();
    // The words are the keys of word_weights. The list is empty if no start message arrived in
    // time.
    return start.value("payload").toObject().value("vocab").toObject().value("word_weights").toObject().keys();
}

template <class T> T *TestMainWndSlowServer::cardAt(const QString &list, int row)
{
    auto *cards = w<QListWidget>(list);
    // Null for a row past the last card, or for a card of another type.
    return row < cards->count() ? qobject_cast<T *>(cards->itemWidget(cards->item(row))) : nullptr;
}

void TestMainWndSlowServer::liveListsStopAtTheirBounds()
{
    QJsonArray participants;
    QJsonArray signIns;
    QJsonArray replacements;
    QJsonArray commonWords;
    // Each of the four lists gets kMany entries, far past any bound.
    for (int i = 1; i <= kMany; ++i) {
        participants.append(QJsonObject{{"CanHuiRen_Id", i}, {"TrueName", QStringLiteral("人%1").arg(i)}});
        // The first participants' good sign-ins come last.
        signIns.prepend(QJsonObject{{"CanHuiRenId", i}, {"Score", 0.9}});
        // Word i maps <i> to [i], so a rewritten text shows which words were applied.
        replacements.append(QJsonObject{{"ReplaceWord_Id", i},
                                        {"VoiceWord", QStringLiteral("<%1>").arg(i)},
                                        {"ReplaceWord", QStringLiteral("[%1]").arg(i)},
                                        {"WordState", 1}});
        commonWords.append(QJsonObject{{"VobWord", QStringLiteral("词%1").arg(i)}, {"WordWeights", "三级"}});
    }
    StandIn &standIn = m_fx->standIn();
    standIn.reply("realtimeconf/pagelist", listOf({record(5, QString(), 0)}));
    // The sign-ins travel as a compact JSON string inside the meeting's details.
    standIn.reply("realtimeconf/getinfo",
                  info({{"Task_Id", 5}, {"NewId", kNewId}, {"TaskName", "会议5"}, {"VoiceName", ""},
                        {"CanHuiRen", "所有人"},
                        {"CanHuiQiandao", QString::fromUtf8(QJsonDocument(signIns).toJson(QJsonDocument::Compact))}}));
    standIn.reply("canhuiren/getseledlist", listOf(participants));
    standIn.reply("replaceword/replist", listOf(replacements));
    standIn.reply("commonword/rtcwordlist", listOf(commonWords));
    click("btnRealTimeConfPageRefresh");
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 1);

    // Registered before the meeting starts, since starting it is what loads the three lists and
    // logs the cuts.
    expectIgnored("meeting participants", ReplyBounds::kMeetingParticipants);
    expectIgnored("replacement words", ReplyBounds::kReplacementWords);
    expectIgnored("common words", ReplyBounds::kCommonWords);
    QVERIFY(m_fx->startListedMeeting());

    // The first participants, in order, with what their sign-ins say.
    const QString people = QStringLiteral("listRealTimeConfCanHuiRenList");
    // Exactly the bound's count of participants is listed.
    QCOMPARE(w<QListWidget>(people)->count(), ReplyBounds::kMeetingParticipants);
    // The last card kept belongs to participant kMeetingParticipants, so the kept participants are
    // the first ones, in order.
    const auto *last = cardAt<RealTimeConfCanHuiRenListItem>(people, ReplyBounds::kMeetingParticipants - 1);
    QVERIFY(last);
    QCOMPARE(last->findChild<QLabel *>("labTrueName")->text(),
             QStringLiteral("人%1").arg(ReplyBounds::kMeetingParticipants));
    QCOMPARE(last->findChild<QPushButton *>("checkedItemBtn")->text(), QStringLiteral("已签"));

    // The first replacement words, shown and applied; the rest neither.
    const QString words = QStringLiteral("listRealTimeConfReplaceWord");
    const int n = ReplyBounds::kReplacementWords;
    QCOMPARE(w<QListWidget>(words)->count(), n);
    QVERIFY(cardAt<RealTimeConfReplaceListItem>(words, n - 1));
    // For a bound n, the text <1><n><n+1> becomes [1][n]<n+1>. Words 1 and n are replaced; word
    // n+1, past the bound, is left as it was.
    QCOMPARE(m_fx->window()->recordSpeech()->replaceContent(QStringLiteral("<1><%1><%2>").arg(n).arg(n + 1)),
             QStringLiteral("[1][%1]<%2>").arg(n).arg(n + 1));

    // The first common words go to the engine.
    const QStringList vocabulary = vocabularySent();
    // Only the bound's count of common words is sent to the engine.
    QCOMPARE(vocabulary.size(), ReplyBounds::kCommonWords);
    QVERIFY(vocabulary.contains(QStringLiteral("词%1").arg(ReplyBounds::kCommonWords)));

    // Each tab rebuilds its cards, now on show, in a moment: without the
    // bounds it would take minutes.
    struct Tab
    {
        QString button;
        QString list;
        const char *logged;
        int bound;
    };
    // Each tab click rebuilds its list and logs the cut again, so the warning is expected anew for
    // each tab.
    for (const Tab &tab : {Tab{"btnTabRealTimeConfReplace", words, "replacement words", n},
                           Tab{"btnTabRealTimeConfCanHuiRen", people, "meeting participants",
                               ReplyBounds::kMeetingParticipants}}) {
        expectIgnored(tab.logged, tab.bound);
        QElapsedTimer building;
        building.start();
        click(tab.button);
        // The rebuild must finish in under 5000 ms.
        QVERIFY2(building.elapsed() < kQuickMs, qPrintable(QString::number(building.elapsed())));
        QVERIFY(w<QListWidget>(tab.list)->isVisible());
        QCOMPARE(w<QListWidget>(tab.list)->count(), tab.bound);
    }
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestMainWndSlowServer::meetingFormListsStopAtTheirBounds()
{
    QJsonArray models;
    QJsonArray people;
    QStringList everyone;
    for (int i = 1; i <= kMany; ++i) {
        // Every model shares kNewId; only the names differ.
        models.append(QJsonObject{{"TxtName", QStringLiteral("模型%1").arg(i)}, {"NewId", kNewId}});
        people.append(QJsonObject{{"TrueName", QStringLiteral("人%1").arg(i)}});
        // Holds the names of all kMany people, for the meeting below to name.
        everyone << QStringLiteral("人%1").arg(i);
    }
    StandIn &standIn = m_fx->standIn();
    standIn.reply("realtimeconf/pagelist", listOf({record(5, QString(), 0)}));
    // A meeting that names everyone.
    standIn.reply("realtimeconf/getinfo",
                  info({{"Task_Id", 5}, {"TaskName", "会议5"}, {"CanHuiRen", everyone.join(',')}}));
    standIn.reply("txttrain/getmodel", listOf(models));
    standIn.reply("canhuiren/getcombolist", listOf(people));
    click("btnRealTimeConfPageRefresh");
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 1);

    // Registered before the click that opens the meeting form, which is what loads the two lists.
    expectIgnored("language models", ReplyBounds::kLanguageModels);
    expectIgnored("meeting form participants", ReplyBounds::kParticipantDirectory);
    QElapsedTimer opening;
    opening.start();
    // The meeting's modItemBtn opens the form, page 1 of the stack.
    QTest::mouseClick(cardButton("listWidgetRealTimeConf", 0, "modItemBtn"), Qt::LeftButton);
    // The form must open in under 5000 ms.
    QVERIFY2(opening.elapsed() < kQuickMs, qPrintable(QString::number(opening.elapsed())));
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 1);

    auto *modelBox = w<QComboBox>("txtModelName");
    // The count is one more than the bound, so the last model, at index kLanguageModels, is 模型
    // followed by the bound.
    QCOMPARE(modelBox->count(), 1 + ReplyBounds::kLanguageModels);
    QCOMPARE(modelBox->itemText(ReplyBounds::kLanguageModels),
             QStringLiteral("模型%1").arg(ReplyBounds::kLanguageModels));
    // Every participant listed is ticked.
    auto *participantBox = w<MulSelectComboBox>("txtCanHuiRen");
    QCOMPARE(participantBox->count(), ReplyBounds::kParticipantDirectory);
    // Exactly the first bound names are ticked; the names beyond the directory's bound are not.
    QCOMPARE(participantBox->currentText(), everyone.mid(0, ReplyBounds::kParticipantDirectory));
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

int main(int argc, char *argv[])
{
    // Removed before the application starts, so the test does not use any session bus that may be
    // running.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Set before the QApplication is constructed, as Qt requires for this attribute.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndSlowServer test;
    // Runs the private slots in declaration order, with init and cleanup around each.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_slowserver.moc"
