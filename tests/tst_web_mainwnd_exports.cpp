// Word and archive exports through the window against the stand-in: the
// dialogs, the record fetched for them, the workers' documents as Word users
// open them (python-docx and LibreOffice), the template buttons, the archive
// import with its re-upload, and the desktop opener receiving what the user
// asked to open.
#include "CMainWnd.h"
#include "DesktopOpener.h"
#include "DocumentText.h"
#include "FileBytes.h"
#include "MainWndFixture.h"
#include "OpenerOutcome.h"
#include "UiHelper.h"
#include "WavBytes.h"
#include "ZipCraft.h"
#include "public/WorkerResult.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>


namespace {

const QString kOldId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kQuestion = QStringLiteral("导出成功，是否要打开？");
// A proposed file name is the page's label, an underscore, 32 lowercase hex digits and the
// extension; the Word and archive dialogs are both checked against it.
const QRegularExpression kNewName(QStringLiteral("^(实时会议|音频快转)_[0-9a-f]{32}\\.(docx|tolvi)$"));
// The exact names and order of the ImportRecord form fields; fieldNames() is compared as a whole,
// so a changed order or an added field fails too.
const QStringList kImportFields{"action",    "UserName", "UserId",  "NewId",    "TaskName",
                                "Speaker",   "CanHuiRen", "Address", "TaskDate", "Content",
                                "OldNewId",  "OldUserName", "VoiceName", "VoicePath"};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Records carry their sentence lists as base64 of compact JSON; the import check later compares
// this same string byte for byte with what was sent.
QString base64(const QJsonArray &array)
{
    return QString::fromLatin1(QJsonDocument(array).toJson(QJsonDocument::Compact).toBase64());
}

// Each string becomes one sentence with result_id counting from 1, start_time i*1000 and end_time
// 900 later; the second one, for example, gets result_id "2", start 1000 and end 1900.
QJsonArray sentences(const QStringList &contents)
{
    QJsonArray array;
    for (int i = 0; i < contents.size(); ++i)
        array.append(QJsonObject{{"result_id", QString::number(i + 1)}, {"start_time", i * 1000},
                                 {"end_time", i * 1000 + 900}, {"silence", 0}, {"content", contents.at(i)},
                                 {"index", i}});
    return array;
}

// A finished meeting as the server's "getinfo" gives it; its recording is
// data/realtimeconf/<kOldId>.wav.
QJsonObject meeting()
{
    // The texts hold a tag, an entity and a <br>. The Word check below expects the tag dropped,
    // &hellip; decoded and the sentences joined into one paragraph up to the <br>, where a new one
    // begins.
    return {{"Task_Id", 7},
            {"NewId", kOldId},
            {"TaskName", "研发周会 R&D"},
            {"Speaker", "张伟"},
            {"CanHuiRen", "李娜,王强"},
            {"Address", "第一会议室"},
            {"TaskDate", 1709620200},
            {"UserName", "alice"},
            {"VoiceName", kOldId + ".wav"},
            {"VoicePath", "realtimeconf/" + kOldId + ".wav"},
            {"Content", base64(sentences({"R&D <b>x</b> &hellip;", "第二句<br>第三句"}))},
            {"ZhaiYao", base64(sentences({"摘要一句"}))}};
}

QByteArray infoReply(const QJsonObject &record)
{
    // The success envelope the getinfo handlers read: status, message and the record under data.
    return json({{"status", "success"}, {"message", "获取成功"}, {"data", record}});
}

// One second of the system's recording format.
QByteArray wavBytes()
{
    QByteArray samples;
    // 16000 values in the range -1000..999 (i = 1 gives 37 - 1000 = -963), stored as 16-bit
    // little-endian through the quint16 cast, which keeps the two's-complement bits.
    for (int i = 0; i < 16000; ++i)
        samples += le16(quint16((i * 37) % 2000 - 1000));
    return canonicalWavBytes({1, 16000, 16}, samples);
}

} // namespace

// Each test gets a fresh MainWndFixture. m_opened collects every path the window hands to
// DesktopOpener, so nothing is really opened unless a test removes the hook.
class TestMainWndExports : public QObject
{
    Q_OBJECT

private slots:
    // The window's texts are compared with Chinese strings, so the Chinese language is set once
    // for all tests.
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void wordExportOfSavedRecords();
    void wordExportRefusals();
    void templateButtonsOpenAWritableCopy();
    void openingFailuresAreTold_data();
    void openingFailuresAreTold();
    void archiveExportThenImport();
    void archiveImportWithoutRecordingOrRefused();

private:
    // Also makes out/ in the work directory, the folder the queued dialog answers point into.
    CMainWnd *openWindow();
    // Calls one of the window's button slots (the editor buttons are on
    // pages this test does not open).
    void press(const char *slot) { QVERIFY(QMetaObject::invokeMethod(m_fx->window(), slot)); }
    QString path(const QString &relative) const { return m_fx->workDir().filePath(relative); }
    // Opens data/config.ini anew on each call, so it sees what the window has written; a missing
    // key gives an empty string.
    QString setting(const QString &key) const
    {
        return QSettings(path("data/config.ini"), QSettings::IniFormat).value(key).toString();
    }
    // The loading layer is up while a request runs; each export test checks it is gone when the
    // export ends.
    bool overlayShown() const { return m_fx->window()->loadingLayer()->isVisible(); }

    MainWndFixture *m_fx = nullptr;
    QStringList m_opened;
};

void TestMainWndExports::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    m_opened.clear();
    // The hook records paths instead of opening them, so the tests can compare exactly what the
    // user would have seen opened.
    DesktopOpener::setHook([this](const QString &path) { m_opened << path; });
    // The task ids are static, so they keep their values between tests. Zero is what the window
    // treats as "no record open".
    CMainWnd::m_RealTimeConfTaskId = 0;
    CMainWnd::m_OffLineConfTaskId = 0;
    CMainWnd::m_VoiceFastTaskId = 0;
}

void TestMainWndExports::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
    // The hook is removed, so its lambda, which captures this, is not left installed after the
    // test ends.
    DesktopOpener::setHook(nullptr);
}

CMainWnd *TestMainWndExports::openWindow()
{
    CMainWnd *wnd = m_fx->openWindow();
    QDir().mkpath(path("out"));
    return wnd;
}

void TestMainWndExports::wordExportOfSavedRecords()
{
    QVERIFY(openWindow());
    m_fx->standIn().reply("realtimeconf/getinfo", infoReply(meeting()));
    // A record with only an id, a title and content. The title keeps its angle brackets, and the
    // content mixes &nbsp; with a control character and &#0;. The document must show "a  b"
    // followed by the rest of the text, with the control characters gone.
    QJsonObject fast{{"Task_Id", 9}, {"TaskName", "快转 <标题>"},
                     {"Content", base64(sentences({"a&nbsp;&nbsp;b", "\u0001控制&#0;字符"}))}};
    m_fx->standIn().reply("voicefast/getinfo", infoReply(fast));
    const QString meetingDoc = path("out/meeting.docx");
    const QString fastDoc = path("out/fast.docx");
    // An existing file at the target; reading it as a document later proves the export replaced
    // it.
    writeFile(fastDoc, "an earlier document, replaced once the new one is complete");

    // The meeting: the question is confirmed and the document opened.
    CMainWnd::m_RealTimeConfTaskId = 7;
    // The next save dialog returns this path; with no answer queued, the dialog counts as
    // cancelled.
    m_fx->queueFileAnswer(meetingDoc);
    press("on_btnRealTimeConfModifyExportWord_clicked");
    // QTRY, because the document is written by a worker and its result arrives later. The box's
    // default answer is yes, so the document is opened.
    QTRY_COMPARE(m_fx->boxes().texts(), QStringList{kQuestion});
    QCOMPARE(m_opened, QStringList{QFileInfo(meetingDoc).absoluteFilePath()});
    QVERIFY(!overlayShown());
    const QList<RecordedRequest> infos = m_fx->requests("realtimeconf", "getinfo");
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos.first().fieldNames(), QStringList({"action", "serial", "taskid"}));
    QCOMPARE(infos.first().field("taskid"), QByteArray("7"));
    // No folder stored yet: the dialog proposes a bare new name.
    const QStringList firstDialog = m_fx->fileDialogs().value(0).split('|');
    QCOMPARE(firstDialog.value(0), QString("实时会议"));
    QVERIFY2(kNewName.match(firstDialog.value(1)).hasMatch(), qPrintable(firstDialog.value(1)));
    QCOMPARE(firstDialog.value(2), QString("*.docx"));
    // The chosen file's folder is stored with a trailing slash and proposed next time, as the
    // second dialog shows.
    QCOMPARE(setting("LastDocxPath"), path("out") + '/');
    // 0x0077 masks the group and other permission bits, so config.ini must be readable and
    // writable by its owner alone.
    QCOMPARE(QFile::permissions(path("data/config.ini")) & 0x0077, QFile::Permissions());

    // The fast transcription, started in the remembered folder; declined.
    CMainWnd::m_VoiceFastTaskId = 9;
    // Button 0 of the question declines, so m_opened stays at the one meeting document.
    m_fx->boxes().queueAnswer(0);
    m_fx->queueFileAnswer(fastDoc);
    press("on_btnVoiceFastModifyExportWord_clicked");
    QTRY_COMPARE(m_fx->boxes().texts().size(), 2);
    QCOMPARE(m_fx->boxes().texts().last(), kQuestion);
    QCOMPARE(m_opened.size(), 1);
    const QStringList secondDialog = m_fx->fileDialogs().value(1).split('|');
    QCOMPARE(secondDialog.value(0), QString("音频快转"));
    QVERIFY(secondDialog.value(1).startsWith(path("out") + "/音频快转_"));
    QCOMPARE(m_fx->requests("voicefast", "getinfo").first().field("taskid"), QByteArray("9"));
    // Each export leaves both templates copied into data/template.
    QVERIFY(QFileInfo::exists(path("data/template/ConfTemplate.docx")));
    QVERIFY(QFileInfo::exists(path("data/template/VoiceFastTemplate.docx")));

    // Both documents as Word users see them.
    const QStringList meetingText = docxParagraphs(meetingDoc);
    QCOMPARE(meetingText.value(0), QString("研发周会 R&D"));
    QCOMPARE(meetingText.value(1), QString("主讲人：张伟"));
    QVERIFY(meetingText.contains("摘要一句"));
    QVERIFY2(meetingText.contains("R&D x …第二句"), qPrintable(meetingText.join('|')));
    QVERIFY(meetingText.contains("第三句"));
    const QStringList fastText = docxParagraphs(fastDoc);
    QCOMPARE(fastText.value(0), QString("快转 <标题>"));
    QCOMPARE(fastText.value(1), QString("a  b控制字符"));
    // Both documents are converted into path("txt"), and the texts come back in the order the
    // files were given.
    const QStringList converted = libreOfficeTexts({meetingDoc, fastDoc}, path("txt"));
    QVERIFY2(converted.value(0).contains("R&D x …第二句"), qPrintable(converted.value(0)));
    QVERIFY(converted.value(0).contains("会议地址：第一会议室"));
    QVERIFY2(converted.value(1).contains("a  b控制字符"), qPrintable(converted.value(1)));
}

void TestMainWndExports::wordExportRefusals()
{
    CMainWnd *wnd = openWindow();
    QVERIFY(wnd);
    MessageBoxSpy &boxes = m_fx->boxes();

    // No record open.
    press("on_btnOffLineConfModifyExportWord_clicked");
    // Task id 0: only a failure box, with no dialog and no request.
    QCOMPARE(boxes.texts(), QStringList{"请求失败！"});
    // Cancelled dialog: nothing asked, nothing remembered.
    CMainWnd::m_OffLineConfTaskId = 5;
    // No dialog answer is queued, so the dialog is cancelled; getinfo is never sent and
    // LastDocxPath stays unset.
    press("on_btnOffLineConfModifyExportWord_clicked");
    QCOMPARE(m_fx->fileDialogs().size(), 1);
    QCOMPARE(m_fx->fileDialogs().first().section('|', 0, 0), QString("离线会议"));
    QVERIFY(m_fx->requests("offlineconf", "getinfo").isEmpty());
    QCOMPARE(setting("LastDocxPath"), QString());

    // The server refuses, or answers nothing: the overlay goes, the reason shows,
    // and the user's earlier document at the target stays.
    const QString target = path("out/kept.docx");
    writeFile(target, "the user's earlier document");
    // The last argument limits this reply to one request; the script after it makes the next
    // getinfo answer HTTP 500 once.
    m_fx->standIn().reply("offlineconf/getinfo", json({{"status", "fail"}, {"message", "记录不存在"}}), 1);
    m_fx->queueFileAnswer(target);
    press("on_btnOffLineConfModifyExportWord_clicked");
    m_fx->standIn().script({{"target", "offlineconf/getinfo"}, {"mode", "httperror"}, {"status", 500}, {"times", 1}});
    m_fx->queueFileAnswer(target);
    press("on_btnOffLineConfModifyExportWord_clicked");
    QCOMPARE(boxes.texts(), QStringList({"请求失败！", "记录不存在", "服务端出错!"}));
    QVERIFY(!overlayShown());
    // Neither failed export touched the file the user chose.
    QCOMPARE(readFile(target), QByteArray("the user's earlier document"));

    // Unsaved edits in the editor.
    wnd->slot_jsSetEditChange(QStringLiteral("offlineconf"), true);
    press("on_btnOffLineConfModifyExportWord_clicked");
    press("on_btnRealTimeConfModifyExportTolvi_clicked");
    QCOMPARE(boxes.texts().mid(3), QStringList({"请先保存内容", "请先保存内容"}));
    QCOMPARE(m_fx->fileDialogs().size(), 3);

    // A worker failure is shown as the worker put it.
    QVERIFY(QMetaObject::invokeMethod(wnd, "slot_export_docx_result", Q_ARG(uchar, 1),
                                      Q_ARG(QString, QStringLiteral("模版出错！")), Q_ARG(QString, QString())));
    QCOMPARE(boxes.texts().last(), QString("模版出错！"));
    QVERIFY(m_opened.isEmpty());
}

void TestMainWndExports::templateButtonsOpenAWritableCopy()
{
    QVERIFY(openWindow());
    // The first press copies the bundled template from the resource into data/template, then opens
    // the copy.
    press("on_btnRealTimeConfModifyExportTemp_clicked");
    const QString conf = path("data/template/ConfTemplate.docx");
    QCOMPARE(m_opened, QStringList{QFileInfo(conf).absoluteFilePath()});
    QCOMPARE(readFile(conf), readFile(":/image/template/ConfTemplate.docx"));
    // The copy must be writable by its owner, because the user edits it there.
    QVERIFY(QFile::permissions(conf) & QFile::WriteOwner);

    // The user's edited copy is what opens next, for both meeting editors.
    writeFile(conf, "edited by the user");
    press("on_btnOffLineConfModifyExportTemp_clicked");
    press("on_btnVoiceFastModifyExportTemp_clicked");
    QCOMPARE(readFile(conf), QByteArray("edited by the user"));
    QCOMPARE(m_opened.value(1), m_opened.value(0));
    QCOMPARE(m_opened.value(2), QFileInfo(path("data/template/VoiceFastTemplate.docx")).absoluteFilePath());
    QVERIFY(m_fx->boxes().texts().isEmpty());
}

void TestMainWndExports::openingFailuresAreTold_data()
{
    // Each row gives the opener's exitCode and the text (tell) expected when opening fails; an
    // empty tell means no report.
    OpenerOutcome::addRows();
}

void TestMainWndExports::openingFailuresAreTold()
{
    QFETCH(int, exitCode);
    QFETCH(QString, tell);
    QVERIFY(openWindow());
    // The real DesktopOpener runs here, its exit code set by the OpenerOutcome below.
    DesktopOpener::setHook(nullptr);
    const OpenerOutcome desktop(exitCode);

    // A template button, and the question after an export answered yes.
    press("on_btnVoiceFastModifyExportTemp_clicked");
    const QString templ = QFileInfo(path("data/template/VoiceFastTemplate.docx")).absoluteFilePath();
    const QString document = path("out/meeting.docx");
    // Acts as a successful export of document. The question's default yes then opens it.
    QVERIFY(QMetaObject::invokeMethod(m_fx->window(), "slot_export_docx_result", Q_ARG(uchar, TOLV_SUCCESS),
                                      Q_ARG(QString, QString()), Q_ARG(QString, document)));
    QStringList expected{kQuestion};
    // A failing opener reports tell with the opened path in %1, once for the template and once for
    // the document, around the question.
    if (!tell.isEmpty())
        expected = QStringList{tell.arg(templ), kQuestion, tell.arg(document)};
    QVERIFY(desktop.openedAndGone({templ, document}));
    QTRY_COMPARE(m_fx->boxes().texts().size(), expected.size());
    // The reports of openers come when they exit, after the question.
    QStringList shown = m_fx->boxes().texts();
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
    if (!tell.isEmpty())
        QCOMPARE(m_fx->boxes().shown().last().type, int(UiHelper::BoxError));
}

void TestMainWndExports::archiveExportThenImport()
{
    QVERIFY(openWindow());
    StandIn &server = m_fx->standIn();
    const QJsonObject record = meeting();
    server.reply("realtimeconf/getinfo", infoReply(record));
    // The recording sits where the record's VoicePath points, named by the old id.
    QDir().mkpath(path("data/realtimeconf"));
    const QByteArray recording = wavBytes();
    QVERIFY(writeFile(path("data/realtimeconf/" + kOldId + ".wav"), recording));

    // Left by an export that never finished.
    QDir().mkpath(path("data/tolvaro"));
    QVERIFY(writeFile(path("data/tolvaro/other.wav"), "another meeting's recording"));

    CMainWnd::m_RealTimeConfTaskId = 7;
    const QString archive = path("out/meeting.tolvi");
    m_fx->queueFileAnswer(archive);
    press("on_btnRealTimeConfModifyExportTolvi_clicked");
    QTRY_COMPARE(m_fx->boxes().texts(), QStringList{kQuestion});
    QVERIFY(!overlayShown());
    // An archive export opens the folder that holds the archive, not the file itself.
    QCOMPARE(m_opened, QStringList{QFileInfo(archive).absolutePath()});
    QCOMPARE(setting("LastTolviPath"), path("out") + '/');
    QVERIFY(kNewName.match(m_fx->fileDialogs().value(0).section('|', 1, 1)).hasMatch());
    QCOMPARE(m_fx->fileDialogs().value(0).section('|', 2), QString("*.tolvi"));
    // The archive holds exactly the recording, under its old name, and tolvicontent.json, which is
    // the getinfo record unchanged.
    QCOMPARE(zipEntryNames(archive), QStringList({kOldId + ".wav", "tolvicontent.json"}));
    QCOMPARE(QJsonDocument::fromJson(zipEntryData(archive, "tolvicontent.json")).object(), record);
    QCOMPARE(zipEntryData(archive, kOldId + ".wav"), recording);
    QVERIFY(!QFileInfo::exists(path("data/tolvaro")));

    // The import registers a new meeting and sends its recording up again.
    m_fx->queueFileAnswer(archive);
    press("on_btnRealTimeConfImport_clicked");
    // The import dialog starts in the folder remembered by the archive export.
    QCOMPARE(m_fx->fileDialogs().value(1), QString("请选择Tolvi文件|%1/|TOLVI Files(*.tolvi)").arg(path("out")));
    // Waits up to 20000 ms, because the registration comes only after the recording is uploaded.
    QVERIFY(m_fx->waitForRequests("realtimeconf", "uploadtranstask", 1, 20000));
    const RecordedRequest import = m_fx->requests("realtimeconf", "ImportRecord").value(0);
    QCOMPARE(import.fieldNames(), kImportFields);
    const QString newId = QString::fromLatin1(import.field("NewId"));
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(newId).hasMatch());
    QVERIFY(newId != kOldId);
    // The importing user owns the new record; the archive's user goes to OldUserName and its id to
    // OldNewId.
    QCOMPARE(import.field("UserName"), server.demoUser().toUtf8());
    QCOMPARE(import.field("UserId"), QByteArray("1"));
    QCOMPARE(import.field("OldNewId"), kOldId.toLatin1());
    QCOMPARE(import.field("OldUserName"), QByteArray("alice"));
    QCOMPARE(import.field("TaskDate"), QByteArray("1709620200"));
    QCOMPARE(import.field("Content"), record.value("Content").toString().toLatin1());
    QCOMPARE(import.field("VoicePath"), ("realtimeconf/" + newId + ".wav").toLatin1());
    // The recording is copied to the new id's name in data/realtimeconf, and VoicePath follows it.
    QCOMPARE(readFile(path("data/realtimeconf/" + newId + ".wav")), recording);

    // Of the upload requests, exactly one carries isUploaded "true", and that one names the
    // realtimeconf folder and the new file name.
    QList<RecordedRequest> finished;
    for (const RecordedRequest &r : m_fx->requests("uploadvoice")) {
        if (r.field("isUploaded") == "true")
            finished << r;
    }
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().field("path"), QByteArray("realtimeconf"));
    QCOMPARE(finished.first().field("fileName"), (newId + ".wav").toLatin1());
    const RecordedRequest registration = m_fx->requests("realtimeconf", "uploadtranstask").first();
    QCOMPARE(registration.field("newid"), newId.toLatin1());
    // The registered meeting is listed again; nothing was said but the question.
    QVERIFY(m_fx->waitForRequests("realtimeconf", "pagelist", 2));
    QTRY_VERIFY(!overlayShown());
    QCOMPARE(m_fx->boxes().texts(), QStringList{kQuestion});
    // The import's working folder is removed once it ends.
    QVERIFY(!QFileInfo::exists(path("data/tolvitemp")));
}

void TestMainWndExports::archiveImportWithoutRecordingOrRefused()
{
    QVERIFY(openWindow());
    // An archive of a meeting without recording, and one whose entries climb
    // out of the cache.
    const QString bare = path("out/bare.tolvi");
    const QString hostile = path("out/hostile.tolvi");
    QVERIFY(writeZip(bare, {{ZipCraftEntry::File, "tolvicontent.json", json(meeting())}}));
    // Both entry names begin with "../", so extracting them as named would write outside the
    // folder being extracted into.
    QVERIFY(writeZip(hostile, {{ZipCraftEntry::File, "../tolvicontent.json", json(meeting())},
                               {ZipCraftEntry::File, "../../" + kOldId + ".wav", wavBytes()}}));
    const int listsBefore = m_fx->requests("realtimeconf", "pagelist").size();
    m_fx->queueFileAnswer(bare);
    press("on_btnRealTimeConfImport_clicked");
    // An archive without a recording still registers the meeting once, says there is no recording,
    // and refreshes the list.
    QTRY_COMPARE(m_fx->boxes().texts(), QStringList{"会议已导入，文件中没有录音"});
    QCOMPARE(m_fx->requests("realtimeconf", "ImportRecord").size(), 1);
    QVERIFY(m_fx->waitForRequests("realtimeconf", "pagelist", listsBefore + 1));

    m_fx->queueFileAnswer(hostile);
    press("on_btnRealTimeConfImport_clicked");
    QTRY_COMPARE(m_fx->boxes().texts().size(), 2);
    // The archive with "../" names is refused with a parse failure. No second ImportRecord and no
    // upload follow.
    QCOMPARE(m_fx->boxes().texts().last(), QString("文件解析失败！"));
    QVERIFY(!overlayShown());
    QCOMPARE(m_fx->requests("realtimeconf", "ImportRecord").size(), 1);
    QVERIFY(m_fx->requests("uploadvoice").isEmpty());
    // No file landed where the "../" names lead, and no recording reached data/realtimeconf.
    QVERIFY(!QFileInfo::exists(path("tolvicontent.json")));
    QVERIFY(!QFileInfo::exists(path("data/" + kOldId + ".wav")));
    QVERIFY(QDir(path("data/realtimeconf")).entryList(QDir::Files).isEmpty());
}

int main(int argc, char **argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // This attribute must be set before the QApplication is constructed.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndExports test;
    // Sets the source folder that QFINDTESTDATA searches.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_exports.moc"
