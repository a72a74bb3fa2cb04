// The live meeting's participants through the window: a meeting opened from
// its card lists the participants it names; a participant checks in by
// voice on the sound server's pipe microphone (record, stop with the button
// or at the time limit, cancel), the sample goes up and is registered, a
// failed score is reported, and the cards show who has signed in; the
// select button hands the name to the live editor page.
#include "CMainWnd.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "MainWndFixture.h"
#include "MicrophonePipe.h"
#include "Speech/RecordPlayer.h"
#include "UiHelper.h"
#include "WebPage/PreviewPage.h"
#include "WebPageDriver.h"
#include "item/RealTimeConfCanHuiRenListItem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

namespace {

const int kMeetingId = 42;
const QString kMeetingNewId = QStringLiteral("fedcba9876543210fedcba9876543210");
const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject participant(int id, const QString &newId, const QString &name, int trainState)
{
    return {{"CanHuiRen_Id", id}, {"NewId", newId},          {"TrueName", name},
            {"RegVoice", ""},      {"TrainState", trainState}, {"CreateDate", 1700000000}};
}

// A check-in registration as the server answers it: the meeting's sign-in
// records and the sample's score.
QByteArray checkInReply(const QString &records, double score)
{
    return json({{"status", "success"}, {"message", records}, {"score", score}});
}

} // namespace

class TestWebLiveCanHuiRen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void checkInRecordsUploadsAndRegisters();
    void registrationFollowUp();
    void recordingToTheLimitGoesUp();
    void cancelUploadsNothing();
    void selectAndSidePanel();
    void refusedParticipantId();
    void signInStates_data();
    void signInStates();
    void meetingWithoutParticipantsShowsNone();

private:
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    // Scripts the real-time list with meeting 42 naming `canHuiRen`, with
    // `signIns` as its sign-in records, and opens the window.
    bool openWindow(const QString &canHuiRen, const QString &signIns, const QJsonArray &listed,
                    const QByteArray &transcript = QByteArray());
    QListWidget *cardList() { return w<QListWidget>("listRealTimeConfCanHuiRenList"); }
    RealTimeConfCanHuiRenListItem *card(int row);
    // Each card as "name enrolment sign-in".
    QStringList cards();
    void press(int row, const QString &button);
    RecordPlayer *recorder() { return m_fx->window()->findChild<RecordPlayer *>("rtcCanHuiRenRecorder"); }
    bool panelShown() { return w<QWidget>("ververRtcCanHuiRenCheckedWidget")->isVisible(); }
    // Starts a recording with the recorder button and feeds it `ms` of tone.
    void record(int ms);
    QString sampleOf(int participantId, const QString &newId)
    {
        return QDir::current().filePath(
            QStringLiteral("data/canhuiren/%1_%2_%3.wav").arg(kMeetingId).arg(participantId).arg(newId));
    }

    // The usual umask: what is not made owner-only is readable by all.
    const Umask m_umask{022};
    MicrophonePipe m_mic;
    QString m_noMic;
    MainWndFixture *m_fx = nullptr;
};

void TestWebLiveCanHuiRen::initTestCase()
{
    UiHelper::SetChinese();
    m_noMic = m_mic.open();
}

void TestWebLiveCanHuiRen::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
}

void TestWebLiveCanHuiRen::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

bool TestWebLiveCanHuiRen::openWindow(const QString &canHuiRen, const QString &signIns, const QJsonArray &listed,
                                      const QByteArray &transcript)
{
    m_fx->standIn().reply("realtimeconf/pagelist",
                          json({{"status", "success"},
                                {"message", "ok"},
                                {"total", 1},
                                {"data", QJsonArray{QJsonObject{{"Task_Id", kMeetingId},
                                                                {"NewId", kMeetingNewId},
                                                                {"TaskName", "周例会"},
                                                                {"CanHuiRen", canHuiRen},
                                                                {"TaskState", 0}}}}}));
    m_fx->standIn().reply("realtimeconf/getinfo", json({{"status", "success"},
                                                        {"message", "ok"},
                                                        {"data", QJsonObject{{"Task_Id", kMeetingId},
                                                                             {"NewId", kMeetingNewId},
                                                                             {"TaskName", "周例会"},
                                                                             {"VoiceName", ""},
                                                                             {"CanHuiRen", canHuiRen},
                                                                             {"CanHuiQiandao", signIns},
                                                                             {"Content", QString::fromLatin1(
                                                                                             transcript.toBase64())}}}}));
    m_fx->standIn().reply("canhuiren/getseledlist",
                          json({{"status", "success"}, {"message", "ok"}, {"data", listed}}));
    return m_fx->openWindow();
}

RealTimeConfCanHuiRenListItem *TestWebLiveCanHuiRen::card(int row)
{
    return qobject_cast<RealTimeConfCanHuiRenListItem *>(cardList()->itemWidget(cardList()->item(row)));
}

QStringList TestWebLiveCanHuiRen::cards()
{
    QStringList shown;
    for (int row = 0; row < cardList()->count(); ++row) {
        RealTimeConfCanHuiRenListItem *c = card(row);
        shown << (c ? QStringLiteral("%1 %2 %3")
                          .arg(c->findChild<QLabel *>("labTrueName")->text(),
                               c->findChild<QLabel *>("btnTrainState")->text(),
                               c->findChild<QPushButton *>("checkedItemBtn")->text())
                    : QStringLiteral("(no card)"));
    }
    return shown;
}

void TestWebLiveCanHuiRen::press(int row, const QString &button)
{
    QTest::mouseClick(card(row)->findChild<QPushButton *>(button), Qt::LeftButton);
}

void TestWebLiveCanHuiRen::record(int ms)
{
    click("btnRtcCanHuiRenCheckedRecorder");
    QTRY_COMPARE(recorder()->getRecordState(), QAudio::ActiveState);
    QVERIFY(w<QPushButton>("btnRtcCanHuiRenCheckedRecorder")->styleSheet().contains("stop_normal.png"));
    QCOMPARE(m_mic.write(MicrophonePipe::tone(ms)), qint64(ms * 32));
}

void TestWebLiveCanHuiRen::checkInRecordsUploadsAndRegisters()
{
    if (!m_noMic.isEmpty())
        QSKIP(qPrintable(m_noMic));
    QVERIFY(openWindow("赵敏，钱坤", "",
                       {participant(7, kNewId, "赵敏", 1), participant(9, QString(32, 'e'), "钱坤", 0)}));
    QVERIFY(m_fx->startListedMeeting());
    const RecordedRequest list = m_fx->requests("canhuiren", "getseledlist").last();
    QCOMPARE(list.fieldNames(), QStringList({"action", "user", "canhuiren"}));
    QCOMPARE(QString::fromUtf8(list.field("user")), m_fx->standIn().demoUser());
    QCOMPARE(QString::fromUtf8(list.field("canhuiren")), QStringLiteral("赵敏，钱坤"));
    QCOMPARE(cards(), QStringList({"赵敏 注册成功 签到", "钱坤 等待训练 签到"}));
    QCOMPARE(cardList()->item(0)->sizeHint(), QSize(110, 130));
    QVERIFY(!w<QPushButton>("btnTabRealTimeConfCanHuiRen")->isEnabled());
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConfMrWidRep")->currentIndex(), 0);

    // A sample stopped with the button. The samples' folder is as an earlier
    // version left it, open to all.
    const QString sample = sampleOf(7, kNewId);
    QVERIFY(QDir().mkpath(QFileInfo(sample).absolutePath()));
    QVERIFY(writeFile(sample, "an earlier try"));
    QCOMPARE(modeOf(QFileInfo(sample).absolutePath()), 0755);
    press(0, "checkedItemBtn");
    QVERIFY(panelShown());
    QVERIFY(!cardList()->isVisible());
    QVERIFY(!QFile::exists(sample)); // an old sample of the same check-in goes first
    QSignalSpy completed(&m_fx->window()->uploadVoice(), &UploadVoiceThread::sign_sendCompelete);
    record(1000);
    QTRY_VERIFY(w<QLabel>("labRtcCanHuiRenRecordRemain")->text().contains(QRegularExpression("^[12]\\d秒$")));
    QTRY_COMPARE(QFileInfo(sample + ".pcm").size(), qint64(1000 * 32));
    click("btnRtcCanHuiRenCheckedRecorder");
    QVERIFY(!panelShown());
    QVERIFY(cardList()->isVisible());
    QCOMPARE(w<QLabel>("labRtcCanHuiRenRecordRemain")->text(), QString());
    QVERIFY(w<QPushButton>("btnRtcCanHuiRenCheckedRecorder")->styleSheet().contains("record_normal.png"));
    QCOMPARE(QFileInfo(sample).size(), qint64(44 + 1000 * 32));

    // It goes up under the meeting's task id and is registered for the participant.
    QVERIFY(completed.wait(10000));
    bool finished = false;
    for (const RecordedRequest &r : m_fx->requests("uploadvoice"))
        finished = finished || (r.field("isUploaded") == "true" && r.field("path") == "canhuiqiandao");
    QVERIFY(finished);
    QVERIFY(m_fx->waitForRequests("canhuiren", "uploadqiandao", 1));
    const RecordedRequest registration = m_fx->requests("canhuiren", "uploadqiandao").first();
    QCOMPARE(registration.fieldNames(), QStringList({"username", "userid", "serial", "newid", "taskname", "modelname",
                                                     "modelnewid", "filename", "action"}));
    QCOMPARE(registration.field("newid"), QByteArray("42"));
    QCOMPARE(registration.field("taskname"), QByteArray("7"));
    QCOMPARE(registration.field("filename"), QByteArray("42.wav"));
    QCOMPARE(registration.field("action"), QByteArray("uploadqiandao"));
    // The sample and the upload's copy of it are the user's alone, and so
    // are their folders.
    QCOMPARE(notOwnerOnly(m_fx->workDir().filePath("data")), QString());
}

// What a registration's reply does: the meeting's sign-in records replace
// the page's, a low score is reported, and the cards follow the records.
void TestWebLiveCanHuiRen::registrationFollowUp()
{
    QVERIFY(openWindow("赵敏", "", {participant(7, kNewId, "赵敏", 1)}));
    QVERIFY(m_fx->startListedMeeting());
    UploadVoiceThread &worker = m_fx->window()->uploadVoice();
    auto complete = [&worker] {
        emit worker.sign_sendCompelete("42", "7", "", "", "", "", "", "", "42.wav", "canhuiqiandao");
    };
    m_fx->standIn().reply("canhuiren/uploadqiandao", checkInReply(R"([{"CanHuiRenId":7,"Score":0.5}])", 0.5), 1);
    complete();
    QCOMPARE(m_fx->boxes().texts(), QStringList({"签到失败:0.5"}));
    QCOMPARE(cards(), QStringList({"赵敏 注册成功 签到"}));
    QVERIFY(!m_fx->window()->loadingLayer()->isVisible());

    // A later good try signs the participant in, though the first failed.
    m_fx->standIn().reply("canhuiren/uploadqiandao",
                          checkInReply(R"([{"CanHuiRenId":7,"Score":0.5},{"CanHuiRenId":7,"Score":0.9}])", 0.9), 1);
    complete();
    QCOMPARE(cards(), QStringList({"赵敏 注册成功 已签"}));
    QCOMPARE(card(0)->findChild<QPushButton *>("checkedItemBtn")->toolTip(), QStringLiteral("参会人已签到"));

    // A score that is no number counts as 0; the records still count.
    m_fx->standIn().reply("canhuiren/uploadqiandao",
                          json({{"status", "success"}, {"message", R"([{"CanHuiRenId":7,"Score":0.6}])"}, {"score", "0.9"}}),
                          1);
    complete();
    QCOMPARE(m_fx->boxes().texts(), QStringList({"签到失败:0.5", "签到失败:0"}));
    QCOMPARE(cards(), QStringList({"赵敏 注册成功 已签"}));
    QCOMPARE(m_fx->requests("canhuiren", "uploadqiandao").size(), 3);
}

// A recording that reaches the time limit (shortened here) goes up without
// a second click.
void TestWebLiveCanHuiRen::recordingToTheLimitGoesUp()
{
    if (!m_noMic.isEmpty())
        QSKIP(qPrintable(m_noMic));
    QVERIFY(openWindow("赵敏", "", {participant(7, kNewId, "赵敏", 1)}));
    QVERIFY(m_fx->startListedMeeting());
    recorder()->setRecordMaxTime(800);
    press(0, "checkedItemBtn");
    UploadVoiceThread &worker = m_fx->window()->uploadVoice();
    QSignalSpy completed(&worker, &UploadVoiceThread::sign_sendCompelete);
    QSignalSpy failed(&worker, &UploadVoiceThread::sign_sendMessage);
    record(400);
    QTRY_VERIFY_WITH_TIMEOUT(!panelShown(), 10000);
    QCOMPARE(recorder()->getRecordState(), QAudio::IdleState);
    QVERIFY(cardList()->isVisible());
    QCOMPARE(w<QLabel>("labRtcCanHuiRenRecordRemain")->text(), QString());
    QVERIFY(QFileInfo(sampleOf(7, kNewId)).size() >= 44 + 400 * 32);
    // The worker has the sample: it ends in a completion or a failure report.
    QTRY_VERIFY_WITH_TIMEOUT(completed.count() + failed.count() == 1, 10000);
}

void TestWebLiveCanHuiRen::cancelUploadsNothing()
{
    if (!m_noMic.isEmpty())
        QSKIP(qPrintable(m_noMic));
    QVERIFY(openWindow("赵敏", "", {participant(7, kNewId, "赵敏", 1)}));
    QVERIFY(m_fx->startListedMeeting());
    press(0, "checkedItemBtn");
    record(600);
    const QString sample = sampleOf(7, kNewId);
    QTRY_COMPARE(QFileInfo(sample + ".pcm").size(), qint64(600 * 32));

    // Declined, the recording goes on; confirmed, it ends and is thrown away.
    m_fx->boxes().queueAnswer(0);
    click("btnRtcCanHuiRenRecordCancel");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"确定取消本次签到吗?"}));
    QVERIFY(panelShown());
    QCOMPARE(recorder()->getRecordState(), QAudio::ActiveState);
    click("btnRtcCanHuiRenRecordCancel");
    QVERIFY(!panelShown());
    QVERIFY(cardList()->isVisible());
    QCOMPARE(recorder()->getRecordState(), QAudio::IdleState);
    QVERIFY(!QFile::exists(sample));
    QVERIFY(!QFile::exists(sample + ".pcm"));
    QVERIFY(w<QPushButton>("btnRtcCanHuiRenCheckedRecorder")->styleSheet().contains("record_normal.png"));
    QCOMPARE(w<QLabel>("labRtcCanHuiRenRecordRemain")->text(), QString());
    QVERIFY(m_fx->requests("uploadvoice").isEmpty());
    QVERIFY(m_fx->requests("canhuiren", "uploadqiandao").isEmpty());
}

// The select button puts the participant's name before the paragraph
// marked in the live editor page; the side panel hides and shows again.
void TestWebLiveCanHuiRen::selectAndSidePanel()
{
    const QByteArray transcript = R"([{"result_id":"a0","content":"张三：大家好","start_time":0,"end_time":1000,"silence":0}])";
    QVERIFY(openWindow("赵敏", "", {participant(7, kNewId, "赵敏", 1)}, transcript));
    QVERIFY(m_fx->startListedMeeting());
    auto *view = w<QWebEngineView>("txtRealTimeConfStartPreview");
    auto *bridge = qobject_cast<PreviewPage *>(view->page()->webChannel()->registeredObjects().value("webobj"));
    QVERIFY(bridge);
    WebPageDriver page(view, bridge,
                       "function text(i) { return document.querySelectorAll('.main-content .content-text')[i]; }");
    QVERIFY(page.settle("click(text(0))"));
    QSignalSpy speaker(bridge, &PreviewPage::setContentSpeakered);
    press(0, "selectedItemBtn");
    QCOMPARE(speaker.count(), 1);
    QVERIFY(page.settleSignals("playNexted", [bridge] { emit bridge->playNexted(); }));
    QCOMPARE(page.js("return shown(text(0))").toString(), QStringLiteral("赵敏：大家好"));

    QWidget *panel = w<QWidget>("verStartPageRealTimeConfMrWid");
    QVERIFY(panel->isVisible());
    click("btnRealTimeConfStartDisRep");
    QVERIFY(!panel->isVisible());
    QCOMPARE(w<QPushButton>("btnRealTimeConfStartDisRep")->text(), QStringLiteral("显示"));
    click("btnRealTimeConfStartDisRep");
    QVERIFY(panel->isVisible());
    QCOMPARE(w<QPushButton>("btnRealTimeConfStartDisRep")->text(), QStringLiteral("隐藏"));
}

// The participant's id from the server becomes part of a file name: anything
// but a plain id is refused before a panel or a file is made.
void TestWebLiveCanHuiRen::refusedParticipantId()
{
    QVERIFY(openWindow("赵敏", "", {participant(7, "../../config", "赵敏", 1)}));
    QVERIFY(m_fx->startListedMeeting());
    press(0, "checkedItemBtn");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"参会人编号无效，无法签到"}));
    QVERIFY(!panelShown());
    QVERIFY(cardList()->isVisible());
    click("btnRtcCanHuiRenCheckedRecorder"); // hidden to the user; nothing to record into even so
    QCOMPARE(recorder()->getRecordState(), QAudio::IdleState);
    QVERIFY(QDir("data/canhuiren").entryList(QDir::Files).isEmpty());
}

// Who has signed in, from the meeting's sign-in records, as the cards show
// it: each participant of the first row stands for one case.
void TestWebLiveCanHuiRen::signInStates_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QStringList>("shown");
    const QStringList nobody{"赵敏 注册成功 签到", "钱坤 注册失败 签到", "孙丽 等待训练 签到", "周杰 注册成功 签到"};
    QTest::newRow("records of each case")
        << R"([{"CanHuiRenId":7,"Score":0.4},{"CanHuiRenId":9,"Score":0.51},{"CanHuiRenId":11,"Score":0.5099},)"
           R"({"CanHuiRenId":13},{"Score":0.9},5,"x",{"CanHuiRenId":7,"Score":0.9}])"
        << QStringList({"赵敏 注册成功 已签", // a failed try, then a good one
                        "钱坤 注册失败 已签", // exactly the threshold
                        "孙丽 等待训练 签到", // just below
                        "周杰 注册成功 签到"}); // only incomplete records
    QTest::newRow("empty") << "" << nobody;
    QTest::newRow("not an array") << R"({"CanHuiRenId":7,"Score":0.9})" << nobody;
}

void TestWebLiveCanHuiRen::signInStates()
{
    QFETCH(QString, records);
    QFETCH(QStringList, shown);
    QVERIFY(openWindow("赵敏 钱坤 孙丽 周杰", records,
                       {participant(7, kNewId, "赵敏", 1), participant(9, QString(32, 'e'), "钱坤", -1),
                        participant(11, QString(32, 'c'), "孙丽", 0), participant(13, QString(32, 'd'), "周杰", 1)}));
    QVERIFY(m_fx->startListedMeeting());
    QCOMPARE(cards(), shown);
}

// A meeting that names nobody shows no cards, not those of the meeting
// opened before it, and asks the server nothing.
void TestWebLiveCanHuiRen::meetingWithoutParticipantsShowsNone()
{
    QVERIFY(openWindow("赵敏", "", {participant(7, kNewId, "赵敏", 1)}));
    QVERIFY(m_fx->startListedMeeting());
    QCOMPARE(cards(), QStringList({"赵敏 注册成功 签到"}));
    click("btnRealTimeConfStartBack");
    QTRY_COMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    m_fx->standIn().reply("realtimeconf/getinfo", json({{"status", "success"},
                                                        {"message", "ok"},
                                                        {"data", QJsonObject{{"Task_Id", kMeetingId},
                                                                             {"NewId", kMeetingNewId},
                                                                             {"TaskName", "周例会"},
                                                                             {"CanHuiRen", " "},
                                                                             {"CanHuiQiandao", "[]"}}}}));
    const int asked = m_fx->requests("canhuiren", "getseledlist").size();
    QVERIFY(m_fx->startListedMeeting());
    QCOMPARE(cardList()->count(), 0);
    QCOMPARE(m_fx->requests("canhuiren", "getseledlist").size(), asked);
}

int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebLiveCanHuiRen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_live_canhuiren.moc"
