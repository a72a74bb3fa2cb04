// The main window's recognition callback feeds live capture into the live
// monitor: start, audio, pause, resume and stop reach it as they happen.
#include "CMainWnd.h"
#include "Speech/RecordSpeech.h"
#include "Speech/StreamPlayer.h"
#include "MicrophonePipe.h"
#include "TestWorkDir.h"

#include <QProcess>
#include <QtTest>

class TestAudioCaptureMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captureReachesMonitor();

private:
    TestWorkDir m_dir;
    MicrophonePipe m_mic;
};

void TestAudioCaptureMonitor::initTestCase()
{
    const QString missing = m_mic.open();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    // OnCallResult is a static callback that reaches the monitor through this static pointer, so
    // it must be set before any client reports.
    CMainWnd::m_StreamPlayer = new StreamPlayer;
}

void TestAudioCaptureMonitor::cleanupTestCase()
{
    // Cleared after deletion so that nothing reaches a freed player.
    delete CMainWnd::m_StreamPlayer;
    CMainWnd::m_StreamPlayer = nullptr;
}

void TestAudioCaptureMonitor::captureReachesMonitor()
{
    StreamPlayer *monitor = CMainWnd::m_StreamPlayer;
    RecordSpeech client;
    client.setResultCallBack(&CMainWnd::OnCallResult);
    client.setWsUrl(QStringLiteral("ws://127.0.0.1:9/ws/v1")); // no engine needed here
    client.setAudioFilePath(m_dir.filePath(QStringLiteral("monitor.wav")));
    QVERIFY(client.startSpeechRecord());

    // 16000 bytes is 500 ms at 32 bytes a millisecond, the duration awaited next.
    QCOMPARE(m_mic.write(QByteArray(16000, char(0x20))), qint64(16000));
    QTRY_COMPARE(monitor->getDuration(), qint64(500));

    QVERIFY(client.pauseSpeechRecord());
    // Checked without retrying: the pause reaches the monitor at once.
    QCOMPARE(monitor->getState(), QAudio::SuspendedState);
    QVERIFY(client.resumeSpeechRecord());
    QVERIFY(monitor->getState() != QAudio::SuspendedState);
    // 3200 bytes adds 100 ms, giving 600.
    QCOMPARE(m_mic.write(QByteArray(3200, char(0x20))), qint64(3200));
    QTRY_COMPARE(monitor->getDuration(), qint64(600));

    QVERIFY(client.stopSpeechRecord());
    // After the stop the monitor's duration is back to zero.
    QCOMPARE(monitor->getDuration(), qint64(0));
    // 16000 + 3200 = 19200 data bytes behind the 44-byte header.
    QCOMPARE(QFileInfo(m_dir.filePath(QStringLiteral("monitor.wav"))).size(), qint64(44 + 19200));
}

QTEST_MAIN(TestAudioCaptureMonitor)
#include "tst_audio_capture_monitor.moc"
