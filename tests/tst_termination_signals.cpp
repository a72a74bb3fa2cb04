// Termination signals as the program takes them, in a process of its own
// (this program, started again with the program's own signal handling): a
// second signal while the program ends ends it at once, whatever holds the
// end up, also while the event loop is held up and cannot read the first.
#include "AppStartup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

const char kChild[] = "--child";

void say(const char *what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// "slow-quit": the way out takes long (as writing a long recording to a
// slow disk does). "busy": the event loop is held up (as by a long write)
// while the signals come, so none of them is read for a while.
int runChild(const QByteArray &mode)
{
    quitOnTerminationSignals();
    if (mode == "slow-quit") {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            say("quitting");
            QThread::sleep(30);
        });
        QTimer::singleShot(0, [] { say("ready"); });
    } else {
        QTimer::singleShot(0, [] {
            say("ready");
            QThread::sleep(5);
        });
    }
    QTimer::singleShot(60000, [] { QCoreApplication::exit(2); });
    return QCoreApplication::exec();
}

bool waitForLine(QProcess &child, QByteArray *out, const QByteArray &line)
{
    return QTest::qWaitFor([&] {
        *out += child.readAllStandardOutput();
        return out->contains(line + '\n');
    }, 10000);
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void programEndsAtOnce_data();
    void programEndsAtOnce();
};

void TestTerminationSignals::programEndsAtOnce_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("signal");
    QTest::newRow("second SIGTERM during a slow quit") << QByteArray("slow-quit") << SIGTERM;
    QTest::newRow("second Ctrl+C during a slow quit") << QByteArray("slow-quit") << SIGINT;
    QTest::newRow("repeated SIGTERM while busy") << QByteArray("busy") << SIGTERM;
}

void TestTerminationSignals::programEndsAtOnce()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, signal);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChild), QString::fromLatin1(mode)});
    QVERIFY(child.waitForStarted());
    const pid_t pid = pid_t(child.processId());
    QByteArray out;
    QVERIFY(waitForLine(child, &out, "ready"));

    QElapsedTimer clock;
    clock.start();
    if (mode == "slow-quit") {
        ::kill(pid, signal);
        QVERIFY(waitForLine(child, &out, "quitting"));
        clock.restart();
        ::kill(pid, signal);
        QVERIFY2(child.waitForFinished(3000), "the process did not end");
    } else {
        // Signals sent before the program takes the first one reach it as
        // one (the kernel keeps one pending per kind), so the test goes on
        // sending it again and again until the program is gone.
        QVERIFY2(QTest::qWaitFor([&] {
            if (child.state() == QProcess::NotRunning)
                return true;
            ::kill(pid, signal);
            return false;
        }, 3000), "the process did not end");
    }
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 128 + signal);
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kChild) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(argv[2]);
    }
    QCoreApplication app(argc, argv);
    TestTerminationSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_termination_signals.moc"
