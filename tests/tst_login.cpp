// The login exchange with the stand-in server and the stored login it leaves
// behind, on a machine without a secret service (the stored login then lives
// in the owner-only settings file).
#include "AppStartup.h"
#include "CommonUtils.h"
#include "LoginStore.h"
#include "Public/TolvBase/TolvBase.h"
#include "SecretStore.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UserLoginThread.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Drives checkLogin, UserLoginThread and LoginStore against a StandIn HTTP server that records
// requests and answers as scripted. Each test runs inside a TestWorkDir whose config points at
// that server. init resets the server and replaces the work dir before every test, so each one
// starts with no stored login and no recorded requests. Failure cases compare the raw settings
// bytes to prove that an earlier stored login is left untouched. main unsets the session bus
// address so no secret service is found and the password lands in the file. One test relaunches
// this binary with --store-login against a private bus whose secret service never answers.
constexpr int kLoginLimitMs = 10000;
// Short limit for the no-answer cases, in place of the 10000 ms login limit. It is also the secret
// store answer timeout in the child process.
constexpr int kShortLimitMs = 300;
// Password the child process saves; it is read back both base64-encoded in the file and decoded by
// storedUserPass.
const char kStoredPass[] = "fedcba9876543210fedcba9876543210";

// Takes every call made to it and never answers one.
class MuteService : public QDBusVirtualObject
{
public:
    // An empty description: callers learn nothing about interfaces and only have their calls
    // swallowed.
    QString introspect(const QString &) const override { return QString(); }
    // Returning true marks each message handled, so the bus sends no error reply and the caller
    // waits until its own timeout.
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void silentLoginSendsOneFormPost();
    void acceptedLoginIsStoredOwnerOnly();
    void numbersOutsideIntStoreZero_data();
    void numbersOutsideIntStoreZero();
    void failedRepliesStoreNothing_data();
    void failedRepliesStoreNothing();
    void readOnlySettingsFailTheLogin();
    void unreachableServer();
    void loginThreadReports_data();
    void loginThreadReports();
    void loginThreadSendsOnlyTheHash();
    void silentLoginGivesUpOnNoAnswer();
    void unansweredSecretServiceFallsBackToTheFile();
    void logOutForgetsOnlyTheCredentials();

private:
    static QByteArray successReply(const QString &user = "demouser");
    static QByteArray settingsBytes();
    QPair<int, QString> runThread(const QString &user, const QString &password);
    // Created once in initTestCase and reset before each test.
    StandIn *m_standIn = nullptr;
    // Replaced in init for every test, so each test gets a fresh folder and config.
    TestWorkDir *m_dir = nullptr;
};

void TestLogin::initTestCase()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));
    // One server for the whole run; it must be ready before any test uses its base URL.
    m_standIn = new StandIn;
    QVERIFY(m_standIn->isReady());
}

void TestLogin::cleanupTestCase()
{
    delete m_dir;
    delete m_standIn;
}

void TestLogin::init()
{
    // Drops the previous test's scripts and recorded requests before the new work dir points the
    // app config at the server's base URL.
    m_standIn->reset();
    delete m_dir;
    m_dir = new TestWorkDir(m_standIn->baseUrl());
}

QByteArray TestLogin::successReply(const QString &user)
{
    // A success reply with every key the store keeps. Its userpass is a 32-hex value distinct from
    // kStoredPass.
    return QStringLiteral("{\"status\":\"success\",\"message\":\"ok\",\"data\":{\"user_id\":7,\"username\":\"%1\","
                          "\"asrengineip\":\"127.0.0.5\",\"userpass\":\"0123456789abcdef0123456789abcdef\",\"userlevel\":1}}")
        .arg(user)
        .toUtf8();
}

QByteArray TestLogin::settingsBytes()
{
    // Returns an empty array when no settings file exists, since open fails and nothing is read.
    QFile file(LoginStore::configPath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void TestLogin::silentLoginSendsOneFormPost()
{
    // The caller hashes the password; the pass field must then carry exactly this hash.
    const QString md5 = CommonUtils::getMd5(m_standIn->demoPassword());
    QVERIFY(checkLogin(m_standIn->demoUser(), md5));
    const auto requests = m_standIn->requests("/user");
    QCOMPARE(requests.size(), 1);
    const RecordedRequest &r = requests.first();
    QCOMPARE(r.header("Content-Type"), QString("application/x-www-form-urlencoded"));
    // The exact body: action first, a serial of sixteen zeros, the user name, then the hash, and
    // no other fields.
    QCOMPARE(r.body, QByteArray("action=CheckLogin&serial=0000000000000000&user=demouser&pass=") + md5.toLatin1());
}

void TestLogin::acceptedLoginIsStoredOwnerOnly()
{
    // The scripted success is returned whatever credentials are sent, so the made-up user and
    // password below are accepted.
    m_standIn->reply("user/CheckLogin", successReply(QString::fromUtf8("张三")));
    QVERIFY(checkLogin("whoever", "secret"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(LoginStore::configPath()).constData(), &st), 0);
    // Only the permission bits are compared: 0600 means owner read and write, nothing for group or
    // others.
    QCOMPARE(st.st_mode & 0777, 0600u);

    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    settings.beginGroup("userlogin");
    // childKeys comes back sorted; exactly these five keys are stored, and status and message are
    // not.
    QCOMPARE(settings.childKeys(), QStringList({"asrengineip", "userid", "userlevel", "username", "userpass"}));
    QCOMPARE(settings.value("userid").toInt(), 7);
    QCOMPARE(settings.value("userlevel").toInt(), 1);
    QCOMPARE(settings.value("asrengineip").toString(), QString("127.0.0.5"));
    // The name is stored as base64 of its UTF-8 bytes, and storedUserName decodes it back.
    QCOMPARE(settings.value("username").toByteArray(), QString::fromUtf8("张三").toUtf8().toBase64());
    QCOMPARE(LoginStore::storedUserName(), QString::fromUtf8("张三"));
    QCOMPARE(LoginStore::storedUserPass(), QString("0123456789abcdef0123456789abcdef"));
    // Byte-array notation in the file, as other installations read it.
    QVERIFY(settingsBytes().contains("@ByteArray("));

    // A rewrite keeps the file owner-only.
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // The mode was widened to owner read-write plus other-read just before; another accepted login
    // must bring it back to 0600.
    QVERIFY(checkLogin("whoever", "secret"));
    QCOMPARE(::stat(QFile::encodeName(LoginStore::configPath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
}

void TestLogin::numbersOutsideIntStoreZero_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("userLevel");
    QTest::addColumn<int>("storedId");
    QTest::addColumn<int>("storedLevel");
    // 1e300 and values one past either end of int store 0. The exact ends of int are kept. A
    // fraction such as 7.5 stores 0, not 7.
    QTest::newRow("huge") << "1e300" << "-1e300" << 0 << 0;
    QTest::newRow("just past int") << "2147483648" << "-2147483649" << 0 << 0;
    QTest::newRow("int's ends") << "2147483647" << "-2147483648" << 2147483647 << int(-2147483647 - 1);
    QTest::newRow("fraction") << "7.5" << "1" << 0 << 1;
}

void TestLogin::numbersOutsideIntStoreZero()
{
    QFETCH(QString, userId);
    QFETCH(QString, userLevel);
    QFETCH(int, storedId);
    QFETCH(int, storedLevel);
    // The data has no asrengineip key, yet the login is still accepted.
    m_standIn->reply("user/CheckLogin",
                     QStringLiteral("{\"status\":\"success\",\"message\":\"ok\",\"data\":{\"user_id\":%1,"
                                    "\"username\":\"u\",\"userpass\":\"p\",\"userlevel\":%2}}")
                         .arg(userId, userLevel)
                         .toUtf8());
    QVERIFY(checkLogin("whoever", "secret"));
    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    // Compared as strings, so a stored 7.5 or a 64-bit value cannot pass as equal through a toInt
    // conversion.
    QCOMPARE(settings.value("userlogin/userid").toString(), QString::number(storedId));
    QCOMPARE(settings.value("userlogin/userlevel").toString(), QString::number(storedLevel));
}

void TestLogin::failedRepliesStoreNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("body");
    // status must be exactly lowercase success, data a non-empty object, and message present.
    // Non-JSON, arrays and empty bodies fail as well.
    QTest::newRow("capital Success") << "reply" << "{\"status\":\"Success\",\"message\":\"m\",\"data\":{\"user_id\":1}}";
    QTest::newRow("empty data") << "reply" << "{\"status\":\"success\",\"message\":\"m\",\"data\":{}}";
    QTest::newRow("data not object") << "reply" << "{\"status\":\"success\",\"message\":\"m\",\"data\":[1]}";
    QTest::newRow("no message") << "reply" << "{\"status\":\"success\",\"data\":{\"user_id\":1}}";
    QTest::newRow("not json") << "reply" << "<html>oops</html>";
    QTest::newRow("json array") << "reply" << "[]";
    QTest::newRow("empty body") << "reply" << "";
    // httperror sends a success body, so the HTTP status alone must fail the login.
    QTest::newRow("http error") << "httperror" << "{\"status\":\"success\",\"message\":\"m\",\"data\":{\"user_id\":1}}";
    // none scripts nothing, so the wrong password meets the server's default handling.
    QTest::newRow("wrong password") << "none" << "";
}

void TestLogin::failedRepliesStoreNothing()
{
    QFETCH(QString, mode);
    QFETCH(QString, body);
    // A login stored earlier must survive every failure untouched.
    m_standIn->reply("user/CheckLogin", successReply("earlier"), 1);
    QVERIFY(checkLogin("earlier", "x"));
    const QByteArray before = settingsBytes();
    if (mode != "none")
        m_standIn->script({{"target", "user/CheckLogin"}, {"mode", mode}, {"body", body}});
    QVERIFY(!checkLogin(m_standIn->demoUser(), "not-the-password"));
    // Byte equality: not even a rewrite with the same values is allowed.
    QCOMPARE(settingsBytes(), before);
}

void TestLogin::readOnlySettingsFailTheLogin()
{
    m_standIn->reply("user/CheckLogin", successReply("earlier"), 1);
    QVERIFY(checkLogin("earlier", "x"));
    const QByteArray before = settingsBytes();
    // Owner read-only: the login must fail rather than report a success it cannot store.
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner);
    QVERIFY(!checkLogin(m_standIn->demoUser(), CommonUtils::getMd5(m_standIn->demoPassword())));
    QCOMPARE(settingsBytes(), before);
    // Restores write permission so the next test's work dir is not blocked.
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestLogin::unreachableServer()
{
    // Port 1 on loopback normally refuses connections, so the request fails without any server.
    m_dir->writeAppConfig("http://127.0.0.1:1/");
    QVERIFY(!checkLogin("demouser", "x"));
    // A failed login creates no settings file.
    QVERIFY(!QFile::exists(LoginStore::configPath()));
}

QPair<int, QString> TestLogin::runThread(const QString &user, const QString &password)
{
    UserLoginThread thread;
    // Records each emission: result code first, then message text.
    QSignalSpy spy(&thread, &UserLoginThread::signal_callback_userlogin);
    thread.setUserName(user);
    thread.setPassWord(password);
    thread.start();
    // 15 s is above the 10 s login limit, so a no-answer case still reports. -1 means no signal
    // arrived.
    if (!spy.wait(15000))
        return {-1, QString()};
    thread.wait();
    // Only the first emission is read.
    return {spy.first().at(0).toInt(), spy.first().at(1).toString()};
}

void TestLogin::loginThreadReports_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("ret");
    QTest::addColumn<QString>("msg");
    // Capital Success counts as a refusal, and the server's message is passed through unchanged.
    QTest::newRow("refused keeps server text") << "{\"status\":\"Success\",\"message\":\"账号已停用\"}" << 0 << "账号已停用";
    // Unparseable or incomplete replies give 0 with an empty message.
    QTest::newRow("html page") << "<html></html>" << 0 << "";
    QTest::newRow("empty object") << "{}" << 0 << "";
    QTest::newRow("empty data") << "{\"status\":\"success\",\"message\":\"m\",\"data\":{}}" << 0 << "";
}

void TestLogin::loginThreadReports()
{
    QFETCH(QString, body);
    QFETCH(int, ret);
    QFETCH(QString, msg);
    m_standIn->reply("user/CheckLogin", body.toUtf8());
    QCOMPARE(runThread("demouser", "whatever"), qMakePair(ret, msg));
    // The thread stores nothing for any of these replies.
    QVERIFY(!QFile::exists(LoginStore::configPath()));
}

void TestLogin::loginThreadSendsOnlyTheHash()
{
    const auto result = runThread(m_standIn->demoUser(), m_standIn->demoPassword());
    QCOMPARE(result.first, 1);
    QCOMPARE(result.second, QString("LOGIN_SUCCEEDED")); // no translation table loaded here
    const RecordedRequest r = m_standIn->requests("/user").value(0);
    // The pass field holds the MD5 of the password, and the plain password appears nowhere in the
    // body.
    QCOMPARE(QString::fromLatin1(r.field("pass")), CommonUtils::getMd5(m_standIn->demoPassword()));
    QVERIFY(!r.body.contains(m_standIn->demoPassword().toUtf8()));

    // A server that never answers: the thread gives up after the same limit
    // as the silent login (10 s, shortened here) and names the address.
    m_standIn->script({{"target", "user/CheckLogin"}, {"mode", "noanswer"}});
    // The full limit is restored right after the run so later tests wait the normal 10 s.
    TolvBase::setFastTimeout(kShortLimitMs);
    const auto silent = runThread("demouser", "whatever");
    TolvBase::setFastTimeout(kLoginLimitMs);
    // The failure text is the error prefix followed by baseUrl and the user endpoint path.
    QCOMPARE(silent, qMakePair(0, QString("服务端出错!") + m_standIn->baseUrl() + "user"));
    m_standIn->reset();
}

void TestLogin::silentLoginGivesUpOnNoAnswer()
{
    m_standIn->reply("user/CheckLogin", successReply("earlier"), 1);
    QVERIFY(checkLogin("earlier", "x"));
    const QByteArray before = settingsBytes();
    // Applied only after an earlier login was stored, so the comparison below proves the timeout
    // leaves the file untouched.
    m_standIn->script({{"target", "user/CheckLogin"}, {"mode", "noanswer"}});
    TolvBase::setFastTimeout(kShortLimitMs);
    const bool accepted = checkLogin(m_standIn->demoUser(), "x");
    TolvBase::setFastTimeout(kLoginLimitMs);
    QVERIFY(!accepted);
    QCOMPARE(settingsBytes(), before);
    m_standIn->reset();
}

void TestLogin::unansweredSecretServiceFallsBackToTheFile()
{
    // A session bus on which the secret service takes every call and never
    // answers.
    QProcess bus;
    // --print-address=1 writes the bus address to stdout, read as the first line below.
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    MuteService mute;
    {
        // Connections are kept by name after this scope ends, until disconnectFromBus below.
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("mute-secrets"));
        QVERIFY(service.registerVirtualObject(QStringLiteral("/"), &mute, QDBusConnection::SubPath));
        // Owning the secrets name makes the child find a secret service that swallows every call.
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.secrets")));
    }

    // The login is stored by a process of its own: the secret service
    // library keeps its bus for the life of the process and ends the process
    // when that bus goes away.
    QProcess store;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    store.setProcessEnvironment(env);
    store.setWorkingDirectory(m_dir->path());
    // Runs this same binary, whose main branches to storeLogin on this flag, inside the work dir
    // so the file lands there.
    store.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--store-login")});
    // The child must exit on its own within 15 s, relying on its 300 ms answer timeout.
    QTRY_COMPARE_WITH_TIMEOUT(store.state(), QProcess::NotRunning, 15000);
    QCOMPARE(store.readAllStandardOutput().trimmed(), QByteArray("stored"));
    // At least one call reached the mute service, so the file fallback followed a real attempt.
    QVERIFY(mute.calls > 0);
    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    // Without a secret service answering, the password sits base64-encoded in the file.
    QCOMPARE(settings.value("userlogin/userpass").toByteArray(), QByteArray(kStoredPass).toBase64());
    QCOMPARE(LoginStore::storedUserPass(), QString(kStoredPass));

    // The named connection is dropped before the bus process is killed.
    QDBusConnection::disconnectFromBus(QStringLiteral("mute-secrets"));
    bus.kill();
    bus.waitForFinished(5000);
}

void TestLogin::logOutForgetsOnlyTheCredentials()
{
    m_standIn->reply("user/CheckLogin", successReply());
    QVERIFY(checkLogin("demouser", "x"));
    // Removes username and userpass, keeping asrengineip, userid and userlevel.
    QVERIFY(LoginStore::clearCredentials());
    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    settings.beginGroup("userlogin");
    QCOMPARE(settings.childKeys(), QStringList({"asrengineip", "userid", "userlevel"}));
    QVERIFY(LoginStore::storedUserPass().isEmpty());

    // A read-only file: nothing is removed.
    QVERIFY(checkLogin("demouser", "x"));
    // Once the file is owner read-only, clearCredentials must return false and leave the stored
    // name readable.
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner);
    QVERIFY(!LoginStore::clearCredentials());
    QCOMPARE(LoginStore::storedUserName(), QString("demouser"));
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Stores a login in the current folder, as the stored-login process of the
// secret service test.
int storeLogin(int argc, char *argv[])
{
    // Needs its own application object, since this path returns before main creates one.
    QCoreApplication app(argc, argv);
    SecretStore::setAnswerTimeout(kShortLimitMs);
    const bool saved = LoginStore::save({{"user_id", 3}, {"username", "demouser"}, {"asrengineip", "127.0.0.1"},
                                         {"userpass", kStoredPass}, {"userlevel", 0}});
    // The parent reads this word from stdout; the exit code is 0 either way.
    std::printf("%s\n", saved ? "stored" : "not stored");
    return 0;
}

int main(int argc, char *argv[])
{
    // Checked before any QCoreApplication or qExec, so the flag never reaches QTest's option
    // parsing.
    if (argc > 1 && qstrcmp(argv[1], "--store-login") == 0)
        return storeLogin(argc, argv);
    // No secret service on this run: the file holds the password value.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    TestLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login.moc"
