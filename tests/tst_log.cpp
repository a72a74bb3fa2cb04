// The daily log: where each message goes and how its line reads.
#include "AppStartup.h"
#include "Speech/SpeechCb.h"
#include "TestWorkDir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

// Tests outputMessage by calling it directly or through qInstallMessageHandler, then reading back
// today's file under data/log. Each test first creates a fresh TestWorkDir, so the file it reads
// holds only the lines that test wrote. todaysLog rebuilds the yyyy_MM_dd path the handler is
// expected to write to. log passes an empty QMessageLogContext, so the file, line and function
// fields come out blank. The cases cover the line layout per level, dropped noise, concurrent
// writers, escaped line breaks, the speech text category being off, and owner-only permissions.
class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lineFormat_data();
    void lineFormat();
    void noiseIsDropped_data();
    void noiseIsDropped();
    void threadsWriteWholeLines();
    void lineBreaksCannotForgeLines();
    void meetingTextIsOffByDefault();
    void logIsOwnerOnly_data();
    void logIsOwnerOnly();

private:
    static QByteArray todaysLog();
    static void log(QtMsgType type, const QString &text);
};

void TestLog::initTestCase()
{
    // Makes any conversion through the locale codec UTF-8, matching the fromUtf8 reads of the
    // Chinese text below.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));
}

QByteArray TestLog::todaysLog()
{
    // Must match the handler's file name: four-digit year, month and day joined by underscores. If
    // the file is missing, open fails and readAll returns an empty array, so a test that logged
    // nothing sees empty content.
    QFile file(QStringLiteral("data/log/%1.log").arg(QDate::currentDate().toString("yyyy_MM_dd")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void TestLog::log(QtMsgType type, const QString &text)
{
    QMessageLogContext noContext;
    outputMessage(type, noContext, text);
}

void TestLog::lineFormat_data()
{
    // The message type is stored as int and cast back to QtMsgType. The info row expects the
    // literal QtInfoMsg, not an Info: label.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("level");
    QTest::newRow("debug") << int(QtDebugMsg) << "Debug:";
    QTest::newRow("warning") << int(QtWarningMsg) << "Warning:";
    QTest::newRow("critical") << int(QtCriticalMsg) << "Critical:";
    QTest::newRow("info") << int(QtInfoMsg) << "QtInfoMsg";
}

void TestLog::lineFormat()
{
    QFETCH(int, type);
    QFETCH(QString, level);
    TestWorkDir dir;
    // The %1 must appear in the file as written, showing the handler does not substitute into the
    // message.
    log(QtMsgType(type), QString::fromUtf8("Error: x 中文 %1"));
    const QByteArray content = todaysLog();
    // The pattern is anchored at both ends around one line: level label, empty context fields, a
    // timestamp in parentheses, the text, then CRLF. So the file must hold exactly this line.
    const QRegularExpression re(
        "^" + QRegularExpression::escape(level)
        + QString::fromUtf8(" File:\\(\\) Line:\\(0\\) Fun:\\(\\) \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\) Error: x 中文 %1\r\n$"));
    QVERIFY2(re.match(QString::fromUtf8(content)).hasMatch(), content.constData());
}

void TestLog::noiseIsDropped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept");
    // The filter is case sensitive: sRGB drops the line but lowercase srgb is kept.
    QTest::newRow("sRGB") << "libpng warning: iCCP: known incorrect sRGB profile" << false;
    QTest::newRow("srgb lower case") << "an srgb note" << true;
    QTest::newRow("selection") << "js: onSelectionChange fired" << false;
    QTest::newRow("short link") << "see https://bit.ly/abc" << false;
}

void TestLog::noiseIsDropped()
{
    QFETCH(QString, text);
    QFETCH(bool, kept);
    TestWorkDir dir;
    log(QtDebugMsg, text);
    // The check is by containment, so a kept line may carry any prefix.
    QCOMPARE(todaysLog().contains(text.toUtf8()), kept);
}

void TestLog::threadsWriteWholeLines()
{
    TestWorkDir dir;
    // 6 threads of 200 lines give 1200 lines, each over 200 bytes long, so interleaved writes
    // would show up as broken lines.
    constexpr int kThreads = 6;
    constexpr int kLines = 200;
    QList<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads << QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                log(QtDebugMsg, QStringLiteral("thread%1-line%2-").arg(t).arg(i) + QString(200, QChar('x')));
        });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    // Splitting on \n leaves one empty piece after the last CRLF, so 6 * 200 + 1 = 1201 pieces are
    // expected.
    const QList<QByteArray> lines = todaysLog().split('\n');
    QCOMPARE(lines.size(), kThreads * kLines + 1);
    // Every piece must keep its \r and the full run of 200 x, so no line was split by another
    // thread's write.
    const QRegularExpression whole("^Debug: .* thread\\d-line\\d+-x{200}\r$");
    for (int i = 0; i < lines.size() - 1; ++i)
        QVERIFY2(whole.match(QString::fromLatin1(lines.at(i))).hasMatch(), lines.at(i).constData());
}

void TestLog::lineBreaksCannotForgeLines()
{
    TestWorkDir dir;
    // The message embeds a CRLF and a lone LF, each followed by text shaped like a log line.
    log(QtDebugMsg, QStringLiteral("保存失败:bad\r\nWarning: File:() Line:(0) Fun:() (2026-01-05 09:03:04) forged\nend"));
    const QByteArray content = todaysLog();
    // Only the handler's own CRLF may end a line. The embedded breaks must come out as the
    // two-character escapes checked below.
    QCOMPARE(content.count('\n'), 1);
    QVERIFY(content.endsWith("\r\n"));
    QVERIFY2(content.contains(QByteArray("bad\\r\\nWarning: File:() Line:(0) Fun:() (2026-01-05 09:03:04) forged\\nend")),
             content.constData());
}

void TestLog::meetingTextIsOffByDefault()
{
    // Sentences and engine replies go to their own category, at debug level:
    // not into the daily log unless asked for.
    TestWorkDir dir;
    // qCDebug checks the category's enabled state before any handler runs. Installing
    // outputMessage makes the plain qDebug line reach the file.
    qInstallMessageHandler(outputMessage);
    qCDebug(lcSpeechText) << "第1句 私密的会议内容";
    qDebug() << "an ordinary line";
    // Restores the default handler so later output does not go into this test's log.
    qInstallMessageHandler(nullptr);
    QVERIFY(!lcSpeechText().isDebugEnabled());
    const QString content = QString::fromUtf8(todaysLog());
    QVERIFY(content.contains(QStringLiteral("an ordinary line")));
    QVERIFY(!content.contains(QStringLiteral("私密")));
}

// The log holds user names and what they did in meetings: only its owner
// may read it, also when a log from before was readable to everyone.
void TestLog::logIsOwnerOnly_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("new log") << false;
    QTest::newRow("log from before, readable to all") << true;
}

void TestLog::logIsOwnerOnly()
{
    QFETCH(bool, existed);
    TestWorkDir dir;
    const QString path = QStringLiteral("data/log/%1.log").arg(QDate::currentDate().toString("yyyy_MM_dd"));
    const QByteArray earlier("Debug: an earlier line\r\n");
    if (existed) {
        // Models an older log: the folder and file are pre-created with world-readable modes 0755
        // and 0644, which the write must tighten.
        QVERIFY(QDir().mkpath(QStringLiteral("data/log")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        file.close();
        QVERIFY(::chmod("data/log", 0755) == 0 && ::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    }
    log(QtDebugMsg, QStringLiteral("user alice opened meeting 周例会"));
    // Zero-initialised so the comparisons never read stale fields.
    struct stat folder = {};
    struct stat file = {};
    QCOMPARE(::stat("data/log", &folder), 0);
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &file), 0);
    // The mask drops the file type bits and keeps the permission and special bits, so the modes
    // must equal 0700 and 0600 exactly.
    QCOMPARE(folder.st_mode & 07777, mode_t(0700));
    QCOMPARE(file.st_mode & 07777, mode_t(0600));
    const QByteArray content = todaysLog();
    QVERIFY(content.contains("user alice opened meeting"));
    // The earlier line survives at the start, so the handler appends to an existing log. A new log
    // starts with the new line instead.
    QCOMPARE(content.startsWith(earlier), existed);
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
