// Started as root with nothing in the environment about the web engine's
// sandbox (as the demo command and a root user start it): the program
// switches the sandbox off for its own web engine, so the window and its
// editor pages work instead of the web engine ending the process, while the
// programs the desktop opens from it keep theirs.
#include "AppProcess.h"
#include "AppStartup.h"
#include "CommonUtils.h"
#include "DesktopOpener.h"
#include "LoginStore.h"
#include "MainWndFixture.h"
#include "StandIn.h"
#include "StandInOpener.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "WebPageDriver.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <unistd.h>

namespace {

const char kSandboxOff[] = "running as root, the web engine runs without its sandbox";

void removeSandboxSettings(QProcessEnvironment &env)
{
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
}

// The web engine's helper processes started by this process.
int webEngineChildren(qint64 pid)
{
    int count = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, the rest follows its ')'.
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.contains("(QtWebEngineProc") && rest.size() > 1 && rest.at(1).toLongLong() == pid)
            ++count;
    }
    return count;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
bool s_sandboxSwitchedOff = false;

} // namespace

class TestRootStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theProgramReachesItsMainWindow_data();
    void theProgramReachesItsMainWindow();
    void anEditorPageShowsItsTranscript();
    void openedProgramsKeepTheirSandbox_data();
    void openedProgramsKeepTheirSandbox();
};

void TestRootStart::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("only a start as root switches the sandbox off");
    UiHelper::SetChinese();
    QVERIFY(s_sandboxSwitchedOff);
}

void TestRootStart::theProgramReachesItsMainWindow_data()
{
    QTest::addColumn<QString>("engineFlags");
    QTest::newRow("nothing set") << QString();
    // The engine's own variable takes the place of the program's arguments.
    QTest::newRow("engine flags of the user's") << QStringLiteral("--disable-pinch");
}

void TestRootStart::theProgramReachesItsMainWindow()
{
    QFETCH(QString, engineFlags);
    StandIn standIn;
    QVERIFY(standIn.isReady());
    TestWorkDir dir(standIn.baseUrl());
    QVERIFY(LoginStore::save({{"user_id", 1}, {"username", standIn.demoUser()}, {"asrengineip", "127.0.0.1"},
                              {"userpass", CommonUtils::getMd5(standIn.demoPassword())}, {"userlevel", 0}}));
    AppProcess app(dir.path());
    QProcessEnvironment env = app.process().processEnvironment();
    removeSandboxSettings(env);
    if (!engineFlags.isEmpty())
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), engineFlags);
    app.process().setProcessEnvironment(env);
    app.start();

    QVERIFY2(app.waitForLog("start-up: silent login accepted, showing the main window"), qPrintable(app.log()));
    // The web engine ends the whole process as its helpers start when it
    // refuses root: helpers running under a live program mean it accepted.
    const qint64 pid = app.process().processId();
    QTRY_VERIFY_WITH_TIMEOUT(webEngineChildren(pid) > 0 || app.process().state() == QProcess::NotRunning, 20000);
    QCOMPARE(app.process().state(), QProcess::Running);
    QVERIFY(webEngineChildren(pid) > 0);
    QCOMPARE(app.log().count(kSandboxOff), 1);
}

void TestRootStart::anEditorPageShowsItsTranscript()
{
    MainWndFixture fx;
    QVERIFY(fx.isReady());
    QVERIFY(fx.openWindow());
    const QString transcript = QStringLiteral(
        R"([{"result_id":"a1","start_time":0,"end_time":1000,"silence":0,"content":"根用户的会议"}])");
    fx.standIn().reply("voicefast/pagelist",
                       json({{"status", "success"}, {"message", "ok"}, {"total", 1},
                             {"data", QJsonArray{QJsonObject{{"Task_Id", 7}, {"TaskName", "周会"},
                                                             {"VoiceName", "rec.wav"}, {"TaskState", 2}}}}}));
    const QJsonObject data{{"NewId", "0123456789abcdef0123456789abcdef"}, {"TaskName", "周会"},
                           {"VoiceName", "rec.wav"}, {"VoicePath", "voicefast/rec.wav"},
                           {"UserName", fx.standIn().demoUser()},
                           {"Content", QString::fromLatin1(transcript.toUtf8().toBase64())}};
    fx.standIn().reply("voicefast/GetInfo", json({{"status", "success"}, {"message", "ok"}, {"data", data}}));

    QTest::mouseClick(fx.find<QPushButton>("btnTabVoiceFast"), Qt::LeftButton);
    auto *list = fx.find<QListWidget>("listWidgetVoiceFast");
    QTRY_COMPARE(list->count(), 1);
    QTest::mouseClick(list->itemWidget(list->item(0))->findChild<QPushButton *>("modItemBtn"), Qt::LeftButton);
    auto *view = fx.find<QWebEngineView>("txtVoiceFastModifyPreview");
    QTRY_COMPARE_WITH_TIMEOUT(WebPageDriver::evaluate(view, "document.querySelector('.sentences p .text') ? "
                                             "document.querySelector('.sentences p .text').textContent : ''")
                                  .toString(),
                              QStringLiteral("根用户的会议"), 20000);
}

void TestRootStart::openedProgramsKeepTheirSandbox_data()
{
    QTest::addColumn<bool>("webPage");
    QTest::newRow("file") << false;
    QTest::newRow("web page") << true;
}

// The web engine has run in this process (the test before) as the program
// runs it; what the desktop's opener starts from here inherits nothing of
// its switch.
void TestRootStart::openedProgramsKeepTheirSandbox()
{
    QFETCH(bool, webPage);
    StandInOpener opener;
    if (webPage)
        DesktopOpener::openWebPageForUser(QUrl(QStringLiteral("https://www.varnexa.com/About/")));
    else
        DesktopOpener::openForUser(QDir::tempPath());
    QTRY_VERIFY_WITH_TIMEOUT(!opener.environment().isEmpty(), 10000);
    const QStringList environment = opener.environment();
    QVERIFY(environment.contains(QStringLiteral("PATH=") + qEnvironmentVariable("PATH")));
    for (const QString &variable : environment) {
        QVERIFY2(!variable.startsWith(QLatin1String("QTWEBENGINE_DISABLE_SANDBOX=")), qPrintable(variable));
        QVERIFY2(!(variable.startsWith(QLatin1String("QTWEBENGINE_CHROMIUM_FLAGS="))
                   && variable.contains(QLatin1String("--no-sandbox"))),
                 qPrintable(variable));
    }
}

int main(int argc, char *argv[])
{
    // As a user's shell would have it: nothing about the sandbox.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The same start-up step the program takes before its application object.
    // The application object gets the engine's switch; the test's own
    // options stay the test's.
    int appArgc = argc;
    char **appArgv = argv;
    s_sandboxSwitchedOff = allowWebEngineAsRoot(appArgc, appArgv);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(appArgc, appArgv);
    TestRootStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_root_start.moc"
