// Start-up as a user meets it: the program run as a process in a working
// folder against the stand-in server.
#include "AppProcess.h"
#include "CommonUtils.h"
#include "LoginStore.h"
#include "StandIn.h"
#include "TestWorkDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QJsonObject>
#include <QTextCodec>
#include <QtTest>

#include <csignal>

namespace {
// The two log lines that show which window start-up chose; tests wait for one and check that the
// other never appears.
const char kMainShown[] = "start-up: silent login accepted, showing the main window";
const char kLoginShown[] = "start-up: showing the login window";
}

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void storedLoginOpensTheMainWindow();
    void failedSilentLoginShowsTheLoginWindow_data();
    void failedSilentLoginShowsTheLoginWindow();
    void incompleteStoredLoginSendsNothing();
    void secondStartRaisesTheFirst();
    void terminationSignalEndsTheProgram_data();
    void terminationSignalEndsTheProgram();

private:
    void storeDemoLogin();
    static QByteArray settingsBytes();
    // Created once in initTestCase and deleted in cleanupTestCase; init resets it before every
    // test, so recorded requests and scripted replies never carry over from one test to the next.
    StandIn *m_standIn = nullptr;
};

void TestStartup::initTestCase()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    m_standIn = new StandIn;
    QVERIFY(m_standIn->isReady());
}

void TestStartup::cleanupTestCase()
{
    delete m_standIn;
}

void TestStartup::init()
{
    m_standIn->reset();
}

void TestStartup::storeDemoLogin()
{
    // Stores a complete login whose password is the MD5 of the demo password, the same value the
    // silent login must send as "pass". QVERIFY in a void helper only returns from the helper, so
    // the calling test goes on after a failed save.
    QVERIFY(LoginStore::save({{"user_id", 1}, {"username", m_standIn->demoUser()}, {"asrengineip", "127.0.0.1"},
                              {"userpass", CommonUtils::getMd5(m_standIn->demoPassword())}, {"userlevel", 0}}));
}

QByteArray TestStartup::settingsBytes()
{
    QFile file(LoginStore::configPath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void TestStartup::storedLoginOpensTheMainWindow()
{
    TestWorkDir dir(m_standIn->baseUrl());
    storeDemoLogin();
    AppProcess app(dir.path());
    app.start();
    QVERIFY2(app.waitForLog(kMainShown), qPrintable(app.log()));
    const auto requests = m_standIn->requests("/user");
    QCOMPARE(requests.size(), 1);
    // The silent login must send exactly these four fields in this order; any added, missing or
    // reordered field fails here.
    QCOMPARE(requests.first().fieldNames(), QStringList({"action", "serial", "user", "pass"}));
    QCOMPARE(requests.first().field("pass"), CommonUtils::getMd5(m_standIn->demoPassword()).toLatin1());
}

void TestStartup::failedSilentLoginShowsTheLoginWindow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("body");
    // Every row is a reply the program must refuse: "Success" with a capital letter, empty data, a
    // body that is not JSON, or an HTTP error. The read-only row scripts no reply and makes the
    // settings file readable only instead.
    QTest::newRow("Success") << "reply" << "{\"status\":\"Success\",\"message\":\"m\",\"data\":{\"user_id\":1}}";
    QTest::newRow("empty data") << "reply" << "{\"status\":\"success\",\"message\":\"m\",\"data\":{}}";
    QTest::newRow("not json") << "reply" << "not json at all";
    QTest::newRow("http error") << "httperror" << "";
    QTest::newRow("read-only settings") << "readonly" << "";
}

void TestStartup::failedSilentLoginShowsTheLoginWindow()
{
    QFETCH(QString, mode);
    QFETCH(QString, body);
    TestWorkDir dir(m_standIn->baseUrl());
    storeDemoLogin();
    if (mode == "readonly")
        QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner);
    else
        m_standIn->script({{"target", "user/CheckLogin"}, {"mode", mode}, {"body", body}});
    // Taken before start so that the later comparison proves a refused login leaves the stored
    // settings unchanged byte for byte.
    const QByteArray before = settingsBytes();

    AppProcess app(dir.path());
    app.start();
    QVERIFY2(app.waitForLog(kLoginShown, 20000), qPrintable(app.log()));
    QCOMPARE(m_standIn->requests("/user").size(), 1);
    QVERIFY(!app.log().contains(kMainShown));
    QCOMPARE(settingsBytes(), before);
    // A bad reply never takes the program down.
    QTest::qWait(300);
    // After a 300 ms pause the process must still be running; a crash after the login window
    // appeared would show up here.
    QCOMPARE(app.process().state(), QProcess::Running);
    m_standIn->reset();
    // Gives the owner write permission back so later tests can rewrite the settings file; in rows
    // that never removed it, this changes nothing.
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestStartup::incompleteStoredLoginSendsNothing()
{
    TestWorkDir dir(m_standIn->baseUrl());
    storeDemoLogin();
    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    // Only the password key is removed, so the stored login is incomplete. The program must then
    // show the login window without sending any /user request.
    settings.remove("userlogin/userpass");
    settings.sync();
    AppProcess app(dir.path());
    app.start();
    QVERIFY(app.waitForLog(kLoginShown));
    QVERIFY(m_standIn->requests("/user").isEmpty());
}

void TestStartup::secondStartRaisesTheFirst()
{
    TestWorkDir dir(m_standIn->baseUrl());
    AppProcess first(dir.path());
    first.start();
    QVERIFY(first.waitForLog(kLoginShown));

    AppProcess second(dir.path());
    QElapsedTimer clock;
    clock.start();
    second.start();
    // A second start in the same working folder must end on its own within 5 s, with a normal exit
    // and code 0, and open no window.
    QVERIFY(second.process().waitForFinished(5000));
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    // The first instance got the raise request.
    QVERIFY2(first.waitForLog("frmUserLogin msg:", 5000), qPrintable(first.log()));
    QVERIFY(first.log().contains("raise_window_noop"));
    QCOMPARE(first.process().state(), QProcess::Running);

    // Another working folder is another installation: it starts on its own.
    TestWorkDir other(m_standIn->baseUrl());
    AppProcess third(other.path());
    third.start();
    QVERIFY(third.waitForLog(kLoginShown));
}

void TestStartup::terminationSignalEndsTheProgram_data()
{
    QTest::addColumn<bool>("silentLogin");
    QTest::newRow("during the silent login's wait") << true;
    QTest::newRow("login window shown") << false;
}

// Ended from outside at start-up, the program ends: a signal that comes
// while the silent login waits for a server that does not answer does not
// just end the wait and show the login window.
void TestStartup::terminationSignalEndsTheProgram()
{
    QFETCH(bool, silentLogin);
    TestWorkDir dir(m_standIn->baseUrl());
    if (silentLogin) {
        storeDemoLogin();
        // With "noanswer" the silent login request hangs; the test waits up to 10 s until that
        // request arrives, so the signal lands inside the wait.
        m_standIn->script({{"target", "user/CheckLogin"}, {"mode", "noanswer"}});
    }
    AppProcess app(dir.path());
    app.start();
    if (silentLogin)
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->requests("/user").size(), 1, 10000);
    else
        QVERIFY(app.waitForLog(kLoginShown));
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(app.process().processId()), SIGTERM);
    QVERIFY2(app.process().waitForFinished(3000), qPrintable(app.log()));
    // SIGTERM's default action kills the process, which QProcess reports as CrashExit. A normal
    // exit with code 0 within 3 s therefore shows the program caught the signal and quit by
    // itself.
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    if (silentLogin) {
        QVERIFY2(app.log().contains("termination signal: quitting"), qPrintable(app.log()));
        QVERIFY2(!app.log().contains(kLoginShown), qPrintable(app.log()));
        QVERIFY(!app.log().contains(kMainShown));
    }
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
