// A working folder on a file system that keeps no modes of its own (a FAT
// stick, a share mounted without "quiet") refuses every change of mode, to
// root as well: here the test process refuses them once the test's own
// folders are made. The program works there as anywhere else: its log is
// written, the login is stored, a live meeting gets its recording and keeps
// its unsaved sentences, an upload goes out, and the log says once for each
// folder that its modes could not be narrowed.
#include "AppStartup.h"
#include "CMainWnd.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "LiveSentenceJournal.h"
#include "LoginStore.h"
#include "MainWndFixture.h"
#include "ModeChangesRefused.h"
#include "UiHelper.h"
#include "WavBytes.h"
#include "WebPage/PreviewPage.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray success(const QJsonObject &extra)
{
    QJsonObject reply{{"status", "success"}, {"message", "ok"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        reply.insert(it.key(), it.value());
    return json(reply);
}

// The program's log while it lives: messages go to data/log in the working
// folder, as the program's own do.
class ProgramLog
{
public:
    ProgramLog() : m_previous(qInstallMessageHandler(outputMessage)) {}
    ~ProgramLog() { qInstallMessageHandler(m_previous); }

    static QString path() { return QStringLiteral("data/log/%1.log").arg(QDate::currentDate().toString("yyyy_MM_dd")); }
    QStringList lines() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

private:
    QtMessageHandler m_previous;
};

// The folders the log says it could not narrow, one entry per line saying so.
QStringList refusedFolders(const QStringList &lines)
{
    const QRegularExpression said(QStringLiteral("^Warning: .* owner-only files: modes cannot be changed in (.*) "
                                                 "\\(Operation not permitted\\)"));
    QStringList folders;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = said.match(line);
        if (match.hasMatch())
            folders << match.captured(1);
    }
    return folders;
}

PreviewPage *liveBridge(CMainWnd *wnd)
{
    for (PreviewPage *bridge : wnd->findChildren<PreviewPage *>()) {
        if (bridge->model() == QLatin1String("realtimeconfstart"))
            return bridge;
    }
    return nullptr;
}

} // namespace

class TestModesRefused : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programWorksWhereModesCannotChange();
};

void TestModesRefused::initTestCase()
{
    UiHelper::SetChinese();
}

void TestModesRefused::programWorksWhereModesCannotChange()
{
    const Umask umask(022);
    MainWndFixture fx;
    QVERIFY(fx.isReady());
    // From here on (the test's own folders are made: Qt's temporary folders
    // need a mode change too) the program lives on such a file system, in
    // a working folder whose data folder is open to all, as the stick shows
    // every folder.
    const QString notRefused = refuseModeChanges();
    if (!notRefused.isEmpty())
        QSKIP(qPrintable(notRefused));
    QVERIFY(::chmod(".", 0755) != 0 && errno == EPERM);
    QVERIFY(QDir(QStringLiteral("data")).removeRecursively());
    QCOMPARE(::mkdir("data", 0755), 0);
    const QString data = QDir::currentPath() + QStringLiteral("/data");
    const ProgramLog log;

    // The login is stored, the file made owner-only where modes are kept.
    QVERIFY(LoginStore::save({{"user_id", 1}, {"username", fx.standIn().demoUser()}, {"asrengineip", "127.0.0.1"},
                              {"userpass", "0123456789abcdef0123456789abcdef"}, {"userlevel", 1}}));
    QCOMPARE(LoginStore::storedUserName(), fx.standIn().demoUser());
    QCOMPARE(modeOf("data/config.ini"), 0600);
    QCOMPARE(modeOf("data"), 0755);
    // The log is written, into a folder it makes.
    QVERIFY(!log.lines().isEmpty());
    QCOMPARE(modeOf(ProgramLog::path()), 0600);

    StandIn &server = fx.standIn();
    const QJsonObject meeting{{"Task_Id", 42}, {"TaskName", "周例会"}, {"NewId", kNewId}, {"TaskState", 0}};
    server.reply("realtimeconf/pagelist", success({{"total", 1}, {"data", QJsonArray{meeting}}}));
    server.reply("realtimeconf/getinfo", success({{"data", QJsonObject{{"NewId", kNewId}, {"TaskName", "周例会"},
                                                                       {"VoiceName", ""}, {"CanHuiRen", ""},
                                                                       {"CanHuiQiandao", ""}}}}));
    server.reply("voicefast/uploadtranstask", success({{"taskid", 52}}));
    server.reply("voicefast/gettransresult", success({}));
    CMainWnd *wnd = fx.openWindow();
    QVERIFY(wnd);

    // An upload: its copy and parts go into folders made under data.
    const QString audio = fx.workDir().filePath("d.wav");
    QVERIFY(writeFile(audio, canonicalWavBytes({1, 16000, 16}, QByteArray(30000, '\0'))));
    QTest::mouseClick(fx.find<QPushButton>("btnTabVoiceFast"), Qt::LeftButton);
    QTest::mouseClick(fx.find<QPushButton>("btnVoiceFastUploadVoice"), Qt::LeftButton);
    fx.queueFileAnswer(audio);
    QTest::mouseClick(fx.find<QPushButton>("btnVoiceFastSelectFile"), Qt::LeftButton);
    QTest::mouseClick(fx.find<QPushButton>("btnCreateVoiceFastSave"), Qt::LeftButton);
    QVERIFY(fx.waitForRequests("voicefast", "uploadtranstask", 1, 15000));
    QVERIFY2(fx.boxes().texts().isEmpty(), qPrintable(fx.boxes().texts().join('|')));

    // A live meeting, its folder left open to all as well: it stays so, and
    // the meeting records into it.
    QCOMPARE(::mkdir("data/realtimeconf", 0755), 0);
    QTest::mouseClick(fx.find<QPushButton>("btnTabRealTimeConf"), Qt::LeftButton);
    QTRY_COMPARE(fx.find<QListWidget>("listWidgetRealTimeConf")->count(), 1);
    QVERIFY(fx.startListedMeeting());
    QVERIFY(liveBridge(wnd));
    const QString recording = data + "/realtimeconf/" + kNewId + ".wav";
    QCOMPARE(liveBridge(wnd)->path(), recording);
    QCOMPARE(modeOf("data/realtimeconf"), 0755);

    // Its unsaved sentences are kept beside it, and those the server has
    // taken leave them (the journal is replaced whole by a new file).
    const LiveSentenceJournal journal(recording);
    const QJsonObject unsaved{{"result_id", "b"}, {"content", "留下"}};
    QVERIFY(journal.append({{"result_id", "a"}, {"content", "已保存"}}));
    QVERIFY(journal.append(unsaved));
    journal.forget({QStringLiteral("a")});
    QCOMPARE(journal.sentences(), QJsonArray{unsaved});

    // Said once for each folder, whatever was written into it.
    const QStringList folders = refusedFolders(log.lines());
    QCOMPARE(QSet<QString>(folders.begin(), folders.end()).size(), folders.size());
    for (const QString &folder : {data, data + "/log", data + "/voice", data + "/realtimeconf"})
        QVERIFY2(folders.contains(folder), qPrintable(folder + " not in: " + folders.join(", ")));
}

int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestModesRefused test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_modes_refused.moc"
