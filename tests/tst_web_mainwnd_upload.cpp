// Uploads from the offline and fast transcription forms through the real
// upload worker to the stand-in: the parts, the registration routed by the
// upload's own path word, and the task polling that follows, with its
// failures (and their lines in the program's log), suspension and
// resumption.
#include "AppStartup.h"
#include "CMainWnd.h"
#include "DateTime/DateTimeEdit.h"
#include "MainWndFixture.h"
#include "UiHelper.h"
#include "UploadVoiceThread.h"
#include "item/OffLineConfListItem.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds a success envelope. The extra keys are inserted after status and message, so an extra key
// with either name would replace it.
QByteArray success(const QString &message, const QJsonObject &extra = {})
{
    QJsonObject reply{{"status", "success"}, {"message", message}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        reply.insert(it.key(), it.value());
    return json(reply);
}

// The refusal envelope, whose status is "fail" and whose message carries the server's reason.
QByteArray refused(const QString &message)
{
    return json({{"status", "fail"}, {"message", message}});
}

// A WAV file of the system's format, `totalBytes` long with its header.
bool writeWav(const QString &path, qint64 totalBytes)
{
    // The header is 44 bytes, so the data part is the rest. For example, 1100000 total bytes leave
    // 1099956 bytes of data.
    const quint32 dataBytes = quint32(totalBytes - 44);
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after its own eight bytes: the remaining 36 header bytes
    // plus the data.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk: 16 bytes long, PCM format 1, one channel, 16000 Hz, 32000 bytes per second
    // (16000 × 2), a block of 2 bytes, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(16000) << quint32(32000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    QFile file(path);
    // The data is all zero bytes. A short write of either part returns false, and wav() then hands
    // back an empty path.
    return file.open(QIODevice::WriteOnly) && file.write(header) == 44
           && file.write(QByteArray(int(dataBytes), '\0')) == dataBytes;
}

// The program's log while it lives: messages go to data/log in the working
// folder, as the program's own do.
class ProgramLog
{
public:
    // Installs outputMessage and keeps the handler it replaces, so the destructor can put that one
    // back when the object leaves scope.
    ProgramLog() : m_previous(qInstallMessageHandler(outputMessage)) {}
    ~ProgramLog() { qInstallMessageHandler(m_previous); }

    QStringList lines() const
    {
        // Reads today's file, named year_month_day, under data/log relative to the current folder.
        // A missing file gives no lines, and lines are split on CRLF with empty ones dropped.
        QFile file(QStringLiteral("data/log/%1.log").arg(QDate::currentDate().toString("yyyy_MM_dd")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

private:
    QtMessageHandler m_previous;
};

// An address on this machine where nothing listens.
QString unreachableUrl()
{
    // Listening on port 0 gets a free local port. The server closes when the function returns, so
    // the URL names a port with nothing listening.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
}

// The registration fields of a fast upload, in the order they are sent.
const QStringList kRegistration{"username", "userid", "serial", "newid", "taskname", "modelname", "modelnewid",
                                "filename", "action"};
// The offline registration adds the meeting's speaker, participants, address and date, between the
// model fields and the file name.
const QStringList kOffLineRegistration{"username",  "userid",    "serial",  "newid",    "taskname",
                                       "modelname", "modelnewid", "speaker", "canhuiren", "address",
                                       "taskdate",  "filename",  "action"};

} // namespace

class TestMainWndUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void offlineUploadRegistersAndPolls();
    void uploadRegistersWhereItsPathWordSays();
    void newUploadReplacesOneTheServerNeverAnswers();
    void lateReportOfAReplacedUploadIsIgnored();
    void taskStateFailures();
    void registrationFailures();
    void failuresAreLogged_data();
    void failuresAreLogged();

private:
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    QString wav(const QString &name, qint64 bytes);
    // Opens a page's upload form and chooses the file in it.
    void openForm(const QString &tab, const QString &opener, const QString &chooser, const QString &file);
    void fillOffLineDetails();
    // The upload posts the stand-in received: parts ("false") or finishing posts ("true").
    QList<RecordedRequest> uploadPosts(const char *finished);
    QString overlayText() const { return m_fx->window()->loadingLabel()->text(); }
    bool overlayShown() const { return m_fx->window()->loadingLayer()->isVisible(); }

    MainWndFixture *m_fx = nullptr;
};

void TestMainWndUpload::initTestCase()
{
    UiHelper::SetChinese();
}

// Every test gets one model and empty lists on the three transcription tabs. Index 1 of the model
// combo is then the model named here, which the offline test selects.
void TestMainWndUpload::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    StandIn &server = m_fx->standIn();
    server.reply("txttrain/getmodel", success("ok", {{"data", QJsonArray{QJsonObject{{"NewId", "m-1"},
                                                                                     {"TxtName", "模型一"}}}}}));
    for (const char *page : {"realtimeconf/pagelist", "offlineconf/pagelist", "voicefast/pagelist"})
        server.reply(page, success("ok", {{"total", 0}, {"data", QJsonArray()}}));
}

void TestMainWndUpload::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

QString TestMainWndUpload::wav(const QString &name, qint64 bytes)
{
    // Writes into the fixture's working folder. An empty string means the file could not be
    // written.
    const QString path = m_fx->workDir().filePath(name);
    return writeWav(path, bytes) ? path : QString();
}

void TestMainWndUpload::openForm(const QString &tab, const QString &opener, const QString &chooser,
                                 const QString &file)
{
    // The dialog's answer must be queued before the chooser is pressed, because the dialog takes
    // its answer from that queue.
    click(tab);
    click(opener);
    m_fx->queueFileAnswer(file);
    click(chooser);
}

void TestMainWndUpload::fillOffLineDetails()
{
    // Every value is padded with spaces, so the registration checks can see that they are trimmed.
    w<QLineEdit>("txtOffLineConfSpeaker")->setText(" 张工 ");
    w<QLineEdit>("txtOffLineConfCanHuiRen")->setText(" 甲,乙 ");
    w<QLineEdit>("txtOffLineConfAddress")->setText(" 三楼 ");
}

QList<RecordedRequest> TestMainWndUpload::uploadPosts(const char *finished)
{
    QList<RecordedRequest> posts;
    // The field is compared as bytes with the given text, so "false" selects the parts and "true"
    // the finishing posts.
    for (const RecordedRequest &r : m_fx->requests("uploadvoice")) {
        if (r.field("isUploaded") == finished)
            posts << r;
    }
    return posts;
}

// A 1100000-byte offline upload: its parts, its registration, the polls that follow, their pause
// and resumption across tabs, and their end.
void TestMainWndUpload::offlineUploadRegistersAndPolls()
{
    StandIn &server = m_fx->standIn();
    server.reply("offlineconf/uploadtranstask", success("上传成功", {{"taskid", 41}}));
    // The first poll reply claims the request was made seven seconds ago, so the shown elapsed
    // time must be at least 7.
    const qint64 requested = QDateTime::currentMSecsSinceEpoch() - 7000;
    server.reply("offlineconf/gettransresult", success("RUNNING", {{"request_time", double(requested)}}));
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);

    // With parts of at most 512000 bytes, 1100000 bytes take three parts: 512000, 512000 and
    // 76000.
    const QString file = wav("meeting.wav", 1100000);
    openForm("btnTabOffLineConf", "btnOffLineConfUploadVoice", "btnOffLineConfSelectFile", file);
    QCOMPARE(w<QLineEdit>("txtOffLineConfFilePath")->text(), file);
    fillOffLineDetails();
    w<QComboBox>("txtOffLineConfModelName")->setCurrentIndex(1);
    const QString taskName = w<QLineEdit>("txtOffLineConfTaskName")->text();
    const QString taskDate = w<DateTimeEdit>("txtOffLineConfTaskDate")->currentText();
    click("btnCreateOffLineConfSave");
    QVERIFY(m_fx->waitForRequests("offlineconf", "uploadtranstask", 1));

    // Three parts of at most 512000 bytes, then the finishing post.
    const QList<RecordedRequest> parts = uploadPosts("false");
    QCOMPARE(parts.size(), 3);
    for (int i = 0; i < parts.size(); ++i)
        QCOMPARE(parts[i].field("partCount"), QByteArray::number(i + 1));
    const QList<RecordedRequest> finished = uploadPosts("true");
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().field("path"), QByteArray("offlineconf"));
    QCOMPARE(finished.first().field("partCount"), QByteArray("3"));

    const RecordedRequest registration = m_fx->requests("offlineconf", "uploadtranstask").first();
    QCOMPARE(registration.fieldNames(), kOffLineRegistration);
    const QByteArray newId = registration.field("newid");
    // The generated newid is 32 lowercase hex digits. The file is named after it, both in the
    // registration and in the finishing post.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(newId).hasMatch());
    QCOMPARE(registration.field("username"), server.demoUser().toUtf8());
    QCOMPARE(registration.field("userid"), QByteArray("1"));
    QCOMPARE(registration.field("serial"), QByteArray("0000000000000000"));
    QCOMPARE(QString::fromUtf8(registration.field("taskname")), taskName);
    QCOMPARE(QString::fromUtf8(registration.field("modelname")), QString("模型一"));
    QCOMPARE(registration.field("modelnewid"), QByteArray("m-1"));
    QCOMPARE(QString::fromUtf8(registration.field("speaker")), QString("张工"));
    QCOMPARE(QString::fromUtf8(registration.field("canhuiren")), QString("甲,乙"));
    QCOMPARE(QString::fromUtf8(registration.field("address")), QString("三楼"));
    QCOMPARE(QString::fromUtf8(registration.field("taskdate")), taskDate);
    QCOMPARE(registration.field("filename"), newId + ".wav");
    QCOMPARE(finished.first().field("fileName"), newId + ".wav");
    // A registered upload clears the form's file path.
    QCOMPARE(w<QLineEdit>("txtOffLineConfFilePath")->text(), QString());

    // Polls of the task the reply named, with the time taken so far.
    QVERIFY(m_fx->waitForRequests("offlineconf", "gettransresult", 1));
    const RecordedRequest poll = m_fx->requests("offlineconf", "gettransresult").first();
    // A poll carries only the action, the serial and the taskid the registration reply gave, here
    // 41.
    QCOMPARE(poll.fieldNames(), QStringList({"action", "serial", "taskid"}));
    QCOMPARE(poll.field("taskid"), QByteArray("41"));
    const QRegularExpression elapsed("^转写中，用时([0-9]+)秒$");
    QTRY_VERIFY(elapsed.match(overlayText()).hasMatch());
    QVERIFY(elapsed.match(overlayText()).captured(1).toInt() >= 7);
    QVERIFY(overlayShown());

    // The real-time tab holds the poll; the fast tab takes it up again.
    click("btnTabRealTimeConf");
    // On the real-time tab the timer still exists but is stopped.
    QVERIFY(wnd->taskStateTimer());
    QVERIFY(!wnd->taskStateTimer()->isActive());
    const int polls = m_fx->requests("offlineconf", "gettransresult").size();
    click("btnTabVoiceFast");
    QVERIFY(wnd->taskStateTimer()->isActive());
    QVERIFY(m_fx->waitForRequests("offlineconf", "gettransresult", polls + 1));

    // The end: the offline list again, no poll left, no box.
    const int lists = m_fx->requests("offlineconf", "pagelist").size();
    // SUCCESS ends the task. The timer object is gone, the offline list is reloaded once, and the
    // stack is back on the list.
    server.reply("offlineconf/gettransresult", success("SUCCESS"));
    QTRY_VERIFY(!wnd->taskStateTimer());
    QCOMPARE(m_fx->requests("offlineconf", "pagelist").size(), lists + 1);
    QCOMPARE(w<QStackedWidget>("stackedOffLineConf")->currentIndex(), 0);
    QVERIFY(!overlayShown());
    QVERIFY(m_fx->boxes().texts().isEmpty());
}

void TestMainWndUpload::uploadRegistersWhereItsPathWordSays()
{
    StandIn &server = m_fx->standIn();
    server.reply("offlineconf/uploadtranstask", success("上传成功", {{"taskid", 41}}));
    server.reply("voicefast/uploadtranstask", success("上传成功", {{"taskid", 52}}));
    for (const char *poll : {"offlineconf/gettransresult", "voicefast/gettransresult"})
        server.reply(poll, success("SUCCESS"));
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);

    // The user moves on to the fast page while the offline upload runs.
    server.script({{"target", "uploadvoice"}, {"mode", "delay"}, {"delayMs", 1500}, {"times", 1}});
    openForm("btnTabOffLineConf", "btnOffLineConfUploadVoice", "btnOffLineConfSelectFile", wav("a.wav", 600000));
    fillOffLineDetails();
    click("btnCreateOffLineConfSave");
    click("btnTabVoiceFast");
    // At the switch nothing is registered yet, and the fast tab is current.
    QVERIFY(m_fx->requests("offlineconf", "uploadtranstask").isEmpty());
    QCOMPARE(wnd->currentTab(), int(MainVoiceFast));
    QVERIFY(m_fx->waitForRequests("offlineconf", "uploadtranstask", 1));
    QCOMPARE(m_fx->requests("offlineconf", "uploadtranstask").first().fieldNames(), kOffLineRegistration);
    // The registration and its polls go to offlineconf, chosen by the upload's path word and not
    // by the tab being shown.
    QVERIFY(m_fx->requests("voicefast", "uploadtranstask").isEmpty());
    QVERIFY(m_fx->waitForRequests("offlineconf", "gettransresult", 1));
    QTRY_VERIFY(!wnd->taskStateTimer());
    QCOMPARE(m_fx->requests("offlineconf", "gettransresult").last().field("taskid"), QByteArray("41"));
    QVERIFY(m_fx->requests("voicefast", "gettransresult").isEmpty());

    // A fast upload after it carries none of the offline meeting's details.
    QSignalSpy completed(&wnd->uploadVoice(), &UploadVoiceThread::sign_sendCompelete);
    click("btnVoiceFastUploadVoice");
    m_fx->queueFileAnswer(wav("b.wav", 30000));
    click("btnVoiceFastSelectFile");
    click("btnCreateVoiceFastSave");
    QVERIFY(m_fx->waitForRequests("voicefast", "uploadtranstask", 1));
    QCOMPARE(m_fx->requests("voicefast", "uploadtranstask").first().fieldNames(), kRegistration);
    QCOMPARE(uploadPosts("true").last().field("path"), QByteArray("voicefast"));
    QCOMPARE(completed.size(), 1);
    const QList<QVariant> values = completed.first();
    for (int i = 4; i <= 7; ++i) // speaker, participants, address, date
        QCOMPARE(values.at(i).toString(), QString());
    // Argument 9 is the path word that chooses where the upload registers.
    QCOMPARE(values.at(9).toString(), QString("voicefast"));
    QVERIFY(m_fx->waitForRequests("voicefast", "gettransresult", 1));
    QTRY_VERIFY(!wnd->taskStateTimer());
    QCOMPARE(m_fx->requests("voicefast", "gettransresult").last().field("taskid"), QByteArray("52"));
    // The fast form's path is cleared after its registration, and no box was shown.
    QCOMPARE(w<QLineEdit>("txtVoiceFastFilePath")->text(), QString());
    QVERIFY(m_fx->boxes().texts().isEmpty());
}

// An offline upload whose first part never gets an answer is cut off by a fast upload.
void TestMainWndUpload::newUploadReplacesOneTheServerNeverAnswers()
{
    StandIn &server = m_fx->standIn();
    server.reply("voicefast/uploadtranstask", success("上传成功", {{"taskid", 52}}));
    server.reply("voicefast/gettransresult", success("SUCCESS"));
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);

    // The first part of the offline upload is never answered.
    server.script({{"target", "uploadvoice"}, {"mode", "noanswer"}, {"times", 1}});
    openForm("btnTabOffLineConf", "btnOffLineConfUploadVoice", "btnOffLineConfSelectFile", wav("a.wav", 1100000));
    fillOffLineDetails();
    click("btnCreateOffLineConfSave");
    QVERIFY(m_fx->waitForRequests("uploadvoice", QString(), 1));

    // A fast upload started meanwhile takes over at once.
    click("btnTabVoiceFast");
    click("btnVoiceFastUploadVoice");
    m_fx->queueFileAnswer(wav("b.wav", 30000));
    click("btnVoiceFastSelectFile");
    // Saving must return within 10 seconds, so the stuck upload is called off rather than waited
    // for.
    QElapsedTimer clock;
    clock.start();
    click("btnCreateVoiceFastSave");
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_fx->waitForRequests("voicefast", "uploadtranstask", 1));
    // Only the fast upload finishes and registers. The cancelled one leaves its cancel message in
    // a box.
    QVERIFY(m_fx->requests("offlineconf", "uploadtranstask").isEmpty());
    QCOMPARE(uploadPosts("true").size(), 1);
    QCOMPARE(uploadPosts("true").first().field("path"), QByteArray("voicefast"));
    QCOMPARE(m_fx->boxes().texts(), QStringList{QStringLiteral("已取消上传音频！")});
    QTRY_VERIFY(!wnd->taskStateTimer());
    server.reset();
}

// An upload held where no abort reaches it (its audio a pipe no one writes
// to yet, like a disk that hangs) is replaced by another. Its cancel report
// comes only once the new upload has begun, and is not the new upload's:
// the ring stays, no box comes, and the new upload is registered.
void TestMainWndUpload::lateReportOfAReplacedUploadIsIgnored()
{
    StandIn &server = m_fx->standIn();
    server.reply("voicefast/uploadtranstask", success("上传成功", {{"taskid", 52}}));
    server.reply("voicefast/gettransresult", success("SUCCESS"));
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);
    const QByteArray pipe = QFile::encodeName(m_fx->workDir().filePath("held.wav"));
    // The audio file is a FIFO, and 0 means it was made.
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    // Opening the pipe's other end lets the held upload go on; whatever
    // happens, it is let go before the window ends.
    const auto release = [pipe] {
        // A non-blocking open for writing succeeds only while a reader has the FIFO open. Closing
        // it at once gives that reader end of file, which lets the held upload finish.
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    };
    // The guard releases the pipe on every way out of this test, including a failed check that
    // returns early.
    auto releaseAtEnd = qScopeGuard(release);
    openForm("btnTabOffLineConf", "btnOffLineConfUploadVoice", "btnOffLineConfSelectFile",
             QFile::decodeName(pipe));
    fillOffLineDetails();
    click("btnCreateOffLineConfSave");
    // The offline upload is blocked opening or reading the pipe.
    QVERIFY(wnd->uploadVoice().isRunning());

    // The new upload's part is held a while, so that its ring can be watched.
    server.script({{"target", "uploadvoice"}, {"mode", "delay"}, {"delayMs", 1500}, {"times", 1}});
    click("btnTabVoiceFast");
    click("btnVoiceFastUploadVoice");
    m_fx->queueFileAnswer(wav("b.wav", 30000));
    click("btnVoiceFastSelectFile");
    click("btnCreateVoiceFastSave");
    // After the second save the worker is still busy with the held upload.
    QVERIFY(wnd->uploadVoice().isRunning());
    release();
    // The worker sends the new upload's part after the held one has ended
    // and reported.
    QVERIFY(m_fx->waitForRequests("uploadvoice", QString(), 1));
    // Delivers the held upload's queued cancel report before the checks below.
    QCoreApplication::processEvents();
    // The report did not end the new upload: its overlay stays up and no box came.
    QVERIFY(overlayShown());
    QCOMPARE(m_fx->boxes().texts(), QStringList());
    QVERIFY(m_fx->waitForRequests("voicefast", "uploadtranstask", 1));
    QTRY_VERIFY(!wnd->taskStateTimer());
    QVERIFY(m_fx->requests("offlineconf", "uploadtranstask").isEmpty());
    QCOMPARE(m_fx->boxes().texts(), QStringList());
}

void TestMainWndUpload::taskStateFailures()
{
    StandIn &server = m_fx->standIn();
    // One listed task, with id 9, whose state button the test presses.
    server.reply("offlineconf/pagelist",
                 success("ok", {{"total", 1},
                                {"data", QJsonArray{QJsonObject{{"Task_Id", 9}, {"TaskName", "录音"}, {"TaskState", 3}}}}}));
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);
    click("btnTabOffLineConf");
    QListWidget *list = w<QListWidget>("listWidgetOffLineConf");
    // Presses the state button on the card of row 0.
    auto pressState = [list] {
        auto card = qobject_cast<OffLineConfListItem *>(list->itemWidget(list->item(0)));
        QVERIFY(card);
        card->findChild<QPushButton *>("staItemBtn")->click();
    };
    QTRY_COMPARE(list->count(), 1);

    // A refused state request: its text, the list again, no poll.
    const QList<QPair<QString, QString>> failures{{"FILE_DOWNLOAD_FAILED", "引擎无法获取音频"},
                                                  {"FILE_TRANS_TASK_EXPIRED", "转写任务已过期"},
                                                  {"RECOGNIZE_FAILED", "转写失败"},
                                                  {"UNSUPPORTED_SAMPLE_RATE", "不支持此采样率的音频"},
                                                  {"引擎繁忙", "引擎繁忙"}};
    for (const auto &failure : failures) {
        server.reply("offlineconf/gettransresult", refused(failure.first));
        const int lists = m_fx->requests("offlineconf", "pagelist").size();
        m_fx->boxes().clear();
        pressState();
        QCOMPARE(m_fx->boxes().texts(), QStringList({failure.second}));
        // A refusal gives an error box, reloads the list once, and leaves no poll or overlay.
        QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxError));
        QCOMPARE(m_fx->requests("offlineconf", "pagelist").size(), lists + 1);
        QVERIFY(!wnd->taskStateTimer());
        QVERIFY(!overlayShown());
    }
    // The state requests carry the listed task's id.
    QCOMPARE(m_fx->requests("offlineconf", "gettransresult").last().field("taskid"), QByteArray("9"));

    // A reply that is no envelope says so and leaves no overlay up.
    server.script({{"target", "offlineconf/gettransresult"}, {"mode", "malformed"}, {"times", 1}});
    m_fx->boxes().clear();
    pressState();
    QCOMPARE(m_fx->boxes().texts(), QStringList({"服务端出错!"}));
    QVERIFY(!overlayShown());
    QVERIFY(!wnd->taskStateTimer());

    // An accepted state request starts polling; an unusable poll reply
    // suspends it with the same message.
    server.reply("offlineconf/gettransresult", success("RUNNING"), 1);
    pressState();
    QVERIFY(wnd->taskStateTimer());
    QCOMPARE(overlayText(), QString("正在转写请稍候..."));
    server.script({{"target", "offlineconf/gettransresult"}, {"mode", "malformed"}, {"body", "[]"}});
    m_fx->boxes().clear();
    QTRY_COMPARE(m_fx->boxes().texts(), QStringList({"服务端出错!"}));
    QVERIFY(!overlayShown());
    // The unusable reply only suspends the poll: the timer still exists but is stopped.
    QVERIFY(wnd->taskStateTimer());
    QVERIFY(!wnd->taskStateTimer()->isActive());

    // Entering the fast page resumes it; a refused poll ends it with its text.
    server.reply("offlineconf/gettransresult", refused("RECOGNIZE_FAILED"));
    m_fx->boxes().clear();
    // Entering the fast tab resumes the poll. Its refused answer ends the poll and shows the
    // failure's text.
    click("btnTabVoiceFast");
    QTRY_VERIFY(!wnd->taskStateTimer());
    QCOMPARE(m_fx->boxes().texts(), QStringList({"转写失败"}));
    QVERIFY(!overlayShown());
}

void TestMainWndUpload::registrationFailures()
{
    StandIn &server = m_fx->standIn();
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);
    const QString file = wav("c.wav", 30000);
    openForm("btnTabVoiceFast", "btnVoiceFastUploadVoice", "btnVoiceFastSelectFile", file);

    // A scripted registration answer, together with the box type and text it must produce.
    struct Failure
    {
        QJsonObject script;
        UiHelper::BoxType type;
        QString text;
    };
    // A refusal gives an error box with the upload-failed prefix. A malformed body, a success
    // without the rest of the reply, and an HTTP error all give the same warning.
    const QList<Failure> failures{
        {{{"mode", "reply"}, {"body", QString::fromUtf8(refused("音频文件不存在"))}}, UiHelper::BoxError,
         "上传失败:音频文件不存在"},
        {{{"mode", "malformed"}}, UiHelper::BoxWarn, "服务端出错!"},
        {{{"mode", "reply"}, {"body", R"({"status":"success"})"}}, UiHelper::BoxWarn, "服务端出错!"},
        {{{"mode", "httperror"}}, UiHelper::BoxWarn, "服务端出错!"}};
    int registrations = 0;
    // Taken by copy, so adding the target does not change the table.
    for (Failure failure : failures) {
        failure.script.insert("target", "voicefast/uploadtranstask");
        server.script(failure.script);
        m_fx->boxes().clear();
        click("btnCreateVoiceFastSave");
        // Each save uploads the file again and adds one registration.
        QVERIFY(m_fx->waitForRequests("voicefast", "uploadtranstask", ++registrations));
        QTRY_COMPARE(m_fx->boxes().texts(), QStringList({failure.text}));
        QCOMPARE(m_fx->boxes().shown().first().type, int(failure.type));
        QVERIFY(!overlayShown());
        QVERIFY(!wnd->taskStateTimer());
        // A failed registration keeps the chosen file, so the user can save again.
        QCOMPARE(w<QLineEdit>("txtVoiceFastFilePath")->text(), file);
    }

    // A path word without a route registers nothing.
    const int sent = server.requests().size();
    m_fx->boxes().clear();
    // Shows the overlay first, so the check below proves the unknown path word hides it.
    wnd->showLoading(true, QString(), 1);
    // The first argument has the shape of a generated newid: 32 lowercase hex digits.
    wnd->slot_sendCompelete("0123456789abcdef0123456789abcdef", "x", "", "", "", "", "", "", "x.wav", "elsewhere");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"上传失败:无法识别的上传类别"}));
    QVERIFY(!overlayShown());
    QCOMPARE(server.requests().size(), sent);

    // Saving again while an upload runs calls the running one off first:
    // only the second is registered.
    server.reply("voicefast/uploadtranstask", success("上传成功", {{"taskid", 52}}));
    server.reply("voicefast/gettransresult", success("SUCCESS"));
    // The part is held 800 ms, so the second press comes while the first upload is still running.
    server.script({{"target", "uploadvoice"}, {"mode", "delay"}, {"delayMs", 800}, {"times", 1}});
    const int finishedBefore = uploadPosts("true").size();
    m_fx->boxes().clear();
    click("btnCreateVoiceFastSave");
    // Both presses are synchronous. The first upload's cancel box is therefore shown before the
    // next check.
    w<QPushButton>("btnCreateVoiceFastSave")->click();
    QCOMPARE(m_fx->boxes().texts(), QStringList({"已取消上传音频！"}));
    QVERIFY(m_fx->waitForRequests("voicefast", "uploadtranstask", ++registrations));
    QVERIFY(m_fx->waitForRequests("voicefast", "gettransresult", 1));
    QTRY_VERIFY(!wnd->taskStateTimer());
    const QList<RecordedRequest> finished = uploadPosts("true");
    QCOMPARE(finished.size(), finishedBefore + 1);
    // The one new registration names the file of the one new finishing post.
    QCOMPARE(m_fx->requests("voicefast", "uploadtranstask").last().field("filename"),
             finished.last().field("fileName"));
}

void TestMainWndUpload::failuresAreLogged_data()
{
    QTest::addColumn<QJsonObject>("script"); // none: the server cannot be reached
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("logged");
    // What the server answered (or why nothing came), as the log names it
    // in that one line and in no other.
    QTest::addColumn<QString>("answered");
    QTest::newRow("upload refused")
        << QJsonObject{{"target", "uploadvoice"}, {"body", QString::fromUtf8(refused("请上传音频"))}, {"times", 1}}
        << "无法上传音频！" << "failed: 无法上传音频！ (part 1: the server said: 请上传音频)" << "请上传音频";
    QTest::newRow("upload answered with an HTTP error")
        << QJsonObject{{"target", "uploadvoice"}, {"mode", "httperror"}, {"status", 500}, {"times", 1}}
        << "无法上传音频！" << "failed: 无法上传音频！ (part 1: the server replied with HTTP status 500)"
        << "HTTP status 500";
    QTest::newRow("registration refused")
        << QJsonObject{{"target", "voicefast/uploadtranstask"},
                       {"body", QString::fromUtf8(refused("音频文件不存在"))}}
        << "上传失败:音频文件不存在" << "registration refused: the server said: 音频文件不存在" << "音频文件不存在";
    // The registration goes through the window's own requests, which log
    // their HTTP errors themselves, the status among them.
    QTest::newRow("registration answered with an HTTP error")
        << QJsonObject{{"target", "voicefast/uploadtranstask"}, {"mode", "httperror"}, {"status", 502}}
        << "服务端出错!" << "registration failed: Error transferring" << QString();
    // Here only the prefix of the log line is known. The line must also mention the connection to
    // the server.
    QTest::newRow("server unreachable") << QJsonObject() << "无法上传音频！" << "failed: 无法上传音频！ (part 1: "
                                        << "connect to server";
}

// Every failed upload leaves one line in the log: the record, the kind of
// upload and what the server answered (or why nothing came), and nothing of
// the login's secret.
void TestMainWndUpload::failuresAreLogged()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, told);
    QFETCH(QString, logged);
    QFETCH(QString, answered);
    const ProgramLog log;
    QVERIFY(m_fx->openWindow());
    openForm("btnTabVoiceFast", "btnVoiceFastUploadVoice", "btnVoiceFastSelectFile", wav("d.wav", 30000));
    // With an empty script, the app config is rewritten to the unreachable address after the form
    // is opened.
    if (script.isEmpty())
        m_fx->workDir().writeAppConfig(unreachableUrl());
    else
        m_fx->standIn().script(script);
    click("btnCreateVoiceFastSave");
    // The wait allows up to 15 seconds, enough for the unreachable server's failure to arrive.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes().texts(), QStringList{told}, 15000);

    const QStringList lines = log.lines();
    // Exactly one line contains the expected text. It is logged as a warning and names the fast
    // upload kind.
    const QStringList failures = lines.filter(logged);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().startsWith(QLatin1String("Warning:")), qPrintable(failures.first()));
    QVERIFY2(failures.first().contains(QLatin1String("(voicefast)")), qPrintable(failures.first()));
    // The server's answer appears in that same line and in no other. Answered is matched as a
    // regular expression.
    if (!answered.isEmpty())
        QCOMPARE(lines.filter(QRegularExpression(answered)), failures);
    // The check matches substrings, so the string must not appear even inside a longer line.
    QVERIFY(lines.filter(QStringLiteral("0123456789abcdef0123456789abcdef")).isEmpty());
}

int main(int argc, char *argv[])
{
    // The same start as the training tests: no session bus, and the shared-context attribute set
    // before the application exists.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndUpload test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_upload.moc"
