// The meeting archive worker on its own thread, driven by queued signals as
// the main window drives it: export and import against the stand-in, archives
// from outside that try to write elsewhere, and failures that must keep what
// the user already has.
#include "FileModes.h"
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "ZipCraft.h"
#include "public/ExportTolviThread.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

using Fields = QList<QPair<QString, QString>>;

// 32 lowercase hex digits, the form isId() accepts, so the exported meeting carries a valid id and
// its recording is named kOldId + ".wav".
const QString kOldId = QStringLiteral("0123456789abcdef0123456789abcdef");
// Used twice: imports() picks StandIn requests whose action field equals it, and a successful
// import reports it as its message.
const QString kDone = QStringLiteral("ImportRecord");
// Raw meeting content; meeting() stores it Base64-encoded, and roundTrip expects the import
// request to carry that same Base64 text unchanged.
const QByteArray kContent = "[{\"content\":\"各位好<br>开始\",\"start_time\":0}]";

// One signal_export_result as answer() collects it. The defaults (res -1, empty strings) come back
// when no result or more than one arrived, so every res check, which expects 0 or 1, fails.
struct Result
{
    int res = -1;
    QString msg, filePath, newId;
};

using Entry = ZipCraftEntry;
using Entries = QList<Entry>;

// A meeting record as the window passes it to the worker; the default VoiceName and VoicePath name
// the recording init() writes under data/realtimeconf, and tests override them to aim elsewhere.
QJsonObject meeting(const QString &voiceName = kOldId + ".wav",
                    const QString &voicePath = "realtimeconf/" + kOldId + ".wav")
{
    return {{"Task_Id", 7},           {"NewId", kOldId},           {"TaskName", "周例会"},
            {"Content", QString::fromLatin1(kContent.toBase64())}, {"VoiceName", voiceName},
            {"VoicePath", voicePath}, {"UserName", "alice"},       {"UserId", 3},
            {"Speaker", "张伟"},      {"Address", "第一会议室"},   {"CanHuiRen", "李娜,王强"},
            {"TaskState", 2},         {"TaskDate", 1709620200}};
}

// Compact JSON of a record; the archive's tolvicontent.json is compared byte for byte with this,
// so the worker must write the record in the same compact form.
QByteArray recordText(const QJsonObject &record = meeting())
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// Returns "<missing>" rather than empty bytes, so an absent file never compares equal to an
// expected empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Makes parent folders first. A failed open records a test failure and returns from this helper
// only, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds archives from entry lists, including links, folders and hostile names that the worker's
// own export never produces.
void writeArchive(const QString &path, const Entries &entries)
{
    QVERIFY(writeZip(path, entries));
}

// Every file and folder below `root` with its size, the cache left out.
QStringList tree(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The cache is left out so the worker creating or clearing it is not seen as a change. A
        // file line ends in its size, e.g. "…/data/config.ini 35" for the 35-byte login file; a
        // folder line ends in a bare space.
        if (!path.contains("/data/tolvitemp"))
            found << path + ' ' + (it.fileInfo().isDir() ? QString() : QString::number(it.fileInfo().size()));
    }
    // QDirIterator gives no fixed order; sorting lets two listings of the same tree compare equal.
    found.sort();
    return found;
}

// Where absolute entry names and names climbing out of a test's working
// folder (itself right under the temporary folder) would land.
QString absoluteBase()
{
    return QDir::tempPath() + "/tolvi-absolute-" + kOldId;
}

// Paths outside the working folder that hostile entries could reach; hostileArchives checks each
// is absent after a refused import, while tree() covers everything inside the working folder.
QStringList escapes()
{
    return {absoluteBase(), QDir::tempPath() + "/pwned.wav", QDir::tempPath() + "/pwned.txt",
            QDir::tempPath() + "/tolvicontent.json", QDir::tempPath() + "/" + kOldId + ".wav"};
}

// True only for exactly 32 lowercase hex digits, the form kOldId has.
bool isId(const QString &text)
{
    return QRegularExpression("^[0-9a-f]{32}$").match(text).hasMatch();
}

} // namespace

// Lets Entries be a column type in QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Entries)

// Stands for the main window: its request signals reach the worker queued.
class Requester : public QObject
{
    Q_OBJECT
signals:
    // Connected to the worker's slots in initTestCase; as the worker lives on m_thread, each
    // emission queues the call with copies of the arguments.
    void signal_export_tolvi(QJsonObject record, QString staging, QString archive);
    // userName and userId become the request's UserName and UserId; importArchive always sends
    // "bob" and 5.
    void signal_import_tolvi(QString archive, QString userName, int userId);
};

// One worker object serves every test function; init() gives each test a fresh working folder and
// a reset StandIn, so no test sees another's files or requests.
class TestExportTolvi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void roundTrip();
    void exportLeavesOutUnsafeRecording_data();
    void exportLeavesOutUnsafeRecording();
    void importWithoutRecording_data();
    void importWithoutRecording();
    void hostileArchives_data();
    void hostileArchives();
    void serverRefusals_data();
    void serverRefusals();
    void exportFailuresKeepTarget_data();
    void exportFailuresKeepTarget();
    void standInRefusesMalformedImport_data();
    void standInRefusesMalformedImport();

private:
    // Both emit one request through m_requester and return what answer() collected.
    Result exportArchive(const QJsonObject &record, const QString &staging, const QString &archive);
    Result importArchive(const QString &archive);
    Result answer(const std::function<void()> &request);
    // Stages as the window does and exports; returns the archive.
    QString exportMeeting(const QJsonObject &record);
    // The ImportRecord requests StandIn has received since the last reset in init().
    QList<RecordedRequest> imports();
    // Path under the working folder's data directory, which holds the recordings, the staging
    // folder and the worker's tolvitemp cache.
    QString data(const QString &relative) const { return m_work->filePath("data/" + relative); }

    // The usual umask: what is not made owner-only is readable by all.
    const Umask m_umask{022};
    // Made once in initTestCase and reset in each init().
    std::unique_ptr<StandIn> m_standIn;
    // Replaced in every init() and dropped in cleanup().
    std::unique_ptr<TestWorkDir> m_work;
    QThread m_thread;
    // Not owned here: deleteLater on m_thread's finished signal deletes it.
    ExportTolviThread *m_worker = nullptr;
    Requester m_requester;
};

// Builds the single worker used by every test and its thread; a failed QVERIFY here ends the whole
// run. The worker is created without a parent, which moveToThread needs, and is deleted on its own
// thread once m_thread finishes.
void TestExportTolvi::initTestCase()
{
    m_standIn.reset(new StandIn);
    QVERIFY(m_standIn->isReady());
    m_worker = new ExportTolviThread;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(&m_requester, &Requester::signal_export_tolvi, m_worker, &ExportTolviThread::slot_export_tolvi);
    connect(&m_requester, &Requester::signal_import_tolvi, m_worker, &ExportTolviThread::slot_import_tolvi);
    m_thread.start();
}

void TestExportTolvi::init()
{
    m_standIn->reset();
    m_work.reset(new TestWorkDir(m_standIn->baseUrl()));
    // A file beginning like a WAV header, 16 header bytes plus 5000 filler bytes, 5016 in all; it
    // is the meeting's recording in every test.
    writeFile(data("realtimeconf/" + kOldId + ".wav"), QByteArray("RIFF....WAVEfmt ") + QByteArray(5000, '\x07'));
    // Exports are written here; exportFailuresKeepTarget snapshots this folder.
    QDir().mkpath(m_work->filePath("out"));
}

void TestExportTolvi::cleanup()
{
    m_work.reset();
}

void TestExportTolvi::cleanupTestCase()
{
    // Quit, then wait, so the worker's deleteLater runs before the test object and its members go
    // away.
    m_thread.quit();
    m_thread.wait();
}

// Sends a request and gathers the worker's results for it, returning the single one or an empty
// Result.
Result TestExportTolvi::answer(const std::function<void()> &request)
{
    QList<Result> results;
    // Connected before the request so no result can be missed; with this as receiver the lambda
    // runs on the test thread, queued from the worker's.
    const auto collect = connect(m_worker, &ExportTolviThread::signal_export_result, this,
                                 [&](uchar res, const QString &msg, const QString &path, const QString &id) {
                                     results.append({int(res), msg, path, id});
                                 });
    request();
    // Waits at most 20 seconds; on timeout results stays empty and Result{} is returned.
    QTest::qWaitFor([&] { return !results.isEmpty(); }, 20000);
    // Anything the worker would still send for this request is queued by the
    // time it has taken the next call.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
    // Delivers the results already queued, so a second result for the same request is counted too.
    QCoreApplication::processEvents();
    disconnect(collect);
    // Exactly one result is accepted: none or two both give res -1.
    return results.size() == 1 ? results.first() : Result{};
}

Result TestExportTolvi::exportArchive(const QJsonObject &record, const QString &staging, const QString &archive)
{
    // The captured references outlive the lambda, since answer() calls it before returning, and
    // the emission copies the arguments into the queued call.
    return answer([&] { emit m_requester.signal_export_tolvi(record, staging, archive); });
}

Result TestExportTolvi::importArchive(const QString &archive)
{
    return answer([&] { emit m_requester.signal_import_tolvi(archive, "bob", 5); });
}

QString TestExportTolvi::exportMeeting(const QJsonObject &record)
{
    // The staging folder must exist first: the worker refuses a missing one, as
    // exportFailuresKeepTarget shows.
    const QString staging = data("tolvaro");
    QDir().mkpath(staging);
    const QString archive = m_work->filePath("out/实时会议.tolvi");
    const Result r = exportArchive(record, staging, archive);
    // Success means res 0, the success message, the archive's own path, no new id, and the staging
    // folder removed; anything else returns an empty string, which the callers' QVERIFY turns into
    // a failure.
    if (r.res != 0 || r.msg != "导出成功！" || r.filePath != archive || !r.newId.isEmpty() || QFileInfo::exists(staging))
        return QString();
    return archive;
}

QList<RecordedRequest> TestExportTolvi::imports()
{
    QList<RecordedRequest> found;
    // Other requests, such as roundTrip's pagelist query, go to the same path and are filtered out
    // by action.
    for (const RecordedRequest &r : m_standIn->requests("/realtimeconf")) {
        if (r.field("action") == kDone)
            found << r;
    }
    return found;
}

void TestExportTolvi::roundTrip()
{
    // Read before exporting, so both the packed copy and the untouched original can be compared
    // with it.
    const QByteArray voice = readAll(data("realtimeconf/" + kOldId + ".wav"));
    const QString archive = exportMeeting(meeting());
    QVERIFY(!archive.isEmpty());
    // Names, order and storage as archives have always been written: the
    // recording stored, the record deflated, plain files of a Unix host.
    QCOMPARE(zipEntryNames(archive), (QStringList{kOldId + ".wav", "tolvicontent.json"}));
    const ZipCraftRead recording = zipEntry(archive, kOldId + ".wav");
    const ZipCraftRead content = zipEntry(archive, "tolvicontent.json");
    QCOMPARE(recording.bytes, voice);
    QCOMPARE(recording.method, int(ZIP_CM_STORE));
    // 0100644 is a regular file's type bits plus rw-r--r--.
    QCOMPARE(recording.mode, 0100644u);
    QCOMPARE(content.bytes, recordText());
    QCOMPARE(content.method, int(ZIP_CM_DEFLATE));
    // Packing and clearing the staging folder leave the meeting's recording be.
    QCOMPARE(readAll(data("realtimeconf/" + kOldId + ".wav")), voice);
    // Hidden is included so a leftover dot-file beside the archive would also show.
    QCOMPARE(QDir(m_work->filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"实时会议.tolvi"});

    // Twice: each import is a meeting of its own with its own copy, its
    // owner's alone in the folder, which an earlier version left open to all.
    QCOMPARE(modeOf(data("realtimeconf")), 0755);
    QStringList ids;
    for (int round = 0; round < 2; ++round) {
        const Result r = importArchive(archive);
        QCOMPARE(r.res, 0);
        QCOMPARE(r.msg, kDone);
        QVERIFY(isId(r.newId));
        // Each import gets an id distinct from the exported meeting and from the earlier round.
        QVERIFY(r.newId != kOldId && !ids.contains(r.newId));
        ids << r.newId;
        QCOMPARE(r.filePath, data("realtimeconf/" + r.newId + ".wav"));
        QCOMPARE(readAll(r.filePath), voice);
        QCOMPARE(modeOf(r.filePath), 0600);
        // The import narrows the recordings folder from its initial 0755 to 0700.
        QCOMPARE(modeOf(data("realtimeconf")), 0700);
        QVERIFY(!QFileInfo::exists(data("tolvitemp")));
    }

    // Exactly two ImportRecord requests: one per import, none for the export.
    const QList<RecordedRequest> sent = imports();
    QCOMPARE(sent.size(), 2);
    const RecordedRequest &first = sent.first();
    const QString name = ids.first() + ".wav";
    // QCOMPARE on the list checks fields, values, order and count, so any extra field fails.
    // Task_Id and TaskState from the record are not sent; OldNewId carries the exported id,
    // OldUserName the exporting user.
    const QList<QPair<QString, QByteArray>> expected{
        {"action", "ImportRecord"},   {"UserName", "bob"},
        {"UserId", "5"},              {"NewId", ids.first().toLatin1()},
        {"TaskName", "周例会"},       {"Speaker", "张伟"},
        {"CanHuiRen", "李娜,王强"},   {"Address", "第一会议室"},
        {"TaskDate", "1709620200"},   {"Content", kContent.toBase64()},
        {"OldNewId", kOldId.toUtf8()}, {"OldUserName", "alice"},
        {"VoiceName", name.toLatin1()}, {"VoicePath", "realtimeconf/" + name.toLatin1()}};
    QCOMPARE(first.fields, expected);

    // The stand-in keeps it as a finished meeting of the importing user.
    TolvBase request;
    request.initParam();
    request.addQueryParam("action", "pagelist");
    request.addQueryParam("user", "bob");
    const QJsonArray rows =
        QJsonDocument::fromJson(request.postData(m_standIn->baseUrl() + "realtimeconf")).object().value("data").toArray();
    // One row per import. The earlier import is the last row, so the listing puts it after the
    // second.
    QCOMPARE(rows.size(), 2);
    const QJsonObject row = rows.last().toObject();
    QCOMPARE(row.value("NewId").toString(), ids.first());
    QCOMPARE(row.value("TaskName").toString(), QStringLiteral("周例会"));
    QCOMPARE(row.value("TaskDate").toInt(), 1709620200);
    // TaskState was not in the request, so StandIn sets it to 2 itself.
    QCOMPARE(row.value("TaskState").toInt(), 2);
}

// Each row aims the recording somewhere it must not be taken from; the export must still succeed
// with the record alone.
void TestExportTolvi::exportLeavesOutUnsafeRecording_data()
{
    QTest::addColumn<QJsonObject>("record");
    const QString voice = kOldId + ".wav";
    const QString path = "realtimeconf/" + voice;
    QJsonObject noName = meeting();
    noName.remove("VoiceName");
    QTest::newRow("no VoiceName") << noName;
    QTest::newRow("recording missing") << meeting(voice, "realtimeconf/gone.wav");
    // Relative to data, this climbs to the working folder's outside.wav, which the test writes.
    QTest::newRow("VoicePath climbs out of data") << meeting(voice, "../outside.wav");
    QTest::newRow("VoicePath absolute") << meeting(voice, "/etc/passwd");
    QTest::newRow("VoiceName climbs") << meeting("../../escaped.wav", path);
    QTest::newRow("VoiceName with backslash") << meeting("..\\escaped.wav", path);
    QTest::newRow("VoiceName takes the record's name") << meeting("tolvicontent.json", path);
    // Only a WAV file among the meetings' recordings is the meeting's recording.
    QTest::newRow("VoicePath the stored login") << meeting(voice, "config.ini");
    QTest::newRow("VoicePath in another kind's folder") << meeting(voice, "offlineconf/" + voice);
    // notes.wav exists but holds INI text, not a WAV header.
    QTest::newRow("recording not a WAV") << meeting(voice, "realtimeconf/notes.wav");
    // The test body makes this a symbolic link to data/config.ini.
    QTest::newRow("link out of the recordings folder") << meeting(voice, "realtimeconf/login.wav");
}

void TestExportTolvi::exportLeavesOutUnsafeRecording()
{
    QFETCH(QJsonObject, record);
    // Each unsafe path in the rows points at a real file here, so following one would find
    // something to pack.
    writeFile(m_work->filePath("outside.wav"), "RIFF outside");
    writeFile(data("config.ini"), "[login]\nuser=alice\npassword=secret\n");
    writeFile(data("offlineconf/" + kOldId + ".wav"), readAll(data("realtimeconf/" + kOldId + ".wav")));
    writeFile(data("realtimeconf/notes.wav"), "[login]\nuser=alice\n");
    QVERIFY(QFile::link(data("config.ini"), data("realtimeconf/login.wav")));
    const QStringList before = tree(m_work->path());
    const QString archive = exportMeeting(record);
    QVERIFY(!archive.isEmpty());
    QCOMPARE(zipEntryNames(archive), QStringList{"tolvicontent.json"});
    // The record goes in exactly as given, its VoiceName and VoicePath included.
    QCOMPARE(zipEntryData(archive, "tolvicontent.json"), recordText(record));
    QStringList after = tree(m_work->path());
    // The archive's line is dropped in tree()'s format. The staging folder made after the snapshot
    // must have been removed, so it appears in neither listing.
    after.removeAll(archive + ' ' + QString::number(QFileInfo(archive).size()));
    QCOMPARE(after, before);
}

void TestExportTolvi::importWithoutRecording_data()
{
    QTest::addColumn<Entries>("entries");
    const Entry record{Entry::File, "tolvicontent.json", recordText()};
    QTest::newRow("record alone") << Entries{record};
    // A recording named for an id other than the record's NewId.
    QTest::newRow("recording of another id")
        << Entries{record, {Entry::File, QString(32, 'b') + ".wav", "RIFF"}};
    // Only a recording at the archive's top level counts.
    QTest::newRow("recording in a folder")
        << Entries{record, {Entry::Folder, "sub", {}}, {Entry::File, "sub/" + kOldId + ".wav", "RIFF"}};
    QTest::newRow("recording not a WAV")
        << Entries{record, {Entry::File, kOldId + ".wav", "[login]\nuser=alice\npassword=secret\n"}};
}

void TestExportTolvi::importWithoutRecording()
{
    QFETCH(Entries, entries);
    const QString archive = m_work->filePath("in.tolvi");
    writeArchive(archive, entries);
    // Snapshot of the recordings folder, so an added file shows up.
    const QStringList before = QDir(data("realtimeconf")).entryList(QDir::Files);
    const Result r = importArchive(archive);
    QCOMPARE(r.res, 0);
    QCOMPARE(r.msg, kDone);
    QVERIFY(isId(r.newId));
    // No recording to upload: said by an empty path.
    QCOMPARE(r.filePath, QString());
    QCOMPARE(QDir(data("realtimeconf")).entryList(QDir::Files), before);
    QCOMPARE(imports().size(), 1);
    // The request is still sent once, with the new id the result reports.
    QCOMPARE(imports().first().field("NewId"), r.newId.toLatin1());
}

void TestExportTolvi::hostileArchives_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("claimedEntry"); // states the unpacked size below
    QTest::addColumn<quint32>("claimedSize");
    QTest::addColumn<QString>("msg");
    const QByteArray text = recordText();
    const Entry record{Entry::File, "tolvicontent.json", text};
    const Entry voice{Entry::File, kOldId + ".wav", "RIFF"};
    const QString abs = absoluteBase();
    QJsonObject climbing = meeting();
    // An id that would climb out if used in a file name.
    climbing.insert("NewId", "../../../pwned");

    QTest::newRow("dot-dot names") << Entries{{Entry::File, "../tolvicontent.json", text},
                                              {Entry::File, "../../" + kOldId + ".wav", "RIFF"},
                                              {Entry::File, "../../pwned.txt", "x"},
                                              {Entry::File, "sub/../../../pwned.txt", "x"}}
                                   << QByteArray() << 0u << "文件解析失败！";
    // A link entry pointing at the temporary folder, then files written through it.
    QTest::newRow("writing through a link")
        << Entries{{Entry::Link, "through", QDir::tempPath().toUtf8()},
                   {Entry::File, "through/pwned.txt", "x"},
                   {Entry::File, "through/tolvicontent.json", text}}
        << QByteArray() << 0u << "文件解析失败！";
    QTest::newRow("dot-dot beside the record")
        << Entries{{Entry::File, "../tolvicontent.json", text}, record} << QByteArray() << 0u << "文件解析失败！";
    QTest::newRow("absolute names") << Entries{{Entry::File, abs + "/tolvicontent.json", text},
                                               {Entry::File, abs + "/" + kOldId + ".wav", "RIFF"}}
                                    << QByteArray() << 0u << "文件解析失败！";
    QTest::newRow("backslash name") << Entries{{Entry::File, "..\\tolvicontent.json", text}} << QByteArray()
                                    << 0u << "文件解析失败！";
    QTest::newRow("record is a link") << Entries{{Entry::Link, "tolvicontent.json", "/etc/passwd"}, voice}
                                      << QByteArray() << 0u << "文件解析失败！";
    QTest::newRow("recording is a link") << Entries{record, {Entry::Link, kOldId + ".wav", "/etc/passwd"}}
                                         << QByteArray() << 0u << "文件解析失败！";
    QTest::newRow("record is a folder") << Entries{{Entry::Folder, "tolvicontent.json", {}}} << QByteArray()
                                        << 0u << "文件解析失败！";
    // These two rows fail on the record's content rather than on unpacking, so their message
    // differs.
    QTest::newRow("hostile NewId") << Entries{{Entry::File, "tolvicontent.json", recordText(climbing)},
                                              {Entry::File, "pwned.wav", "RIFF"}}
                                   << QByteArray() << 0u << "内容不正确！";
    QJsonObject lineFed = meeting();
    lineFed.insert("NewId", kOldId + "\n");
    QTest::newRow("NewId with line feed") << Entries{{Entry::File, "tolvicontent.json", recordText(lineFed)},
                                                     {Entry::File, kOldId + "\n.wav", "RIFF"}}
                                          << QByteArray() << 0u << "内容不正确！";
    // A stated size of 4026531840 bytes written into the entry's header by claimZipEntrySize.
    const quint32 huge = 0xF0000000u;
    QTest::newRow("oversized record") << Entries{record, voice} << QByteArray("tolvicontent.json") << huge
                                      << "文件解析失败！";
    QTest::newRow("oversized recording") << Entries{record, voice} << (kOldId + ".wav").toLatin1() << huge
                                         << "文件解析失败！";
    // Small stated sizes over data that inflates far beyond them.
    QTest::newRow("record inflates past its size") << Entries{record, voice} << QByteArray("tolvicontent.json")
                                                   << 16u << "文件解析失败！";
    // 64 MiB of zeros, 67108864 bytes, against a stated size of 1024.
    const Entry bomb{Entry::File, kOldId + ".wav", QByteArray(64 * 1024 * 1024, '\0')};
    QTest::newRow("recording inflates past its size") << Entries{record, bomb} << (kOldId + ".wav").toLatin1()
                                                      << 1024u << "文件解析失败！";
    // With no entries the message is the one for an invalid archive.
    QTest::newRow("empty zip") << Entries{} << QByteArray() << 0u << "无效的会议文件！";
    QTest::newRow("record not an object") << Entries{{Entry::File, "tolvicontent.json", "[1]"}} << QByteArray()
                                          << 0u << "内容不正确！";
}

void TestExportTolvi::hostileArchives()
{
    QFETCH(Entries, entries);
    QFETCH(QByteArray, claimedEntry);
    QFETCH(quint32, claimedSize);
    QFETCH(QString, msg);
    const QString archive = m_work->filePath("in.tolvi");
    writeArchive(archive, entries);
    // Overwrites the named entry's stated unpacked size after the archive is built.
    if (!claimedEntry.isEmpty())
        QVERIFY(claimZipEntrySize(archive, claimedEntry, claimedSize));
    // A previous import's record waits in the cache: it must not be taken.
    writeFile(data("tolvitemp/tolvicontent.json"), recordText());
    const QStringList before = tree(m_work->path());

    const Result r = importArchive(archive);
    QCOMPARE(r.res, 1);
    QCOMPARE(r.msg, msg);
    QCOMPARE(r.filePath, QString());
    QCOMPARE(r.newId, QString());
    // No ImportRecord was sent, so the cached record was not uploaded in place of the refused
    // archive.
    QVERIFY(imports().isEmpty());
    // Nothing in the working folder outside the cache was added, removed or resized.
    QCOMPARE(tree(m_work->path()), before);
    for (const QString &path : escapes())
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
}

void TestExportTolvi::serverRefusals_data()
{
    // The body StandIn returns for ImportRecord; an empty reply row still has the worker reach
    // StandIn.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("msg");
    QTest::newRow("empty reply") << QByteArray() << "in.tolvi" << "服务端出错!";
    QTest::newRow("not json") << QByteArray("<html>") << "in.tolvi" << "服务端出错!";
    QTest::newRow("no message") << QByteArray("{\"status\":\"success\"}") << "in.tolvi" << "服务端出错!";
    QTest::newRow("refused") << QByteArray("{\"status\":\"fail\",\"message\":\"x\"}") << "in.tolvi" << "操作失败!";
    // An empty archive path is passed as empty, not joined to the working folder.
    QTest::newRow("no file chosen") << QByteArray() << "" << "请选择文件！";
    QTest::newRow("file gone") << QByteArray() << "gone.tolvi" << "无效的会议文件！";
    QTest::newRow("not a zip") << QByteArray() << "appconfig.ini" << "无效的会议文件！";
}

void TestExportTolvi::serverRefusals()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, archive);
    QFETCH(QString, msg);
    writeArchive(m_work->filePath("in.tolvi"),
                 {{Entry::File, "tolvicontent.json", recordText()}, {Entry::File, kOldId + ".wav", "RIFF"}});
    // Overrides StandIn's reply for this test only, since init() resets it.
    m_standIn->reply("realtimeconf/ImportRecord", reply);
    const QStringList before = QDir(data("realtimeconf")).entryList(QDir::Files);
    const Result r = importArchive(archive.isEmpty() ? archive : m_work->filePath(archive));
    QCOMPARE(r.res, 1);
    QCOMPARE(r.msg, msg);
    QCOMPARE(r.filePath, QString());
    // A refused import leaves no recording behind.
    QCOMPARE(QDir(data("realtimeconf")).entryList(QDir::Files), before);
}

void TestExportTolvi::exportFailuresKeepTarget_data()
{
    QTest::addColumn<QString>("staging");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("msg");
    QTest::newRow("no staging folder given") << "" << "out/old.tolvi" << "参数错误或路径为空！";
    QTest::newRow("staging folder missing") << "data/nothere" << "out/old.tolvi" << "路径不存在！";
    QTest::newRow("target is a folder") << "data/tolvaro" << "out/folder.tolvi" << "导出失败！";
    // The target's parent is the file out/old.tolvi, so no archive can be created there.
    QTest::newRow("target under a file") << "data/tolvaro" << "out/old.tolvi/new.tolvi" << "导出失败！";
}

void TestExportTolvi::exportFailuresKeepTarget()
{
    QFETCH(QString, staging);
    QFETCH(QString, target);
    QFETCH(QString, msg);
    // Staging exists for rows that name it; out/old.tolvi and out/folder.tolvi/keep.txt are what a
    // failed export must leave as they were.
    QDir().mkpath(data("tolvaro"));
    writeFile(m_work->filePath("out/old.tolvi"), "the user's earlier archive");
    writeFile(m_work->filePath("out/folder.tolvi/keep.txt"), "kept");
    const QStringList before = tree(m_work->filePath("out"));
    // An empty staging path stays empty so the worker sees no path at all.
    const Result r = exportArchive(meeting(), staging.isEmpty() ? staging : m_work->filePath(staging),
                                   m_work->filePath(target));
    QCOMPARE(r.res, 1);
    QCOMPARE(r.msg, msg);
    QCOMPARE(r.filePath, QString());
    // The earlier archive and the folder's contents keep their names and sizes.
    QCOMPARE(tree(m_work->filePath("out")), before);
}

// Posts ImportRecord to StandIn directly, without the worker, each row changing one field.
void TestExportTolvi::standInRefusesMalformedImport_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // The empty field matches no name, so the request stays well formed.
    QTest::newRow("well formed") << "" << "";
    QTest::newRow("NewId not an id") << "NewId" << "../x";
    QTest::newRow("NewId with line feed") << "NewId" << QString(32, 'c') + "\n";
    QTest::newRow("date not a number") << "TaskDate" << "2024-03-05";
    QTest::newRow("content not Base64") << "Content" << "%%%";
    QTest::newRow("no name") << "TaskName" << "";
    QTest::newRow("VoiceName climbs") << "VoiceName" << "../x.wav";
    QTest::newRow("VoicePath elsewhere") << "VoicePath" << "offlineconf/x.wav";
}

void TestExportTolvi::standInRefusesMalformedImport()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    // A valid id of 32 'c' digits, also used to name the recording.
    const QString id(32, 'c');
    Fields fields{{"UserName", "bob"},   {"UserId", "5"},      {"NewId", id},
                  {"TaskName", "周例会"}, {"TaskDate", "0"},    {"Content", QString::fromLatin1(kContent.toBase64())},
                  {"VoiceName", id + ".wav"}, {"VoicePath", "realtimeconf/" + id + ".wav"}};
    // Replaces the value of the one field named by the row.
    for (auto &f : fields) {
        if (f.first == field)
            f.second = value;
    }
    const auto post = [&] {
        TolvBase request;
        request.initParam();
        request.addQueryParam("action", "ImportRecord");
        for (const auto &f : fields)
            request.addQueryParam(f.first, f.second);
        return QJsonDocument::fromJson(request.postData(m_standIn->baseUrl() + "realtimeconf")).object();
    };
    // Only the well-formed row is accepted; every altered field must get status error.
    QCOMPARE(post().value("status").toString(), field.isEmpty() ? QStringLiteral("success") : QStringLiteral("error"));
}

QTEST_MAIN(TestExportTolvi)
#include "tst_export_tolvi.moc"
