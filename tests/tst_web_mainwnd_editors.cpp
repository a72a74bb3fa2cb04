// The record editors of the real window against the stand-in: opening a
// record, fetching its recording once, the waveform and player, the saves
// through the page and their results, and the guards around server texts
// that become file names.
#include "CMainWnd.h"
#include "FileModes.h"
#include "MainWndFixture.h"
#include "SinkListener.h"
#include "UiHelper.h"
#include "WebPageDriver.h"
#include "WavBytes.h"
#include "WebPage/PreviewPage.h"
#include "common/FileBytes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <qcustomplot.h>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A mono 16 kHz 16-bit recording of `seconds`, a rising ramp.
QByteArray recording(double seconds)
{
    // Samples are appended one by one as 16-bit values, and the value i % 20000 climbs and then
    // wraps; at 16000 samples a second, 2.5 s gives 40000 samples, so the ramp restarts after
    // sample 19999.
    QByteArray samples;
    // The cast truncates, so 10.9 s gives 174400 samples and a fraction of a sample is dropped.
    const int count = int(16000 * seconds);
    for (int i = 0; i < count; ++i)
        samples += le16(quint16(i % 20000));
    // The file is a RIFF header around a format chunk followed by the data chunk holding the ramp.
    return riffWave(wavChunk("fmt ", wavFormatBody({1, 16000, 16})) + wavChunk("data", samples));
}

// Three sentences of 1 s, 2 s and 2 s; the first start_time is a string while every other time is
// a number, which lets the save test check that each time keeps its own JSON type.
const char *const kTranscript =
    R"([{"result_id":"a1","start_time":"14010","end_time":15000,"silence":0,"content":"第一句"},)"
    R"({"result_id":"a2","start_time":15000,"end_time":17000,"silence":0,"content":"第二句"},)"
    R"({"result_id":"a3","start_time":17000,"end_time":19000,"silence":0,"content":"第三句"}])";

} // namespace

// Each slot runs between init and cleanup, so every test function and every data row gets a new
// fixture and window.
class TestMainWndEditors : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all tests, so the Chinese button, tip and box texts compared below are the
    // ones the window shows.
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();

    void timeFormats_data();
    void timeFormats();
    void openingDownloadsOnceAndDrawsTheWave();
    void failedDownloadLeavesNoRecording();
    void serverNamesThatLeaveTheFolderAreRefused_data();
    void serverNamesThatLeaveTheFolderAreRefused();
    void savesAndTheSavedState();
    void thePageShowsAndSavesTheTranscript();
    void clickOnTheWaveSeeks();
    void playStartsAtOnceAfterTheFileSat_data();
    void playStartsAtOnceAfterTheFileSat();

private:
    // Looks a child of the window up by object name through the fixture; click presses the left
    // mouse button on the named button.
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    // Lists one finished fast record whose details name this recording, and opens it.
    void openFastRecord(const QString &voiceName, const QString &voicePath);
    void serve(const QString &voicePath, const QByteArray &bytes);
    PreviewPage *fastBridge();

    // The usual umask: what is not made owner-only is readable by all.
    const Umask m_umask{022};
    // Created in init and deleted in cleanup, so no state carries from one test to the next.
    MainWndFixture *m_fx = nullptr;
};

void TestMainWndEditors::init()
{
    m_fx = new MainWndFixture;
    // A fixture that is not ready or a window that does not open fails the test before its body
    // runs.
    QVERIFY(m_fx->isReady());
    QVERIFY(m_fx->openWindow());
}

void TestMainWndEditors::cleanup()
{
    delete m_fx;
    // Reset so that no deleted fixture is reached through the pointer.
    m_fx = nullptr;
}

void TestMainWndEditors::serve(const QString &voicePath, const QByteArray &bytes)
{
    const QString path = m_fx->standIn().dataDir() + "/Attachment/" + m_fx->standIn().demoUser() + "/" + voicePath;
    // The parent folders are created first, because voicePath may hold subfolders.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(writeFile(path, bytes));
}

void TestMainWndEditors::openFastRecord(const QString &voiceName, const QString &voicePath)
{
    // The list reply has a single record with Task_Id 7; the details request is later expected to
    // carry taskid 7.
    m_fx->standIn().reply("voicefast/pagelist",
                          json({{"status", "success"}, {"message", "ok"}, {"total", 1},
                                {"data", QJsonArray{QJsonObject{{"Task_Id", 7}, {"TaskName", "周会"},
                                                                {"VoiceName", voiceName}, {"TaskState", 2}}}}}));
    // Content carries the transcript as base64, and the editor is expected to show it decoded,
    // equal to kTranscript.
    const QJsonObject data{{"NewId", "0123456789abcdef0123456789abcdef"},
                           {"TaskName", "周会"},
                           {"VoiceName", voiceName},
                           {"VoicePath", voicePath},
                           {"UserName", m_fx->standIn().demoUser()},
                           {"Content", QString::fromLatin1(QByteArray(kTranscript).toBase64())}};
    m_fx->standIn().reply("voicefast/GetInfo", json({{"status", "success"}, {"message", "ok"}, {"data", data}}));
    // Switching to the tab makes the window ask for the list; QTRY_COMPARE waits until the single
    // item is shown.
    click("btnTabVoiceFast");
    QListWidget *list = w<QListWidget>("listWidgetVoiceFast");
    QTRY_COMPARE(list->count(), 1);
    // The modify button sits inside the item's own widget, so it is searched there and must be
    // visible before it is clicked.
    auto *modify = list->itemWidget(list->item(0))->findChild<QPushButton *>("modItemBtn");
    QVERIFY(modify && modify->isVisibleTo(list));
    QTest::mouseClick(modify, Qt::LeftButton);
}

// Returns the page bridge whose model is "voicefast", or null if none is found; callers use the
// result directly.
PreviewPage *TestMainWndEditors::fastBridge()
{
    for (PreviewPage *bridge : m_fx->window()->findChildren<PreviewPage *>()) {
        if (bridge->model() == QLatin1String("voicefast"))
            return bridge;
    }
    return nullptr;
}

// The rows check both formats: "time" is hours, minutes and seconds, and "seconds" is the total
// count of seconds, with at least two digits.
void TestMainWndEditors::timeFormats_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("zero") << 0 << "00:00:00" << "00";
    QTest::newRow("5 s") << 5000 << "00:00:05" << "05";
    QTest::newRow("125 s") << 125000 << "00:02:05" << "125";
    QTest::newRow("1:02:03") << 3723000 << "01:02:03" << "3723";
    // 90000000 ms is 90000 s, which is 25 h; the time format keeps only 1 h past the day and gives
    // 01:00:00, while the seconds format keeps all 90000.
    QTest::newRow("25 h drops the day") << 90000000 << "01:00:00" << "90000";
}

void TestMainWndEditors::timeFormats()
{
    QFETCH(int, ms);
    QFETCH(QString, time);
    QFETCH(QString, seconds);
    QCOMPARE(CMainWnd::formatTime(ms), time);
    QCOMPARE(CMainWnd::formatSecond(ms), seconds);
}

// Opening a record fetches its details once, downloads the recording once, makes the folder
// owner-only and draws the wave; opening it again reuses the file.
void TestMainWndEditors::openingDownloadsOnceAndDrawsTheWave()
{
    const QByteArray served = recording(2.5);
    serve("voicefast/rec.wav", served);
    // The recordings' folder as an earlier version left it: open to all.
    const QString folder = m_fx->workDir().filePath("data/voicefast");
    QVERIFY(QDir().mkpath(folder));
    // With the umask 022 the folder that mkpath creates is open to all (0755) before the window
    // runs.
    QCOMPARE(notOwnerOnly(folder), QStringLiteral(". 0755"));
    openFastRecord("rec.wav", "voicefast/rec.wav");

    // Page 2 of the stack is the editor, page 0 the list.
    QTRY_COMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 2);
    const QList<RecordedRequest> infos = m_fx->requests("voicefast", "GetInfo");
    QCOMPARE(infos.size(), 1);
    // The details request carries exactly these three fields, in this order.
    QCOMPARE(infos.first().fieldNames(), QStringList({"action", "serial", "taskid"}));
    QCOMPARE(infos.first().field("taskid"), QByteArray("7"));

    const QString local = m_fx->workDir().path() + "/data/voicefast/rec.wav";
    QTRY_VERIFY(w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled());
    QCOMPARE(readFile(local), served);
    // Besides the finished file, nothing with the ".part" suffix is left beside it.
    QVERIFY(!QFile::exists(local + ".part"));
    // The downloaded recording is the user's alone, as its folder now is.
    QCOMPARE(notOwnerOnly(m_fx->workDir().filePath("data")), QString());
    const QList<RecordedRequest> gets = m_fx->standIn().requests("/Attachment/demouser/voicefast/rec.wav");
    QCOMPARE(gets.size(), 1);
    // The single download asks for the whole file from byte 0.
    QCOMPARE(gets.first().header("Range"), QStringLiteral("bytes=0-"));
    auto *plot = w<QCustomPlot>("widVoiceFastModifyWav");
    // Graph 0 is the wave and graph 1 the cursor; the wave holds 16000 points although the 2.5 s
    // file holds 40000 samples.
    QCOMPARE(plot->graphCount(), 2);
    QCOMPARE(plot->graph(0)->dataCount(), 16000);
    // The Before button must be enabled once the recording has loaded.
    QVERIFY(w<QPushButton>("btnVoiceFastModifyBefore")->isEnabled());

    // Back, then the same record again: its recording is already here.
    click("btnVoiceFastModifyBack");
    QCOMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 0);
    QListWidget *list = w<QListWidget>("listWidgetVoiceFast");
    QTest::mouseClick(list->itemWidget(list->item(0))->findChild<QPushButton *>("modItemBtn"), Qt::LeftButton);
    // Opening again fetches the details a second time, and the test waits for it.
    QTRY_COMPARE(m_fx->requests("voicefast", "GetInfo").size(), 2);
    QTRY_VERIFY(w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled());
    // The download count stays at 1, because the file from the first opening is reused.
    QCOMPARE(m_fx->standIn().requests("/Attachment/demouser/voicefast/rec.wav").size(), 1);
    // Neither opening may show a message box.
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

// A recording that cannot be fetched, or a fetched answer that is not a recording, leaves no file
// in the folder, and Play stays disabled.
void TestMainWndEditors::failedDownloadLeavesNoRecording()
{
    openFastRecord("gone.wav", "voicefast/gone.wav");
    // gone.wav was never served, so the single request for it finds no file.
    QTRY_COMPARE(m_fx->standIn().requests("/Attachment/demouser/voicefast/gone.wav").size(), 1);
    QTRY_VERIFY(!m_fx->window()->loadingLayer()->isVisible());
    const QDir folder(m_fx->workDir().path() + "/data/voicefast");
    // After the failed download, the folder must hold no file, not even a partial one.
    QTRY_COMPARE(folder.entryList(QDir::Files), QStringList());
    QVERIFY(!w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled());

    // A server that answers with something other than a recording.
    serve("voicefast/page.wav", "<html>not here</html>");
    click("btnVoiceFastModifyBack");
    // The details are replaced before the second opening; they carry no Content and no TaskName.
    m_fx->standIn().reply("voicefast/GetInfo",
                          json({{"status", "success"}, {"message", "ok"},
                                {"data", QJsonObject{{"NewId", "0123456789abcdef0123456789abcdef"},
                                                     {"VoiceName", "page.wav"},
                                                     {"VoicePath", "voicefast/page.wav"},
                                                     {"UserName", m_fx->standIn().demoUser()}}}}));
    QListWidget *list = w<QListWidget>("listWidgetVoiceFast");
    QTest::mouseClick(list->itemWidget(list->item(0))->findChild<QPushButton *>("modItemBtn"), Qt::LeftButton);
    QTRY_COMPARE(m_fx->standIn().requests("/Attachment/demouser/voicefast/page.wav").size(), 1);
    QTRY_VERIFY(!m_fx->window()->loadingLayer()->isVisible());
    // The HTML answer is not kept.
    QCOMPARE(folder.entryList(QDir::Files), QStringList());
}

// In every row the name or the path would lead outside the recordings folder: it steps up, holds a
// folder, or is absolute.
void TestMainWndEditors::serverNamesThatLeaveTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("voiceName");
    QTest::addColumn<QString>("voicePath");
    QTest::newRow("name steps up") << "../../data/config.ini" << "voicefast/a.wav";
    QTest::newRow("name with a folder") << "sub/a.wav" << "voicefast/a.wav";
    QTest::newRow("path steps up") << "a.wav" << "../other/a.wav";
    QTest::newRow("absolute path") << "a.wav" << "/etc/passwd";
}

void TestMainWndEditors::serverNamesThatLeaveTheFolderAreRefused()
{
    QFETCH(QString, voiceName);
    QFETCH(QString, voicePath);
    // Read before the record opens, so the comparison at the end shows that the file was not
    // overwritten.
    const QByteArray config = readFile(m_fx->workDir().path() + "/data/config.ini");
    openFastRecord(voiceName, voicePath);
    QTRY_COMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 2);
    // The transcript still opens; the recording counts as absent.
    QCOMPARE(fastBridge()->content(), QString::fromUtf8(kTranscript));
    // No request to any attachment may be made, so an unsafe name is never fetched.
    for (const RecordedRequest &r : m_fx->standIn().requests())
        QVERIFY2(!r.path.startsWith("/Attachment"), qPrintable(r.path));
    QVERIFY(!w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled());
    QCOMPARE(readFile(m_fx->workDir().path() + "/data/config.ini"), config);
}

// Tracks the unsaved state through a page edit, a title save, a refused content save and a
// successful one, through the way Back behaves.
void TestMainWndEditors::savesAndTheSavedState()
{
    serve("voicefast/rec.wav", recording(1));
    openFastRecord("rec.wav", "voicefast/rec.wav");
    QTRY_VERIFY(w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled());
    PreviewPage *bridge = fastBridge();
    QLabel *tip = w<QLabel>("labVoiceFastModifyTaskTip");

    // An edit reported by the page blocks Back until a content save.
    bridge->setEditChange("voicefast", false);
    click("btnVoiceFastModifyBack");
    // With the edit unsaved, Back shows this box and leaves the editor open.
    QCOMPARE(m_fx->boxes().texts(), QStringList({"请先保存内容"}));

    // A title save stores the title only: the edit stays unsaved.
    m_fx->standIn().reply("voicefast/SaveTitle", R"({"status":"success","message":"ok"})");
    // The title save is sent with the record's NewId from the bridge and the new title as its
    // Content.
    bridge->saveEditTitle("voicefast", bridge->newid(), "新标题");
    const QList<RecordedRequest> titles = m_fx->requests("voicefast", "SaveTitle");
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first().fieldNames(), QStringList({"action", "UserName", "UserId", "NewId", "Content"}));
    QCOMPARE(QString::fromUtf8(titles.first().field("Content")), QStringLiteral("新标题"));
    QCOMPARE(tip->text(), QStringLiteral("保存成功"));
    click("btnVoiceFastModifyBack");
    // A second box appears and the stack stays on the editor, because saving the title did not
    // clear the unsaved edit.
    QCOMPARE(m_fx->boxes().texts().size(), 2);
    QCOMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 2);

    // A refused content save keeps the editor unsaved.
    m_fx->standIn().reply("voicefast/SaveContent", R"({"status":"fail","message":"no"})", 1);
    // The refusal puts "保存失败" in the tip and shows "操作失败!" in a box.
    bridge->saveContent("voicefast", bridge->newid(), kTranscript, "[]");
    QCOMPARE(tip->text(), QStringLiteral("保存失败"));
    QCOMPARE(m_fx->boxes().texts().last(), QStringLiteral("操作失败!"));

    // The save button asks the page; the page's answer is stored.
    m_fx->standIn().reply("voicefast/SaveContent", R"({"status":"success","message":"ok"})");
    // The spy checks that the save button asks the page for its content rather than sending
    // anything itself.
    QSignalSpy asked(bridge, &PreviewPage::saveContented);
    click("btnVoiceFastModifySave");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(tip->text(), QStringLiteral("正在保存"));
    // The test answers for the page by handing the content back, as the page would.
    bridge->saveContent("voicefast", bridge->newid(), kTranscript, "[]");
    const QList<RecordedRequest> saves = m_fx->requests("voicefast", "SaveContent");
    // Two content saves have been sent: the refused one and this one.
    QCOMPARE(saves.size(), 2);
    QCOMPARE(saves.last().fieldNames(),
             QStringList({"action", "UserName", "UserId", "NewId", "Content", "ZhaiYao"}));
    // The save is sent with part content types recorded, which shows it went out as a multipart
    // body.
    QVERIFY(!saves.last().partContentTypes.isEmpty());
    QCOMPARE(saves.last().field("Content"), QByteArray(kTranscript));
    QCOMPARE(saves.last().field("ZhaiYao"), QByteArray("[]"));
    QCOMPARE(tip->text(), QStringLiteral("保存成功"));
    // After a success the tip clears by itself, within the 5 s given here.
    QTRY_COMPARE_WITH_TIMEOUT(tip->text(), QString(), 5000);

    const int boxesBefore = m_fx->boxes().texts().size();
    click("btnVoiceFastModifyBack");
    // With the content saved, Back shows no box and returns to the list.
    QCOMPARE(m_fx->boxes().texts().size(), boxesBefore);
    QCOMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 0);
}

// Drives the real page: it must show the three sentences, and a save with no edits sends them back
// unchanged in value.
void TestMainWndEditors::thePageShowsAndSavesTheTranscript()
{
    serve("voicefast/rec.wav", recording(1));
    openFastRecord("rec.wav", "voicefast/rec.wav");
    auto *view = w<QWebEngineView>("txtVoiceFastModifyPreview");
    // Waits up to 20 s for the page to show one paragraph per sentence.
    QTRY_COMPARE_WITH_TIMEOUT(WebPageDriver::evaluate(view, "document.querySelectorAll('.sentences p').length").toInt(), 3, 20000);
    QTRY_VERIFY(!m_fx->window()->loadingLayer()->isVisible());
    QCOMPARE(WebPageDriver::evaluate(view, "document.querySelector('.sentences p .text').textContent").toString(),
             QStringLiteral("第一句"));

    // "保存" without edits stores the transcript as it came, times in their own types.
    m_fx->standIn().reply("voicefast/SaveContent", R"({"status":"success","message":"ok"})");
    click("btnVoiceFastModifySave");
    QVERIFY(m_fx->waitForRequests("voicefast", "SaveContent", 1));
    const RecordedRequest save = m_fx->requests("voicefast", "SaveContent").first();
    const QJsonArray saved = QJsonDocument::fromJson(save.field("Content")).array();
    QCOMPARE(saved.size(), 3);
    // Each saved sentence keeps exactly the five keys it came with.
    QCOMPARE(saved.first().toObject().keys().size(), 5);
    // The keys come back in a different order, start_time first and result_id last, and the first
    // start_time is still the string "14010" while end_time stays the number 15000.
    QVERIFY(save.field("Content").startsWith(R"([{"start_time":"14010","end_time":15000,"silence":0,)"
                                             R"("content":"第一句","result_id":"a1"})"));
    QCOMPARE(save.field("ZhaiYao"), QByteArray("[]"));
    QTRY_COMPARE(w<QLabel>("labVoiceFastModifyTaskTip")->text(), QStringLiteral("保存成功"));
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

// A click on the wave ends the hold set by a chosen sentence, starts playback at the clicked
// second and moves the cursor there.
void TestMainWndEditors::clickOnTheWaveSeeks()
{
    serve("voicefast/rec.wav", recording(10.9));
    openFastRecord("rec.wav", "voicefast/rec.wav");
    QTRY_VERIFY(w<QPushButton>("btnVoiceFastModifyPlay")->isEnabled());
    auto *plot = w<QCustomPlot>("widVoiceFastModifyWav");
    PreviewPage *bridge = fastBridge();
    // Each emission of setWebEdited is counted; its first argument tells whether the page is in
    // its edited state.
    QSignalSpy released(bridge, &PreviewPage::setWebEdited);

    // A chosen sentence holds playback; a click on the wave releases it and
    // seeks by whole seconds of audio.
    bridge->setEditIndex("voicefast", 0, 2, 3);
    const QRect rect = plot->xAxis->axisRect()->rect();
    // The middle of the axis rectangle, half its width from the left edge.
    const QPoint middle(rect.left() + rect.width() / 2, rect.center().y());
    QTest::mousePress(plot, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, middle);
    QCOMPARE(released.size(), 1);
    // The click releases the hold once, with false.
    QCOMPARE(released.first().first().toBool(), false);
    // D counts whole seconds: the middle of a 10.9 s file is 5 s.
    QMediaPlayer &player = m_fx->window()->mediaPlayer();
    QTRY_COMPARE(player.state(), QMediaPlayer::PlayingState);
    // The middle of 10.9 s is 5.45 s; cutting to whole seconds gives 5000 ms, and the upper bound
    // allows for the playback that happens before the check.
    QTRY_VERIFY2(player.position() >= 4900 && player.position() < 7000, qPrintable(QString::number(player.position())));
    player.pause();
    // The cursor is drawn as two points at the clicked x coordinate itself, not at the whole
    // second playback started from.
    QCOMPARE(plot->graph(1)->dataCount(), 2);
    QVERIFY(qAbs(plot->graph(1)->data()->begin()->key - plot->xAxis->pixelToCoord(middle.x())) < 1e-6);

    // A release outside the plot's area still ends the hold on the cursor.
    QTest::mousePress(plot, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(rect.right() + 50, rect.bottom() + 50));
    // The second press on the wave emits no further setWebEdited.
    QCOMPARE(released.size(), 1);
}

// "second" is the segment heard first: 1 after a pause between 1.2 s and 1.8 s, 2 when held at a
// sentence start of 2 s, otherwise the point that was clicked or chosen.
void TestMainWndEditors::playStartsAtOnceAfterTheFileSat_data()
{
    QTest::addColumn<QString>("before"); // what the player did before it sat
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("second"); // where the sound heard first comes from
    QTest::newRow("播放") << "" << "play" << 0;
    QTest::newRow("click on the wave at 5 s") << "" << "wave" << 5;
    QTest::newRow("sentence at 7 s") << "" << "sentence" << 7;
    QTest::newRow("click on the wave at 5 s after 暂停") << "paused" << "wave" << 5;
    QTest::newRow("播放 after 暂停") << "paused" << "play" << 1;
    QTest::newRow("播放 on a sentence waiting at its start") << "held" << "play" << 2;
}

// Against the session's sound server, by what its sink plays: a recording
// that sat loaded, paused, or held at a chosen sentence's start must not
// wait that long again before it is heard, and what is heard first comes
// from the place chosen.
void TestMainWndEditors::playStartsAtOnceAfterTheFileSat()
{
    QFETCH(QString, before);
    QFETCH(QString, how);
    QFETCH(int, second);
    SinkListener sink;
    // An empty string means the sink is listening; otherwise the text explains why, and the test
    // is skipped.
    const QString deaf = sink.start();
    if (!deaf.isEmpty())
        QSKIP(qPrintable(deaf));
    serve("voicefast/rec.wav", SinkListener::segmentedWav(10900));
    openFastRecord("rec.wav", "voicefast/rec.wav");
    auto *play = w<QPushButton>("btnVoiceFastModifyPlay");
    QTRY_VERIFY(play->isEnabled());
    // The recording loaded here must show a duration of 00:00:10, whole seconds only.
    QTRY_COMPARE(w<QLabel>("labVoiceFastModifyDuration")->text(), QStringLiteral("00:00:10"));
    QMediaPlayer &player = m_fx->window()->mediaPlayer();
    if (before == QLatin1String("paused")) {
        // Paused within the second second, away from its edges.
        click("btnVoiceFastModifyPlay");
        // Play, wait until 1.2 s has been played, then pause, so the position lies inside the
        // second second.
        QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 1200, 5000);
        click("btnVoiceFastModifyPlay");
        QCOMPARE(player.state(), QMediaPlayer::PausedState);
        QVERIFY2(player.position() < 1800, qPrintable(QString::number(player.position())));
    } else if (before == QLatin1String("held")) {
        // The sentence from 2 s to 3 s plays once, then waits at its start.
        fastBridge()->setEditIndex("voicefast", 1, 2, 3);
        // The sentence from 2 s to 3 s is chosen; it plays, then stops at its start, exactly 2000
        // ms.
        QTRY_COMPARE(player.state(), QMediaPlayer::PlayingState);
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), QMediaPlayer::PausedState, 5000);
        QCOMPARE(player.position(), qint64(2000));
    }
    // The recording sits for 3 s, loaded, paused or held, before it is started.
    QTest::qWait(3000);
    // Marked right before the action, so the delays checked below count from the action and not
    // from the wait.
    sink.mark();
    if (how == QLatin1String("wave")) {
        // The middle of ten whole seconds.
        auto *plot = w<QCustomPlot>("widVoiceFastModifyWav");
        const QRect rect = plot->xAxis->axisRect()->rect();
        const QPoint middle(rect.left() + rect.width() / 2, rect.center().y());
        QTest::mousePress(plot, Qt::LeftButton, {}, middle);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, middle);
    } else if (how == QLatin1String("sentence")) {
        // The sentence runs from the expected second to 2 s after it, for example 7 s to 9 s.
        fastBridge()->setEditIndex("voicefast", 1, second, second + 2);
    } else {
        click("btnVoiceFastModifyPlay");
    }
    QVERIFY(sink.waitForSound(5000));
    // Sound must begin within 2 s of the action.
    QVERIFY2(sink.firstSoundMs() < 2000, qPrintable(QString::number(sink.firstSoundMs())));
    QCOMPARE(sink.firstSegment(), second);
    // Not a first burst that then waits.
    QVERIFY2(sink.longestSilenceMs() < 100, qPrintable(QString::number(sink.longestSilenceMs())));
    QCOMPARE(play->text(), QStringLiteral("暂停"));
    // Starting playback leaves the duration label unchanged.
    QCOMPARE(w<QLabel>("labVoiceFastModifyDuration")->text(), QStringLiteral("00:00:10"));
    // A second click pauses, and the button reads "播放" again.
    click("btnVoiceFastModifyPlay");
    QTRY_COMPARE(play->text(), QStringLiteral("播放"));
}

int main(int argc, char *argv[])
{
    // The variable is removed before QApplication is created, so the application starts without a
    // session bus address.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The context-sharing attribute has to be set before QApplication is constructed, for the web
    // views these tests open.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndEditors test;
    // qExec runs the private slots in declaration order, with init and cleanup around each test
    // function and each data row.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_editors.moc"
