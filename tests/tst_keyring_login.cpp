// With a secret service on the session bus the password value lives there,
// never in the settings file, and log-out removes it.
#include "CommonUtils.h"
#include "LoginStore.h"
#include "LoginWindowDriver.h"
#include "SecretStore.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UserLoginThread.h"

#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestKeyringLogin : public QObject
{
    Q_OBJECT

private slots:
    void passwordGoesToTheSecretStore();
    void loginThreadStoresThroughTheSecretStore();
    void windowGoneWhileItsLoginStoresDoesNotHang();
};

void TestKeyringLogin::passwordGoesToTheSecretStore()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "needs the private session bus");
    TestWorkDir dir;
    const QJsonObject data{{"user_id", 3}, {"username", "demouser"}, {"asrengineip", "127.0.0.1"},
                           {"userpass", "fedcba9876543210fedcba9876543210"}, {"userlevel", 0}};
    QVERIFY(LoginStore::save(data));

    QFile file(LoginStore::configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains("userpass"));
    QVERIFY(!bytes.contains(QByteArray("fedcba9876543210fedcba9876543210").toBase64()));
    QCOMPARE(LoginStore::storedUserName(), QString("demouser"));
    QCOMPARE(LoginStore::storedUserPass(), QString("fedcba9876543210fedcba9876543210"));

    QVERIFY(LoginStore::clearCredentials());
    QVERIFY(LoginStore::storedUserPass().isEmpty());
    QVERIFY(SecretStore::read(QStringLiteral("userpass:") + LoginStore::configPath()).isEmpty());
}

void TestKeyringLogin::loginThreadStoresThroughTheSecretStore()
{
    // The interactive login stores from its own thread.
    StandIn standIn;
    QVERIFY(standIn.isReady());
    TestWorkDir dir(standIn.baseUrl());
    UserLoginThread thread;
    QSignalSpy result(&thread, &UserLoginThread::signal_callback_userlogin);
    thread.setUserName(standIn.demoUser());
    thread.setPassWord(standIn.demoPassword());
    thread.start();
    QVERIFY(result.wait(15000));
    thread.wait();
    QCOMPARE(result.first().first().toInt(), 1);
    QFile file(LoginStore::configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("userpass"));
    QCOMPARE(LoginStore::storedUserPass(), CommonUtils::getMd5(standIn.demoPassword()));
    QVERIFY(LoginStore::clearCredentials());
}

void TestKeyringLogin::windowGoneWhileItsLoginStoresDoesNotHang()
{
    // The login thread stores through the GUI thread; a window that waited
    // for its thread when going away would wait for ever.
    StandIn standIn;
    QVERIFY(standIn.isReady());
    TestWorkDir dir(standIn.baseUrl());
    auto driver = std::make_unique<LoginWindowDriver>();
    QVERIFY(driver->ready());
    driver->fill(standIn.demoUser(), standIn.demoPassword(), QStringLiteral("@code"));
    driver->submit();
    driver.reset();
    // The run goes on without its window and stores the login.
    QTRY_COMPARE_WITH_TIMEOUT(LoginStore::storedUserPass(), CommonUtils::getMd5(standIn.demoPassword()), 15000);
    QVERIFY(LoginStore::clearCredentials());
}

QTEST_MAIN(TestKeyringLogin)
#include "tst_keyring_login.moc"
