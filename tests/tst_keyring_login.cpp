// With a secret service on the session bus the password value lives there,
// never in the settings file, and log-out removes it.
#include "LoginStore.h"
#include "SecretStore.h"
#include "TestWorkDir.h"

#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

class TestKeyringLogin : public QObject
{
    Q_OBJECT

private slots:
    void passwordGoesToTheSecretStore();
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

QTEST_GUILESS_MAIN(TestKeyringLogin)
#include "tst_keyring_login.moc"
