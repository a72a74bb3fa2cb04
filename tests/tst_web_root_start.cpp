// Started as root with nothing in the environment about the web engine's
// sandbox (as the demo command and a root user start it): the program
// switches the sandbox off for itself, so the window and its editor pages
// work instead of the web engine ending the process.
#include "AppProcess.h"
#include "AppStartup.h"
#include "CommonUtils.h"
#include "LoginStore.h"
#include "MainWndFixture.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "WebPageDriver.h"

#include <QApplication>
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
    void theProgramReachesItsMainWindow();
    void anEditorPageShowsItsTranscript();
};

void TestRootStart::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("only a start as root switches the sandbox off");
    UiHelper::SetChinese();
    QVERIFY(s_sandboxSwitchedOff);
}

void TestRootStart::theProgramReachesItsMainWindow()
{
    StandIn standIn;
    QVERIFY(standIn.isReady());
    TestWorkDir dir(standIn.baseUrl());
    QVERIFY(LoginStore::save({{"user_id", 1}, {"username", standIn.demoUser()}, {"asrengineip", "127.0.0.1"},
                              {"userpass", CommonUtils::getMd5(standIn.demoPassword())}, {"userlevel", 0}}));
    AppProcess app(dir.path());
    QProcessEnvironment env = app.process().processEnvironment();
    removeSandboxSettings(env);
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

int main(int argc, char *argv[])
{
    // As a user's shell would have it: nothing about the sandbox.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The same start-up step the program takes before its application object.
    s_sandboxSwitchedOff = allowWebEngineAsRoot();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestRootStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_root_start.moc"
