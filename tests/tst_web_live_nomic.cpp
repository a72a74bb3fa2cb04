// The live page of a program that started while no sound server was there:
// without a microphone the start button says so and records nothing.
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

} // namespace

class TestLiveNoMic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void withoutMicrophoneNothingStarts();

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

int main(int argc, char **argv)
{
    // No sound server where the program looks when it starts.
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
