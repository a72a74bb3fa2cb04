// The main window's shell: the identity it reads, the raise request of a
// second start, and log-out.
#include "CMainWnd.h"
#include "LoginStore.h"
#include "MessageBoxSpy.h"
#include "TestWorkDir.h"
#include "UiHelper.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QtTest>

class TestMainWndShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsTheStoredIdentity();
    void raiseRequestShowsTheWindow();
    void logOutForgetsCredentialsAndCloses();
    void logOutRefusedWhenSettingsAreReadOnly();

private:
    TestWorkDir *m_dir = nullptr;
};

void TestMainWndShell::initTestCase()
{
    UiHelper::SetChinese();
}

void TestMainWndShell::init()
{
    m_dir = new TestWorkDir("http://127.0.0.1:9/");
    QVERIFY(LoginStore::save({{"user_id", 42}, {"username", QString::fromUtf8("李四")},
                              {"asrengineip", "127.0.0.9"}, {"userpass", "0123456789abcdef0123456789abcdef"},
                              {"userlevel", 1}}));
}

void TestMainWndShell::cleanup()
{
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    delete m_dir;
}

void TestMainWndShell::readsTheStoredIdentity()
{
    CMainWnd wnd;
    QCOMPARE(wnd.loginUserName(), QString::fromUtf8("李四"));
    QCOMPARE(wnd.loginUserId(), 42);
    QCOMPARE(wnd.loginAsrEngineIp(), QString("127.0.0.9"));
    QCOMPARE(wnd.serviceUrl(), QString("http://127.0.0.1:9/"));
    QVERIFY(QDir("data").exists());
}

void TestMainWndShell::raiseRequestShowsTheWindow()
{
    CMainWnd wnd;
    wnd.slot_handleMessage("Raise_window_noop");
    QVERIFY(wnd.isHidden());
    wnd.slot_handleMessage("raise_window_noop");
    QVERIFY(wnd.isVisible());
}

void TestMainWndShell::logOutForgetsCredentialsAndCloses()
{
    CMainWnd wnd;
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    wnd.slot_more_safeexit();
    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    settings.beginGroup("userlogin");
    QCOMPARE(settings.childKeys(), QStringList({"asrengineip", "userid", "userlevel"}));
    QVERIFY(wnd.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!wnd.isVisible(), 2000);
}

void TestMainWndShell::logOutRefusedWhenSettingsAreReadOnly()
{
    MessageBoxSpy boxes;
    CMainWnd wnd;
    wnd.show();
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner);
    wnd.slot_more_safeexit();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().type, int(UiHelper::BoxError));
    QCOMPARE(boxes.shown().first().text, QString("无法退出"));
    QCOMPARE(LoginStore::storedUserName(), QString::fromUtf8("李四"));
    QTest::qWait(400);
    QVERIFY(wnd.isVisible());
}

int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd.moc"
