// An orderly exit of the main window, as the program makes one: the web
// engine's pages go before the engine releases its profile, so the exit
// logs no warning about pages torn down behind their owner's back; and
// what the desktop's opener reports while the program quits is logged, not
// shown. The program runs in a process of its own (this program, started
// again), since the profile is released only when the application object
// goes; the test reads that process's log.
#include "AppStartup.h"
#include "CMainWnd.h"
#include "DesktopOpener.h"
#include "LoginStore.h"
#include "StandIn.h"
#include "StandInOpener.h"
#include "TestWorkDir.h"
#include "UiHelper.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QWebEngineView>
#include <QtTest>

namespace {

const char kRunWindow[] = "--run-window";
const char kPagesReady[] = "exit order: every editor page loaded";
const char kOpenThenQuit[] = "--open-then-quit";
const char kBoxShown[] = "exit order: a box was shown while quitting";
const char kOpenerFailed[] = "xdg-open exited with 4 on ";
// Long enough for the event loop to have ended when the opener fails.
constexpr int kOpenerFailsAfterMs = 1000;

QString logOf(const TestWorkDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("data/log/%1.log").arg(QDate::currentDate().toString("yyyy_MM_dd"))));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whether the process has ended and not been reaped yet: its exit waits to
// be read.
bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// The child: the window as the program shows it after a silent login,
// left alive as the program leaves it, until its editor pages have loaded
// (ahead of use); then the tray's exit, its question answered yes.
int runWindow(int argc, char **argv)
{
    qInstallMessageHandler(outputMessage);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    UiHelper::SetChinese();
    UiHelper::setMessageBoxHook([](int, const QString &) { return 1; });
    auto *wnd = new CMainWnd;
    int loaded = 0;
    // The editor views of the pages built after the window shows count too.
    QObject::connect(wnd, &CMainWnd::pagesBuilt, [&loaded, wnd] {
        const QList<QWebEngineView *> views = wnd->findChildren<QWebEngineView *>();
        for (QWebEngineView *view : views) {
            QObject::connect(view, &QWebEngineView::loadFinished, [&loaded, wnd, count = views.size()](bool ok) {
                if (ok && ++loaded == count) {
                    qWarning() << kPagesReady;
                    wnd->findChild<QAction *>(QStringLiteral("ActionExit"))->trigger();
                }
            });
        }
    });
    wnd->show();
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(2); });
    return app.exec();
}

// The child: a file handed to the desktop's opener (the test's, which fails
// after a while), then the program quits at once, and its quit is held up
// until the opener has failed, as writing a long recording or ending the
// upload worker holds it. With eventsRun the hold runs events (the failure
// comes in during the hold), without it the failure is read as the
// application object goes. A box shown meanwhile is logged and closed.
int openThenQuit(int argc, char **argv, bool eventsRun)
{
    qInstallMessageHandler(outputMessage);
    QApplication app(argc, argv);
    UiHelper::SetChinese();
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            qWarning() << kBoxShown;
            box->reject();
        }
    });
    boxCloser.start(50);
    DesktopOpener::openForUser(QDir::current().filePath(QStringLiteral("纪要.docx")));
    const QPointer<QProcess> opener = app.findChild<QProcess *>();
    if (!opener)
        return 2;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [opener, pid = opener->processId(), eventsRun] {
        if (eventsRun) {
            if (!QTest::qWaitFor([opener] { return !opener || opener->state() == QProcess::NotRunning; }, 20000))
                qWarning() << "exit order: the opener did not end";
            return;
        }
        QElapsedTimer held;
        held.start();
        while (!hasEnded(pid) && held.elapsed() < 20000)
            QThread::msleep(10);
    });
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

class TestWebExitOrder : public QObject
{
    Q_OBJECT
private slots:
    void exitLogsNoPageTornDown();
    void openerFailureWhileQuittingIsLogged_data();
    void openerFailureWhileQuittingIsLogged();
};

void TestWebExitOrder::exitLogsNoPageTornDown()
{
    StandIn standIn;
    QVERIFY(standIn.isReady());
    TestWorkDir dir(standIn.baseUrl());
    LoginStore::save({{"user_id", 1}, {"username", standIn.demoUser()}, {"asrengineip", "127.0.0.1"},
                      {"userpass", "0123456789abcdef0123456789abcdef"}, {"userlevel", 1}});
    QProcess window;
    window.setWorkingDirectory(dir.path());
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRunWindow)});
    QVERIFY(window.waitForFinished(90000));
    const QString log = logOf(dir);
    QVERIFY2(log.contains(QLatin1String(kPagesReady)), qPrintable(log));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    QVERIFY2(!log.contains(QLatin1String("still not deleted")), qPrintable(log));
}

void TestWebExitOrder::openerFailureWhileQuittingIsLogged_data()
{
    QTest::addColumn<bool>("eventsRun");
    QTest::newRow("read as the application goes") << false;
    QTest::newRow("read while the quit runs events") << true;
}

// The opener fails after the event loop has ended: the program ends as it
// should (no abort for a box made without an application), the failure is
// in its log and no box holds the exit.
void TestWebExitOrder::openerFailureWhileQuittingIsLogged()
{
    QFETCH(bool, eventsRun);
    TestWorkDir dir;
    const StandInOpener desktop(4, kOpenerFailsAfterMs);
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString hold = eventsRun ? QStringLiteral("events") : QStringLiteral("blocked");
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kOpenThenQuit), hold});
    QVERIFY(program.waitForFinished(30000));
    const QString log = logOf(dir);
    const QString target = dir.filePath(QStringLiteral("纪要.docx"));
    QCOMPARE(desktop.opened(), QStringList{target});
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(log.contains(QLatin1String(kOpenerFailed) + target), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String(kBoxShown)), qPrintable(log));
}

int main(int argc, char **argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (argc > 1 && qstrcmp(argv[1], kRunWindow) == 0)
        return runWindow(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], kOpenThenQuit) == 0)
        return openThenQuit(argc, argv, qstrcmp(argv[2], "events") == 0);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebExitOrder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_exit_order.moc"
