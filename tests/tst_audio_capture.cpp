// Live capture through the real sound server: exact microphone bytes come in
// through a pipe source, go to the stand-in engine and into the recording.
#include "Speech/RecordSpeech.h"
#include "CaptureProbe.h"
#include "FailingFile.h"
#include "public/WavHeader.h"
#include "MicrophonePipe.h"
#include "TestWorkDir.h"
#include "tst_speech_support.h"

#include <QAudioInput>
#include <QDir>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// Bytes per millisecond of 16-bit mono audio at 16000 Hz: 16000 samples × 2 bytes = 32000 bytes a
// second, the byte rate checkWav expects in the header.
constexpr int kBytesPerMs = 32;

// Builds a 440 Hz sine at the 16000 Hz rate, each sample amplitude·sin(…) plus i mod 7, cut to
// qint16; with the default 8000 the largest value is 8006, far inside qint16. For example,
// tone(1000) gives 32000 bytes, or 16000 samples.
QByteArray tone(int ms, int amplitude = 8000)
{
    QByteArray pcm(ms * kBytesPerMs, '\0');
    // The samples are written in place over the zeroed buffer, two bytes each, so the loop runs
    // over half the byte count.
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < pcm.size() / 2; ++i)
        samples[i] = qint16(amplitude * std::sin(2 * M_PI * 440 * i / 16000.0) + (i % 7));
    return pcm;
}

// All-zero audio at the same rate; silence(800) is 25600 bytes.
QByteArray silence(int ms)
{
    return QByteArray(ms * kBytesPerMs, '\0');
}

// Sums the data of every "audiodata" event the harness has seen, that is all the audio the client
// has passed to its callback so far; the tests compare it before and after a write to tell when
// capture has caught up.
qint64 capturedBytes()
{
    qint64 total = 0;
    for (const SpeechCb &cb : EngineHarness::events(QStringLiteral("audiodata")))
        total += cb.data.size();
    return total;
}

// Reads a little-endian 32-bit field at a byte offset, so the WAV header checks do not depend on
// the host's byte order.
quint32 le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

// Each test gets its own client from m_engine in init and hands it back in cleanup, while the work
// folder, engine harness and pipe microphone stay open for the whole run.
class TestAudioCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordsExactBytes();
    void pausedAudioIsLeftOut();
    void stopKeepsWhatTheCaptureHolds();
    void reconnectsWhileCapturing();
    void stopRightAfterStart_data();
    void stopRightAfterStart();
    void startWithoutFileFailsAndRetries();
    void unwritableWavKeepsPcm();
    void failedWriteEndsTheRecording();
    void recordingEndsWhereItsFileIsFull_data();
    void recordingEndsWhereItsFileIsFull();
    void refusedEngineIsNotRetried();

private:
    void feed(const QByteArray &pcm);
    bool startAndConnect(const QString &wavPath);
    void checkWav(const QString &path, const QByteArray &pcm);

    TestWorkDir m_dir;
    EngineHarness m_engine;
    MicrophonePipe m_mic;
    // Set by init and released by cleanup; null outside a test.
    RecordSpeech *m_client = nullptr;
};

// A non-empty message from open() means the pipe microphone could not be set up, and the whole
// case is skipped rather than failed.
void TestAudioCapture::initTestCase()
{
    const QString missing = m_mic.open();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(m_engine.isReady());
    // The data folder must exist for the default-path row of stopRightAfterStart, which looks for
    // the new file there.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("data"))));
}

void TestAudioCapture::init()
{
    m_client = m_engine.newClient();
}

void TestAudioCapture::cleanup()
{
    // Checked here so that a test leaving its client unreleased fails at its own end.
    QVERIFY(m_engine.release(m_client));
}

// Writes the audio and waits until exactly that many more bytes have come back as audiodata
// events; the target is taken before the write, so audio captured earlier counts toward it.
void TestAudioCapture::feed(const QByteArray &pcm)
{
    const qint64 expected = capturedBytes() + pcm.size();
    QCOMPARE(m_mic.write(pcm), qint64(pcm.size()));
    QTRY_COMPARE(capturedBytes(), expected);
}

// The device and path are set before initRecord and the start. False means the start was refused,
// or no "startsp" event came within qWaitFor's default time.
bool TestAudioCapture::startAndConnect(const QString &wavPath)
{
    m_client->setAudioDeviceInfo(QAudioDeviceInfo::defaultInputDevice());
    m_client->setAudioFilePath(wavPath);
    m_client->initRecord();
    if (!m_client->startSpeechRecord())
        return false;
    // Audio read before the connection is open never reaches the engine, so
    // the tests speak only once it is.
    return QTest::qWaitFor([] { return EngineHarness::events(QStringLiteral("startsp")).size() == 1; });
}

// The file must be exactly a 44-byte header plus the audio. For 1800 ms (57600 bytes) that is a
// 57644-byte file, a RIFF size of 57636 and a data size of 57600.
void TestAudioCapture::checkWav(const QString &path, const QByteArray &pcm)
{
    QFile wav(path);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    QCOMPARE(bytes.size(), 44 + pcm.size());
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    QCOMPARE(le32(bytes, 4), quint32(pcm.size() + 36));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // A format chunk of 16 bytes, the plain PCM form.
    QCOMPARE(le32(bytes, 16), 16u);
    QCOMPARE(bytes.mid(20, 4), QByteArray::fromHex("01000100")); // PCM, one channel
    QCOMPARE(le32(bytes, 24), 16000u);
    // Byte rate 16000 samples × 2 bytes = 32000, matching kBytesPerMs.
    QCOMPARE(le32(bytes, 28), 32000u);
    QCOMPARE(bytes.mid(32, 4), QByteArray::fromHex("02001000")); // block align 2, 16 bits
    QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
    QCOMPARE(le32(bytes, 40), quint32(pcm.size()));
    QVERIFY(bytes.mid(44) == pcm);
    // After a finished recording, the side file holding raw audio beside the WAV must be gone.
    QVERIFY(!QFile::exists(path + QStringLiteral(".pcm")));
}

void TestAudioCapture::recordsExactBytes()
{
    const QString wavPath = m_dir.filePath(QStringLiteral("meeting.wav"));
    // The expected sentence text at 158 carries the replacement word, which shows the list is
    // applied to what the engine reports.
    m_client->setReplaceWordArray(QJsonDocument::fromJson(R"([{"VoiceWord":"第1句","ReplaceWord":"首句"}])").array());
    QVERIFY(startAndConnect(wavPath));
    // The start report names the file the recording goes to.
    QCOMPARE(EngineHarness::events(QStringLiteral("audiostart")).first().content,
             QStringLiteral("Recording to ") + wavPath);

    // 1000 ms of tone and 800 ms of silence, 57600 bytes; the sentence expected below spans only
    // the tone, 0 to 1000 ms.
    const QByteArray pcm = tone(1000) + silence(800);
    feed(pcm);
    QVERIFY(m_client->isRecording());
    // The conditional yields 0 while no speech event exists yet, so last() is never called on an
    // empty list during the retries.
    QTRY_COMPARE(EngineHarness::events(QStringLiteral("speech")).isEmpty() ? 0
                                                                              : int(EngineHarness::events("speech").last().asrState),
                 int(kAsrSentenceEnd));
    const SpeechCb sentence = EngineHarness::events(QStringLiteral("speech")).last();
    QCOMPARE(sentence.content, QStringLiteral("首句 时长1000ms"));
    QCOMPARE(sentence.startTime, qint64(0));
    QCOMPARE(sentence.endTime, qint64(1000));
    // Before the sentence end, the first speech event is a sentence change.
    QVERIFY(EngineHarness::events(QStringLiteral("speech")).first().asrState == kAsrSentenceChange);

    // Taken before the stop so that the stop message's ids can be compared with the start's.
    const QJsonObject start = m_engine.lastText(QStringLiteral("StartTranscription")).value("header").toObject();
    QVERIFY(m_client->stopSpeechRecord());
    // The stop's report is the last event the client gives.
    QCOMPARE(EngineHarness::events().last().backType, QStringLiteral("audiostop"));
    QCOMPARE(m_client->getState(), QAudio::IdleState);
    checkWav(wavPath, pcm);

    // Waits until the engine has seen the connection close, so the frame list below is complete.
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 1);
    const QList<EngineFrame> frames = m_engine.frames();
    // Everything fed arrived on the first connection, byte for byte and in order.
    QCOMPARE(m_engine.audio(frames.first().conn), pcm);
    // 1000 is the WebSocket normal closure code.
    QCOMPARE(frames.last().code, 1000);
    // The frame just before the close is the stop message.
    const QJsonObject stop = QJsonDocument::fromJson(frames.at(frames.size() - 2).text.toUtf8()).object();
    QCOMPARE(stop.value("header").toObject().value("name").toString(), QStringLiteral("StopTranscription"));
    QCOMPARE(stop.value("header").toObject().value("message_id"), start.value("message_id"));
    QCOMPARE(stop.value("header").toObject().value("task_id"), start.value("task_id"));
}

void TestAudioCapture::pausedAudioIsLeftOut()
{
    const QString wavPath = m_dir.filePath(QStringLiteral("paused.wav"));
    // The client reports the pause at once and is no longer recording, as checked below.
    QVERIFY(startAndConnect(wavPath));
    const QByteArray before = tone(500);
    feed(before);

    QVERIFY(m_client->pauseSpeechRecord());
    QVERIFY(m_client->isPaused());
    QVERIFY(!m_client->isRecording());
    // Neither the reconnect status nor the engine closing reconnects a paused
    // recording.
    m_engine.send({{"action", "status"}, {"status", 40000004}});
    m_engine.send({{"action", "close"}});
    // The engine closes its side; the count of "open" frames below shows the client did not
    // reconnect while paused.
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 1);
    // Nothing is captured while paused: what the microphone says meanwhile
    // stays in the pipe until capture resumes.
    const QByteArray duringPause = tone(300, 3000);
    // Written straight to the pipe and not through feed, because nothing is expected to arrive
    // while paused.
    QCOMPARE(m_mic.write(duringPause), qint64(duringPause.size()));
    QTest::qWait(400);
    // After 400 ms the captured total still equals what was fed before the pause.
    QCOMPARE(capturedBytes(), qint64(before.size()));
    QCOMPARE(m_engine.frames(QStringLiteral("open")).size(), 1);

    QVERIFY(m_client->resumeSpeechRecord());
    // On resume the audio left in the pipe is read, so the total grows by exactly the paused part.
    QTRY_COMPARE(capturedBytes(), qint64(before.size() + duringPause.size()));
    const QByteArray after = tone(400, 5000);
    feed(after);
    QVERIFY(m_client->stopSpeechRecord());
    // The recording holds all three parts, in the order they were spoken.
    checkWav(wavPath, before + duringPause + after);
    // Collects every audio event other than audiodata as "type:content", one entry per event.
    QStringList kinds;
    for (const SpeechCb &cb : EngineHarness::events()) {
        if (cb.backType.startsWith(QLatin1String("audio")) && cb.backType != QLatin1String("audiodata"))
            kinds << cb.backType + QLatin1Char(':') + cb.content;
    }
    // Exactly one start, pause, resume and stop report, in that order, with the strings the client
    // sends.
    QCOMPARE(kinds, (QStringList{"audiostart:Recording to " + wavPath, "audiopause:Paused",
                                 "audioremuse:Recording to " + wavPath, "audiostop:Stopped"}));
}

// The capture hands its audio over a period at a time, so at a stop it may
// hold audio that arrived after its last handing-over. That audio is the
// recording's end: it goes into the WAV file, to the engine ahead of the
// stop message and to the monitor ahead of the stop's report.
void TestAudioCapture::stopKeepsWhatTheCaptureHolds()
{
    const QString wavPath = m_dir.filePath(QStringLiteral("held.wav"));
    QVERIFY(startAndConnect(wavPath));
    const QByteArray before = tone(300);
    feed(before);
    // A second reader on the same default input device, which shows independently what reached the
    // device.
    CaptureProbe probe(QAudioDeviceInfo::defaultInputDevice());
    QVERIFY(probe.open());

    // From the write to the stop no event is handled, so the recorder does
    // not read: once the probe has received what the microphone said, the
    // recorder's capture holds it too, but for at most its last piece, which
    // the margin stands for.
    const QByteArray last = tone(100, 3000);
    const QByteArray margin = tone(300, 6000);
    // 300 ms is 9600 bytes, so this holds only if the probe's piece is at most 4800 bytes.
    QVERIFY(margin.size() >= 2 * probe.pieceBytes());
    const QByteArray spoken = before + last + margin;
    QCOMPARE(m_mic.write(last + margin), qint64(last.size() + margin.size()));
    // Waits up to 10 s for the probe to receive all of last and margin.
    QVERIFY(probe.waitFor(last.size() + margin.size(), 10000));
    QVERIFY(m_client->stopSpeechRecord());
    // The probe got exactly what was written, neither more nor less.
    QVERIFY(probe.received() == last + margin);

    // The monitor got it before the stop's report, and nothing after it.
    QByteArray monitored;
    // -1 means no such event has been found yet.
    int lastData = -1;
    int stopped = -1;
    const QList<SpeechCb> events = EngineHarness::events();
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i).backType == QLatin1String("audiodata")) {
            monitored += events.at(i).data;
            lastData = i;
        } else if (events.at(i).backType == QLatin1String("audiostop")) {
            stopped = i;
        }
    }
    // At least one data event came before the stop's report, and none after it.
    QVERIFY(lastData >= 0 && stopped > lastData);
    // The monitor must have at least the fed part and the last tone (9600 + 3200 = 12800 bytes);
    // only the margin may be cut short. The message gives both counts.
    QVERIFY2(monitored.size() >= before.size() + last.size(),
             qPrintable(QStringLiteral("%1 of %2 bytes").arg(monitored.size()).arg(before.size() + last.size())));
    // Whatever was monitored is an unchanged opening part of what was spoken.
    QVERIFY(monitored == spoken.left(monitored.size()));
    // The WAV file holds exactly what the monitor got.
    checkWav(wavPath, monitored);

    // The engine got it ahead of the end of its stream.
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 1);
    const QList<EngineFrame> frames = m_engine.frames();
    // The engine got the same bytes on its only connection.
    QVERIFY(m_engine.audio(frames.first().conn) == monitored);
    // Runs of frames of one kind collapse into a single entry, so many binary frames count as one
    // "binary"; text frames are named by their header name.
    QStringList order;
    for (const EngineFrame &f : frames) {
        const QString kind = f.type == QLatin1String("text")
                                 ? QJsonDocument::fromJson(f.text.toUtf8()).object().value("header").toObject().value("name").toString()
                                 : f.type;
        if (order.value(order.size() - 1) != kind)
            order << kind;
    }
    // Audio came only between the start and stop messages, and the stop came before the close.
    QCOMPARE(order, (QStringList{"open", "StartTranscription", "binary", "StopTranscription", "close"}));
}

void TestAudioCapture::reconnectsWhileCapturing()
{
    QVERIFY(startAndConnect(m_dir.filePath(QStringLiteral("reconnect.wav"))));
    const QByteArray first = tone(200);
    feed(first);
    // The status message makes the client reconnect; the wait is for the second transcription
    // start.
    m_engine.send({{"action", "status"}, {"status", 40000004}});
    QTRY_COMPARE(EngineHarness::events(QStringLiteral("startsp")).size(), 2);
    const QByteArray second = tone(200, 4000);
    feed(second);
    // A close from the engine also brings a reconnect, the third start.
    m_engine.send({{"action", "close"}});
    QTRY_COMPARE(EngineHarness::events(QStringLiteral("startsp")).size(), 3);
    const QByteArray third = tone(200, 2000);
    feed(third);
    QVERIFY(m_client->stopSpeechRecord());
    // All three connections end up closed.
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 3);

    const QList<EngineFrame> opens = m_engine.frames(QStringLiteral("open"));
    QCOMPARE(opens.size(), 3);
    // Each connection carries only the audio fed while it was the current one.
    QCOMPARE(m_engine.audio(opens.at(0).conn), first);
    QCOMPARE(m_engine.audio(opens.at(1).conn), second);
    QCOMPARE(m_engine.audio(opens.at(2).conn), third);
    // Each connection opens its own transcription; the stop names the last.
    QSet<QString> ids;
    QJsonObject lastStart;
    for (const EngineFrame &f : m_engine.frames(QStringLiteral("text"))) {
        const QJsonObject header = QJsonDocument::fromJson(f.text.toUtf8()).object().value("header").toObject();
        if (header.value("name") == QLatin1String("StartTranscription")) {
            ids << header.value("task_id").toString();
            lastStart = header;
        } else {
            // Any text frame that is not a start is the stop, sent only on the third connection
            // with that connection's ids.
            QCOMPARE(f.conn, opens.at(2).conn);
            QCOMPARE(header.value("task_id"), lastStart.value("task_id"));
            QCOMPARE(header.value("message_id"), lastStart.value("message_id"));
        }
    }
    QCOMPARE(ids.size(), 3);
}

void TestAudioCapture::stopRightAfterStart_data()
{
    QTest::addColumn<QString>("wavPath");
    // The empty row has the client choose its own file in data.
    QTest::newRow("given path") << QStringLiteral("short.wav");
    QTest::newRow("default path in data") << QString();
}

void TestAudioCapture::stopRightAfterStart()
{
    QFETCH(QString, wavPath);
    // Snapshot of the data folder, to find the one file the default row adds.
    const QStringList before = QDir(m_dir.filePath("data")).entryList(QDir::Files);
    // An empty path is passed as a null QString, so the client picks the default location.
    m_client->setAudioFilePath(wavPath.isEmpty() ? QString() : m_dir.filePath(wavPath));
    QVERIFY(m_client->startSpeechRecord());
    // Stopped straight after the start, without waiting for the engine connection.
    QVERIFY(m_client->stopSpeechRecord());
    // The stop ends the engine session too while its connection is still
    // opening: no transcription starts after it, nothing stays open.
    QVERIFY(!QTest::qWaitFor([] { return !EngineHarness::events(QStringLiteral("startsp")).isEmpty(); }, 1000));
    // Every connection that opened is closed too; it holds with none as well.
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), m_engine.frames(QStringLiteral("open")).size());
    if (wavPath.isEmpty()) {
        const QStringList after = QDir(m_dir.filePath("data")).entryList(QDir::Files);
        QCOMPARE(after.size(), before.size() + 1);
        for (const QString &name : after) {
            // The one name not present before is the new recording.
            if (!before.contains(name))
                wavPath = QStringLiteral("data/") + name;
        }
        // The default file is 32 lowercase hex digits plus .wav, inside data.
        QVERIFY(QRegularExpression(QStringLiteral("^data/[0-9a-f]{32}\\.wav$")).match(wavPath).hasMatch());
    }
    // With no audio the file is just the 44-byte header with both sizes set for zero data.
    checkWav(m_dir.filePath(wavPath), QByteArray());
}

void TestAudioCapture::startWithoutFileFailsAndRetries()
{
    // The folder does not exist, so the file cannot be created and the start fails.
    m_client->setAudioFilePath(m_dir.filePath(QStringLiteral("missing/folder.wav")));
    QVERIFY(!m_client->startSpeechRecord());
    // The failure produces a single speech event with error 1001 and no other report.
    QCOMPARE(EngineHarness::events().size(), 1);
    QCOMPARE(EngineHarness::events().first().backType, QStringLiteral("speech"));
    QCOMPARE(EngineHarness::events().first().errorCode, 1001);
    QCOMPARE(EngineHarness::events().first().content, QStringLiteral("无法录音"));
    QCOMPARE(m_client->getState(), QAudio::IdleState);
    QTest::qWait(200);
    // After 200 ms the engine has seen no frame: a failed start does not connect.
    QVERIFY(m_engine.frames().isEmpty());

    const QString wavPath = m_dir.filePath(QStringLiteral("retry.wav"));
    // The same client can then record normally.
    QVERIFY(startAndConnect(wavPath));
    const QByteArray pcm = tone(300);
    feed(pcm);
    QVERIFY(m_client->stopSpeechRecord());
    checkWav(wavPath, pcm);
}

void TestAudioCapture::unwritableWavKeepsPcm()
{
    // A folder where the WAV file should go: the PCM file beside it opens,
    // the WAV file cannot.
    const QString wavPath = m_dir.filePath(QStringLiteral("blocked.wav"));
    // Creating a folder at the WAV path makes the WAV file impossible to open, while the side file
    // beside it still opens.
    QVERIFY(QDir().mkpath(wavPath));
    QVERIFY(startAndConnect(wavPath));
    const QByteArray pcm = tone(300);
    feed(pcm);
    // The stop returns false because the WAV file cannot be written.
    QVERIFY(!m_client->stopSpeechRecord());

    QList<SpeechCb> errors;
    for (const SpeechCb &cb : EngineHarness::events(QStringLiteral("speech"))) {
        if (cb.errorCode != 0)
            errors << cb;
    }
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().errorCode, 1001);
    // The one error names the side file, where the audio is kept.
    QVERIFY(errors.first().content.contains(wavPath + QStringLiteral(".pcm")));
    QCOMPARE(EngineHarness::events().last().backType, QStringLiteral("audiostop"));
    QFile kept(wavPath + QStringLiteral(".pcm"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == pcm);
    // The folder in the way is left untouched.
    QVERIFY(QFileInfo(wavPath).isDir());
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 1);
    // The engine session still ends with a stop message.
    QVERIFY(!m_engine.lastText(QStringLiteral("StopTranscription")).isEmpty());
}

void TestAudioCapture::failedWriteEndsTheRecording()
{
    // The disk fills after 8000 bytes of the meeting.
    PcmFile::setFactory([](const QString &path) { return std::make_unique<FailingFile>(path, 8000); });
    const QString wavPath = m_dir.filePath(QStringLiteral("full.wav"));
    const bool started = startAndConnect(wavPath);
    // Reset before the check, so that a failed start does not leave the failing factory set for
    // later tests.
    PcmFile::setFactory(nullptr);
    QVERIFY(started);
    const QByteArray pcm = tone(500);
    // Written directly rather than with feed, because capture stops before all 16000 bytes are
    // taken.
    QCOMPARE(m_mic.write(pcm), qint64(pcm.size()));

    // The recording-error path: capture stops, the page hears 1001 (the
    // engine's answer to the stop may still bring the last sentence after it).
    const auto recordingError = [] {
        for (const SpeechCb &cb : EngineHarness::events()) {
            if (cb.errorCode == 1001)
                return cb;
        }
        return SpeechCb();
    };
    // Capture stops without a call to stopSpeechRecord.
    QTRY_VERIFY(!EngineHarness::events(QStringLiteral("audiostop")).isEmpty());
    QTRY_COMPARE(recordingError().errorCode, 1001);
    const SpeechCb error = recordingError();
    QCOMPARE(error.backType, QStringLiteral("speech"));
    QCOMPARE(error.content, QStringLiteral("录音写入失败，已录下的部分保存在") + wavPath);
    QCOMPARE(m_client->getState(), QAudio::IdleState);
    // What was written is kept as the recording.
    checkWav(wavPath, pcm.left(8000));
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 1);
    // The engine session is ended with a stop message here as well.
    QVERIFY(!m_engine.lastText(QStringLiteral("StopTranscription")).isEmpty());
}

// A meeting recorded for some 37 hours: its WAV file (sparse here) is near
// the 32-bit lengths. Less than a second of room left, the start is refused
// and nothing records; more, the recording ends where the file is full and
// keeps all of it.
void TestAudioCapture::recordingEndsWhereItsFileIsFull_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("full") << qint64(0);
    // 31998 bytes is just under one second at 32000 bytes a second.
    QTest::newRow("room for less than a second") << qint64(31998);
    // 40000 / 32000 = 1.25 s of room.
    QTest::newRow("room for 1.25 s") << qint64(40000);
}

void TestAudioCapture::recordingEndsWhereItsFileIsFull()
{
    QFETCH(qint64, room);
    const QString wavPath = m_dir.filePath(QStringLiteral("long-%1.wav").arg(room));
    // The existing recording is room bytes short of WavHeader::maxDataBytes(44, 2).
    const qint64 held = WavHeader::maxDataBytes(44, 2) - room;
    {
        QFile wav(wavPath);
        QVERIFY(wav.open(QIODevice::WriteOnly));
        // A header that states held data bytes, written as 44 bytes.
        QVERIFY(wav.write(WavHeader::toBytes(WavHeader::make(1, 16000, 16, quint32(held)))) == 44);
        // Extends the file to its full length without writing the audio itself.
        QVERIFY(wav.resize(44 + held));
    }
    m_client->setMeetingName(QStringLiteral("周例会"));
    const QString limit = QStringLiteral("会议“周例会”的录音已达到录音文件的长度上限（约37小时），");
    // 32000 bytes, one second of audio, is the least room that lets a start go ahead.
    if (room < 32000) {
        m_client->setAudioFilePath(wavPath);
        QVERIFY(!m_client->startSpeechRecord());
        QCOMPARE(EngineHarness::events().size(), 1);
        QCOMPARE(EngineHarness::events().first().errorCode, 1001);
        QCOMPARE(EngineHarness::events().first().content, limit + QStringLiteral("未开始录音"));
        QCOMPARE(m_client->getState(), QAudio::IdleState);
        // A refused start creates no side file, leaves the file at its old size and contacts no
        // engine.
        QVERIFY(!QFile::exists(wavPath + QStringLiteral(".pcm")));
        QCOMPARE(QFileInfo(wavPath).size(), 44 + held);
        QVERIFY(m_engine.frames().isEmpty());
        return;
    }
    QVERIFY(startAndConnect(wavPath));
    // 1500 ms is 48000 bytes, more than the 40000 bytes of room, so the file fills partway
    // through.
    const QByteArray pcm = tone(1500);
    QCOMPARE(m_mic.write(pcm), qint64(pcm.size()));
    QTRY_VERIFY(!EngineHarness::events(QStringLiteral("audiostop")).isEmpty());
    QTRY_VERIFY(!EngineHarness::events(QStringLiteral("speech")).isEmpty());
    const SpeechCb said = EngineHarness::events(QStringLiteral("speech")).first();
    QCOMPARE(said.errorCode, 1001);
    QCOMPARE(said.content, limit + QStringLiteral("录音已停止，已录下的部分保存在") + wavPath);
    QCOMPARE(m_client->getState(), QAudio::IdleState);
    QVERIFY(!QFile::exists(wavPath + QStringLiteral(".pcm")));
    QFile wav(wavPath);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    // The file grows by exactly room bytes.
    QCOMPARE(wav.size(), 44 + held + room);
    const QByteArray header = wav.read(44);
    // Both header sizes are updated to cover the old data plus the new.
    QCOMPARE(le32(header, 4), quint32(36 + held + room));
    QCOMPARE(le32(header, 40), quint32(held + room));
    QVERIFY(wav.seek(44 + held));
    // The new part is the first room bytes of what was spoken.
    QVERIFY(wav.readAll() == pcm.left(int(room)));
    wav.close();
    // Removed at once to free the space the large file takes.
    QFile::remove(wavPath);
}

void TestAudioCapture::refusedEngineIsNotRetried()
{
    const QString wavPath = m_dir.filePath(QStringLiteral("refused.wav"));
    QVERIFY(startAndConnect(wavPath));
    const QByteArray first = tone(300);
    feed(first);
    // The engine goes away and refuses the client's token when it comes
    // back: the refusal ends the attempts, capture goes on.
    m_engine.send({{"action", "token"}, {"token", "changed"}});
    m_engine.send({{"action", "close"}});
    QTRY_COMPARE(m_engine.frames(QStringLiteral("refused")).size(), 1);
    const QByteArray second = tone(300, 3000);
    feed(second);
    // After another 300 ms there is still just one refusal and the one original connection.
    QTest::qWait(300);
    QCOMPARE(m_engine.frames(QStringLiteral("refused")).size(), 1);
    QCOMPARE(m_engine.frames(QStringLiteral("open")).size(), 1);
    // m_engine is shared by the tests that follow, so its token is set again here.
    m_engine.send({{"action", "token"}, {"token", "plomvek"}});
    QVERIFY(m_client->stopSpeechRecord());
    // The recording has the audio from before and after the refusal, so capture went on.
    checkWav(wavPath, first + second);
}

QTEST_MAIN(TestAudioCapture)
#include "tst_audio_capture.moc"
