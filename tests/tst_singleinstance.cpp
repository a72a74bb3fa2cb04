// This test process is the first instance; the real program, started in the
// same working folder, must hand over its raise request and leave.
#include "QtSingleApplication.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TestSingleInstance(QtSingleApplication *app) : m_app(app) {}

private slots:
    void secondStartBringsTheWindowForward();

private:
    QtSingleApplication *m_app;
};

void TestSingleInstance::secondStartBringsTheWindowForward()
{
    QVERIFY(!m_app->isRunning());
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWindowState(Qt::WindowMinimized);
    m_app->setActivationWindow(&window, true);
    QSignalSpy received(m_app, &QtSingleApplication::messageReceived);

    QProcess second;
    second.setWorkingDirectory(QDir::currentPath());
    QElapsedTimer clock;
    clock.start();
    second.start(QStringLiteral(APP_PATH), QStringList());
    QVERIFY(received.wait(5000));
    QVERIFY(second.waitForFinished(5000));
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(received.first().first().toString(), QString("raise_window_noop"));
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
}

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QtSingleApplication app(QStringLiteral("Varnexa"), argc, argv);
    TestSingleInstance test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
