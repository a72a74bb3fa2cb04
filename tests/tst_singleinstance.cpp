// This test process is the first instance; the real program, started in the
// same working folder, must hand over its raise request and leave. Further
// starts of this program as a probe ("--probe") show how the check treats
// locks left by others.
#include "FileModes.h"
#include "QtSingleApplication.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kId[] = "Varnexa";

// One start of the check in a working folder: "first", "running" or
// "error: <why>". With hold, a first instance stays up until killed.
class Probe
{
public:
    explicit Probe(const QString &workDir, bool hold = false,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setWorkingDirectory(workDir);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--probe"), hold ? QStringLiteral("hold") : QStringLiteral("once")});
    }
    ~Probe()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString verdict()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Ends it as a crash would: no clean-up of its lock.
    void crash()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

int probe(int argc, char *argv[])
{
    const bool hold = argc > 2 && qstrcmp(argv[2], "hold") == 0;
    QtSingleApplication app(QString::fromLatin1(kId), argc, argv);
    const QString verdict = !app.lockError().isEmpty() ? QStringLiteral("error: ") + app.lockError()
                            : app.isRunning()           ? QStringLiteral("running")
                                                        : QStringLiteral("first");
    std::printf("%s\n", verdict.toUtf8().constData());
    std::fflush(stdout);
    if (hold && verdict == QLatin1String("first"))
        return app.exec();
    return 0;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TestSingleInstance(QtSingleApplication *app) : m_app(app) {}

private slots:
    void secondStartBringsTheWindowForward();
    void lockIsInThePrivateRuntimeFolder();
    void withoutRuntimeFolderAPrivateOneIsMade();
    void crashedFirstInstanceIsTakenOver();
    void lockOfAnotherUserIsAnError();

private:
    QtSingleApplication *m_app;
};

void TestSingleInstance::secondStartBringsTheWindowForward()
{
    QVERIFY(!m_app->isRunning());
    QVERIFY(m_app->lockError().isEmpty());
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

void TestSingleInstance::lockIsInThePrivateRuntimeFolder()
{
    // Not in the shared temporary folder, where any local user could plant
    // a lock under the same name.
    const QString lock = QtSingleApplication::lockFilePath(QString::fromLatin1(kId));
    QVERIFY(QFile::exists(lock));
    const QString folder = QFileInfo(lock).absolutePath();
    QVERIFY(folder != QDir::temp().absolutePath());
    QCOMPARE(modeOf(folder) & 077, 0);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QCOMPARE(folder, QDir(runtime).absolutePath());
}

void TestSingleInstance::withoutRuntimeFolderAPrivateOneIsMade()
{
    QTemporaryDir work;
    QTemporaryDir temp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The session's bus socket, which answers no one, stays where the probe
    // looks for a bus: with a display and none found, libdbus would start a
    // bus of its own (dbus-launch, where dbus-x11 is installed).
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=%1/bus").arg(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    {
        Probe first(work.path(), true, env);
        QCOMPARE(first.verdict(), QStringLiteral("first"));
        const QString own = temp.filePath(QStringLiteral("varnexa-%1").arg(::getuid()));
        QCOMPARE(modeOf(own), 0700);
        QCOMPARE(QDir(own).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);
        Probe second(work.path(), false, env);
        QCOMPARE(second.verdict(), QStringLiteral("running"));
    }

    // A runtime folder that others may enter is not used; neither is a
    // fallback folder that someone else made open to all.
    QTemporaryDir open;
    QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), open.path());
    QTemporaryDir otherTemp;
    env.insert(QStringLiteral("TMPDIR"), otherTemp.path());
    QVERIFY(QDir(otherTemp.path()).mkdir(QStringLiteral("varnexa-%1").arg(::getuid())));
    QFile::setPermissions(otherTemp.filePath(QStringLiteral("varnexa-%1").arg(::getuid())),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    Probe refused(work.path(), false, env);
    const QString verdict = refused.verdict();
    QVERIFY2(verdict.startsWith(QLatin1String("error: ")), qPrintable(verdict));
    QVERIFY(QDir(open.path()).entryList(QDir::Files).isEmpty());
}

void TestSingleInstance::crashedFirstInstanceIsTakenOver()
{
    QTemporaryDir work;
    Probe crashed(work.path(), true);
    QCOMPARE(crashed.verdict(), QStringLiteral("first"));
    crashed.crash();
    // Its lock is still there, naming a process that has gone.
    QVERIFY(QFile::exists(QtSingleApplication::lockFilePath(QString::fromLatin1(kId), work.path())));
    Probe next(work.path());
    QCOMPARE(next.verdict(), QStringLiteral("first"));
}

void TestSingleInstance::lockOfAnotherUserIsAnError()
{
    if (::getuid() != 0)
        QSKIP("needs root to give a lock file to another user");
    // A live first instance whose lock another user owns: never "running",
    // which would end the program silently.
    QTemporaryDir work;
    Probe holder(work.path(), true);
    QCOMPARE(holder.verdict(), QStringLiteral("first"));
    const QString lock = QtSingleApplication::lockFilePath(QString::fromLatin1(kId), work.path());
    QVERIFY(QFile::exists(lock));
    QCOMPARE(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    Probe second(work.path());
    const QString verdict = second.verdict();
    QVERIFY2(verdict.startsWith(QLatin1String("error: ")), qPrintable(verdict));
    QVERIFY(verdict.contains(lock));
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--probe") == 0)
        return probe(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QtSingleApplication app(QString::fromLatin1(kId), argc, argv);
    TestSingleInstance test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
