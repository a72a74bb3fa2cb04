// The live page of a program that started while no sound server was there:
// without a microphone the start button says so and records nothing, and a
// sound server that comes later is offered the next time a meeting opens.
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "Speech/RecordSpeech.h"
#include "UiHelper.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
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

// The session's sound server, hidden from the program until a test lets it
// be seen (set before the program's sound back end first looks).
QByteArray g_serverAddress;
bool g_serverAddressSet = false;

void showSoundServer()
{
    if (g_serverAddressSet)
        qputenv("PULSE_SERVER", g_serverAddress);
    else
        qunsetenv("PULSE_SERVER");
}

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

private:
    template <class T> T *w(const char *name) { return m_fx->find<T>(QString::fromLatin1(name)); }
    void click(const char *name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    QStringList meetingFiles() const;

    MainWndFixture *m_fx = nullptr;
};

void TestLiveNoMic::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    m_fx->standIn().reply("realtimeconf/pagelist", oneMeetingList());
    m_fx->standIn().reply("realtimeconf/getinfo", meetingInfo());
    QVERIFY(m_fx->openWindow());
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 1);
}

void TestLiveNoMic::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

QStringList TestLiveNoMic::meetingFiles() const
{
    return QDir(m_fx->workDir().path() + QStringLiteral("/data/realtimeconf")).entryList(QDir::Files);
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
    QVERIFY(m_fx->startListedMeeting());
    QCOMPARE(w<QComboBox>("comboAudioSourceRealtimeConf")->count(), 0);
    click("btnRealTimeConfStartBack");
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);

    // The server is there now: the next opening offers its default input,
    // and it records.
    showSoundServer();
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

int main(int argc, char **argv)
{
    // No sound server where the program looks when it starts.
    g_serverAddressSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    g_serverAddress = qgetenv("PULSE_SERVER");
    const QString missing =
        QDir::temp().filePath(QStringLiteral("no-sound-server-%1").arg(QCoreApplication::applicationPid()));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(missing));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestLiveNoMic test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_live_nomic.moc"
