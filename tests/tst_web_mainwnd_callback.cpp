// The recognition client's one callback reaches the window that lives now:
// not a window that was closed before, and nothing once the user confirmed
// the exit.
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "Speech/SpeechCb.h"
#include "UiHelper.h"

#include <QApplication>
#include <QtTest>

class TestMainWndCallback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiHelper::SetChinese(); }
    void reachesEachLiveWindow();
    void ignoredAfterAConfirmedExit();

private:
    // A recording failure: the one event the window answers with a box so far.
    static void sendRecordingFailure()
    {
        SpeechCb cb;
        cb.backType = QStringLiteral("speech");
        cb.errorCode = 1001;
        cb.content = QStringLiteral("无法录音");
        CMainWnd::OnCallResult(&cb);
    }
};

void TestMainWndCallback::reachesEachLiveWindow()
{
    for (int round = 0; round < 2; ++round) {
        MainWndFixture fx;
        QVERIFY(fx.isReady());
        QVERIFY(fx.openWindow());
        fx.boxes().clear();
        sendRecordingFailure();
        QCOMPARE(fx.boxes().texts(), QStringList({"录音出错\n无法录音"}));
    }
    // No window: the event goes nowhere.
    MessageBoxSpy boxes;
    sendRecordingFailure();
    QVERIFY(boxes.shown().isEmpty());
}

void TestMainWndCallback::ignoredAfterAConfirmedExit()
{
    MainWndFixture fx;
    QVERIFY(fx.isReady());
    CMainWnd *wnd = fx.openWindow();
    QVERIFY(wnd);
    QEventLoop loop;
    QTimer::singleShot(0, wnd, &QWidget::close);
    QCOMPARE(loop.exec(), 0);
    fx.boxes().clear();
    sendRecordingFailure();
    QVERIFY(fx.boxes().shown().isEmpty());
}

int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndCallback test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_callback.moc"
