// The recognition client while a meeting records through the real sound
// server: an engine that refuses the task is not asked again, a connection
// the engine keeps dropping is retried, spaced and limited, and capture goes
// on either way; the page hears why recognition ended, also when the
// recording's first connection cannot be made at all. Sentences heard on a
// reconnected engine point at their place in the recording.
#include "Speech/RecordSpeech.h"
#include "MicrophonePipe.h"
#include "TestWorkDir.h"
#include "tst_speech_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>

namespace {

constexpr int kSpeakStepMs = 100;
constexpr int kBytesPerMs = 32;
constexpr int kFirstRetryMs = 100;
constexpr int kMaxRetries = 3;

QList<SpeechCb> recognitionErrors()
{
    QList<SpeechCb> errors;
    for (const SpeechCb &cb : EngineHarness::events(QStringLiteral("speech"))) {
        if (cb.errorCode != 0)
            errors << cb;
    }
    return errors;
}

} // namespace

class TestAudioEngineReconnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusedTaskIsNotRetried_data();
    void refusedTaskIsNotRetried();
    void droppedConnectionIsRetriedSpacedAndLimited();
    void retryRefusedAtTheDoorIsReported();
    void unreachableEngineIsRetriedThenReported_data();
    void unreachableEngineIsRetriedThenReported();
    void engineThatNeverStartsIsRetriedThenGivenUp_data();
    void engineThatNeverStartsIsRetriedThenGivenUp();
    void sentenceTimesAreOnTheRecordingsTimeline_data();
    void sentenceTimesAreOnTheRecordingsTimeline();

private:
    bool start(const QString &fileName = QStringLiteral("meeting.wav"));
    QByteArray murmur(int ms);
    bool speakUntil(const std::function<bool()> &done);
    void speakFor(int ms);
    void checkRecognitionEnded(const QString &content, int connections);

    TestWorkDir m_dir;
    EngineHarness m_engine;
    MicrophonePipe m_mic;
    RecordSpeech *m_client = nullptr;
    quint32 m_murmurState = 1;
};

void TestAudioEngineReconnect::initTestCase()
{
    const QString missing = m_mic.open();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(m_engine.isReady());
}

void TestAudioEngineReconnect::init()
{
    RecordSpeech::setEngineTimings({3000, kFirstRetryMs, kMaxRetries});
    m_client = m_engine.newClient();
}

void TestAudioEngineReconnect::cleanup()
{
    QVERIFY(m_engine.release(m_client));
}

bool TestAudioEngineReconnect::start(const QString &fileName)
{
    m_client->setAudioDeviceInfo(QAudioDeviceInfo::defaultInputDevice());
    m_client->setAudioFilePath(m_dir.filePath(fileName));
    return m_client->startSpeechRecord();
}

// Sound too quiet for the engine to hear a sentence in, and never repeating,
// so that any stretch of it is found at one place in the recording.
QByteArray TestAudioEngineReconnect::murmur(int ms)
{
    QByteArray pcm(ms * kBytesPerMs, Qt::Uninitialized);
    for (int i = 0; i < pcm.size(); i += 2) {
        m_murmurState = m_murmurState * 1664525u + 1013904223u;
        qToLittleEndian<qint16>(qint16(int(m_murmurState >> 24) - 128), pcm.data() + i);
    }
    return pcm;
}

// The meeting goes on (quietly, so the engine hears no sentence) while the
// client deals with its engine.
bool TestAudioEngineReconnect::speakUntil(const std::function<bool()> &done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.hasExpired(15000))
            return false;
        m_mic.write(murmur(kSpeakStepMs));
        QTest::qWait(kSpeakStepMs);
    }
    return true;
}

// Long enough for several retries at the test's timings, had there been any.
void TestAudioEngineReconnect::speakFor(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    speakUntil([&] { return elapsed.hasExpired(ms); });
}

void TestAudioEngineReconnect::checkRecognitionEnded(const QString &content, int connections)
{
    QVERIFY(speakUntil([] { return !recognitionErrors().isEmpty(); }));
    speakFor(8 * kFirstRetryMs);
    QCOMPARE(m_engine.frames(QStringLiteral("open")).size(), connections);
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), connections);
    const QList<SpeechCb> errors = recognitionErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().errorCode, RecordSpeech::kRecognitionError);
    QCOMPARE(errors.first().asrState, kAsrFailed);
    QCOMPARE(errors.first().content, content);
    // The recording itself goes on.
    QCOMPARE(m_client->getState(), QAudio::ActiveState);
    QVERIFY(EngineHarness::events(QStringLiteral("audiostop")).isEmpty());
}

void TestAudioEngineReconnect::refusedTaskIsNotRetried_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("engineCloses");

    QTest::newRow("refused and closed") << 40000001 << true;
    QTest::newRow("refused, left open") << 40000003 << false;
}

void TestAudioEngineReconnect::refusedTaskIsNotRetried()
{
    QFETCH(int, status);
    QFETCH(bool, engineCloses);
    m_engine.send({{"action", "onstart"}, {"status", status}, {"close", engineCloses}});
    QVERIFY(start());
    checkRecognitionEnded(QStringLiteral("语音识别服务拒绝了转写（%1），录音继续").arg(status), 1);
    QVERIFY(EngineHarness::events(QStringLiteral("startsp")).isEmpty());

    // The refusal ends this recording's recognition only.
    QVERIFY(m_client->stopSpeechRecord());
    m_engine.send({{"action", "onstart"}});
    QVERIFY(start());
    QVERIFY(speakUntil([] { return EngineHarness::events(QStringLiteral("startsp")).size() == 1; }));
    QCOMPARE(m_engine.frames(QStringLiteral("open")).size(), 2);
}

void TestAudioEngineReconnect::droppedConnectionIsRetriedSpacedAndLimited()
{
    // Every connection is accepted and dropped right after its start.
    m_engine.send({{"action", "onstart"}, {"close", true}});
    QVERIFY(start());
    checkRecognitionEnded(QStringLiteral("语音识别连接中断，录音继续"), 1 + kMaxRetries);

    const QList<EngineFrame> opens = m_engine.frames(QStringLiteral("open"));
    const QList<EngineFrame> closes = m_engine.frames(QStringLiteral("close"));
    QSet<QString> tasks;
    for (const EngineFrame &f : m_engine.frames(QStringLiteral("text")))
        tasks << QJsonDocument::fromJson(f.text.toUtf8()).object().value("header").toObject().value("task_id").toString();
    QCOMPARE(tasks.size(), 1 + kMaxRetries);
    // Each retry waits twice as long as the one before (the margin covers
    // the engine noting the close a little after the client saw it).
    for (int retry = 1; retry <= kMaxRetries; ++retry) {
        const qint64 waited = opens.at(retry).ms - closes.at(retry - 1).ms;
        const qint64 delay = qint64(kFirstRetryMs) << (retry - 1);
        QVERIFY2(waited >= delay / 2, qPrintable(QStringLiteral("retry %1 after %2 ms").arg(retry).arg(waited)));
    }
}

void TestAudioEngineReconnect::retryRefusedAtTheDoorIsReported()
{
    QVERIFY(start());
    QVERIFY(speakUntil([] { return EngineHarness::events(QStringLiteral("startsp")).size() == 1; }));
    // The engine comes back wanting another token: the retry is refused
    // before it becomes a connection, and that ends recognition.
    m_engine.send({{"action", "token"}, {"token", "changed"}});
    m_engine.send({{"action", "close"}});
    checkRecognitionEnded(QStringLiteral("无法连接语音识别服务，录音继续"), 1);
    QCOMPARE(m_engine.frames(QStringLiteral("refused")).size(), 1);
    m_engine.send({{"action", "token"}, {"token", "plomvek"}});
}

void TestAudioEngineReconnect::unreachableEngineIsRetriedThenReported_data()
{
    QTest::addColumn<bool>("listening");
    // Connection refused: no engine on that port.
    QTest::newRow("nothing listening") << false;
    // Something takes the connection and drops it before any handshake.
    QTest::newRow("dropped at the door") << true;
}

// The recording's very first connection fails: it is retried like a lost
// one, the page is told once the retry fails too, and the meeting is
// recorded whole all the same.
void TestAudioEngineReconnect::unreachableEngineIsRetriedThenReported()
{
    QFETCH(bool, listening);
    // The failure is known at once: it must not wait for the limit of an
    // engine that stays silent.
    RecordSpeech::setEngineTimings({3000, kFirstRetryMs, kMaxRetries, 60000});
    QTcpServer door;
    int knocks = 0;
    connect(&door, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = door.nextPendingConnection()) {
            ++knocks;
            socket->abort();
            socket->deleteLater();
        }
    });
    QVERIFY(door.listen(QHostAddress::LocalHost));
    const quint16 port = door.serverPort();
    if (!listening)
        door.close();
    m_client->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(port));
    const QString fileName = QStringLiteral("unreachable-%1.wav").arg(listening);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QVERIFY(start(fileName));
    QVERIFY(speakUntil([] { return !recognitionErrors().isEmpty(); }));
    QVERIFY2(sinceStart.elapsed() >= kFirstRetryMs, qPrintable(QString::number(sinceStart.elapsed())));
    speakFor(8 * kFirstRetryMs);
    if (listening)
        QCOMPARE(knocks, 2);
    const QList<SpeechCb> errors = recognitionErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().errorCode, RecordSpeech::kRecognitionError);
    QCOMPARE(errors.first().asrState, kAsrFailed);
    QCOMPARE(errors.first().content, QStringLiteral("无法连接语音识别服务，录音继续"));
    QCOMPARE(m_client->getState(), QAudio::ActiveState);
    QVERIFY(EngineHarness::events(QStringLiteral("audiostop")).isEmpty());

    QVERIFY(m_client->stopSpeechRecord());
    QByteArray captured;
    for (const SpeechCb &cb : EngineHarness::events(QStringLiteral("audiodata")))
        captured += cb.data;
    QVERIFY(!captured.isEmpty());
    QFile wav(m_dir.filePath(fileName));
    QVERIFY(wav.open(QIODevice::ReadOnly));
    QCOMPARE(wav.readAll().mid(44), captured);
}

void TestAudioEngineReconnect::engineThatNeverStartsIsRetriedThenGivenUp_data()
{
    QTest::addColumn<bool>("silentAtTheDoor");
    QTest::addColumn<QString>("content");
    // Accepts the connection and never answers its opening.
    QTest::newRow("silent at the door") << true << QStringLiteral("无法连接语音识别服务，录音继续");
    // Opens the connection and never answers the start of the transcription.
    QTest::newRow("silent after the start") << false << QStringLiteral("语音识别连接中断，录音继续");
}

void TestAudioEngineReconnect::engineThatNeverStartsIsRetriedThenGivenUp()
{
    QFETCH(bool, silentAtTheDoor);
    QFETCH(QString, content);
    constexpr int kConnectLimitMs = 300;
    RecordSpeech::setEngineTimings({3000, kFirstRetryMs, kMaxRetries, kConnectLimitMs});
    QTcpServer door;
    QList<QTcpSocket *> held;
    connect(&door, &QTcpServer::newConnection, this, [&] { held << door.nextPendingConnection(); });
    if (silentAtTheDoor) {
        QVERIFY(door.listen(QHostAddress::LocalHost));
        m_client->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(door.serverPort()));
    } else {
        m_engine.send({{"action", "onstart"}, {"silent", true}});
    }
    QVERIFY(start());
    QVERIFY(speakUntil([] { return !recognitionErrors().isEmpty(); }));
    const QList<SpeechCb> errors = recognitionErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().errorCode, RecordSpeech::kRecognitionError);
    QCOMPARE(errors.first().content, content);
    QVERIFY(EngineHarness::events(QStringLiteral("startsp")).isEmpty());
    // Retried before it was given up; the recording goes on.
    const int connections = silentAtTheDoor ? held.size() : m_engine.frames(QStringLiteral("open")).size();
    QVERIFY2(connections >= 2, qPrintable(QString::number(connections)));
    QCOMPARE(m_client->getState(), QAudio::ActiveState);
    if (!silentAtTheDoor)
        QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), connections);
}

void TestAudioEngineReconnect::sentenceTimesAreOnTheRecordingsTimeline_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<bool>("paused");
    // The engine's times are taken as they come.
    QTest::newRow("one connection") << false << false;
    // The engine counts again from the reconnected stream's first audio,
    // which lies where the recording had got to by then.
    QTest::newRow("after a reconnect") << true << false;
    // A connection lost during a pause comes back when the recording
    // resumes; the pause itself is not in the recording.
    QTest::newRow("dropped while paused") << true << true;
}

void TestAudioEngineReconnect::sentenceTimesAreOnTheRecordingsTimeline()
{
    QFETCH(bool, dropped);
    QFETCH(bool, paused);
    const QString fileName = QStringLiteral("timeline-%1.wav").arg(QTest::currentDataTag()).replace(' ', '-');
    QVERIFY(start(fileName));
    QVERIFY(speakUntil([] { return EngineHarness::events(QStringLiteral("startsp")).size() == 1; }));
    speakFor(5 * kSpeakStepMs);
    if (paused)
        QVERIFY(m_client->pauseSpeechRecord());
    if (dropped) {
        m_engine.send({{"action", "close"}});
        QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 1);
    }
    if (paused)
        QVERIFY(m_client->resumeSpeechRecord());
    if (dropped)
        QVERIFY(speakUntil([] { return EngineHarness::events(QStringLiteral("startsp")).size() == 2; }));
    const int conn = m_engine.frames(QStringLiteral("open")).last().conn;
    QVERIFY(speakUntil([&] { return !m_engine.audio(conn).isEmpty(); }));
    m_engine.sendText(QStringLiteral(R"({"header":{"name":"SentenceEnd","namespace":"SpeechTranscriber",)"
                                     R"("status":20000000},"payload":{"result":"接着说","begin_time":300,"time":900}})"));
    const auto sentences = [] {
        QList<SpeechCb> ends;
        for (const SpeechCb &cb : EngineHarness::events(QStringLiteral("speech"))) {
            if (cb.asrState == kAsrSentenceEnd)
                ends << cb;
        }
        return ends;
    };
    QVERIFY(speakUntil([&] { return !sentences().isEmpty(); }));
    QVERIFY(m_client->stopSpeechRecord());

    QFile wav(m_dir.filePath(fileName));
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray recording = wav.readAll().mid(44);
    const qint64 streamStart = recording.indexOf(m_engine.audio(conn).left(kSpeakStepMs * kBytesPerMs));
    QVERIFY(streamStart >= 0);
    const qint64 offsetMs = dropped ? streamStart / kBytesPerMs : 0;
    if (dropped)
        QVERIFY(offsetMs >= 5 * kSpeakStepMs);
    QCOMPARE(sentences().size(), 1);
    QCOMPARE(sentences().first().startTime, offsetMs + 300);
    QCOMPARE(sentences().first().endTime, offsetMs + 900);
}

QTEST_MAIN(TestAudioEngineReconnect)
#include "tst_audio_engine_reconnect.moc"
