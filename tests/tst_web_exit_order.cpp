// An orderly exit of the main window, as the program makes one: the web
// engine's pages go before the engine releases its profile, so the exit
// logs no warning about pages torn down behind their owner's back. The
// window runs in a process of its own (this program, started again), since
// the profile is released only when the application object goes; the test
// reads that process's log.
#include "AppStartup.h"
#include "CMainWnd.h"
#include "LoginStore.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QWebEngineView>
#include <QtTest>

namespace {

const char kRunWindow[] = "--run-window";
const char kPagesReady[] = "exit order: every editor page loaded";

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

} // namespace

class TestWebExitOrder : public QObject
{
    Q_OBJECT
private slots:
    void exitLogsNoPageTornDown();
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
    QFile logFile(dir.filePath(QStringLiteral("data/log/%1.log").arg(QDate::currentDate().toString("yyyy_MM_dd"))));
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    QVERIFY2(log.contains(QLatin1String(kPagesReady)), qPrintable(log));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    QVERIFY2(!log.contains(QLatin1String("still not deleted")), qPrintable(log));
}

int main(int argc, char **argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (argc > 1 && qstrcmp(argv[1], kRunWindow) == 0)
        return runWindow(argc, argv);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebExitOrder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_exit_order.moc"
