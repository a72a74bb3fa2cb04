// The live page of a program that started while no sound server was there:
// without a microphone the start button says so and records nothing, and a
// sound server that comes later is offered the next time a meeting opens,
// through ALSA's bridge to it. That input reports idle while no sound
// arrives: 停止 still ends the capture and the engine session, a recording
// that captured nothing is neither uploaded nor offered, and what the
// microphone says after the stop goes nowhere.
#include "CMainWnd.h"
#include "ExitCatcher.h"
#include "FileBytes.h"
#include "MainWndFixture.h"
#include "MicrophonePipe.h"
#include "SoundCaptures.h"
#include "SoundServerSwitch.h"
#include "Speech/RecordSpeech.h"
#include "UiHelper.h"
#include "WavBytes.h"
#include "WebPageDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QWebEngineView>
#include <QtEndian>
#include <QtTest>

namespace {

const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray meetingInfo()
{
    const QJsonObject data{{"NewId", kNewId}, {"TaskName", "周例会"}, {"VoiceName", ""},
                           {"CanHuiRen", ""}, {"CanHuiQiandao", ""}};
    return json({{"status", "success"}, {"message", "ok"}, {"data", data}});
}

QByteArray oneMeetingList()
{
    const QJsonObject meeting{{"Task_Id", 42}, {"TaskName", "周例会"}, {"NewId", kNewId}, {"TaskState", 0}};
    return json({{"status", "success"}, {"message", "ok"}, {"total", 1}, {"data", QJsonArray{meeting}}});
}

// A WAV file whose header declares exactly the samples it holds.
bool isWholeWav(const QByteArray &bytes)
{
    return bytes.size() > 44 && bytes.startsWith("RIFF") && bytes.mid(36, 4) == "data"
           && qFromLittleEndian<quint32>(bytes.constData() + 4) == quint32(bytes.size() - 8)
           && qFromLittleEndian<quint32>(bytes.constData() + 40) == quint32(bytes.size() - 44);
}

// Collects the warnings logged while it lives (and passes them on).
class WarningLog
{
public:
    WarningLog() { s_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(s_previous); }
    static QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg)
            lines << message;
        s_previous(type, context, message);
    }
    static QtMessageHandler s_previous;
};

QStringList WarningLog::lines;
QtMessageHandler WarningLog::s_previous = nullptr;

} // namespace

class TestLiveNoMic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void withoutMicrophoneNothingStarts();
    void soundServerStartedLaterIsOffered();
    void stopEndsTheCaptureOfASilentInput_data();
    void stopEndsTheCaptureOfASilentInput();

private:
    template <class T> T *w(const char *name) { return m_fx->find<T>(QString::fromLatin1(name)); }
    void click(const char *name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    QStringList meetingFiles() const;
    QString meetingWav() const;
    QList<QJsonObject> engineFrames(const QString &type);
    QString pageText();
    // Opens the meeting once with the sound server hidden, so that the
    // program's own sound back end never sees it, then shows it.
    void bringSoundServerLater();

    MainWndFixture *m_fx = nullptr;
};

void TestLiveNoMic::init()
{
    SoundServerSwitch::hide();
    m_fx = new MainWndFixture({QStringLiteral("--engine-port"), QStringLiteral("0")});
    QVERIFY(m_fx->isReady());
    m_fx->standIn().reply("realtimeconf/pagelist", oneMeetingList());
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    RecordSpeech::setEngineTimings({1500, 100, 2});
    QVERIFY(m_fx->openWindow());
    for (const QString &line : m_fx->standIn().output()) {
        if (line.startsWith(QLatin1String("engine-port=")))
            m_fx->window()->recordSpeech()->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(line.mid(12)));
    }
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 1);
}

void TestLiveNoMic::cleanup()
{
    RecordSpeech::setEngineTimings({});
    delete m_fx;
    m_fx = nullptr;
}

QStringList TestLiveNoMic::meetingFiles() const
{
    return QDir(m_fx->workDir().path() + QStringLiteral("/data/realtimeconf")).entryList(QDir::Files);
}

QString TestLiveNoMic::meetingWav() const
{
    return QStringLiteral("%1/data/realtimeconf/%2.wav").arg(m_fx->workDir().path(), kNewId);
}

QList<QJsonObject> TestLiveNoMic::engineFrames(const QString &type)
{
    QList<QJsonObject> frames;
    for (const QJsonValue &v : QJsonDocument::fromJson(m_fx->standIn().control("engine-frames")).array()) {
        if (v.toObject().value("type").toString() == type)
            frames << v.toObject();
    }
    return frames;
}

QString TestLiveNoMic::pageText()
{
    const QVariant text = WebPageDriver::evaluate(
        w<QWebEngineView>("txtRealTimeConfStartPreview"),
        QStringLiteral("(function(){var e=document.querySelector('.main-content');return e?e.innerText:'';})()"), 5000);
    return text.isValid() ? text.toString() : QStringLiteral("<no answer>");
}

void TestLiveNoMic::bringSoundServerLater()
{
    QVERIFY(m_fx->startListedMeeting());
    QCOMPARE(w<QComboBox>("comboAudioSourceRealtimeConf")->count(), 0);
    click("btnRealTimeConfStartBack");
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    SoundServerSwitch::show();
}

void TestLiveNoMic::withoutMicrophoneNothingStarts()
{
    QVERIFY(m_fx->startListedMeeting());
    QCOMPARE(w<QComboBox>("comboAudioSourceRealtimeConf")->count(), 0);
    const QString tip = w<QLabel>("labRealTimeConfStartTip")->text();

    click("btnStartRecordRealtimeConf");
    QCOMPARE(m_fx->boxes().texts(),
             QStringList(QStringLiteral("未找到可用的麦克风，无法录音。请连接麦克风后重新打开本会议")));
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("开始"));
    QVERIFY(!w<QPushButton>("btnStopRecordRealtimeConf")->isEnabled());
    QCOMPARE(w<QLabel>("labRealTimeConfStartPlayTime")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(w<QLabel>("labRealTimeConfStartDuration")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), tip);
    QVERIFY(!m_fx->window()->recordSpeech()->isRecording());
    QCOMPARE(meetingFiles(), QStringList());
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 2);
}

void TestLiveNoMic::soundServerStartedLaterIsOffered()
{
    bringSoundServerLater();
    // The server is there now: the next opening offers its default input,
    // and it records.
    QVERIFY(m_fx->startListedMeeting());
    auto *combo = w<QComboBox>("comboAudioSourceRealtimeConf");
    QVERIFY(combo->count() > 0);
    QCOMPARE(combo->currentText(), QStringLiteral("Monitor of Null Output"));
    click("btnStartRecordRealtimeConf");
    QVERIFY2(m_fx->boxes().shown().isEmpty(), qPrintable(m_fx->boxes().texts().join('|')));
    QCOMPARE(w<QPushButton>("btnStartRecordRealtimeConf")->text(), QStringLiteral("暂停"));
    QTRY_VERIFY(m_fx->window()->recordSpeech()->isRecording());
    const QString pcm = QStringLiteral("%1/data/realtimeconf/%2.wav.pcm").arg(m_fx->workDir().path(), kNewId);
    QTRY_VERIFY(QFileInfo(pcm).size() > 0);
}

// The pipe microphone through ALSA's bridge, which reports idle while no
// sound comes: pause and continue close and open the capture, and 停止 ends
// the capture and the engine session, whether the pipe gave sound before or
// nothing at all. A recording that captured nothing is neither uploaded, nor
// asked about, nor offered again, and a meeting recorded before keeps its
// recording as it was; what the microphone says after the stop reaches
// neither the page, nor the engine, nor a file; and quitting later finds no
// recording to save.
void TestLiveNoMic::stopEndsTheCaptureOfASilentInput_data()
{
    QTest::addColumn<bool>("spoken");
    QTest::addColumn<bool>("recordedBefore");
    QTest::newRow("nothing captured") << false << false;
    QTest::newRow("nothing captured, recorded before") << false << true;
    QTest::newRow("sound, then silence") << true << false;
}

void TestLiveNoMic::stopEndsTheCaptureOfASilentInput()
{
    QFETCH(bool, spoken);
    QFETCH(bool, recordedBefore);
    bringSoundServerLater();
    // Recorded and uploaded at an earlier visit.
    const QByteArray before = recordedBefore ? canonicalWavBytes({1, 16000, 16}, MicrophonePipe::tone(500)) : QByteArray();
    if (recordedBefore)
        QVERIFY(QDir().mkpath(QFileInfo(meetingWav()).path()) && writeFile(meetingWav(), before));
    MicrophonePipe mic;
    const QString noMic = mic.open();
    if (!noMic.isEmpty())
        QSKIP(qPrintable(noMic));
    QVERIFY(m_fx->startListedMeeting());
    const auto device = w<QComboBox>("comboAudioSourceRealtimeConf")->currentData().value<QAudioDeviceInfo>();
    QCOMPARE(device.realm(), QStringLiteral("alsa"));
    QCOMPARE(device.deviceName(), QStringLiteral("pulse"));
    m_fx->standIn().reply("realtimeconf/SaveContent", R"({"status":"success","message":"保存成功"})");
    RecordSpeech *recorder = m_fx->window()->recordSpeech();
    QPushButton *start = w<QPushButton>("btnStartRecordRealtimeConf");

    click("btnStartRecordRealtimeConf");
    QCOMPARE(start->text(), QStringLiteral("暂停"));
    QTRY_COMPARE(engineFrames("open").size(), 1);
    QTRY_VERIFY(!soundCaptures().isEmpty());
    const QString wav = meetingWav();
    const QByteArray said = MicrophonePipe::tone(1000);
    if (spoken) {
        QCOMPARE(mic.write(said), qint64(said.size()));
        QTRY_COMPARE(QFileInfo(wav + ".pcm").size(), qint64(said.size()));
    } else {
        QCOMPARE(recorder->getState(), QAudio::IdleState);
    }

    // Paused, the microphone is off; continued, it records again.
    click("btnStartRecordRealtimeConf");
    QCOMPARE(start->text(), QStringLiteral("继续"));
    QTRY_COMPARE(soundCaptures(), QString());
    click("btnStartRecordRealtimeConf");
    QCOMPARE(start->text(), QStringLiteral("暂停"));
    QTRY_VERIFY(!soundCaptures().isEmpty());
    QCOMPARE(engineFrames("open").size(), 1);

    click("btnStopRecordRealtimeConf");
    QTRY_COMPARE(soundCaptures(), QString());
    QVERIFY(!recorder->hasOpenRecording());
    QTRY_COMPARE(engineFrames("close").size(), 1);
    if (spoken) {
        // Kept and uploaded as usual; the save takes the engine's sentences
        // and the kept-sentence file goes.
        QVERIFY(m_fx->waitForRequests("realtimeconf", "uploadtranstask", 1, 20000));
        QVERIFY(m_fx->waitForRequests("realtimeconf", "SaveContent", 1, 20000));
        QTRY_VERIFY(!QFile::exists(wav + ".sentences"));
        const QByteArray bytes = readFile(wav);
        QVERIFY(isWholeWav(bytes));
        QVERIFY(bytes.mid(44) == said);
    } else {
        QTRY_COMPARE(w<QLabel>("labRealTimeConfStartTip")->text(), QStringLiteral("没有录到声音，录音未保存"));
        QVERIFY(engineFrames("binary").isEmpty());
        QVERIFY(m_fx->requests("uploadvoice").isEmpty());
        QVERIFY(m_fx->requests("realtimeconf", "uploadtranstask").isEmpty());
        for (const QString &path : {wav + ".sentences", CMainWnd::unsentMarker(wav)})
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        if (recordedBefore)
            QCOMPARE(readFile(wav), before);
        else
            QVERIFY(!QFile::exists(wav));
    }
    QVERIFY(!QFile::exists(wav + ".pcm"));
    QVERIFY2(m_fx->boxes().shown().isEmpty(), qPrintable(m_fx->boxes().texts().join('|')));
    QCOMPARE(start->text(), QStringLiteral("开始"));

    // The microphone speaks again: a listener of its own hears it, the
    // meeting does not.
    const int frames = QJsonDocument::fromJson(m_fx->standIn().control("engine-frames")).array().size();
    const QByteArray journal = readFile(wav + ".sentences");
    const QString page = spoken ? QString() : pageText();
    QProcess listener;
    listener.start(QStringLiteral("parec"),
                   {"-d", "fifosrc", "--raw", "--format=s16le", "--rate=16000", "--channels=1"});
    QTRY_VERIFY(!soundCaptures().isEmpty());
    const QByteArray later = MicrophonePipe::tone(1000) + QByteArray(32000, '\0');
    QCOMPARE(mic.write(later), qint64(later.size()));
    qint64 heard = 0;
    QTRY_VERIFY((heard += listener.readAllStandardOutput().size()) >= later.size());
    listener.kill();
    listener.waitForFinished();
    const auto reached = [&] {
        return QJsonDocument::fromJson(m_fx->standIn().control("engine-frames")).array().size() != frames
               || QFile::exists(wav + ".pcm") || readFile(wav + ".sentences") != journal;
    };
    QVERIFY(!QTest::qWaitFor(reached, 2000));
    if (!spoken) {
        QCOMPARE(pageText(), page);
        // Reopened, the meeting has nothing to offer.
        click("btnRealTimeConfStartBack");
        QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
        QVERIFY(m_fx->startListedMeeting());
        QVERIFY(!w<QLabel>("labRealTimeConfStartTip")->text().contains(QStringLiteral("已恢复")));
        QVERIFY2(m_fx->boxes().shown().isEmpty(), qPrintable(m_fx->boxes().texts().join('|')));
    }

    // Ended later (as a termination signal ends it), the program has no
    // recording left to save.
    WarningLog::lines.clear();
    {
        WarningLog log;
        QCOMPARE(ExitCatcher::waitForExit([] { QCoreApplication::quit(); }), 0);
    }
    QVERIFY2(WarningLog::lines.filter(QStringLiteral("recording failed")).isEmpty(),
             qPrintable(WarningLog::lines.join('\n')));
    QVERIFY(!QFile::exists(wav + ".pcm"));
}

int main(int argc, char **argv)
{
    // No sound server where the program looks when it starts.
    SoundServerSwitch::hideAtStart();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestLiveNoMic test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_live_nomic.moc"
