// A live meeting through the window: opening it from its card, recording
// from the sound server's pipe microphone into the stand-in engine, the
// engine's sentences on the live page and the subtitle strip, the stop's
// recording, upload, registration and transcript save, re-opening a meeting
// with a stored transcript, and an engine that refuses the task or cannot be
// reached. Nothing recorded is lost: recording a meeting again continues it,
// a program killed or ended while recording leaves the audio in the meeting's
// recording and its unsaved sentences on disk for the next opening, the
// engine's last sentences after the stop are saved, and a refused upload can
// be sent again. Nothing is claimed that did not happen: kept sentences the
// server already holds come back once, a recording that holds no audio is
// neither uploaded nor called kept, and a reopened meeting's clock shows the
// length of its recording.
#include "AppStartup.h"
#include "CMainWnd.h"
#include "ExitCatcher.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "LabelSubtitle.h"
#include "MainWndFixture.h"
#include "MicrophonePipe.h"
#include "SinkListener.h"
#include "SoundServer.h"
#include "SoundCaptures.h"
#include "TestSink.h"
#include "Public/TolvBase/TolvBase.h"
#include "Speech/PcmFile.h"
#include "Speech/RecordSpeech.h"
#include "Speech/SpeechAudioFormat.h"
#include "Speech/StreamPlayer.h"
#include "UiHelper.h"
#include "WebPage/PreviewPage.h"
#include "public/PcmAppendRecord.h"
#include "public/WavHeader.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtEndian>
#include <QtTest>
#include <qcustomplot.h>

#include <cstdio>
#include <optional>

namespace {

const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString engineMessage(const QString &name, const QJsonObject &payload)
{
    return QString::fromUtf8(json(
        {{"header", QJsonObject{{"name", name}, {"namespace", "SpeechTranscriber"}, {"status", 20000000}}},
         {"payload", payload}}));
}

// One meeting as the server describes it.
QByteArray meetingInfo(const QString &content = QString())
{
    QJsonObject data{{"NewId", kNewId},  {"TaskName", "周例会"}, {"VoiceName", ""},
                     {"CanHuiRen", ""},  {"CanHuiQiandao", ""}};
    if (!content.isNull())
        data.insert("Content", QString::fromLatin1(content.toUtf8().toBase64()));
    return json({{"status", "success"}, {"message", "ok"}, {"data", data}});
}

// The meeting's recording in the test's working folder.
QString meetingWav()
{
    return QStringLiteral("%1/data/realtimeconf/%2.wav").arg(QDir::currentPath(), kNewId);
}

// A WAV file whose header declares exactly the samples it holds.
bool isWholeWav(const QByteArray &bytes)
{
    return bytes.size() > 44 && bytes.startsWith("RIFF") && bytes.mid(36, 4) == "data"
           && qFromLittleEndian<quint32>(bytes.constData() + 4) == quint32(bytes.size() - 8)
           && qFromLittleEndian<quint32>(bytes.constData() + 40) == quint32(bytes.size() - 44);
}

QJsonArray savedContent(const RecordedRequest &save)
{
    return QJsonDocument::fromJson(save.field("Content")).array();
}

// A recording file that takes every write and keeps none of it: what a
// microphone that hands over nothing leaves.
class SilentFile : public QFile
{
public:
    using QFile::QFile;

protected:
    qint64 writeData(const char *, qint64 len) override { return len; }
};

// Spoken parts of a meeting as the sink hears them: part k (from 1) is a
// square tone of amplitude k × kPartUnit, so what is heard tells which part
// it came from. All are too quiet for the stand-in engine to cut sentences
// of its own: the sentences come from the test.
constexpr int kPartUnit = 70;
constexpr int kPartMs = 1300;
constexpr int kLevelMs = 20;
// Rows whose tag ends so play on a card refilled this often, as a sound
// card under the sound server is.
const char kOnACard[] = "on a card";
constexpr int kCardBatchMs = 128;

QByteArray spokenParts(int count)
{
    const int samples = kPartMs * 16;
    QByteArray pcm(count * samples * 2, Qt::Uninitialized);
    for (int i = 0; i < count * samples; ++i) {
        const qint16 amplitude = qint16((i / samples + 1) * kPartUnit);
        qToLittleEndian<qint16>(i % 32 < 16 ? amplitude : qint16(-amplitude), pcm.data() + 2 * i);
    }
    return pcm;
}

// What was heard, as runs "part:ms", for failure messages.
QString heardRuns(const QVector<int> &levels)
{
    QStringList runs;
    for (int i = 0; i < levels.size();) {
        int j = i;
        while (j < levels.size() && levels[j] == levels[i])
            ++j;
        runs << QStringLiteral("%1:%2").arg(levels[i]).arg((j - i) * kLevelMs);
        i = j;
    }
    return runs.join(QLatin1Char(' '));
}

// Empty when `levels` hold part `part` heard within `withinMs` from their
// start, whole (its length give or take 100 ms) and alone: nothing else
// before it but what was on its way to the sink, and nothing after it.
// What was on its way is at most 200 ms, and on PipeWire also the cycle the
// sink was playing; where the monitor was playing this part, it is heard as
// more of it.
QString heardAlone(const QVector<int> &levels, int part, int withinMs)
{
    const int onItsWayMs = 200 + SoundServer::cycleMs();
    const int first = levels.indexOf(part);
    const int last = levels.lastIndexOf(part);
    int before = 0;
    for (int i = 0; i < first; ++i)
        before += levels[i] != 0 ? 1 : 0;
    int after = 0;
    for (int i = last + 1; i < levels.size(); ++i)
        after += levels[i] != 0 ? 1 : 0;
    const int heardMs = levels.mid(first, last - first + 1).count(part) * kLevelMs;
    if (first < 0 || first * kLevelMs > withinMs || before * kLevelMs > onItsWayMs || after > 0
        || heardMs < kPartMs - 100 || heardMs > kPartMs + 100 + onItsWayMs - before * kLevelMs)
        return QStringLiteral("part %1 not heard alone: %2").arg(part).arg(heardRuns(levels));
    return QString();
}

QByteArray oneMeetingList()
{
    const QJsonObject meeting{{"Task_Id", 42}, {"TaskName", "周例会"}, {"NewId", kNewId}, {"TaskState", 0}};
    return json({{"status", "success"}, {"message", "ok"}, {"total", 1}, {"data", QJsonArray{meeting}}});
}

} // namespace

class TestLiveMeeting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void meetingRecordsTranscribesAndSaves();
    void reopenedMeetingKeepsItsSentences();
    void keptSentencesTheServerHoldsComeBackOnce_data();
    void keptSentencesTheServerHoldsComeBackOnce();
    void openedMeetingShowsItsRecordedLength_data();
    void openedMeetingShowsItsRecordedLength();
    void pageThatNeverLoadsFreesTheOverlay();
    void refusedTaskIsReportedAndRecordingGoesOn();
    void unreachableEngineIsReportedAndRecordingGoesOn();
    void monitorDrawsTheRecording();
    void monitorPlaysTheWholeRecording_data();
    void monitorPlaysTheWholeRecording();
    void chosenSentenceIsHeardFromItsStart_data();
    void chosenSentenceIsHeardFromItsStart();
    void chosenSentenceEndsWithTheMeeting();
    void playFollowsTheMonitor_data();
    void playFollowsTheMonitor();
    void recordingThatCannotStartLeavesThePageFree();
    void recordingThatHoldsNoAudioIsNotClaimed();
    void recordingIsNamedFromTheServer_data();
    void recordingIsNamedFromTheServer();
    void recordingAgainContinuesTheMeeting();
    void recordingOutlivesItsProgram_data();
    void recordingOutlivesItsProgram();
    void quittingWhileRecordingKeepsTheRecording();
    void terminatedWhileTheRecordingCannotBeWritten();
    void leftoverAlreadyInTheRecordingIsNotAddedAgain();
    void fullMeetingIsNotRecorded();
    void lastSentenceAfterTheStopIsSaved_data();
    void lastSentenceAfterTheStopIsSaved();
    void refusedUploadIsSentAgain();

private:
    template <class T> T *w(const char *name) { return m_fx->find<T>(QString::fromLatin1(name)); }
    void click(const char *name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    // Opens the one listed meeting from its card's start button and waits
    // until its page has loaded.
    void openMeeting();
    void sendToEngine(const QString &text);
    QList<QJsonObject> engineFrames(const QString &type);
    QString pageText(const QString &selector);
    // The live page's bridge to its editor page.
    PreviewPage *liveBridge();
    void startFeeding();
    // Starts recording with the microphone fed and has the engine send one
    // final sentence (0 to 1000 ms); true once the page shows it.
    bool recordSentence(const QString &text);
    void stopRecording();
    // Records `count` spoken parts, each a final sentence of its own; true
    // once the page shows them all.
    bool recordParts(int count);
    // Clicks paragraph `index` on the live page, as a user chooses it.
    void chooseParagraph(int index);

    // The usual umask: what is not made owner-only is readable by all.
    const Umask m_umask{022};
    MainWndFixture *m_fx = nullptr;
    MicrophonePipe m_mic;
    QString m_noMic;
    std::optional<TestSink> m_card;
    QTimer m_feed;
    QByteArray m_feedBlock = QByteArray(3200, '\0');
    int m_enginePort = -1;
};

void TestLiveMeeting::initTestCase()
{
    UiHelper::SetChinese();
    m_noMic = m_mic.open();
    // Silence keeps the engine's own sentence cutting quiet: the sentences
    // come from the test.
    connect(&m_feed, &QTimer::timeout, this, [this] { m_mic.write(m_feedBlock); });
    m_feed.setInterval(100);
}

void TestLiveMeeting::init()
{
    if (!m_noMic.isEmpty())
        QSKIP(qPrintable(m_noMic));
    // No capture runs yet: what an earlier test fed after its capture ended
    // must not stand in this one's way.
    m_mic.discardUnread();
    // The window's monitor plays to the output that is the default when
    // the window is made.
    m_card.reset();
    if (QByteArray(QTest::currentDataTag()).endsWith(kOnACard)) {
        m_card.emplace();
        const QString noCard = m_card->startCard(kCardBatchMs);
        if (!noCard.isEmpty())
            QSKIP(qPrintable(noCard));
    }
    m_fx = new MainWndFixture({QStringLiteral("--engine-port"), QStringLiteral("0")});
    QVERIFY(m_fx->isReady());
    for (const QString &line : m_fx->standIn().output()) {
        if (line.startsWith(QLatin1String("engine-port=")))
            m_enginePort = line.mid(12).toInt();
    }
    QVERIFY(m_enginePort > 0);
    RecordSpeech::setEngineTimings({1500, 100, 2});
    m_fx->standIn().reply("realtimeconf/pagelist", oneMeetingList());
    QVERIFY(m_fx->openWindow());
    m_fx->window()->recordSpeech()->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(m_enginePort));
}

void TestLiveMeeting::cleanup()
{
    m_feed.stop();
    m_feedBlock = QByteArray(3200, '\0');
    RecordSpeech::setEngineTimings({});
    PcmFile::setFactory(nullptr);
    delete m_fx;
    m_fx = nullptr;
    m_card.reset();
}

void TestLiveMeeting::openMeeting()
{
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 1);
    QVERIFY(m_fx->startListedMeeting());
}

void TestLiveMeeting::sendToEngine(const QString &text)
{
    m_fx->standIn().control(QStringLiteral("engine-send"), json({{"action", "text"}, {"text", text}}));
}

QList<QJsonObject> TestLiveMeeting::engineFrames(const QString &type)
{
    QList<QJsonObject> frames;
    for (const QJsonValue &v : QJsonDocument::fromJson(m_fx->standIn().control("engine-frames")).array()) {
        if (v.toObject().value("type").toString() == type)
            frames << v.toObject();
    }
    return frames;
}

PreviewPage *TestLiveMeeting::liveBridge()
{
    for (PreviewPage *b : m_fx->window()->findChildren<PreviewPage *>()) {
        if (b->model() == QLatin1String("realtimeconfstart"))
            return b;
    }
    return nullptr;
}

QString TestLiveMeeting::pageText(const QString &selector)
{
    QString text;
    bool done = false;
    w<QWebEngineView>("txtRealTimeConfStartPreview")
        ->page()
        ->runJavaScript(QStringLiteral("(function(){var e=document.querySelector('%1');return e?e.innerText:'';})()")
                            .arg(selector),
                        [&](const QVariant &v) {
                            text = v.toString();
                            done = true;
                        });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return QStringLiteral("<no answer>");
    return text;
}

void TestLiveMeeting::startFeeding()
{
    m_mic.write(m_feedBlock);
    m_feed.start();
}

bool TestLiveMeeting::recordSentence(const QString &text)
{
    startFeeding();
    click("btnStartRecordRealtimeConf");
    if (!QTest::qWaitFor([this] { return !engineFrames("binary").isEmpty(); }))
        return false;
    sendToEngine(engineMessage("SentenceEnd", {{"result", text}, {"begin_time", 0}, {"time", 1000}}));
    return QTest::qWaitFor([&] { return pageText(".main-content").contains(text); });
}

void TestLiveMeeting::stopRecording()
{
    // Nothing reads the pipe once capture stops: a full pipe blocks the feed.
    m_feed.stop();
    click("btnStopRecordRealtimeConf");
}

bool TestLiveMeeting::recordParts(int count)
{
    // No other sound reaches the microphone: the recording is the parts,
    // after whatever silence the capture took in before them. PipeWire's
    // pipe source takes a whole cycle at a time from the pipe, giving
    // silence while the pipe holds less: the parts are followed by a
    // second of silence, as a real microphone gives, to bring their last
    // samples through, and compared with the silence left out (no sample
    // of theirs is silent).
    click("btnStartRecordRealtimeConf");
    if (!QTest::qWaitFor([] { return !soundCaptures().isEmpty(); }))
        return false;
    const QByteArray parts = spokenParts(count);
    const bool padded = SoundServer::isPipeWire();
    const QByteArray spoken = padded ? parts + QByteArray(SpeechAudioFormat::BytesPerSecond, '\0') : parts;
    if (m_mic.write(spoken) != spoken.size())
        return false;
    int lead = -1;
    const QString pcm = meetingWav() + QStringLiteral(".pcm");
    // PipeWire's microphone gives the parts as they are spoken.
    const int spokenMs = int(qint64(spoken.size()) * 1000 / SpeechAudioFormat::BytesPerSecond);
    const bool recorded = QTest::qWaitFor([&] {
        const QByteArray bytes = readFile(pcm);
        const int first = bytes.indexOf(parts.left(64));
        if (first < 0)
            return false;
        const QByteArray from = bytes.mid(first);
        if ((padded ? SinkListener::withoutSilence(from) : from).left(parts.size()) == parts)
            lead = first;
        return lead >= 0;
    }, spokenMs + 5000);
    if (!recorded)
        return false;
    const int leadMs = int(qint64(lead) * 1000 / SpeechAudioFormat::BytesPerSecond);
    for (int k = 1; k <= count; ++k) {
        sendToEngine(engineMessage("SentenceEnd", {{"result", QStringLiteral("第%1段").arg(k)},
                                                   {"begin_time", 0},
                                                   {"time", leadMs + k * kPartMs}}));
    }
    return QTest::qWaitFor([&] { return pageText(".main-content").contains(QStringLiteral("第%1段").arg(count)); });
}

void TestLiveMeeting::chooseParagraph(int index)
{
    bool done = false;
    w<QWebEngineView>("txtRealTimeConfStartPreview")
        ->page()
        ->runJavaScript(QStringLiteral("document.querySelectorAll('.main-content .content-text')[%1]"
                                       ".dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}))")
                            .arg(index),
                        [&](const QVariant &) { done = true; });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
}

void TestLiveMeeting::meetingRecordsTranscribesAndSaves()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    // One replacement in use, one switched off.
    const QJsonArray words{
        QJsonObject{{"ReplaceWord_Id", 1}, {"VoiceWord", "董事长"}, {"ReplaceWord", "董司长"}, {"WordState", 1}},
        QJsonObject{{"ReplaceWord_Id", 2}, {"VoiceWord", "讲话"}, {"ReplaceWord", "发言"}, {"WordState", 0}}};
    m_fx->standIn().reply("replaceword/replist", json({{"status", "success"}, {"message", "ok"}, {"data", words}}));
    openMeeting();
    const QList<RecordedRequest> infos = m_fx->requests("realtimeconf", "getinfo");
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos.first().fieldNames(), QStringList({"action", "serial", "taskid"}));
    QCOMPARE(infos.first().field("taskid"), QByteArray("42"));
    QCOMPARE(m_fx->requests("commonword", "rtcwordlist").size(), 1);
    QCOMPARE(m_fx->requests("replaceword", "replist").size(), 1);
    QCOMPARE(w<QLineEdit>("txtRealTimeConfNewId")->text(), kNewId);
    QVERIFY(!w<QPushButton>("btnStopRecordRealtimeConf")->isEnabled());

    // The meeting holds the page: another work tab is refused and asks nothing.
    click("btnTabOffLineConf");
    QCOMPARE(m_fx->boxes().shown().last().text, QStringLiteral("请先退出实时会议"));
    QVERIFY(m_fx->requests("offlineconf").isEmpty());

    w<QRadioButton>("radRealTimeConfStartSubtitle")->setChecked(true);
    startFeeding();
    click("btnStartRecordRealtimeConf");
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("暂停"));
    QVERIFY(w<QPushButton>("btnStopRecordRealtimeConf")->isEnabled());
    QTRY_VERIFY(!engineFrames("binary").isEmpty());
    const QJsonObject start = QJsonDocument::fromJson(engineFrames("text").first().value("text").toString().toUtf8())
                                  .object();
    QCOMPARE(start.value("payload").toObject().value("sample_rate").toInt(), 16000);

    // Back while the capture runs would leave the recording behind.
    const int shown = m_fx->boxes().shown().size();
    click("btnRealTimeConfStartBack");
    QCOMPARE(m_fx->boxes().shown().size(), shown + 1);
    QCOMPARE(m_fx->boxes().shown().last().text, QStringLiteral("请先停止录音"));
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 2);

    // An interim text, then twelve final sentences; the thirteenth comes
    // with the engine's answer to the stop.
    LabelSubtitle *strip = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!strip)
            strip = top->findChild<LabelSubtitle *>();
    }
    QVERIFY(strip);
    sendToEngine(engineMessage("TranscriptionResultChanged", {{"result", "大家<b>好</b>"}}));
    QTRY_COMPARE(pageText(".change-text"), QStringLiteral("大家<b>好</b>"));
    QTRY_VERIFY(strip->toPlainText().contains(QStringLiteral("大家<b>好</b>")));
    for (int i = 1; i <= 12; ++i) {
        const QString text = i == 1 ? QStringLiteral("董事长讲话") : QStringLiteral("第%1句").arg(i);
        sendToEngine(engineMessage("SentenceEnd", {{"result", text},
                                                   {"begin_time", i * 1000 - 900},
                                                   {"time", i * 1000}}));
    }
    QTRY_VERIFY(pageText(".main-content").contains(QStringLiteral("第12句")));
    QVERIFY(pageText(".main-content").startsWith(QStringLiteral("董司长讲话")));
    QCOMPARE(pageText(".change-text"), QString());
    QVERIFY(strip->toPlainText().contains(QStringLiteral("第12句")));
    QTRY_VERIFY(w<QLabel>("labRealTimeConfStartDuration")->text() != QStringLiteral("00:00:00"));
    QVERIFY(w<QCustomPlot>("widRealTimeConfStartWav")->graph(0)->dataCount() > 0);

    m_fx->standIn().control(QStringLiteral("engine-send"),
                            json({{"action", "onstop"}, {"sentence", "散会"}, {"begin_time", 12100}, {"time", 13000}}));
    click("btnStopRecordRealtimeConf");
    QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 1, 20000));
    m_feed.stop();

    // The recording: a WAV file with its 44-byte header, no PCM left.
    const QString wav = m_fx->workDir().path() + "/data/realtimeconf/" + kNewId + ".wav";
    const QByteArray bytes = readFile(wav);
    QVERIFY(bytes.size() > 44);
    QVERIFY(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ");
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), 16000u);
    QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(bytes.size() - 44));
    QVERIFY(!QFile::exists(wav + ".pcm"));

    bool finished = false;
    for (const RecordedRequest &r : m_fx->requests("uploadvoice"))
        finished = finished || (r.field("isUploaded") == "true" && r.field("path") == "realtimeconf");
    QVERIFY(finished);
    const RecordedRequest registration = m_fx->requests("realtimeconf", "uploadtranstask").first();
    QCOMPARE(registration.fieldNames(), QStringList({"username", "userid", "serial", "newid", "taskname", "modelname",
                                                     "modelnewid", "filename", "action"}));
    QCOMPARE(registration.field("newid"), kNewId.toUtf8());

    const RecordedRequest save = m_fx->requests("realtimeconf", "SaveContent").first();
    QVERIFY(!save.fieldNames().contains("ZhaiYao"));
    QCOMPARE(save.field("NewId"), kNewId.toUtf8());
    const QJsonArray saved = QJsonDocument::fromJson(save.field("Content")).array();
    QCOMPARE(saved.size(), 13);
    qint64 previousEnd = 0;
    for (int i = 0; i < saved.size(); ++i) {
        const QJsonObject s = saved.at(i).toObject();
        QCOMPARE(s.keys().size(), 5);
        QCOMPARE(qint64(s.value("start_time").toDouble()), previousEnd);
        QCOMPARE(qint64(s.value("end_time").toDouble()), qint64((i + 1) * 1000));
        QCOMPARE(s.value("silence").toInt(), 0);
        previousEnd = qint64(s.value("end_time").toDouble());
    }
    QCOMPARE(saved.at(0).toObject().value("content").toString(), QStringLiteral("董司长讲话"));
    QCOMPARE(saved.at(11).toObject().value("content").toString(), QStringLiteral("<br>　　第12句"));
    QCOMPARE(saved.at(12).toObject().value("content").toString(), QStringLiteral("散会"));
    // The recording and the upload's copy of it are the user's alone, and so
    // are the folders that hold them.
    QCOMPARE(notOwnerOnly(m_fx->workDir().filePath("data")), QString());

    // The list again, subtitles off.
    QTRY_COMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    QVERIFY(w<QRadioButton>("radRealTimeConfStartClose")->isChecked());
    QCOMPARE(w<QLabel>("labRealTimeConfStartDuration")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(w<QCustomPlot>("widRealTimeConfStartWav")->graph(0)->dataCount(), 0);
    QTRY_COMPARE(m_fx->requests("realtimeconf", "pagelist").size(), 2);
}

void TestLiveMeeting::reopenedMeetingKeepsItsSentences()
{
    const QString stored = QStringLiteral(
        R"([{"start_time":0,"end_time":2000,"silence":0,"content":"开会了","result_id":"a"},)"
        R"({"start_time":2000,"end_time":4000,"silence":0,"content":"&lt;img src=x onerror=alert(1)&gt;",)"
        R"("result_id":"b"}])");
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo(stored));
    m_fx->standIn().reply("realtimeconf/SaveContent", R"({"status":"success","message":"保存成功"})");
    openMeeting();
    QTRY_VERIFY(pageText(".main-content").contains(QStringLiteral("开会了")));
    QVERIFY(pageText(".main-content").contains(QStringLiteral("<img src=x onerror=alert(1)>")));

    // Saving without a word spoken keeps what the server holds.
    click("btnRealTimeConfStartSave");
    QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 1));
    const QJsonArray saved =
        QJsonDocument::fromJson(m_fx->requests("realtimeconf", "SaveContent").first().field("Content")).array();
    QCOMPARE(saved, QJsonDocument::fromJson(stored.toUtf8()).array());
    QTRY_COMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), QStringLiteral("保存成功"));

    // Saved and not recording: back returns to the list without asking.
    click("btnRealTimeConfStartBack");
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

// A save that reached the server whose answer (or the trim of the kept
// sentences after it) never came back: the sentences the stored transcript
// holds come back once, only those it lacks are unsaved, and the file keeps
// only those.
void TestLiveMeeting::keptSentencesTheServerHoldsComeBackOnce_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("unsaved");
    QTest::newRow("one not stored yet") << QStringList{"a", "b"} << QStringList{"c"};
    QTest::newRow("all stored") << QStringList{"a", "b", "c"} << QStringList();
}

void TestLiveMeeting::keptSentencesTheServerHoldsComeBackOnce()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, unsaved);
    auto sentence = [](const QString &id) {
        return QJsonObject{{"result_id", id}, {"start_time", 0}, {"end_time", 1000}, {"silence", 0},
                           {"content", QStringLiteral("句子%1").arg(id)}};
    };
    QJsonArray transcript;
    for (const QString &id : stored)
        transcript.append(sentence(id));
    QByteArray lines;
    for (const QString &id : {"a", "b", "c"})
        lines += json(sentence(id)) + '\n';
    const QString journal = meetingWav() + ".sentences";
    QVERIFY(QDir().mkpath(QFileInfo(journal).path()));
    QVERIFY(writeFile(journal, lines));
    m_fx->standIn().reply("realtimeconf/getinfo",
                          meetingInfo(QString::fromUtf8(QJsonDocument(transcript).toJson(QJsonDocument::Compact))));
    openMeeting();

    const QString page = pageText(".main-content");
    for (const QString &id : {"a", "b", "c"})
        QVERIFY2(page.count(QStringLiteral("句子%1").arg(id)) == 1, qPrintable(page));
    if (unsaved.isEmpty()) {
        QVERIFY(!QFile::exists(journal));
        QVERIFY(!w<QLabel>("labRealTimeConfStartTip")->text().contains(QStringLiteral("未保存")));
        click("btnRealTimeConfStartBack");
        QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
        QVERIFY(m_fx->boxes().shown().isEmpty());
        return;
    }
    QByteArray left;
    for (const QString &id : unsaved)
        left += json(sentence(id)) + '\n';
    QCOMPARE(readFile(journal), left);
    QCOMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), QStringLiteral("已恢复上次未保存的识别结果"));
    // The save stores each sentence once, and the file goes.
    m_fx->standIn().reply("realtimeconf/SaveContent", R"({"status":"success","message":"保存成功"})");
    click("btnRealTimeConfStartSave");
    QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 1));
    QStringList savedIds;
    for (const QJsonValue &v : savedContent(m_fx->requests("realtimeconf", "SaveContent").first()))
        savedIds << v.toObject().value("result_id").toString();
    QCOMPARE(savedIds, QStringList({"a", "b", "c"}));
    QTRY_VERIFY(!QFile::exists(journal));
}

// The clock of a meeting opened with a recording shows how long it is, also
// when the audio a crash left behind has just joined it.
void TestLiveMeeting::openedMeetingShowsItsRecordedLength_data()
{
    QTest::addColumn<int>("wavSeconds");
    QTest::addColumn<int>("leftSeconds");
    QTest::addColumn<QString>("clock");
    QTest::newRow("recorded before") << 3 << 0 << "00:00:03";
    QTest::newRow("crash leftovers") << 3 << 62 << "00:01:05";
    QTest::newRow("only the crash's audio") << 0 << 4 << "00:00:04";
}

void TestLiveMeeting::openedMeetingShowsItsRecordedLength()
{
    QFETCH(int, wavSeconds);
    QFETCH(int, leftSeconds);
    QFETCH(QString, clock);
    const QString wav = meetingWav();
    QVERIFY(QDir().mkpath(QFileInfo(wav).path()));
    const QByteArray second(SpeechAudioFormat::BytesPerSecond, '\x01');
    if (wavSeconds > 0) {
        const QByteArray header =
            WavHeader::toBytes(WavHeader::make(SpeechAudioFormat::pcm(), quint32(wavSeconds * second.size())));
        QVERIFY(writeFile(wav, header + second.repeated(wavSeconds)));
    }
    if (leftSeconds > 0) {
        QVERIFY(writeFile(wav + ".pcm", second.repeated(leftSeconds)));
        // The upload offered after the recovery is declined.
        m_fx->boxes().queueAnswer(0);
    }
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    QCOMPARE(w<QLabel>("labRealTimeConfStartDuration")->text(), clock);
    QCOMPARE(w<QLabel>("labRealTimeConfStartPlayTime")->text(), QStringLiteral("00:00:00"));
    QVERIFY(!QFile::exists(wav + ".pcm"));
}

// A live page that never loads cannot hold the overlay for good: it goes
// after the request limit, and the page says why.
void TestLiveMeeting::pageThatNeverLoadsFreesTheOverlay()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    QWebEngineView *view = w<QWebEngineView>("txtRealTimeConfStartPreview");
    const QMetaObject::Connection halt = connect(view, &QWebEngineView::loadStarted, view, &QWebEngineView::stop);
    const int limit = TolvBase::pageTimeout();
    TolvBase::setPageTimeout(5000);
    openMeeting();
    TolvBase::setPageTimeout(limit);
    disconnect(halt);
    QCOMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), QStringLiteral("会议内容加载超时"));
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 2);
}

void TestLiveMeeting::refusedTaskIsReportedAndRecordingGoesOn()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    m_fx->standIn().reply("realtimeconf/SaveContent", R"({"status":"success","message":"保存成功"})");
    m_fx->standIn().control(QStringLiteral("engine-send"), json({{"action", "onstart"}, {"status", 40000001}}));
    openMeeting();
    // A save just before: its tip's three seconds are still running when
    // the refusal takes the same place, and must not take the refusal away.
    click("btnRealTimeConfStartSave");
    QLabel *tip = w<QLabel>("labRealTimeConfStartTip");
    QTRY_COMPARE(tip->text(), QStringLiteral("保存成功"));
    auto *saveTipEnds = tip->findChild<QTimer *>();
    QVERIFY(saveTipEnds && saveTipEnds->isActive());
    QSignalSpy saveTipEnded(saveTipEnds, &QTimer::timeout);
    startFeeding();
    click("btnStartRecordRealtimeConf");
    const QString refusal = QStringLiteral("语音识别服务拒绝了转写（40000001），录音继续");
    QTRY_COMPARE(tip->text(), refusal);
    QVERIFY2(saveTipEnded.isEmpty(), "the refusal came after the save tip's time");
    QVERIFY(saveTipEnded.wait(5000));
    QCOMPARE(tip->text(), refusal);
    // A second of audio later the engine has still seen one connection.
    const QString duration = w<QLabel>("labRealTimeConfStartDuration")->text();
    QTRY_VERIFY(w<QLabel>("labRealTimeConfStartDuration")->text() > QStringLiteral("00:00:01"));
    QVERIFY(duration <= w<QLabel>("labRealTimeConfStartDuration")->text());
    QCOMPARE(engineFrames("open").size(), 1);
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("暂停"));
    QVERIFY(m_fx->window()->recordSpeech()->isRecording());
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestLiveMeeting::unreachableEngineIsReportedAndRecordingGoesOn()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    // The login's engine address leads to a port where nothing listens.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    m_fx->window()->recordSpeech()->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(port));
    openMeeting();
    startFeeding();
    click("btnStartRecordRealtimeConf");
    QTRY_COMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), QStringLiteral("无法连接语音识别服务，录音继续"));
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("暂停"));
    QVERIFY(m_fx->window()->recordSpeech()->isRecording());
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestLiveMeeting::monitorDrawsTheRecording()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    StreamPlayer *monitor = CMainWnd::m_StreamPlayer;
    QVERIFY(monitor);
    auto *plot = w<QCustomPlot>("widRealTimeConfStartWav");
    QLabel *position = w<QLabel>("labRealTimeConfStartPlayTime");

    QVector<double> points(1000);
    for (int i = 0; i < points.size(); ++i)
        points[i] = (i % 2 ? -1 : 1) * (i * 10);
    emit monitor->signal_durationChanged(10000, points, points.size());
    QCOMPARE(w<QLabel>("labRealTimeConfStartDuration")->text(), QStringLiteral("00:00:10"));
    QCOMPARE(plot->graph(0)->dataCount(), 1000);
    QCOMPARE(plot->xAxis->range().upper, 999.0);

    // At or past the end the cursor stands 2 px inside the right edge and
    // spans more than the waveform.
    emit monitor->signal_positionChanged(12000, 10000);
    QCOMPARE(position->text(), QStringLiteral("00:00:12"));
    const QRect rect = plot->axisRect()->rect();
    QCOMPARE(plot->graph(1)->dataCount(), 2);
    const QCPGraphData top = *(plot->graph(1)->data()->constBegin() + 1);
    QVERIFY(qAbs(plot->xAxis->coordToPixel(top.key) - (rect.left() + rect.width() - 2)) < 1.0);
    QCOMPARE(top.value, 40000.0);

    PreviewPage *bridge = liveBridge();
    QVERIFY(bridge);
    QSignalSpy follow(bridge, &PreviewPage::setPlayCurrented);
    emit monitor->signal_positionChanged(3000, 10000);
    QCOMPARE(position->text(), QStringLiteral("00:00:03"));
    QCOMPARE(follow.last().first().toInt(), 3000);

    // While the mouse is held on the plot, reports change nothing.
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, rect.center());
    const int follows = follow.size();
    emit monitor->signal_positionChanged(4000, 10000);
    QCOMPARE(position->text(), QStringLiteral("00:00:03"));
    QCOMPARE(follow.size(), follows);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, rect.center());
}

void TestLiveMeeting::monitorPlaysTheWholeRecording_data()
{
    QTest::addColumn<bool>("card");
    QTest::newRow("heard as it plays") << false;
    QTest::newRow(kOnACard) << true;
}

// The monitor plays along what the meeting records, every sample once and
// in order, across a pause of the recording; its button says 播放 once the
// sink has played it all, also where the sink takes audio in batches. The
// microphone gives its audio faster than it plays, so the monitor's output
// runs full.
void TestLiveMeeting::monitorPlaysTheWholeRecording()
{
    QFETCH(bool, card);
    SinkListener sink;
    if (!card)
        QCOMPARE(sink.start(), QString());
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    StreamPlayer *monitor = CMainWnd::m_StreamPlayer;
    auto *record = w<QPushButton>("btnStartRecordRealtimeConf");
    auto *play = w<QPushButton>("btnRealTimeConfStartPlay");
    const QByteArray recording = SinkListener::tracePcm(4000);
    // PipeWire's pipe microphone, as a real one, gives silence while the
    // test writes nothing: the meeting records it and the monitor plays
    // along until 停止. It takes whole cycles from the pipe, so a second of
    // silence after each part brings its last samples through. What is
    // heard is judged: the whole recording.
    const bool pipeWire = SoundServer::isPipeWire();
    const QByteArray trailer = pipeWire ? QByteArray(SpeechAudioFormat::BytesPerSecond, '\0') : QByteArray();
    const QByteArray firstPart = recording.left(recording.size() / 2);
    QElapsedTimer sinceMark;
    sink.mark();
    sinceMark.start();
    click("btnStartRecordRealtimeConf");
    QCOMPARE(m_mic.write(firstPart + trailer), qint64(firstPart.size() + trailer.size()));
    // The pause comes once the whole first part is recorded: what is still
    // on its way from the microphone when the capture closes is not. The
    // recording itself is looked at, as PipeWire's silence counts in the
    // monitor's duration.
    const QString pcm = meetingWav() + QStringLiteral(".pcm");
    QTRY_VERIFY(SinkListener::withoutSilence(readFile(pcm)).size() >= firstPart.size());
    QTRY_VERIFY(monitor->getDuration() >= 2000);
    QTRY_COMPARE(play->text(), QStringLiteral("暂停"));
    click("btnStartRecordRealtimeConf");
    QCOMPARE(record->text(), QStringLiteral("继续"));
    QCOMPARE(play->text(), QStringLiteral("继续"));
    click("btnStartRecordRealtimeConf");
    QCOMPARE(record->text(), QStringLiteral("暂停"));
    const QByteArray secondPart = recording.mid(firstPart.size()) + trailer;
    QCOMPARE(m_mic.write(secondPart), qint64(secondPart.size()));
    QByteArray heard;
    if (pipeWire) {
        // Judged below, whether it all came or not: the parting says what is missing.
        QTest::qWaitFor(
            [&] { return SinkListener::withoutSilence(sink.heardSinceMark()).size() >= recording.size(); }, 15000);
        heard = SinkListener::withoutSilence(sink.heardSinceMark());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(monitor->getDuration() >= 4000 && play->text() == QStringLiteral("播放"), 15000);
        const qint64 saidAt = TestSink::now();
        QCOMPARE(w<QLabel>("labRealTimeConfStartPlayTime")->text(), QStringLiteral("00:00:04"));
        if (card) {
            // The card's pipe holds what it is yet to play: it may come after 播放.
            QVERIFY(m_card->waitForSound(recording.size() / 2, 5000));
            QVERIFY2(saidAt - m_card->lastSoundAt() <= 1000,
                     qPrintable(QStringLiteral("播放 %1 ms after the last sound").arg(saidAt - m_card->lastSoundAt())));
            heard = SinkListener::withoutSilence(m_card->played());
        } else {
            const QByteArray heardWhenSaid = SinkListener::withoutSilence(sink.heardSinceMark());
            QVERIFY2(heardWhenSaid.size() >= recording.size() - 50 * 32,
                     qPrintable(QStringLiteral("播放 after %1 ms of 4000 ms").arg(heardWhenSaid.size() / 32)));
            heard = SinkListener::withoutSilence(sink.heardAfterMark(int(sinceMark.elapsed()) + 300));
        }
    }
    // The recording first: a monitor can only play what the meeting recorded.
    const QString recorded =
        SinkListener::partingFrom(SinkListener::withoutSilence(readFile(pcm)), recording);
    QVERIFY2(recorded.isEmpty(), qPrintable(QStringLiteral("recorded: ") + recorded));
    const QString parting = SinkListener::partingFrom(heard, recording);
    QVERIFY2(parting.isEmpty(), qPrintable(parting));
    stopRecording();
    QTRY_COMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
}

void TestLiveMeeting::chosenSentenceIsHeardFromItsStart_data()
{
    QTest::addColumn<QString>("monitor");
    QTest::newRow("playing") << "playing";
    QTest::newRow("paused") << "paused";
    QTest::newRow("caught up") << "caught up";
    QTest::addRow("caught up, %s", kOnACard) << "caught up";
}

// Four sentences recorded, each spoken in a tone of its own and none
// starting on a whole second. A click on the third is heard from its own
// start to its end and nothing else, whatever the monitor was doing; the
// monitor then waits at the sentence's start, and 继续 plays it again. On
// a card, what it plays comes through its pipe a few hundred milliseconds
// late, and the test listens until the monitor waits at the start.
void TestLiveMeeting::chosenSentenceIsHeardFromItsStart()
{
    QFETCH(QString, monitor);
    SinkListener sink;
    if (!m_card)
        QCOMPARE(sink.start(), QString());
    const auto mark = [&] { m_card ? m_card->mark() : sink.mark(); };
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    QVERIFY(recordParts(4));
    StreamPlayer *player = CMainWnd::m_StreamPlayer;
    auto *play = w<QPushButton>("btnRealTimeConfStartPlay");
    auto *clock = w<QLabel>("labRealTimeConfStartPlayTime");
    if (monitor == QLatin1String("playing")) {
        QTRY_COMPARE(player->getState(), QAudio::ActiveState);
    } else if (monitor == QLatin1String("paused")) {
        QTRY_COMPARE(play->text(), QStringLiteral("暂停"));
        click("btnRealTimeConfStartPlay");
        QCOMPARE(play->text(), QStringLiteral("继续"));
    } else {
        // Played up to the live end, it idles until more audio comes. On
        // PipeWire the microphone gives silence all along, as a real one:
        // the monitor never catches up with a recording that goes on.
        if (SoundServer::isPipeWire())
            QSKIP("PipeWire's microphone gives silence all along: a monitor never catches up while it records");
        QTRY_VERIFY_WITH_TIMEOUT(clock->text() >= QStringLiteral("00:00:05") && player->getState() == QAudio::IdleState
                                     && play->text() == QStringLiteral("播放"),
                                 15000);
    }

    // What the sink played from the mark on: `listenMs` of it, or on a card
    // all of it once the monitor waits at the start and the card has played
    // a whole sentence.
    const auto heardSinceMark = [&](int listenMs) {
        if (!m_card)
            return SinkListener::levels(sink.heardAfterMark(listenMs), kLevelMs, kPartUnit);
        if (QTest::qWaitFor([&] { return play->text() == QStringLiteral("继续"); }, listenMs + 5000))
            m_card->waitForSound(kPartMs * 16, 5000);
        return SinkListener::levels(m_card->played(), kLevelMs, kPartUnit);
    };

    // Heard from the moment the monitor takes the sentence (it starts its
    // output again): the click reaches it through the page, on a busy
    // machine a few hundred milliseconds later.
    bool taken = false;
    const QMetaObject::Connection restart =
        connect(player, &StreamPlayer::signal_stateChanged, this, [&](QAudio::State state) {
            if (state == QAudio::StoppedState && !taken) {
                mark();
                taken = true;
            }
        });
    chooseParagraph(2);
    QTRY_VERIFY(taken);
    disconnect(restart);
    QVector<int> heard = heardSinceMark(3000);
    QString alone = heardAlone(heard, 3, 1000);
    QVERIFY2(alone.isEmpty(), qPrintable(alone));
    QCOMPARE(player->getState(), QAudio::SuspendedState);
    QCOMPARE(play->text(), QStringLiteral("继续"));
    QCOMPARE(clock->text(), QStringLiteral("00:00:02"));

    mark();
    click("btnRealTimeConfStartPlay");
    QTRY_COMPARE(play->text(), QStringLiteral("暂停"));
    heard = heardSinceMark(2500);
    alone = heardAlone(heard, 3, m_card ? 1000 : 500);
    QVERIFY2(alone.isEmpty(), qPrintable(alone));
    QCOMPARE(play->text(), QStringLiteral("继续"));

    stopRecording();
    QTRY_COMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
}

// A sentence chosen in one meeting is nothing to the next: its monitor
// plays what that meeting records, from the start and on.
void TestLiveMeeting::chosenSentenceEndsWithTheMeeting()
{
    SinkListener sink;
    QCOMPARE(sink.start(), QString());
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    QVERIFY(recordParts(4));
    chooseParagraph(3);
    QTRY_COMPARE(w<QPushButton>("btnRealTimeConfStartPlay")->text(), QStringLiteral("继续"));
    stopRecording();
    QTRY_COMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);

    // Opened again, the meeting goes on from its recording's end.
    openMeeting();
    sink.mark();
    QVERIFY(recordParts(2));
    // On PipeWire the capture starts later and the microphone and the sink
    // both go in the graph's long cycles: the parts come through later.
    const int soonMs = SoundServer::isPipeWire() ? 3000 : 2000;
    const QVector<int> heard = SinkListener::levels(sink.heardAfterMark(soonMs + 2000), kLevelMs, kPartUnit);
    const int first = heard.indexOf(1);
    QVERIFY2(first >= 0 && first < heard.indexOf(2) && first * kLevelMs <= soonMs, qPrintable(heardRuns(heard)));
    QVERIFY2(!heard.contains(3) && !heard.contains(4), qPrintable(heardRuns(heard)));
    // The clock shows what was recorded: on PipeWire the microphone's
    // silence between the sentences too.
    if (!SoundServer::isPipeWire())
        QTRY_COMPARE(w<QLabel>("labRealTimeConfStartPlayTime")->text(), QStringLiteral("00:00:07"));
    stopRecording();
    QTRY_COMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
}

void TestLiveMeeting::playFollowsTheMonitor_data()
{
    QTest::addColumn<bool>("records");
    QTest::newRow("meeting without a recording") << false;
    QTest::newRow("meeting being recorded") << true;
}

// 播放 plays the monitor, which holds what the meeting records; the button
// is offered only while there is audio in it, and its text says what the
// monitor is doing, also after the meeting is left and opened again.
void TestLiveMeeting::playFollowsTheMonitor()
{
    QFETCH(bool, records);
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    auto *play = w<QPushButton>("btnRealTimeConfStartPlay");
    StreamPlayer *monitor = CMainWnd::m_StreamPlayer;
    QCOMPARE(play->text(), QStringLiteral("播放"));
    QVERIFY(!play->isEnabled());
    // Also a press that reaches the button's handler starts nothing.
    QVERIFY(QMetaObject::invokeMethod(m_fx->window(), "on_btnRealTimeConfStartPlay_clicked"));
    QTest::qWait(300);
    QCOMPARE(play->text(), QStringLiteral("播放"));
    QVERIFY(!play->isEnabled());
    QCOMPARE(monitor->getState(), QAudio::StoppedState);

    if (records) {
        // Two seconds recorded, then the microphone gives no more: the
        // monitor plays the recording back up to its end.
        startFeeding();
        click("btnStartRecordRealtimeConf");
        QTRY_VERIFY(play->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(monitor->getDuration() >= 2000, 10000);
        m_feed.stop();
        // PipeWire's microphone, as a real one, gives silence all along: the
        // recording goes on and the monitor plays it along.
        if (!SoundServer::isPipeWire()) {
            QTRY_VERIFY_WITH_TIMEOUT(monitor->getState() != QAudio::ActiveState, 10000);
            QTRY_COMPARE(play->text(), QStringLiteral("播放"));
            click("btnRealTimeConfStartPlay");
        }
        QTRY_COMPARE(monitor->getState(), QAudio::ActiveState);
        QTRY_COMPARE(play->text(), QStringLiteral("暂停"));
        click("btnRealTimeConfStartPlay");
        QCOMPARE(monitor->getState(), QAudio::SuspendedState);
        QCOMPARE(play->text(), QStringLiteral("继续"));
        click("btnRealTimeConfStartPlay");
        QTRY_COMPARE(play->text(), QStringLiteral("暂停"));
        // The stop empties the monitor.
        click("btnStopRecordRealtimeConf");
        QTRY_COMPARE(play->text(), QStringLiteral("播放"));
        QVERIFY(!play->isEnabled());
        QTRY_COMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    } else {
        click("btnRealTimeConfStartBack");
        QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    }
    openMeeting();
    QCOMPARE(play->text(), QStringLiteral("播放"));
    QVERIFY(!play->isEnabled());
}

void TestLiveMeeting::recordingThatCannotStartLeavesThePageFree()
{
    // The recording file cannot be made: the client reports a recording
    // error during the start, which is a start that failed.
    PcmFile::setFactory([](const QString &) { return std::make_unique<QFile>(QStringLiteral("/nonexistent/x.pcm")); });
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    click("btnStartRecordRealtimeConf");
    PcmFile::setFactory(nullptr);
    QCOMPARE(m_fx->boxes().shown().size(), 1);
    QVERIFY(m_fx->boxes().shown().first().text.startsWith(QStringLiteral("录音出错")));
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("开始"));
    QVERIFY(!w<QPushButton>("btnStopRecordRealtimeConf")->isEnabled());
    QVERIFY(!m_fx->window()->recordSpeech()->isRecording());

    // Nothing runs: the other work tabs can be reached.
    click("btnTabOffLineConf");
    QCOMPARE(m_fx->boxes().shown().size(), 1);
    QTRY_VERIFY(!m_fx->requests("offlineconf", "pagelist").isEmpty());
}

// A stop whose recording holds no audio has nothing to upload or to claim
// as kept, and the page is ready to start again, also when reopened.
void TestLiveMeeting::recordingThatHoldsNoAudioIsNotClaimed()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    PcmFile::setFactory([](const QString &path) { return std::make_unique<SilentFile>(path); });
    startFeeding();
    click("btnStartRecordRealtimeConf");
    QTRY_VERIFY(w<QLabel>("labRealTimeConfStartDuration")->text() != QStringLiteral("00:00:00"));
    stopRecording();
    QTRY_COMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), QStringLiteral("没有录到声音，录音未保存"));
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("开始"));
    QVERIFY(!w<QPushButton>("btnStopRecordRealtimeConf")->isEnabled());
    QVERIFY(m_fx->requests("uploadvoice").isEmpty());
    QVERIFY(m_fx->requests("realtimeconf", "uploadtranstask").isEmpty());
    for (const QString &text : m_fx->boxes().texts())
        QVERIFY2(!text.contains(QStringLiteral("录音已保存在本机")), qPrintable(text));
    const QString wav = meetingWav();
    for (const QString &path : {wav, wav + ".pcm", CMainWnd::unsentMarker(wav)})
        QVERIFY2(!QFile::exists(path), qPrintable(path));

    click("btnRealTimeConfStartBack");
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    openMeeting();
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("开始"));
    QVERIFY(!w<QPushButton>("btnStopRecordRealtimeConf")->isEnabled());
    QVERIFY(m_fx->boxes().texts().filter(QStringLiteral("尚未上传")).isEmpty());
}

// The recording's file name comes from the meeting's record: the name the
// server gave when it is a plain file name, else the meeting's id when it is
// one (the whole text, not an id followed by a line), else the task number.
void TestLiveMeeting::recordingIsNamedFromTheServer_data()
{
    QTest::addColumn<QString>("newId");
    QTest::addColumn<QString>("voiceName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("the meeting's id") << kNewId << "" << kNewId + ".wav";
    QTest::newRow("id with line feed") << kNewId + "\n" << "" << "42.wav";
    QTest::newRow("name given") << kNewId << "周例会.wav" << "周例会.wav";
    QTest::newRow("name climbing out") << kNewId << "../周例会.wav" << kNewId + ".wav";
}

void TestLiveMeeting::recordingIsNamedFromTheServer()
{
    QFETCH(QString, newId);
    QFETCH(QString, voiceName);
    QFETCH(QString, fileName);
    const QJsonObject data{{"NewId", newId}, {"TaskName", "周例会"}, {"VoiceName", voiceName},
                           {"CanHuiRen", ""}, {"CanHuiQiandao", ""}};
    m_fx->standIn().reply("realtimeconf/getinfo", json({{"status", "success"}, {"message", "ok"}, {"data", data}}));
    // The start stops at the file, which shows where it would have been.
    QString opened;
    PcmFile::setFactory([&opened](const QString &path) {
        opened = path;
        return std::make_unique<QFile>(QStringLiteral("/nonexistent/x.pcm"));
    });
    openMeeting();
    click("btnStartRecordRealtimeConf");
    PcmFile::setFactory(nullptr);
    QCOMPARE(QDir::cleanPath(opened), m_fx->workDir().path() + "/data/realtimeconf/" + fileName + ".pcm");
}


void TestLiveMeeting::recordingAgainContinuesTheMeeting()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    QVERIFY(recordSentence(QStringLiteral("第一次")));
    QTRY_VERIFY(QFileInfo(meetingWav() + ".pcm").size() >= 16000);
    stopRecording();
    QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 1, 20000));
    const QByteArray first = readFile(meetingWav());
    QVERIFY(isWholeWav(first));
    const qint64 firstMs = qint64(first.size() - 44) * 1000 / 32000;
    const QJsonArray firstSaved = savedContent(m_fx->requests("realtimeconf", "SaveContent").first());
    QCOMPARE(firstSaved.size(), 1);
    QTRY_COMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    // As an earlier version left them: the meeting's files and the upload's
    // open to all.
    for (const char *folder : {"realtimeconf", "voice", "transcache"})
        QVERIFY(openToAll(m_fx->workDir().filePath(QStringLiteral("data/") + folder)));

    // Opened again with what the server keeps, and recorded again with
    // other sound (still quiet for the engine).
    m_fx->standIn().reply("realtimeconf/getinfo",
                          meetingInfo(QString::fromUtf8(QJsonDocument(firstSaved).toJson(QJsonDocument::Compact))));
    m_fx->boxes().clear();
    openMeeting();
    QTRY_VERIFY(pageText(".main-content").contains(QStringLiteral("第一次")));
    QVERIFY(m_fx->boxes().shown().isEmpty());
    m_feedBlock = QByteArray(3200, '\0');
    for (int i = 0; i < m_feedBlock.size(); i += 2)
        m_feedBlock[i] = '\x03';
    startFeeding();
    const int opened = engineFrames("open").size();
    click("btnStartRecordRealtimeConf");
    QTRY_VERIFY(engineFrames("open").size() > opened);
    sendToEngine(engineMessage("SentenceEnd", {{"result", "第二次"}, {"begin_time", 200}, {"time", 1000}}));
    QTRY_VERIFY(pageText(".main-content").contains(QStringLiteral("第二次")));
    // The monitor holds the second run; the page follows it on the meeting's
    // timeline.
    PreviewPage *bridge = liveBridge();
    QVERIFY(bridge);
    QSignalSpy follow(bridge, &PreviewPage::setPlayCurrented);
    emit CMainWnd::m_StreamPlayer->signal_positionChanged(500, 1000);
    QCOMPARE(follow.last().first().toInt(), int(firstMs + 500));
    QTRY_VERIFY(readFile(meetingWav() + ".pcm").contains(m_feedBlock.left(64)));
    stopRecording();
    QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 2, 20000));

    // One recording: the first run as it was, the second behind it.
    const QByteArray both = readFile(meetingWav());
    QVERIFY(isWholeWav(both));
    QVERIFY(both.size() > first.size());
    QCOMPARE(both.mid(44, first.size() - 44), first.mid(44));
    QVERIFY(both.mid(first.size()).contains(m_feedBlock.left(64)));
    QVERIFY(!QFile::exists(meetingWav() + ".pcm"));

    // The new sentence lies on the same timeline, after the first run.
    const QJsonArray saved = savedContent(m_fx->requests("realtimeconf", "SaveContent").at(1));
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(0), firstSaved.at(0));
    const QJsonObject second = saved.at(1).toObject();
    QCOMPARE(second.value("content").toString(), QStringLiteral("第二次"));
    QCOMPARE(qint64(second.value("start_time").toDouble()), firstMs);
    QCOMPARE(qint64(second.value("end_time").toDouble()), firstMs + 1000);
    // Recorded and uploaded again, they are the user's alone.
    QCOMPARE(notOwnerOnly(m_fx->workDir().filePath("data")), QString());
}

void TestLiveMeeting::recordingOutlivesItsProgram_data()
{
    QTest::addColumn<bool>("killed");
    QTest::addColumn<bool>("uploadNow");
    QTest::newRow("killed") << true << true;
    QTest::newRow("killed, upload later") << true << false;
    QTest::newRow("terminated") << false << true;
}

// The program recording in a process of its own, ended from outside: killed
// (a crash), its recording is what the PCM file holds, taken into the
// meeting's WAV file when the meeting opens again; terminated, it writes the
// WAV file itself before it ends. Either way the sentences it did not save
// come back on the page, unsaved, and the next opening offers the upload,
// which saves them too; declined, the page's save does.
void TestLiveMeeting::recordingOutlivesItsProgram()
{
    QFETCH(bool, killed);
    QFETCH(bool, uploadNow);
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    startFeeding();
    QProcess child;
    child.setWorkingDirectory(m_fx->workDir().path());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--record-meeting", QString::number(m_enginePort)});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("recording"), 60000);
    // The engine sends its sentence to the sessions it holds: the child's
    // must be one, which a busy machine may take a while to open.
    QTRY_VERIFY_WITH_TIMEOUT(!engineFrames("binary").isEmpty(), 30000);
    const QString wav = meetingWav();
    const QString spoken = QStringLiteral("结束前说的 <b>&");
    sendToEngine(engineMessage("SentenceEnd", {{"result", spoken}, {"begin_time", 0}, {"time", 900}}));
    const QString journal = wav + ".sentences";
    QTRY_VERIFY(readFile(journal).endsWith("}\n"));
    QCOMPARE(QFileInfo(journal).permissions() & 0x0077, QFileDevice::Permissions());
    QTRY_VERIFY(QFileInfo(wav + ".pcm").size() >= 32000);
    m_feed.stop();
    if (killed)
        child.kill();
    else
        child.terminate();
    QVERIFY(child.waitForFinished(20000));
    QByteArray audio;
    if (killed) {
        QVERIFY(!QFile::exists(wav));
        audio = readFile(wav + ".pcm");
        // Killed while writing the next sentence: that line is cut short.
        QFile cut(journal);
        QVERIFY(cut.open(QIODevice::Append));
        cut.write(R"({"result_id":"x","start_time":900,"con)");
    } else {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!QFile::exists(wav + ".pcm"));
        const QByteArray bytes = readFile(wav);
        QVERIFY(isWholeWav(bytes));
        audio = bytes.mid(44);
    }
    QVERIFY(audio.size() >= 32000);

    if (!uploadNow)
        m_fx->boxes().queueAnswer(0);
    openMeeting();
    QVERIFY(pageText(".main-content").contains(spoken));
    const QByteArray bytes = readFile(wav);
    QVERIFY(isWholeWav(bytes));
    QCOMPARE(bytes.mid(44), audio.left(audio.size() & ~1));
    QVERIFY(!QFile::exists(wav + ".pcm"));
    QTRY_VERIFY(m_fx->boxes().texts().contains(QStringLiteral("本会议的录音尚未上传，是否现在上传？")));
    if (uploadNow) {
        QVERIFY(m_fx->waitForRequests("realtimeconf", "uploadtranstask", 1, 20000));
        QTRY_VERIFY(!QFile::exists(CMainWnd::unsentMarker(wav)));
    } else {
        QCOMPARE(w<QLabel>("labRealTimeConfStartTip")->text(),
                 QStringLiteral("已恢复上次未完成的录音；已恢复上次未保存的识别结果"));
        // The recording, its kept sentences and its not-uploaded mark.
        QVERIFY(QFile::exists(CMainWnd::unsentMarker(wav)));
        QCOMPARE(notOwnerOnly(m_fx->workDir().filePath("data")), QString());
        click("btnRealTimeConfStartBack");
        QCOMPARE(m_fx->boxes().shown().last().text, QStringLiteral("请先保存内容"));
        // The server refuses the first save (it knows no such meeting yet):
        // the sentences stay on disk.
        click("btnRealTimeConfStartSave");
        QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 1, 20000));
        QTRY_COMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), QStringLiteral("保存失败"));
        QVERIFY(QFile::exists(journal));
        m_fx->standIn().reply("realtimeconf/SaveContent", R"({"status":"success","message":"保存成功"})");
        click("btnRealTimeConfStartSave");
    }
    const int saves = uploadNow ? 1 : 2;
    QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", saves, 20000));
    const QJsonArray saved = savedContent(m_fx->requests("realtimeconf", "SaveContent").at(saves - 1));
    QCOMPARE(saved.size(), 1);
    const QJsonObject sentence = saved.first().toObject();
    QCOMPARE(sentence.value("content").toString(), QStringLiteral("结束前说的 &lt;b&gt;&amp;"));
    QCOMPARE(sentence.value("start_time").toInt(), 0);
    QCOMPARE(sentence.value("end_time").toInt(), 900);
    QTRY_VERIFY(!QFile::exists(journal));
}

void TestLiveMeeting::quittingWhileRecordingKeepsTheRecording()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    startFeeding();
    click("btnStartRecordRealtimeConf");
    QTRY_VERIFY(!engineFrames("binary").isEmpty());
    sendToEngine(engineMessage("SentenceEnd", {{"result", "尚未保存"}, {"begin_time", 0}, {"time", 900}}));
    QTRY_VERIFY(pageText(".main-content").contains(QStringLiteral("尚未保存")));
    const QString wav = meetingWav();
    QTRY_VERIFY(QFileInfo(wav + ".pcm").size() >= 16000);

    // The question says what quitting does; refused, the recording goes on.
    auto *exit = m_fx->window()->findChild<QAction *>(QStringLiteral("ActionExit"));
    QVERIFY(exit);
    m_fx->boxes().queueAnswer(0);
    exit->trigger();
    const QString question = m_fx->boxes().shown().last().text;
    QVERIFY2(question.contains(QStringLiteral("正在录音")) && question.contains(QStringLiteral("未保存")),
             qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("确定要退出")));
    QVERIFY2(question.contains(QStringLiteral("识别结果保留在本机")), qPrintable(question));
    QVERIFY(m_fx->window()->recordSpeech()->isRecording());

    // Confirmed, the program ends with the recording in its WAV file.
    m_feed.stop();
    QCOMPARE(ExitCatcher::waitForExit([exit] { exit->trigger(); }), 0);
    QVERIFY(!QFile::exists(wav + ".pcm"));
    const QByteArray bytes = readFile(wav);
    QVERIFY(isWholeWav(bytes));
    QVERIFY(bytes.size() >= 16044);
    QVERIFY(QFile::exists(CMainWnd::unsentMarker(wav)));
    QVERIFY(readFile(wav + ".sentences").contains("尚未保存"));
}

// Ended from outside while the recording cannot be written (a folder
// stands where its WAV file goes, as a full disk refuses it), with nobody
// to answer a box: the program ends, says why in its log, and the raw
// audio waits beside the recording for the meeting's next opening.
void TestLiveMeeting::terminatedWhileTheRecordingCannotBeWritten()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    startFeeding();
    QProcess child;
    child.setWorkingDirectory(m_fx->workDir().path());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--record-meeting", QString::number(m_enginePort), "--nobody-answers"});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("recording"), 60000);
    // The engine sends its sentence to the sessions it holds: the child's
    // must be one, which a busy machine may take a while to open.
    QTRY_VERIFY_WITH_TIMEOUT(!engineFrames("binary").isEmpty(), 30000);
    const QString wav = meetingWav();
    QTRY_VERIFY(QFileInfo(wav + ".pcm").size() >= 32000);
    QVERIFY(QDir().mkpath(wav));
    m_feed.stop();
    child.terminate();
    QVERIFY2(child.waitForFinished(10000), "the program waits on the way out");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString log = QString::fromUtf8(readFile(
        m_fx->workDir().filePath(QStringLiteral("data/log/%1.log").arg(QDate::currentDate().toString("yyyy_MM_dd")))));
    QVERIFY2(log.contains(QStringLiteral("recording failed:")) && log.contains(wav + ".pcm"), qPrintable(log));
    const QByteArray audio = readFile(wav + ".pcm");
    QVERIFY(audio.size() >= 32000);

    // With room again, the next opening makes it the meeting's recording.
    QVERIFY(QDir(wav).removeRecursively());
    m_fx->boxes().queueAnswer(0);
    openMeeting();
    const QByteArray bytes = readFile(wav);
    QVERIFY(isWholeWav(bytes));
    QCOMPARE(bytes.mid(44), audio.left(audio.size() & ~1));
    QVERIFY(!QFile::exists(wav + ".pcm"));
}

// A power loss right after a stop: the recording's new header reached the
// disk, the removal of the raw audio (and of the record of its append) did
// not. The meeting opens with its recording as it was, the raw audio gone,
// and offers the upload.
void TestLiveMeeting::leftoverAlreadyInTheRecordingIsNotAddedAgain()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    const QString wav = meetingWav();
    QVERIFY(QDir().mkpath(QFileInfo(wav).absolutePath()));
    QByteArray audio(64000, Qt::Uninitialized);
    for (int i = 0; i < audio.size(); ++i)
        audio[i] = char(i * 7);
    const QByteArray recording = WavHeader::toBytes(WavHeader::make(1, 16000, 16, quint32(audio.size()))) + audio;
    QVERIFY(writeFile(wav, WavHeader::toBytes(WavHeader::make(1, 16000, 16, 32000)) + audio.left(32000)));
    QVERIFY(writeFile(wav + ".pcm", audio.right(32000)));
    // The stop's own append, up to where the power went.
    QString error;
    QVERIFY2(WavHeader::appendPcm(wav + ".pcm", wav, SpeechAudioFormat::pcm(), &error), qPrintable(error));
    QCOMPARE(readFile(wav), recording);
    m_fx->boxes().queueAnswer(0);
    openMeeting();
    QCOMPARE(readFile(wav), recording);
    QVERIFY(!QFile::exists(wav + ".pcm"));
    QVERIFY(!QFile::exists(PcmAppendRecord::pathFor(wav + ".pcm")));
    QCOMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), QStringLiteral("已恢复上次未完成的录音"));
    QTRY_VERIFY(m_fx->boxes().texts().contains(QStringLiteral("本会议的录音尚未上传，是否现在上传？")));
}

// A meeting recorded up to what one WAV file holds (sparse here): 开始 says
// so, naming the meeting, and nothing records.
void TestLiveMeeting::fullMeetingIsNotRecorded()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    const QString wav = meetingWav();
    QVERIFY(QDir().mkpath(QFileInfo(wav).absolutePath()));
    const qint64 held = WavHeader::maxDataBytes(44, 2) - 100;
    {
        QFile file(wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(WavHeader::toBytes(WavHeader::make(1, 16000, 16, quint32(held)))) == 44);
        QVERIFY(file.resize(44 + held));
    }
    openMeeting();
    startFeeding();
    click("btnStartRecordRealtimeConf");
    QCOMPARE(m_fx->boxes().shown().size(), 1);
    const QString said = m_fx->boxes().shown().first().text;
    QVERIFY2(said.contains(QStringLiteral("会议“周例会”的录音已达到录音文件的长度上限"))
                 && said.endsWith(QStringLiteral("未开始录音")),
             qPrintable(said));
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("开始"));
    QVERIFY(!w<QPushButton>("btnStopRecordRealtimeConf")->isEnabled());
    QVERIFY(!m_fx->window()->recordSpeech()->isRecording());
    QVERIFY(!QFile::exists(wav + ".pcm"));
    QCOMPARE(QFileInfo(wav).size(), 44 + held);
    QVERIFY(engineFrames("open").isEmpty());
    QFile::remove(wav);
}

void TestLiveMeeting::lastSentenceAfterTheStopIsSaved_data()
{
    QTest::addColumn<int>("answerMs");
    QTest::newRow("300 ms") << 300;
    QTest::newRow("2 s") << 2000;
}

void TestLiveMeeting::lastSentenceAfterTheStopIsSaved()
{
    QFETCH(int, answerMs);
    RecordSpeech::setEngineTimings({3000, 100, 2});
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    openMeeting();
    QVERIFY(recordSentence(QStringLiteral("开会")));
    m_fx->standIn().control(QStringLiteral("engine-send"), json({{"action", "onstop"}, {"delay_ms", answerMs},
                                                                 {"sentence", "散会"}, {"begin_time", 1000},
                                                                 {"time", 2000}}));
    stopRecording();
    QVERIFY(w<QLabel>("labRealTimeConfStartTip")->text().contains(QStringLiteral("最后的识别结果")));
    QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 1, 20000));
    const QJsonArray saved = savedContent(m_fx->requests("realtimeconf", "SaveContent").first());
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(1).toObject().value("content").toString(), QStringLiteral("散会"));
}

void TestLiveMeeting::refusedUploadIsSentAgain()
{
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    m_fx->standIn().reply("realtimeconf/uploadtranstask", json({{"status", "error"}, {"message", "服务器忙"}}), 1);
    openMeeting();
    QVERIFY(recordSentence(QStringLiteral("要保存的话")));
    QTRY_VERIFY(QFileInfo(meetingWav() + ".pcm").size() >= 16000);
    stopRecording();
    // The refusal asks to send again (the spy says yes): the same recording
    // goes up and is registered again, then the transcript is saved.
    QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 1, 20000));
    QStringList asked;
    for (const QString &text : m_fx->boxes().texts()) {
        if (text.contains(QStringLiteral("服务器忙")))
            asked << text;
    }
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().contains(QStringLiteral("重新上传")));
    const QList<RecordedRequest> registrations = m_fx->requests("realtimeconf", "uploadtranstask");
    QCOMPARE(registrations.size(), 2);
    QCOMPARE(registrations.at(1).field("filename"), registrations.at(0).field("filename"));
    int finished = 0;
    for (const RecordedRequest &r : m_fx->requests("uploadvoice"))
        finished += r.field("isUploaded") == "true" ? 1 : 0;
    QCOMPARE(finished, 2);
    QCOMPARE(engineFrames("open").size(), 1);
    const QJsonArray saved = savedContent(m_fx->requests("realtimeconf", "SaveContent").first());
    QCOMPARE(saved.first().toObject().value("content").toString(), QStringLiteral("要保存的话"));
    QVERIFY(!QFile::exists(CMainWnd::unsentMarker(meetingWav())));
}

namespace {

// The program recording the one listed meeting of the test's stand-in until
// it is ended from outside; started by the test as a process of its own in
// the test's working folder, with its log there. Boxes are answered yes,
// or, when nobody answers, shown as the program shows them.
int recordMeetingUntilEnded(int enginePort, bool nobodyAnswers)
{
    qInstallMessageHandler(outputMessage);
    std::optional<MessageBoxSpy> boxes;
    if (!nobodyAnswers)
        boxes.emplace();
    quitOnTerminationSignals();
    RecordSpeech::setEngineTimings({1500, 100, 2});
    CMainWnd wnd;
    wnd.show();
    wnd.recordSpeech()->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(enginePort));
    auto *list = wnd.findChild<QListWidget *>(QStringLiteral("listWidgetRealTimeConf"));
    if (!QTest::qWaitFor([list] { return list->count() == 1; }, 20000) || !MainWndFixture::startListedMeeting(&wnd))
        return 2;
    QTest::mouseClick(wnd.findChild<QPushButton *>(QStringLiteral("btnStartRecordRealtimeConf")), Qt::LeftButton);
    if (!QTest::qWaitFor([&wnd] { return wnd.recordSpeech()->isRecording(); }))
        return 3;
    std::printf("recording\n");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--record-meeting") == 0)
        return recordMeetingUntilEnded(QByteArray(argv[2]).toInt(),
                                       argc == 4 && qstrcmp(argv[3], "--nobody-answers") == 0);
    TestLiveMeeting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_live_meeting.moc"
