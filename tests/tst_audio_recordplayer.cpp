/*
 * Drives RecordPlayer through its recording and playback paths, with a MicrophonePipe standing in
 * for the capture device. A recording is first written to a ".pcm" file beside the chosen path,
 * and stopping turns it into a WAV file with a header, then announces the path through
 * signal_push_filepath. The slots run in their declared order and share state: m_mic is opened
 * once, m_work holds every file, and m_recorded is set by the first test and read by the playback
 * and removal tests. Other tests cover failed starts, failed writes, the recording time limit and
 * a capture that sends no sound.
 */
#include "FileBytes.h"
#include "Speech/RecordPlayer.h"
#include "FailingFile.h"
#include "MicrophonePipe.h"
#include "TestWorkDir.h"
#include "public/WavHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

// Builds count 16-bit little-endian samples of one value, so the result is 2 × count bytes; for
// example 8000 samples give 16000 bytes, half a second at the 16 kHz rate the header check
// expects.
QByteArray constantSamples(qint16 value, int count)
{
    QByteArray bytes(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(value, bytes.data() + 2 * i);
    return bytes;
}

} // namespace

class TestAudioRecordPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordsExactSamplesWithLevels();
    void playsTheSampleAsAToggle();
    void sharedPathIsRemovedByEitherRecorder();
    void failuresKeepTheSample();
    void failedWriteStopsTheRecording();
    void stopsItselfAtTheLimit();
    void silentCaptureKeepsNoSample_data();
    void silentCaptureKeepsNoSample();

private:
    // Checks that every byte of the chunk went into the microphone pipe.
    void feed(const QByteArray &pcm);

    MicrophonePipe m_mic;
    std::unique_ptr<TestWorkDir> m_work;
    // Empty until recordsExactSamplesWithLevels succeeds; the playback and shared-path tests use
    // it as their input.
    QString m_recorded;
};

void TestAudioRecordPlayer::initTestCase()
{
    // An empty result means the pipe opened; any other text is the reason, and every test in the
    // class is skipped with it.
    const QString missing = m_mic.open();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_work = std::make_unique<TestWorkDir>();
}

void TestAudioRecordPlayer::cleanupTestCase()
{
    m_work.reset();
}

void TestAudioRecordPlayer::feed(const QByteArray &pcm)
{
    QCOMPARE(m_mic.write(pcm), qint64(pcm.size()));
}

void TestAudioRecordPlayer::recordsExactSamplesWithLevels()
{
    RecordPlayer recorder;
    QSignalSpy levels(&recorder, &RecordPlayer::signal_pushLevel);
    QSignalSpy states(&recorder, &RecordPlayer::signal_stateRecordChanged);
    QSignalSpy paths(&recorder, &RecordPlayer::signal_push_filepath);
    const QString wav = m_work->filePath(QStringLiteral("sample.wav"));
    bool wavCompleteWhenAnnounced = false;
    // Runs when the signal is emitted, so the size check proves the WAV was complete before its
    // path was announced: the header plus 48000 sample bytes.
    connect(&recorder, &RecordPlayer::signal_push_filepath, this, [&](const QString &path) {
        wavCompleteWhenAnnounced = QFileInfo(path).size() == WavHeader::Size + 3 * 16000;
    });

    recorder.setAudioFilePath(wav);
    QVERIFY(recorder.startRecord());
    QTRY_COMPARE(recorder.getRecordState(), QAudio::ActiveState);
    QVERIFY(QFile::exists(wav + QStringLiteral(".pcm")));

    // Silence, half of full scale, then the most negative sample.
    const QByteArray pcm = constantSamples(0, 8000) + constantSamples(16384, 8000) + constantSamples(-32768, 8000);
    feed(pcm.left(16000));
    QTRY_VERIFY(!levels.isEmpty());
    feed(pcm.mid(16000, 16000));
    // 16384 / 32767 is about 0.50002, so a level above 0.4 shows the middle chunk has arrived.
    QTRY_VERIFY(levels.last().first().toDouble() > 0.4);
    feed(pcm.mid(32000));
    QTRY_COMPARE(levels.last().first().toDouble(), 1.0);
    // Every byte is in the file before the stop.
    QTRY_COMPARE(QFileInfo(wav + QStringLiteral(".pcm")).size(), qint64(pcm.size()));

    // Stopping writes the WAV from the PCM file and removes the PCM file.
    QVERIFY(recorder.stopRecord());
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().first().toString(), wav);
    QVERIFY(wavCompleteWhenAnnounced);
    QVERIFY(!QFile::exists(wav + QStringLiteral(".pcm")));
    QCOMPARE(recorder.getRecordState(), QAudio::IdleState);
    QVERIFY(std::any_of(states.begin(), states.end(),
                        [](const QList<QVariant> &s) { return s.first().value<QAudio::State>() == QAudio::ActiveState; }));
    QCOMPARE(states.last().first().value<QAudio::State>(), QAudio::StoppedState);

    const QByteArray file = readFile(wav);
    WAVHEARD header;
    QVERIFY(WavHeader::fromBytes(file, &header));
    // The RIFF length is the data plus 36 header bytes, 48036 here.
    QCOMPARE(header.nRiffLength, quint32(pcm.size() + 36));
    QCOMPARE(header.nDataLength, quint32(pcm.size()));
    QCOMPARE(header.nChannleNumber, quint16(1));
    QCOMPARE(header.nSampleRate, quint32(16000));
    // 16000 samples per second × 2 bytes is 32000.
    QCOMPARE(header.nBytesPerSecond, quint32(32000));
    QCOMPARE(header.nBytesPerSample, quint16(2));
    QCOMPARE(header.nBitsPerSample, quint16(16));
    QCOMPARE(QByteArray(header.FmtName, 4), QByteArray("fmt "));
    QCOMPARE(file.mid(WavHeader::Size), pcm);

    QList<double> values;
    for (const QList<QVariant> &l : qAsConst(levels))
        values << l.first().toDouble();
    QCOMPARE(values.first(), 0.0);
    // The middle chunk's level must appear exactly, within rounding.
    QVERIFY(std::any_of(values.begin(), values.end(), [](double v) { return qAbs(v - 16384.0 / 32767) < 1e-9; }));
    // Hands the finished sample to the tests that follow.
    m_recorded = wav;
}

void TestAudioRecordPlayer::playsTheSampleAsAToggle()
{
    QVERIFY(!m_recorded.isEmpty());
    RecordPlayer player;
    QSignalSpy durations(&player, &RecordPlayer::signal_durationPlayChanged);
    QSignalSpy positions(&player, &RecordPlayer::signal_positionPlayChanged);
    player.setAudioFilePath(m_recorded);
    // Before playback starts, pause, resume and stop all refuse.
    QVERIFY(!player.pausePlay());
    QVERIFY(!player.resumePlay());
    QVERIFY(!player.stopPlay());

    QVERIFY(player.startPlay());
    QTRY_COMPARE(player.getPlayState(), QMediaPlayer::PlayingState);
    // 48000 bytes at 32000 bytes per second is 1500 ms.
    QTRY_VERIFY(!durations.isEmpty() && qAbs(durations.last().first().toLongLong() - 1500) <= 50);
    QTRY_VERIFY(!positions.isEmpty());
    // A second startPlay pauses and a third resumes, so the start acts as a toggle.
    QVERIFY(player.startPlay());
    QCOMPARE(player.getPlayState(), QMediaPlayer::PausedState);
    QVERIFY(player.startPlay());
    QCOMPARE(player.getPlayState(), QMediaPlayer::PlayingState);
    QVERIFY(player.pausePlay());
    QVERIFY(player.resumePlay());
    QVERIFY(player.stopPlay());
    QCOMPARE(player.getPlayState(), QMediaPlayer::StoppedState);
}

void TestAudioRecordPlayer::sharedPathIsRemovedByEitherRecorder()
{
    RecordPlayer registration;
    RecordPlayer checkIn;
    const QString wav = m_work->filePath(QStringLiteral("shared.wav"));
    QVERIFY(QFile::copy(m_recorded, wav));
    registration.setAudioFilePath(wav);
    // checkIn never set a path, yet its removeVoice deletes the file set on registration, so the
    // path is shared between instances.
    checkIn.removeVoice();
    QVERIFY(!QFile::exists(wav));

    // With the path cleared, the next recording gets a new file of its own.
    QSignalSpy paths(&registration, &RecordPlayer::signal_push_filepath);
    QSignalSpy levels(&registration, &RecordPlayer::signal_pushLevel);
    QVERIFY(registration.startRecord());
    const QByteArray pcm = constantSamples(1234, 800);
    feed(pcm);
    QTRY_VERIFY(!levels.isEmpty());
    QVERIFY(registration.stopRecord());
    QCOMPARE(paths.size(), 1);
    const QString chosen = paths.first().first().toString();
    // The new file gets 32 hex digits as its name inside the folder shown in the pattern.
    QVERIFY(QRegularExpression(QStringLiteral("/data/canhuiren/[0-9a-f]{32}\\.wav$")).match(chosen).hasMatch());
    QCOMPARE(readFile(chosen).mid(WavHeader::Size), pcm);
    registration.removeVoice();
    QVERIFY(!QFile::exists(chosen));
}

void TestAudioRecordPlayer::failuresKeepTheSample()
{
    RecordPlayer recorder;
    // Stopping with no capture running reports success.
    QVERIFY(recorder.stopRecord()); // no capture: nothing to do

    recorder.setAudioFilePath(m_work->filePath(QStringLiteral("missing/folder/x.wav")));
    // The missing parent folders make the start fail and set the error text, with no recording
    // state left behind.
    QVERIFY(!recorder.startRecord());
    QCOMPARE(recorder.errorString(), QStringLiteral("无法创建录音文件，无法录音"));
    QCOMPARE(recorder.getRecordState(), QAudio::IdleState);
    QVERIFY(!recorder.isRecording());

    // The WAV file cannot be made (a folder is in the way): no path is
    // announced and the PCM file keeps the only copy of the sample.
    const QString wav = m_work->filePath(QStringLiteral("blocked.wav"));
    // A folder at the WAV path makes writing the WAV fail at stop time.
    QVERIFY(QDir().mkpath(wav));
    QSignalSpy paths(&recorder, &RecordPlayer::signal_push_filepath);
    recorder.setAudioFilePath(wav);
    QVERIFY(recorder.startRecord());
    QTRY_COMPARE(recorder.getRecordState(), QAudio::ActiveState);
    const QByteArray pcm = constantSamples(1234, 4000);
    feed(pcm);
    QTRY_COMPARE(QFileInfo(wav + QStringLiteral(".pcm")).size(), qint64(pcm.size()));
    QVERIFY(recorder.stopRecord());
    QCOMPARE(paths.size(), 0);
    // The error names the PCM file that still holds the sample.
    QCOMPARE(recorder.errorString(), QStringLiteral("录音文件无法写入，录到的声音保存在%1.pcm").arg(wav));
    QCOMPARE(readFile(wav + QStringLiteral(".pcm")), pcm);
    QVERIFY(QFileInfo(wav).isDir());
}

void TestAudioRecordPlayer::failedWriteStopsTheRecording()
{
    // The disk fills after 6000 bytes of the sample.
    PcmFile::setFactory([](const QString &path) { return std::make_unique<FailingFile>(path, 6000); });
    // The factory is set back before the result is checked, so a failed start cannot leave failing
    // files for later tests.
    RecordPlayer recorder;
    QSignalSpy errors(&recorder, &RecordPlayer::signal_record_error);
    QSignalSpy paths(&recorder, &RecordPlayer::signal_push_filepath);
    const QString wav = m_work->filePath(QStringLiteral("full.wav"));
    recorder.setAudioFilePath(wav);
    const bool started = recorder.startRecord();
    PcmFile::setFactory(nullptr);
    QVERIFY(started);
    QTRY_COMPARE(recorder.getRecordState(), QAudio::ActiveState);

    const QByteArray pcm = constantSamples(1234, 8000);
    feed(pcm);
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("录音写入失败"));
    // The failed write ends the recording by itself, with exactly one error.
    QCOMPARE(recorder.getRecordState(), QAudio::IdleState);
    // What reached the disk is kept as the sample.
    QCOMPARE(paths.size(), 1);
    // Only the 6000 bytes that reached the disk become the sample, and the PCM file is removed.
    QCOMPARE(readFile(wav).mid(WavHeader::Size), pcm.left(6000));
    QVERIFY(!QFile::exists(wav + QStringLiteral(".pcm")));
}

void TestAudioRecordPlayer::stopsItselfAtTheLimit()
{
    constexpr qint64 kLimitMs = 1500;
    RecordPlayer recorder;
    recorder.setRecordMaxTime(kLimitMs);
    QList<qint64> remaining;
    bool fileReadyAtLastTick = false;
    // Collects each remaining-time tick; at the tick of zero or less the recorder must already be
    // idle, which means the file has been written.
    connect(&recorder, &RecordPlayer::signal_record_wait, this, [&](qint64 ms) {
        remaining << ms;
        if (ms <= 0)
            fileReadyAtLastTick = recorder.getRecordState() == QAudio::IdleState;
    });
    QSignalSpy paths(&recorder, &RecordPlayer::signal_push_filepath);
    recorder.setAudioFilePath(m_work->filePath(QStringLiteral("long.wav")));
    QVERIFY(recorder.startRecord());
    feed(constantSamples(1234, 800));
    QTRY_VERIFY_WITH_TIMEOUT(!remaining.isEmpty() && remaining.last() <= 0, 10000);
    QCOMPARE(paths.size(), 1);
    QVERIFY(fileReadyAtLastTick);
    QVERIFY(QFile::exists(m_work->filePath(QStringLiteral("long.wav"))));
    // The first tick falls within the limit, the ticks never increase, and exactly one of them is
    // zero or less.
    QVERIFY(remaining.first() < kLimitMs && remaining.first() > 0);
    QVERIFY(std::is_sorted(remaining.rbegin(), remaining.rend()));
    QTest::qWait(500); // no tick may follow the stop
    QVERIFY(remaining.last() <= 0);
    QCOMPARE(std::count_if(remaining.begin(), remaining.end(), [](qint64 v) { return v <= 0; }), 1);
}

// A microphone that opens but sends nothing (the pipe without sound, as a
// sound server without an input): the recording ends, by the user or at the
// limit, with no sample at all, and says why.
void TestAudioRecordPlayer::silentCaptureKeepsNoSample_data()
{
    QTest::addColumn<bool>("atTheLimit");
    QTest::newRow("stopped") << false;
    QTest::newRow("at the limit") << true;
}

void TestAudioRecordPlayer::silentCaptureKeepsNoSample()
{
    QFETCH(bool, atTheLimit);
    RecordPlayer recorder;
    // A short limit keeps the "at the limit" row quick.
    recorder.setRecordMaxTime(600);
    QSignalSpy paths(&recorder, &RecordPlayer::signal_push_filepath);
    QSignalSpy remaining(&recorder, &RecordPlayer::signal_record_wait);
    const QString wav = m_work->filePath(QStringLiteral("silent.wav"));
    recorder.setAudioFilePath(wav);
    QVERIFY(recorder.startRecord());
    // No error is reported at the start even though no sound will come.
    QCOMPARE(recorder.errorString(), QString());
    QTRY_VERIFY(!remaining.isEmpty());
    if (atTheLimit)
        QTRY_VERIFY_WITH_TIMEOUT(remaining.last().first().toLongLong() <= 0, 10000);
    else
        QVERIFY(recorder.stopRecord());

    QVERIFY(!recorder.isRecording());
    QCOMPARE(recorder.errorString(), QStringLiteral("没有录到声音，录音未保存。请检查麦克风后重新录制"));
    QCOMPARE(paths.size(), 0);
    QVERIFY(!QFile::exists(wav));
    QVERIFY(!QFile::exists(wav + QStringLiteral(".pcm")));
    // The stop the page makes after the limit changes nothing.
    QVERIFY(recorder.stopRecord());
    QCOMPARE(recorder.errorString(), QStringLiteral("没有录到声音，录音未保存。请检查麦克风后重新录制"));
}

QTEST_MAIN(TestAudioRecordPlayer)
#include "tst_audio_recordplayer.moc"
