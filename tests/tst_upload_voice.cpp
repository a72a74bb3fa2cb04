/*
 * Tests a worker that copies an audio file into a work folder, cuts it into parts in a cache
 * folder, and sends each part and then a finishing request to a local StandIn server. The tests
 * drive an UploadVoiceThread from the main thread and check both what it reports and what the
 * server recorded. Each test fills the worker's values, calls startUpload() and then start(), and
 * collects the progress, message and completion signals into a Run until the expected number of
 * uploads have ended. Per test, the server is scripted to refuse, delay or hold requests, which
 * reaches the failure, stop, abort, shutdown and quit paths. One test reruns this binary as a root
 * child in network and mount namespaces of its own, where a host lookup never gets an answer.
 */
#include "FileBytes.h"
#include "FileModes.h"
#include "CommonUtils.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "UploadVoiceThread.h"
#include "Public/TolvBase/TolvBase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Set as the user of every upload; the requests' user fields and the server's Attachment folder
// path are checked against it.
const QString kUser = QStringLiteral("demouser");
// The failure report expected from the worker; initTestCase sets the language so that messages
// arrive in this form.
const QString kUnable = QStringLiteral("无法上传音频！");
// The report expected when an upload is stopped, shut down or aborted.
const QString kCancelled = QStringLiteral("已取消上传音频！");
// The exit code of a child that could not make its namespaces.
constexpr int kNoNamespace = 77;

// Builds size bytes of test content, byte i being (i*7 + i/511) & 0xff; for example, byte 511 is
// (3577 + 1) & 0xff = 250. Without the i/511 term the content would repeat every 256 bytes, and a
// 512000-byte part is 2000 such periods, so every part would hash the same and swapped or repeated
// parts would pass the SHA-1 checks.
QByteArray pattern(qint64 size)
{
    // The largest size used here is 1536000 bytes, so the narrowing to int holds.
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 511) & 0xff);
    return bytes;
}

} // namespace

// Each private slot is one Qt Test case; init() and cleanup() give each case a fresh work folder
// and worker, while initTestCase() starts the one server they share.
class TestUploadVoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uploadsInParts_data();
    void uploadsInParts();
    void fileWithoutDotKeepsTrailingDot();
    void sourceThatIsTheCopyIsKept();
    void copyAndFoldersLeftOpenAreNarrowed();
    void missingSourceAsksForAudio();
    void failedReplyEndsUpload_data();
    void failedReplyEndsUpload();
    void unsafeIdOrSuffixIsRefused_data();
    void unsafeIdOrSuffixIsRefused();
    void stopDuringLastPartCancels();
    void secondUploadWaitsForFirst();
    void stopThenStartRunsOnlyTheNewUpload();
    void shutdownEndsAnUploadTheServerNeverAnswers();
    void abortEndsAnUploadTheServerNeverAnswers();
    void abortEndsAnUploadStillLookingUpItsHost();
    void partCutShortIsRemoved();
    void stalledPartFailsAfterItsLimit();
    void quittingEndsTheUpload();

private:
    // What the worker reported; collected from before the upload starts, so
    // that a fast failure is never missed.
    struct Run
    {
        QObject guard; // ends the collecting with the run
        QList<int> progress;
        QStringList messages;
        QList<QVariantList> completions;
        // Each ended upload adds one message or one completion, so this sum is what waitForEnds
        // counts.
        int ends() const { return messages.size() + completions.size(); }
    };
    // Connects the worker's three signals to lambdas that append to run, with run.guard as the
    // context, so the connections go when the Run leaves scope and no late signal writes into a
    // dead stack object. Call it before starting an upload so that a quick failure report is not
    // lost.
    void watch(Run &run);
    void setValues(const QString &id, const QString &file, const QString &path);
    void startUpload(const QString &id, const QString &file, const QString &path);
    // Waits until the worker has ended the given number of uploads (each ends
    // with a message or a completion) and is idle.
    void waitForEnds(Run &run, int expectedEnds);
    // One upload from start to end.
    void uploadOnce(Run &run, const QString &id, const QString &file, const QString &path);
    // Part files still in the work folder's data/transcache; an empty list after an upload means
    // no part stayed behind.
    QStringList partFiles() const { return QDir(m_work->filePath("data/transcache")).entryList(QDir::Files); }

    // The usual umask: what is not made owner-only is readable by all.
    const Umask m_umask{022};
    // The local HTTP server the worker uploads to: it records requests by path, follows scripts
    // that change its answers, and stores uploaded files under dataDir(). It is made once and
    // reset before each test.
    std::unique_ptr<StandIn> m_standIn;
    // Built in init() from the server's base URL; the worker's kept copies (data/voice) and parts
    // (data/transcache) are looked up under it.
    std::unique_ptr<TestWorkDir> m_work;
    // Holds the source files the tests write; it lives as long as the test object, so a source
    // outlives every worker that reads it.
    QTemporaryDir m_sources;
    // Recreated for every test so no running upload, queued value or shutdown state carries over.
    std::unique_ptr<UploadVoiceThread> m_upload;
};

// A QVERIFY failure here ends the whole run, so no test starts without a ready server.
void TestUploadVoice::initTestCase()
{
    UiHelper::SetChinese();
    m_standIn = std::make_unique<StandIn>();
    QVERIFY(m_standIn->isReady());
}

void TestUploadVoice::init()
{
    // Recorded requests and scripts from the previous test are dropped; counts such as zero
    // requests in missingSourceAsksForAudio rely on it.
    m_standIn->reset();
    m_work = std::make_unique<TestWorkDir>(m_standIn->baseUrl());
    m_upload = std::make_unique<UploadVoiceThread>();
}

void TestUploadVoice::cleanup()
{
    // stalledPartFailsAfterItsLimit lowers this process-wide limit to 1000 ms; setting 30000 back
    // here, even after a failed test, keeps later tests from failing on ordinary slow parts.
    TolvBase::setUploadStallTimeout(30000);
    // The worker goes before the work folder it writes into.
    m_upload.reset();
    m_work.reset();
}

// Sets every value a completion sends back; the task name carries path, so in tests with two
// uploads each completion can be traced to the call that set it.
void TestUploadVoice::setValues(const QString &id, const QString &file, const QString &path)
{
    m_upload->setNewId(id);
    m_upload->setUserName(kUser);
    m_upload->setUserId(7);
    m_upload->setTaskName(QStringLiteral("任务 ") + path);
    m_upload->setModelName(QStringLiteral("默认模型"));
    m_upload->setModelNewId(QStringLiteral("m1"));
    m_upload->setSpeaker(QStringLiteral("2"));
    m_upload->setCanHuiRen(QStringLiteral("张三"));
    m_upload->setAddress(QStringLiteral("会议室"));
    m_upload->setTaskDate(QStringLiteral("2026-12-14 09:00:00"));
    m_upload->setFilePath(file);
    m_upload->setPath(path);
}

void TestUploadVoice::watch(Run &run)
{
    connect(m_upload.get(), &UploadVoiceThread::sign_sendProgress, &run.guard,
            [&run](int p) { run.progress << p; });
    connect(m_upload.get(), &UploadVoiceThread::sign_sendMessage, &run.guard,
            [&run](const QString &msg, int type, int taskid) {
                // This worker always sends 0 for the type and the task id.
                run.messages << (type == 0 && taskid == 0 ? msg : QStringLiteral("bad codes"));
            });
    // The ten strings are kept in signal order: the tests read index 0 as the id, index 8 as the
    // copy's file name and the last as the path.
    connect(m_upload.get(), &UploadVoiceThread::sign_sendCompelete, &run.guard,
            [&run](QString a, QString b, QString c, QString d, QString e, QString f, QString g, QString h,
                   QString i, QString j) { run.completions << QVariantList{a, b, c, d, e, f, g, h, i, j}; });
}

// QThread::start() on a thread already running does nothing, so an upload started while another
// runs reaches the worker only through startUpload(), which secondUploadWaitsForFirst relies on.
void TestUploadVoice::startUpload(const QString &id, const QString &file, const QString &path)
{
    setValues(id, file, path);
    m_upload->startUpload();
    m_upload->start();
}

// QTRY polls with the event loop running, so reports from the worker arrive while waiting. Once
// the thread has finished, one more processEvents() delivers any report still queued, so later
// checks see all of them.
void TestUploadVoice::waitForEnds(Run &run, int expectedEnds)
{
    QTRY_VERIFY_WITH_TIMEOUT(run.ends() >= expectedEnds, 60000);
    QVERIFY(m_upload->wait(10000));
    QCoreApplication::processEvents();
}

void TestUploadVoice::uploadOnce(Run &run, const QString &id, const QString &file, const QString &path)
{
    watch(run);
    startUpload(id, file, path);
    waitForEnds(run, 1);
}

// Parts hold 512000 bytes and the last takes the rest; progress after part k of n is k*100/n
// rounded down. 512001 bytes gives parts of 512000 and 1 with progress 50 and 100. 44 + 40*32000 =
// 1280044 bytes gives 512000, 512000 and 256044, with 100/3 = 33 and 200/3 = 66. An empty file
// sends no part and reports no progress.
void TestUploadVoice::uploadsInParts_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QList<int>>("partSizes");
    QTest::newRow("empty") << qint64(0) << QList<int>{} << QList<int>{};
    QTest::newRow("one part") << qint64(512000) << QList<int>{100} << QList<int>{512000};
    QTest::newRow("one byte more") << qint64(512001) << QList<int>{50, 100} << QList<int>{512000, 1};
    QTest::newRow("three parts") << qint64(3 * 512000) << QList<int>{33, 66, 100}
                                 << QList<int>{512000, 512000, 512000};
    QTest::newRow("40 s recording") << qint64(44 + 40 * 32000) << QList<int>{33, 66, 100}
                                    << QList<int>{512000, 512000, 256044};
}

void TestUploadVoice::uploadsInParts()
{
    QFETCH(qint64, size);
    QFETCH(QList<int>, progress);
    QFETCH(QList<int>, partSizes);
    const QByteArray source = pattern(size);
    const QString file = m_sources.filePath(QStringLiteral("meeting.wav"));
    QVERIFY(writeFile(file, source));
    // The id comes in the form makeNewId() makes; the copy's name is that id plus the source's
    // suffix.
    const QString id = CommonUtils::makeNewId();
    const QString copyName = id + QStringLiteral(".wav");

    Run run;
    uploadOnce(run, id, file, QStringLiteral("offlineconf"));
    // After a failed wait there is nothing sound to check, so the rest is skipped instead of
    // piling up follow-on failures.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(run.messages, QStringList());
    QCOMPARE(run.progress, progress);
    QCOMPARE(run.completions.size(), 1);
    QCOMPARE(run.completions.first(),
             (QVariantList{id, QStringLiteral("任务 offlineconf"), QStringLiteral("默认模型"), QStringLiteral("m1"),
                           QStringLiteral("2"), QStringLiteral("张三"), QStringLiteral("会议室"),
                           QStringLiteral("2026-12-14 09:00:00"), copyName, QStringLiteral("offlineconf")}));

    const QList<RecordedRequest> requests = m_standIn->requests(QStringLiteral("/uploadvoice"));
    // One multipart request per part, then one finishing request, so an empty file sends only the
    // finish.
    QCOMPARE(requests.size(), partSizes.size() + 1);
    qint64 offset = 0;
    for (int i = 0; i < partSizes.size(); ++i) {
        const RecordedRequest &r = requests.at(i);
        // Part k is named after the copy with .k appended, counting from 1, and its partCount
        // field holds that same k, not the total.
        const QString partName = QStringLiteral("%1.%2").arg(copyName).arg(i + 1);
        QCOMPARE(r.fieldNames(), (QStringList{"file", "userName", "isUploaded", "fileName", "partCount"}));
        QCOMPARE(r.fileNames.value(0).second, partName);
        // offset sums the earlier parts' sizes, so each request is checked against its own slice
        // of the source.
        const QByteArray part = source.mid(int(offset), partSizes.at(i));
        QCOMPARE(r.fieldSize("file"), qint64(part.size()));
        QCOMPARE(r.fieldSha1("file"), sha1Hex(part));
        QCOMPARE(r.field("userName"), kUser.toUtf8());
        QCOMPARE(r.field("isUploaded"), QByteArray("false"));
        QCOMPARE(r.field("fileName"), partName.toUtf8());
        QCOMPARE(r.field("partCount"), QByteArray::number(i + 1));
        offset += partSizes.at(i);
    }
    QCOMPARE(partFiles(), QStringList());
    const RecordedRequest &finish = requests.last();
    // The finish is a url-encoded form, not multipart, and its partCount is the number of parts, 0
    // for an empty file.
    QVERIFY(finish.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    QCOMPARE(finish.fieldNames(), (QStringList{"username", "isUploaded", "fileName", "partCount", "path"}));
    QCOMPARE(finish.field("username"), kUser.toUtf8());
    QCOMPARE(finish.field("isUploaded"), QByteArray("true"));
    QCOMPARE(finish.field("fileName"), copyName.toUtf8());
    QCOMPARE(finish.field("partCount"), QByteArray::number(partSizes.size()));
    QCOMPARE(finish.field("path"), QByteArray("offlineconf"));

    // The same bytes are in three places: the worker's kept copy, the server's file under user and
    // path, and the source, left as it was.
    QCOMPARE(readFile(m_work->filePath("data/voice/" + copyName)), source);
    QCOMPARE(readFile(m_standIn->dataDir() + "/Attachment/" + kUser + "/offlineconf/" + copyName), source);
    QCOMPARE(readFile(file), source);
    // The copy kept is a whole meeting: its owner's alone, as its folders.
    QCOMPARE(notOwnerOnly(m_work->filePath("data")), QString());
}

// The folder name has a dot but the file has none, so the suffix must come from the file name
// alone. An empty suffix still keeps the dot, giving a copy named id. and a first part named
// id..1.
void TestUploadVoice::fileWithoutDotKeepsTrailingDot()
{
    QDir(m_sources.path()).mkpath(QStringLiteral("take.2"));
    const QString file = m_sources.filePath(QStringLiteral("take.2/noext"));
    QVERIFY(writeFile(file, pattern(1000)));
    const QString id = CommonUtils::makeNewId();
    Run run;
    uploadOnce(run, id, file, QStringLiteral("voicefast"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.completions.size(), 1);
    QCOMPARE(run.completions.first().at(8).toString(), id + QLatin1Char('.'));
    const QList<RecordedRequest> requests = m_standIn->requests(QStringLiteral("/uploadvoice"));
    // 1000 bytes fit in one part, so one part request and the finish.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.first().field("fileName"), (id + QStringLiteral("..1")).toUtf8());
    QCOMPARE(readFile(m_work->filePath("data/voice/" + id + QLatin1Char('.'))), pattern(1000));
}

// The source is the very path where the worker puts its copy, so copying must not truncate or
// remove it; its 600000 bytes also make two parts cut from that same file.
void TestUploadVoice::sourceThatIsTheCopyIsKept()
{
    const QString id = CommonUtils::makeNewId();
    QVERIFY(QDir().mkpath(m_work->filePath("data/voice")));
    const QString copy = m_work->filePath("data/voice/" + id + ".wav");
    QVERIFY(writeFile(copy, pattern(600000)));
    Run run;
    uploadOnce(run, id, copy, QStringLiteral("realtimeconf"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.messages, QStringList());
    QCOMPARE(run.completions.size(), 1);
    QCOMPARE(readFile(copy), pattern(600000));
    QCOMPARE(readFile(m_standIn->dataDir() + "/Attachment/" + kUser + "/realtimeconf/" + id + ".wav"),
             pattern(600000));
}

// An earlier version left the folders, a copy of this record and a part
// file open to all: the upload's files and folders are its owner's alone.
void TestUploadVoice::copyAndFoldersLeftOpenAreNarrowed()
{
    const QString id = CommonUtils::makeNewId();
    QVERIFY(QDir().mkpath(m_work->filePath("data/voice")));
    QVERIFY(QDir().mkpath(m_work->filePath("data/transcache")));
    QVERIFY(writeFile(m_work->filePath("data/voice/" + id + ".wav"), "an earlier take"));
    QVERIFY(writeFile(m_work->filePath("data/transcache/" + id + ".wav.1"), "an earlier part"));
    // Confirms the setup really is open under umask 022: notOwnerOnly lists each entry that is not
    // owner-only with its mode, here the folder at 0755 and the old copy at 0644, and an empty
    // string means none.
    QCOMPARE(notOwnerOnly(m_work->filePath("data/voice")), ". 0755, " + id + ".wav 0644");
    const QString file = m_sources.filePath(QStringLiteral("again.wav"));
    QVERIFY(writeFile(file, pattern(600000)));
    Run run;
    uploadOnce(run, id, file, QStringLiteral("offlineconf"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.completions.size(), 1);
    // The earlier take is replaced by the new source's bytes.
    QCOMPARE(readFile(m_work->filePath("data/voice/" + id + ".wav")), pattern(600000));
    QCOMPARE(notOwnerOnly(m_work->filePath("data/voice")), QString());
    // Whatever stays in data/transcache, the earlier part included if it stays, must be owner-only
    // too.
    QCOMPARE(notOwnerOnly(m_work->filePath("data/transcache")), QString());
}

void TestUploadVoice::missingSourceAsksForAudio()
{
    Run run;
    uploadOnce(run, CommonUtils::makeNewId(), m_sources.filePath(QStringLiteral("absent.wav")),
              QStringLiteral("voicefast"));
    if (QTest::currentTestFailed())
        return;
    // A missing source gives one message asking for audio and sends nothing.
    QCOMPARE(run.messages, QStringList{QStringLiteral("请上传音频")});
    QCOMPARE(run.completions.size(), 0);
    QCOMPARE(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 0);
}

// With 600000 bytes, the scripted reply lands on the first of two parts; with 0 bytes, it lands on
// the finish, the only request. times 1 scripts just that first request, so a requestCount of 1
// shows the worker sent nothing after the failed one.
void TestUploadVoice::failedReplyEndsUpload_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<int>("requestCount");
    const QJsonObject refused{{"status", "fail"}, {"message", "磁盘已满"}};
    QTest::newRow("part refused") << qint64(600000)
                                  << QJsonObject{{"target", "uploadvoice"}, {"body", refused}, {"times", 1}} << 1;
    QTest::newRow("part empty reply") << qint64(600000)
                                      << QJsonObject{{"target", "uploadvoice"}, {"body", ""}, {"times", 1}} << 1;
    QTest::newRow("part http error")
        << qint64(600000) << QJsonObject{{"target", "uploadvoice"}, {"mode", "httperror"}, {"times", 1}} << 1;
    QTest::newRow("part not json")
        << qint64(600000) << QJsonObject{{"target", "uploadvoice"}, {"body", "<html>ok</html>"}, {"times", 1}}
        << 1;
    QTest::newRow("finish refused") << qint64(0)
                                    << QJsonObject{{"target", "uploadvoice"}, {"body", refused}, {"times", 1}} << 1;
    QTest::newRow("finish server error") << qint64(0)
                                      << QJsonObject{{"target", "uploadvoice"}, {"mode", "httperror"},
                                                     {"status", 502}, {"times", 1}}
                                      << 1;
}

void TestUploadVoice::failedReplyEndsUpload()
{
    QFETCH(qint64, size);
    QFETCH(QJsonObject, script);
    QFETCH(int, requestCount);
    const QString file = m_sources.filePath(QStringLiteral("failing.wav"));
    QVERIFY(writeFile(file, pattern(size)));
    m_standIn->script(script);
    Run run;
    uploadOnce(run, CommonUtils::makeNewId(), file, QStringLiteral("offlineconf"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.messages, QStringList{kUnable});
    QCOMPARE(run.completions.size(), 0);
    // No progress is reported, because the failing reply answered either the first part or the
    // finish of an upload with no parts.
    QCOMPARE(run.progress, QList<int>{});
    QCOMPARE(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), requestCount);
    QCOMPARE(partFiles(), QStringList());
}

// The rows cover ids that climb out of the folder, are too short, are not lowercase hex, are empty
// or end in a line feed, numbers with a leading zero or of zero, and suffixes with a blank, a
// dash, a line feed or too many characters.
void TestUploadVoice::unsafeIdOrSuffixIsRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fileName");
    const QString good = CommonUtils::makeNewId();
    QTest::newRow("id climbs out") << QStringLiteral("../../../tmp/evil") << QStringLiteral("a.wav");
    QTest::newRow("id too short") << QStringLiteral("abc123") << QStringLiteral("a.wav");
    // The same length as a good id, with only its first two characters made non-hex.
    QTest::newRow("id not hex") << QStringLiteral("zz") + good.mid(2) << QStringLiteral("a.wav");
    QTest::newRow("id upper case") << good.toUpper() << QStringLiteral("a.wav");
    QTest::newRow("empty id") << QString() << QStringLiteral("a.wav");
    QTest::newRow("task id with leading zero") << QStringLiteral("042") << QStringLiteral("a.wav");
    QTest::newRow("task id zero") << QStringLiteral("0") << QStringLiteral("a.wav");
    QTest::newRow("id with line feed") << good + "\n" << QStringLiteral("a.wav");
    QTest::newRow("task id with line feed") << QStringLiteral("42\n") << QStringLiteral("a.wav");
    QTest::newRow("suffix with blank") << good << QStringLiteral("a.w v");
    QTest::newRow("suffix too long") << good << QStringLiteral("a.waveformaudio");
    QTest::newRow("suffix with dash") << good << QStringLiteral("a.x-y");
    QTest::newRow("suffix with line feed") << good << QStringLiteral("a.wav\n");
}

void TestUploadVoice::unsafeIdOrSuffixIsRefused()
{
    QFETCH(QString, id);
    QFETCH(QString, fileName);
    const QString file = m_sources.filePath(fileName);
    QVERIFY(writeFile(file, pattern(1000)));
    Run run;
    uploadOnce(run, id, file, QStringLiteral("voicefast"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.messages, QStringList{kUnable});
    QCOMPARE(run.completions.size(), 0);
    QCOMPARE(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 0);
    // The refusal comes before any copy or part folder is made: data/voice holds nothing and
    // data/transcache never exists.
    QVERIFY(QDir(m_work->filePath("data/voice")).isEmpty());
    QVERIFY(!QFile::exists(m_work->filePath("data/transcache")));
}

void TestUploadVoice::stopDuringLastPartCancels()
{
    const QString file = m_sources.filePath(QStringLiteral("cancel.wav"));
    // 300000 bytes make a single part.
    QVERIFY(writeFile(file, pattern(300000)));
    // The only (so the last) part is held until the test has called the upload off.
    m_standIn->script({{"target", "uploadvoice"}, {"mode", "delay"}, {"delayMs", 1500}, {"times", 1}});
    Run run;
    watch(run);
    startUpload(CommonUtils::makeNewId(), file, QStringLiteral("voicefast"));
    // Waits until the held part has reached the server, so the stop lands while that part is in
    // flight.
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 1, 20000);
    m_upload->stopUpload();
    waitForEnds(run, 1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.messages, QStringList{kCancelled});
    // The held part still counts as progress 100, but no finish request follows and the upload
    // ends with the cancel message.
    QCOMPARE(run.progress, QList<int>{100});
    QCOMPARE(run.completions.size(), 0);
    QCOMPARE(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 1);
}

void TestUploadVoice::secondUploadWaitsForFirst()
{
    const QString first = m_sources.filePath(QStringLiteral("first.wav"));
    const QString second = m_sources.filePath(QStringLiteral("second.mp3"));
    QVERIFY(writeFile(first, pattern(520000)));
    QVERIFY(writeFile(second, pattern(3000)));
    const QString id1 = CommonUtils::makeNewId();
    const QString id2 = CommonUtils::makeNewId();
    // Only the first request, part one of the first upload, is held for 800 ms, so the second
    // upload is set while the first one runs.
    m_standIn->script({{"target", "uploadvoice"}, {"mode", "delay"}, {"delayMs", 800}, {"times", 1}});
    Run run;
    watch(run);
    startUpload(id1, first, QStringLiteral("offlineconf"));
    // New values while the first upload runs must not leak into it.
    startUpload(id2, second, QStringLiteral("canhuiren"));
    waitForEnds(run, 2);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.messages, QStringList());
    // 520000 bytes make two parts (50, 100) and 3000 bytes make one (100), reported in that order.
    QCOMPARE(run.progress, (QList<int>{50, 100, 100}));
    QCOMPARE(run.completions.size(), 2);
    QCOMPARE(run.completions.at(0).first().toString(), id1);
    QCOMPARE(run.completions.at(0).at(8).toString(), id1 + ".wav");
    QCOMPARE(run.completions.at(0).last().toString(), QStringLiteral("offlineconf"));
    QCOMPARE(run.completions.at(1).first().toString(), id2);
    QCOMPARE(run.completions.at(1).at(8).toString(), id2 + ".mp3");
    QCOMPARE(run.completions.at(1).last().toString(), QStringLiteral("canhuiren"));
    QCOMPARE(readFile(m_standIn->dataDir() + "/Attachment/" + kUser + "/offlineconf/" + id1 + ".wav"),
             pattern(520000));
    QCOMPARE(readFile(m_standIn->dataDir() + "/Attachment/" + kUser + "/canhuiren/" + id2 + ".mp3"),
             pattern(3000));
}

void TestUploadVoice::stopThenStartRunsOnlyTheNewUpload()
{
    const QString first = m_sources.filePath(QStringLiteral("old.wav"));
    const QString second = m_sources.filePath(QStringLiteral("new.wav"));
    // 1100000 bytes make three parts, so the stop comes with two parts of the old upload still
    // unsent.
    QVERIFY(writeFile(first, pattern(1100000)));
    QVERIFY(writeFile(second, pattern(2000)));
    const QString id2 = CommonUtils::makeNewId();
    m_standIn->script({{"target", "uploadvoice"}, {"mode", "delay"}, {"delayMs", 800}, {"times", 1}});
    Run run;
    watch(run);
    startUpload(CommonUtils::makeNewId(), first, QStringLiteral("offlineconf"));
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 1, 20000);
    // What the pages do when the user starts another upload.
    if (m_upload->isRunning())
        m_upload->stopUpload();
    startUpload(id2, second, QStringLiteral("voicefast"));
    // The stopped upload's cancel report comes after the new upload was
    // started: it is not taken for the new one's.
    QTRY_COMPARE_WITH_TIMEOUT(run.completions.size(), 1, 60000);
    QVERIFY(m_upload->wait(10000));
    QCoreApplication::processEvents();
    QCOMPARE(run.messages, QStringList());
    QCOMPARE(run.completions.size(), 1);
    QCOMPARE(run.completions.first().first().toString(), id2);
    const QList<RecordedRequest> requests = m_standIn->requests(QStringLiteral("/uploadvoice"));
    QCOMPARE(requests.size(), 3); // the old upload's first part, then the new one's part and finish
    // The new upload's part comes right after the old upload's first part, so no further old part
    // went out.
    QCOMPARE(requests.at(1).field("fileName"), (id2 + ".wav.1").toUtf8());
    QCOMPARE(readFile(m_standIn->dataDir() + "/Attachment/" + kUser + "/voicefast/" + id2 + ".wav"),
             pattern(2000));
}

void TestUploadVoice::shutdownEndsAnUploadTheServerNeverAnswers()
{
    const QString file = m_sources.filePath(QStringLiteral("quit.wav"));
    QVERIFY(writeFile(file, pattern(1100000)));
    // Without times, every request to /uploadvoice is held without an answer.
    m_standIn->script({{"target", "uploadvoice"}, {"mode", "noanswer"}});
    Run run;
    watch(run);
    const QString id = CommonUtils::makeNewId();
    startUpload(id, file, QStringLiteral("offlineconf"));
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 1, 20000);
    QVERIFY(m_upload->isRunning());
    // The parts cut so far (each a piece of the meeting) are owner-only.
    QVERIFY(!partFiles().isEmpty());
    QCOMPARE(notOwnerOnly(m_work->filePath("data")), QString());

    // Returns true only if the worker finished within kShutdownTimeoutMs, although its request is
    // still held.
    QVERIFY(m_upload->shutdown(UploadVoiceThread::kShutdownTimeoutMs));
    QVERIFY(m_upload->isFinished());
    QTRY_COMPARE(run.messages, QStringList{kCancelled});
    QCOMPARE(run.completions.size(), 0);
    // Neither the part that went out nor those cut ahead stay.
    QCOMPARE(partFiles(), QStringList());
    // Nothing more goes out: not the next part, not a later upload.
    startUpload(CommonUtils::makeNewId(), file, QStringLiteral("offlineconf"));
    // After shutdown the worker takes no new upload: start() leaves it stopped and the server
    // still has only one request.
    QVERIFY(!m_upload->isRunning());
    QCOMPARE(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 1);
    m_standIn->reset(); // lets go of the held connection
}

void TestUploadVoice::abortEndsAnUploadTheServerNeverAnswers()
{
    const QString file = m_sources.filePath(QStringLiteral("hang.wav"));
    QVERIFY(writeFile(file, pattern(1100000)));
    // times 1 holds only the first request, so the later upload is answered as usual.
    m_standIn->script({{"target", "uploadvoice"}, {"mode", "noanswer"}, {"times", 1}});
    Run run;
    watch(run);
    startUpload(CommonUtils::makeNewId(), file, QStringLiteral("offlineconf"));
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 1, 20000);

    // From another thread, as any caller may.
    std::thread([this] { m_upload->abortUpload(); }).join();
    QVERIFY(m_upload->wait(UploadVoiceThread::kShutdownTimeoutMs));
    QTRY_COMPARE(run.messages, QStringList{kCancelled});
    QCOMPARE(run.completions.size(), 0);

    // The abort was that upload's alone: the next one goes through whole.
    const QString id = CommonUtils::makeNewId();
    startUpload(id, file, QStringLiteral("offlineconf"));
    // Two ends in all: the aborted upload's cancel message and the new upload's completion.
    waitForEnds(run, 2);
    QCOMPARE(run.messages, QStringList{kCancelled});
    QCOMPARE(run.completions.size(), 1);
    QCOMPARE(readFile(m_standIn->dataDir() + "/Attachment/" + kUser + "/offlineconf/" + id + ".wav"),
             pattern(1100000));
    m_standIn->reset();
}

// The upload of a child of this program, in a network of its own whose only
// name server never answers (abortDuringLookup below), called off while
// the server's name is still being looked up.
void TestUploadVoice::abortEndsAnUploadStillLookingUpItsHost()
{
    // Making network and mount namespaces and binding port 53 need root.
    if (::geteuid() != 0)
        QSKIP("needs root for a network namespace with a name server that never answers");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Reruns this binary in the child mode that main() looks for; the child's standard output is
    // the one line read below, and its errors go straight to this process's.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--abort-during-lookup")});
    QVERIFY(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    // The child's exit code for namespaces it could not make; its printed reason becomes the skip
    // message.
    if (child.exitCode() == kNoNamespace)
        QSKIP(qPrintable(said));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(said));
    // Captures the milliseconds until the report, the message itself, and the milliseconds until
    // the worker thread ended, all counted from the abort.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^reported after (\\d+) ms: (.*); worker ended after (\\d+) ms$")).match(said);
    QVERIFY2(m.hasMatch(), qPrintable(said));
    QCOMPARE(m.captured(2), kCancelled);
    // Both must come within one second of the abort, even though the name server never answers the
    // lookup.
    QVERIFY2(m.captured(1).toInt() < 1000, qPrintable(said));
    QVERIFY2(m.captured(3).toInt() < 1000, qPrintable(said));
}

// A disk that takes no more than 100000 bytes a file (the limit a process
// may write): the first part is cut short, the upload fails, and the part
// file does not stay behind.
void TestUploadVoice::partCutShortIsRemoved()
{
    const QString id = CommonUtils::makeNewId();
    QVERIFY(QDir().mkpath(m_work->filePath("data/voice")));
    // The source is the copy itself, so that the limit meets the parts first.
    const QString copy = m_work->filePath("data/voice/" + id + ".wav");
    QVERIFY(writeFile(copy, pattern(1100000)));
    // The current limits are saved so they can be put back exactly.
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit before = limit;
    // Only the soft limit is lowered, so it can be raised back without privilege. 100000 bytes is
    // less than a 512000-byte part, so writing the first part fails.
    limit.rlim_cur = 100000;
    // Past the limit a write fails instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const bool limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    Run run;
    if (limited)
        uploadOnce(run, id, copy, QStringLiteral("offlineconf"));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(limited);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.messages, QStringList{kUnable});
    QCOMPARE(run.completions.size(), 0);
    // No request goes out, because the first part could never be written in full.
    QCOMPARE(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 0);
    QCOMPARE(partFiles(), QStringList());
    // The copy that is also the source keeps all its bytes.
    QCOMPARE(readFile(copy), pattern(1100000));
}

void TestUploadVoice::stalledPartFailsAfterItsLimit()
{
    const QString file = m_sources.filePath(QStringLiteral("stall.wav"));
    QVERIFY(writeFile(file, pattern(1100000)));
    // Only this test uses a 1000 ms stall limit; cleanup() restores 30000.
    TolvBase::setUploadStallTimeout(1000);
    // Only the first part is held, silent.
    m_standIn->script({{"target", "uploadvoice"}, {"mode", "noanswer"}, {"times", 1}});
    Run run;
    watch(run);
    startUpload(CommonUtils::makeNewId(), file, QStringLiteral("offlineconf"));
    // Well inside the time the stand-in holds a silent connection.
    QTRY_COMPARE_WITH_TIMEOUT(run.messages, QStringList{kUnable}, 20000);
    QVERIFY(m_upload->wait(10000));
    QCOMPARE(run.completions.size(), 0);
    // No progress, because the only part sent never got an answer.
    QCOMPARE(run.progress, QList<int>{});
    QCOMPARE(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 1);
    m_standIn->reset();
}

void TestUploadVoice::quittingEndsTheUpload()
{
    const QString file = m_sources.filePath(QStringLiteral("quit.wav"));
    QVERIFY(writeFile(file, pattern(600000)));
    m_standIn->script({{"target", "uploadvoice"}, {"mode", "noanswer"}});
    // No Run here: only the quit path is checked.
    startUpload(CommonUtils::makeNewId(), file, QStringLiteral("voicefast"));
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn->requests(QStringLiteral("/uploadvoice")).size(), 1, 20000);
    // The application's own quit, as the tray's exit or the last window's
    // close ends the program: its event loop returns once the worker is done.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QVERIFY(m_upload->isFinished());
    m_standIn->reset();
}

namespace {

// Moves this process, while it has no other thread, into a network and a
// mount namespace of its own: the loopback device up, and the resolver's
// only name server 127.0.0.1, where a socket takes every question and
// answers none. Returns that socket, or -1 with the step that failed in *why.
int enterSilentNameServer(const QTemporaryDir &etc, QByteArray *why)
{
    // Records the failed step with the errno text, as step: reason, and returns -1.
    const auto failed = [why](const char *step) {
        *why = QByteArray(step) + QByteArray(": ") + QByteArray(std::strerror(errno));
        return -1;
    };
    // Both files go into the temporary folder before the namespaces exist; later they are
    // bind-mounted over the system's own files.
    const QString resolvConf = etc.filePath(QStringLiteral("resolv.conf"));
    const QString nsswitchConf = etc.filePath(QStringLiteral("nsswitch.conf"));
    if (!writeFile(resolvConf, "nameserver 127.0.0.1\n") || !writeFile(nsswitchConf, "hosts: files dns\n"))
        return failed("writing the resolver's files");
    // A new network namespace has only a loopback device, and it is down; the new mount namespace
    // keeps the bind mounts below away from the rest of the system.
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        return failed("unshare");
    // The mounts below stay in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making the mounts private");
    if (::mount(QFile::encodeName(resolvConf).constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return failed("mounting resolv.conf");
    // nsswitch.conf is bound over only where the system has one, since a bind mount needs an
    // existing target.
    if (QFile::exists(QStringLiteral("/etc/nsswitch.conf"))
        && ::mount(QFile::encodeName(nsswitchConf).constData(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0)
        return failed("mounting nsswitch.conf");
    // A plain datagram socket, used only to carry the interface ioctls.
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    if (control < 0 || ::ioctl(control, SIOCGIFFLAGS, &lo) != 0)
        return failed("reading the loopback device");
    // Sets the up flag on top of the flags just read, so the device's other flags stay as they
    // were.
    lo.ifr_flags |= IFF_UP;
    if (::ioctl(control, SIOCSIFFLAGS, &lo) != 0)
        return failed("bringing the loopback device up");
    ::close(control);
    const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (server < 0 || ::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return failed("binding the name server's port");
    return server;
}

// The child of abortEndsAnUploadStillLookingUpItsHost: an upload to a server
// known by name only, called off 300 ms in, while the name is still being
// looked up. Says in one line how long the worker took to report and to end.
int abortDuringLookup(int argc, char **argv)
{
    // The folder holding the resolver files stays for the whole child run.
    QTemporaryDir etc;
    QByteArray why;
    const int nameServer = enterSilentNameServer(etc, &why);
    if (nameServer < 0) {
        std::printf("no namespace with a silent name server (%s)\n", why.constData());
        return kNoNamespace;
    }
    // The application object is made only after the namespaces, as enterSilentNameServer requires.
    QCoreApplication app(argc, argv);
    UiHelper::SetChinese();
    // A server known only by name, so the upload has to start with a lookup, which the silent name
    // server holds.
    TestWorkDir work(QStringLiteral("http://upload.varnexa.test:8080/"));
    UploadVoiceThread::Fields fields;
    fields.newId = CommonUtils::makeNewId();
    fields.userName = kUser;
    fields.filePath = work.filePath(QStringLiteral("lookup.wav"));
    fields.path = QStringLiteral("voicefast");
    // Exit codes 2 to 6 each mark the step that failed; the parent shows the child's printed line
    // with the failure.
    if (!writeFile(fields.filePath, pattern(600000)))
        return 2;

    UploadVoiceThread upload;
    QStringList messages;
    QElapsedTimer sinceAbort;
    // Stays -1 until the first message that arrives after the abort.
    qint64 reportedMs = -1;
    QObject::connect(&upload, &UploadVoiceThread::sign_sendMessage, &app, [&](const QString &message) {
        messages << message;
        // sinceAbort is invalid until started, so a message that came before the abort would not
        // set reportedMs.
        if (reportedMs < 0 && sinceAbort.isValid())
            reportedMs = sinceAbort.elapsed();
    });
    QElapsedTimer sinceStart;
    sinceStart.start();
    upload.setFields(fields);
    upload.startUpload();
    upload.start();
    // The lookup is under way once the name server holds a question.
    const auto asked = [nameServer] {
        char byte;
        // MSG_PEEK leaves the question queued, and MSG_DONTWAIT makes recv return -1 at once while
        // nothing has arrived.
        return ::recv(nameServer, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
    };
    if (!QTest::qWaitFor(asked, 5000)) {
        std::printf("no question reached the name server\n");
        return 3;
    }
    // 300 ms in, as a user calls it off.
    if (!QTest::qWaitFor([&sinceStart] { return sinceStart.elapsed() >= 300; }))
        return 6;
    // An upload that had already ended would leave nothing for the abort to end.
    if (!messages.isEmpty()) {
        std::printf("ended before the abort: %s\n", messages.join(QLatin1Char(' ')).toUtf8().constData());
        return 4;
    }
    sinceAbort.start();
    upload.abortUpload();
    // Each wait has its own 30 s limit; endedMs is taken after both, so it covers the time until
    // the report and until the thread ended.
    const bool reported = QTest::qWaitFor([&messages] { return !messages.isEmpty(); }, 30000);
    const bool ended = upload.wait(30000);
    const qint64 endedMs = sinceAbort.elapsed();
    if (!reported || !ended) {
        std::printf("no report or no end within 30 s of the abort\n");
        return 5;
    }
    // This line's form is the one the parent's regular expression expects.
    std::printf("reported after %lld ms: %s; worker ended after %lld ms\n", static_cast<long long>(reportedMs),
                messages.first().toUtf8().constData(), static_cast<long long>(endedMs));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The child mode is chosen before any QApplication exists, so the process still has no other
    // thread when it enters its namespaces.
    if (argc == 2 && qstrcmp(argv[1], "--abort-during-lookup") == 0)
        return abortDuringLookup(argc, argv);
    QApplication app(argc, argv);
    TestUploadVoice test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_upload_voice.moc"
