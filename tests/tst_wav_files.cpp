/*
 * Qt Test cases for the WAV code: building and parsing the 44-byte header, writing a file whose
 * lengths are filled in at close, appending a raw PCM file to a recording up to the 32-bit RIFF
 * limit, recovering a leftover PCM file after a crash, keeping recording files owner-only, reading
 * samples and drawing a waveform view. Helpers in the anonymous namespace build formats,
 * little-endian samples and whole WAV images in memory. Every test writes into the one temporary
 * directory m_dir and first removes its own files, because rows reuse the same paths. Each
 * data-driven test pairs a _data method that adds rows with a method that reads them back through
 * QFETCH.
 */
#include "FileBytes.h"
#include "FileModes.h"
#include "LiveSentenceJournal.h"
#include "Speech/PcmFile.h"
#include "Speech/RecordSpeech.h"
#include "Speech/SpeechAudioFormat.h"
#include "WavBytes.h"
#include "public/PcmAppendRecord.h"
#include "public/WavHeader.h"
#include "public/WaveFile.h"
#include "public/WaveFileWriter.h"
#include "public/WaveView.h"

#include <QAudioBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>


namespace {

// Signed little-endian PCM is the only kind the writer takes; writerRefusesUnsuitableInput shows
// that unsigned, big-endian and non-PCM formats are refused.
QAudioFormat pcmFormat(int channels, int rate, int bits)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleSize(bits);
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setSampleType(QAudioFormat::SignedInt);
    f.setByteOrder(QAudioFormat::LittleEndian);
    return f;
}

// Each value becomes two little-endian bytes, so {1, -2} gives the four bytes 01 00 FE FF.
QByteArray samples16(const QVector<qint16> &values)
{
    QByteArray bytes(values.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian<qint16>(values.at(i), bytes.data() + 2 * i);
    return bytes;
}

// The declared data length is passed separately from the data, so rows can build headers that
// claim more or less than the file holds. The sample rate is always 16 kHz.
QByteArray wavFile(int channels, int bits, const QByteArray &data, quint32 claimedLength)
{
    WAVHEARD h = WavHeader::make(channels, 16000, bits, claimedLength);
    return WavHeader::toBytes(h) + data;
}

// A mono 16-bit recording whose header declares exactly the bytes that follow it.
QByteArray meetingWav(const QByteArray &data)
{
    return wavFile(1, 16, data, quint32(data.size()));
}

// The file of a recorder, telling the mode its file has the moment it is
// open, before a byte can be written.
class ModeAtOpen : public QFile
{
public:
    ModeAtOpen(const QString &path, int *mode) : QFile(path), m_mode(mode) {}
    // The mode is read just after QFile::open returns, so the test sees the permissions the file
    // was created with before any byte is written. The mode is stored even when the open failed.
    bool open(OpenMode flags) override
    {
        const bool opened = QFile::open(flags);
        *m_mode = modeOf(fileName());
        return opened;
    }

private:
    // Points into the test's stack; it must outlive every open of this file.
    int *m_mode;
};

// The file is opened ReadWrite because setFileTime acts on an open file. Recovery rows use this to
// set the times of the recording and the PCM file apart.
bool setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

// m_dir is created once for the whole run and holds every file the tests write.
class TestWavFiles : public QObject
{
    Q_OBJECT

private slots:
    void headerRoundTrip();
    void writerFillsLengthsAtClose();
    void writerRefusesUnsuitableInput();
    void appendContinuesTheRecording_data();
    void appendContinuesTheRecording();
    void appendRefusesAnotherFormat();
    void appendStopsAtTheRiffLimit_data();
    void appendStopsAtTheRiffLimit();
    void recoveryTakesAudioInOnce_data();
    void recoveryTakesAudioInOnce();
    void recordingFilesAreOwnerOnly_data();
    void recordingFilesAreOwnerOnly();
    void readerTakesMonoAndLeftChannel_data();
    void readerTakesMonoAndLeftChannel();
    void readerSurvivesBadFiles_data();
    void readerSurvivesBadFiles();
    void readerOnItsOwnThread();
    void viewDrawsColumns_data();
    void viewDrawsColumns();

private:
    QTemporaryDir m_dir;
};

// 320000 data bytes give a RIFF size of 320036 (the data plus the 36 header bytes after the size
// field), a byte rate of 32000 (16000 × 1 channel × 2 bytes) and a block align of 2. fromBytes
// refuses a header one byte short and 44 bytes with no RIFF tags.
void TestWavFiles::headerRoundTrip()
{
    const QByteArray bytes = WavHeader::toBytes(WavHeader::make(pcmFormat(1, 16000, 16), 320000));
    QCOMPARE(bytes.size(), 44);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(320036));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 28), quint32(32000));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 32), quint16(2));
    QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
    WAVHEARD back;
    QVERIFY(WavHeader::fromBytes(bytes, &back));
    QCOMPARE(back.nDataLength, quint32(320000));
    QVERIFY(!WavHeader::fromBytes(bytes.left(43), &back));
    QVERIFY(!WavHeader::fromBytes(QByteArray(44, 'x'), &back));
}

void TestWavFiles::writerFillsLengthsAtClose()
{
    const QString path = m_dir.filePath(QStringLiteral("written.wav"));
    const QAudioFormat format = pcmFormat(1, 16000, 16);
    const QByteArray first = samples16({1, -2, 3, -4});
    const QByteArray second = samples16({32767, -32768});
    {
        // Scoped so the writer is gone before the file is read back.
        WaveFileWriter writer;
        QVERIFY(writer.open(path, format));
        // A second open on an open writer fails and leaves the first file open.
        QVERIFY(!writer.open(path, format)); // already open
        QVERIFY(writer.write(first));
        QVERIFY(writer.write(QAudioBuffer(second, format)));
        // A buffer in another format is refused and writes nothing, so the data stays at 12 bytes:
        // four samples, then two, two bytes each.
        QVERIFY(!writer.write(QAudioBuffer(second, pcmFormat(2, 16000, 16))));
        QVERIFY(writer.close());
        // Closing twice returns false the second time.
        QVERIFY(!writer.close());
    }
    // After close the header declares the 12 bytes written, so the file equals a fresh header
    // followed by both blocks.
    const QByteArray bytes = readFile(path);
    QCOMPARE(bytes, WavHeader::toBytes(WavHeader::make(format, 12)) + first + second);

    // The destructor closes a file left open.
    const QString path2 = m_dir.filePath(QStringLiteral("destructed.wav"));
    {
        WaveFileWriter writer;
        QVERIFY(writer.open(path2, format));
        QVERIFY(writer.write(first));
    }
    QCOMPARE(readFile(path2), WavHeader::toBytes(WavHeader::make(format, 8)) + first);
}

// The recording so far, the PCM file to append, and the WAV file expected.
void TestWavFiles::appendContinuesTheRecording_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("pcm");
    QTest::addColumn<QByteArray>("after");
    const QByteArray a = samples16({1, 2, 3, 4});
    const QByteArray b = samples16({-5, -6, -7});
    const QByteArray stale = samples16({9, 9});
    QTest::newRow("no recording yet") << QByteArray() << b << wavFile(1, 16, b, quint32(b.size()));
    QTest::newRow("after a whole recording") << wavFile(1, 16, a, quint32(a.size())) << b
                                             << wavFile(1, 16, a + b, quint32(a.size() + b.size()));
    // An append cut short left bytes past the declared length; they are
    // written again, whether the new audio is longer or shorter.
    QTest::newRow("after an append cut short")
        << wavFile(1, 16, a + stale, quint32(a.size())) << b << wavFile(1, 16, a + b, quint32(a.size() + b.size()));
    QTest::newRow("after a longer cut-short append")
        << wavFile(1, 16, a + stale + stale + stale, quint32(a.size())) << b
        << wavFile(1, 16, a + b, quint32(a.size() + b.size()));
    // The odd trailing byte is dropped, so only whole 16-bit samples are appended.
    QTest::newRow("half a sample left by a crash")
        << wavFile(1, 16, a, quint32(a.size())) << b + QByteArray(1, '\x7f')
        << wavFile(1, 16, a + b, quint32(a.size() + b.size()));
    // A header cut short (lengths never written) holds what the file holds.
    QTest::newRow("lengths never written")
        << wavFile(1, 16, a, 0xFFFFFFFF) << b << wavFile(1, 16, a + b, quint32(a.size() + b.size()));
    // The header is cut to its first 36 bytes, up to the end of the fmt chunk, and a 12-byte LIST
    // chunk holding "INFO" follows it. The data chunk therefore starts at 48, and the samples at
    // 56 instead of 44.
    QByteArray listed = WavHeader::toBytes(WavHeader::make(1, 16000, 16, 0)).left(36);
    listed += QByteArray("LIST") + QByteArray::fromHex("04000000") + "INFO";
    QByteArray listedAfter = listed;
    // The RIFF size is the file size less 8. With listed at 48 bytes, an 8-byte data chunk head
    // and 8 + 6 sample bytes, it is 48 + 8 + 14 - 8 = 62 after the append. The next line gives 56
    // for before it.
    qToLittleEndian<quint32>(quint32(listed.size() + 8 + a.size() + b.size() - 8), listedAfter.data() + 4);
    qToLittleEndian<quint32>(quint32(listed.size() + 8 + a.size() - 8), listed.data() + 4);
    QByteArray dataHead("data\0\0\0\0", 8);
    qToLittleEndian<quint32>(quint32(a.size()), dataHead.data() + 4);
    QByteArray dataHeadAfter = dataHead;
    qToLittleEndian<quint32>(quint32(a.size() + b.size()), dataHeadAfter.data() + 4);
    QTest::newRow("chunks before the samples") << listed + dataHead + a << b << listedAfter + dataHeadAfter + a + b;
}

// continuableBytes is the data the existing recording is taken to hold. It is 8 (four samples) for
// every row with a recording, including the header that claims 0xFFFFFFFF and the one with a LIST
// chunk, and 0 when there is no file.
void TestWavFiles::appendContinuesTheRecording()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, pcm);
    QFETCH(QByteArray, after);
    const QString wav = m_dir.filePath(QStringLiteral("append.wav"));
    // Rows share this path; "no recording yet" needs the file to be absent.
    QFile::remove(wav);
    if (!before.isEmpty())
        QVERIFY(writeFile(wav, before));
    QVERIFY(writeFile(wav + ".pcm", pcm));
    const QAudioFormat format = pcmFormat(1, 16000, 16);
    QCOMPARE(WavHeader::continuableBytes(wav, format), qint64(before.isEmpty() ? 0 : 8));
    QString error;
    QVERIFY2(WavHeader::appendPcm(wav + ".pcm", wav, format, &error), qPrintable(error));
    QCOMPARE(readFile(wav), after);
    // appendPcm leaves the PCM file in place; removing it is the caller's job.
    QCOMPARE(readFile(wav + ".pcm"), pcm);
}

// Appending mono to a stereo recording gives -1 from continuableBytes. appendPcm fails with an
// error, and both files stay byte for byte as they were.
void TestWavFiles::appendRefusesAnotherFormat()
{
    const QString wav = m_dir.filePath(QStringLiteral("stereo.wav"));
    const QByteArray stereo = wavFile(2, 16, samples16({1, 2, 3, 4}), 8);
    QVERIFY(writeFile(wav, stereo));
    QVERIFY(writeFile(wav + ".pcm", samples16({5, 6})));
    const QAudioFormat mono = pcmFormat(1, 16000, 16);
    QCOMPARE(WavHeader::continuableBytes(wav, mono), qint64(-1));
    QString error;
    QVERIFY(!WavHeader::appendPcm(wav + ".pcm", wav, mono, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(wav), stereo);
    QCOMPARE(readFile(wav + ".pcm"), samples16({5, 6}));
}

// A recording near the 32-bit lengths of a WAV file, made sparse (its
// samples cost no disk): "under" bytes of room are left behind its samples,
// which begin after the standard header or after a LIST chunk. Each append
// must fit whole or be refused, leaving the recording and the PCM file as
// they were.
void TestWavFiles::appendStopsAtTheRiffLimit_data()
{
    QTest::addColumn<QString>("layout"); // "none", "plain" or "listed"
    QTest::addColumn<qint64>("under");
    QTest::addColumn<QList<qint64>>("appends");
    QTest::addColumn<QList<bool>>("accepted");
    // With no room left, even a single 2-byte sample is refused.
    QTest::newRow("exactly at the limit") << "plain" << qint64(0) << QList<qint64>{2} << QList<bool>{false};
    // 6 bytes fit exactly and leave none, so the next 2 bytes are refused.
    QTest::newRow("a few bytes under") << "plain" << qint64(6) << QList<qint64>{6, 2} << QList<bool>{true, false};
    // 6 bytes are more than the 4 left, so that append is refused whole; the 4 bytes after it
    // still fit.
    QTest::newRow("a few bytes too many") << "plain" << qint64(4) << QList<qint64>{6, 4}
                                          << QList<bool>{false, true};
    // 2 s, then 0.1 s that would cross the limit.
    QTest::newRow("an append crossing it") << "plain" << qint64(65000) << QList<qint64>{64000, 3200}
                                           << QList<bool>{true, false};
    // A chunk before the samples leaves less room than the standard header.
    QTest::newRow("LIST chunk, at its limit") << "listed" << qint64(0) << QList<qint64>{2} << QList<bool>{false};
    // With 10 bytes left, 8 are accepted, 2 remain and the append of 4 is refused.
    QTest::newRow("LIST chunk, crossing it") << "listed" << qint64(10) << QList<qint64>{8, 4}
                                             << QList<bool>{true, false};
    // With no file, the room is maxDataBytes(44, 2) itself. An append 2 bytes over it is refused,
    // and no recording is created.
    QTest::newRow("no recording, more than a file holds")
        << "none" << WavHeader::maxDataBytes(44, 2) << QList<qint64>{WavHeader::maxDataBytes(44, 2) + 2}
        << QList<bool>{false};
}

void TestWavFiles::appendStopsAtTheRiffLimit()
{
    QFETCH(QString, layout);
    QFETCH(qint64, under);
    QFETCH(QList<qint64>, appends);
    QFETCH(QList<bool>, accepted);
    const QAudioFormat format = pcmFormat(1, 16000, 16);
    const QString wav = m_dir.filePath(QStringLiteral("limit.wav"));
    const QString pcm = wav + ".pcm";
    QFile::remove(wav);

    // The last samples already recorded, to see that nothing overwrites them.
    const QByteArray lastSamples("\x11\x22\x33\x44", 4);
    // These are the 36 bytes up to the end of the fmt chunk. The data chunk head is added below,
    // so dataOffset is 44 for a plain file, and 44 plus the LIST chunk's size when listed.
    QByteArray head = wavFile(1, 16, QByteArray(), 0).left(36);
    if (layout == QLatin1String("listed"))
        head += wavChunk("LIST", "INFO");
    const qint64 dataOffset = head.size() + 8;
    // The data length is chosen so that roomLeft comes out at exactly under, as checked below.
    const qint64 data = WavHeader::maxDataBytes(dataOffset, 2) - under;
    if (layout != QLatin1String("none")) {
        QFile file(wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The RIFF size field holds the total file size less its first 8 bytes.
        qToLittleEndian<quint32>(quint32(dataOffset + data - 8), head.data() + 4);
        QVERIFY(file.write(head + "data" + le32(quint32(data))) == dataOffset);
        // resize writes no sample bytes, so a file close to 4 GB takes almost no disk.
        QVERIFY(file.resize(dataOffset + data));
        // Marks the last 4 bytes of audio, so any overwrite of the recorded end shows.
        QVERIFY(file.seek(dataOffset + data - lastSamples.size()) && file.write(lastSamples) == 4);
    }
    QCOMPARE(WavHeader::roomLeft(wav, format), under);

    QByteArray added;
    // held follows the data length the header must declare after each accepted append.
    qint64 held = layout == QLatin1String("none") ? 0 : data;
    for (int i = 0; i < appends.size(); ++i) {
        QFile::remove(pcm);
        QFile file(pcm);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the first megabyte of each PCM file is written, filled with 'a', 'b', ... by append
        // number; resize adds the rest as a hole.
        const QByteArray bytes(int(qMin<qint64>(appends.at(i), 1 << 20)), char('a' + i));
        QVERIFY(file.write(bytes) == bytes.size() && file.resize(appends.at(i))); // sparse past 1 MB
        file.close();
        QString error;
        QCOMPARE(WavHeader::appendPcm(pcm, wav, format, &error), accepted.at(i));
        // An error is set exactly when the append is refused.
        QCOMPARE(error.isEmpty(), accepted.at(i));
        // The PCM file stays, at the same size, whether the append was accepted or refused.
        QCOMPARE(QFileInfo(pcm).size(), appends.at(i));
        if (accepted.at(i)) {
            added += bytes;
            held += appends.at(i);
        }
    }

    if (layout == QLatin1String("none")) {
        // A refused append with no recording creates no recording.
        QVERIFY(!QFile::exists(wav));
        return;
    }
    QFile file(wav);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), dataOffset + held);
    const QByteArray start = file.read(dataOffset);
    QCOMPARE(qFromLittleEndian<quint32>(start.constData() + 4), quint32(dataOffset + held - 8));
    // The data chunk's size field is the last 4 bytes before the samples.
    QCOMPARE(qFromLittleEndian<quint32>(start.constData() + dataOffset - 4), quint32(held));
    QVERIFY(file.seek(dataOffset + data - lastSamples.size()));
    // Reading from 4 bytes before the old end shows the marked samples untouched, followed by each
    // accepted append in order.
    QCOMPARE(file.readAll(), lastSamples + added);
    file.close();
    QFile::remove(wav);
    QFile::remove(pcm);
}

// A PCM file left beside a meeting's recording when it opens, and what
// became of its append before the program ended: none began (a crash while
// recording), it completed and only the PCM file's removal was lost, or it
// was cut short (a crash, a power loss, a full disk) after its audio went
// past the declared end or before any did. Audio the header does not hold
// is taken in, once; what the header holds is not taken in again. Neither
// silence that repeats the recording's last bytes nor the files' times
// (a clock set back) change that. Where the header holds neither the state
// before the append nor its end, the PCM file stays whole and is reported.
void TestWavFiles::recoveryTakesAudioInOnce_data()
{
    QTest::addColumn<QByteArray>("before"); // the recording before; empty: none yet
    QTest::addColumn<QByteArray>("pcm");
    QTest::addColumn<QString>("append");    // what became of the append of pcm
    QTest::addColumn<int>("wavLaterSecs");  // the recording's time less the PCM file's
    QTest::addColumn<bool>("recovered");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("kept");         // the PCM file stays, reported
    const QByteArray a = samples16({1, 2, 3, 4});
    const QByteArray b = samples16({-5, -6, -7});
    const QByteArray c = samples16({8, 9});
    // At 16 kHz mono 16-bit (32000 bytes a second), 160000 bytes are 5 s and 96000 bytes are 3 s.
    // Silence is all zero bytes, so appended silence matches the recording's own tail byte for
    // byte.
    const QByteArray silence5s(160000, '\0');
    const QByteArray silence3s(96000, '\0');
    const QByteArray silentTalk = meetingWav(a + silence5s);
    const QByteArray silentTalkOn = meetingWav(a + silence5s + silence3s);

    QTest::newRow("crash while recording") << meetingWav(a) << b << "none" << 0 << true << meetingWav(a + b)
                                           << false;
    // The recording is an hour newer than the PCM file, yet the audio is still taken in once.
    QTest::newRow("crash while recording silence, clock set back")
        << silentTalk << silence3s << "none" << 3600 << true << silentTalkOn << false;
    QTest::newRow("crash while recording the first time") << QByteArray() << b << "none" << 0 << true
                                                           << meetingWav(b) << false;
    QTest::newRow("removal lost after an append") << meetingWav(a) << b << "done" << 0 << true << meetingWav(a + b)
                                                  << false;
    QTest::newRow("removal lost after an append of silence, clock moved on")
        << silentTalk << silence3s << "done" << -3600 << true << silentTalkOn << false;
    QTest::newRow("removal lost after the first recording") << QByteArray() << b << "done" << 0 << true
                                                            << meetingWav(b) << false;
    QTest::newRow("removal lost, half a sample left by a crash")
        << meetingWav(a) << b + QByteArray(1, '\x7f') << "done" << 0 << true << meetingWav(a + b) << false;
    QTest::newRow("append of silence cut short after silence")
        << silentTalk << silence3s << "header lost" << 10 << true << silentTalkOn << false;
    QTest::newRow("append cut short before its audio")
        << silentTalk << silence3s << "nothing written" << 10 << true << silentTalkOn << false;
    QTest::newRow("first recording cut short") << QByteArray() << b << "header lost" << 10 << true
                                               << meetingWav(b) << false;
    // The recording now holds a + c, which is neither its state before the append nor after it.
    // Nothing is taken in, and the PCM file is kept with an error.
    QTest::newRow("recording changed since") << meetingWav(a) << b << "recording changed" << 0 << false
                                             << meetingWav(a + c) << true;
    QTest::newRow("leftover changed since") << meetingWav(a) << b << "pcm changed" << 0 << false
                                            << meetingWav(a + b) << true;
    // An empty PCM file recovers nothing and reports no error, and it is removed (kept is false).
    QTest::newRow("empty") << meetingWav(a) << QByteArray() << "none" << 0 << false << meetingWav(a) << false;
    // An append record with no PCM file returns false with no error, and the recording stays as
    // the append left it.
    QTest::newRow("record left without its leftover") << meetingWav(a) << b << "pcm removed" << 0 << false
                                                      << meetingWav(a + b) << false;
}

void TestWavFiles::recoveryTakesAudioInOnce()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, pcm);
    QFETCH(QString, append);
    QFETCH(int, wavLaterSecs);
    QFETCH(bool, recovered);
    QFETCH(QByteArray, after);
    QFETCH(bool, kept);
    const QString wav = m_dir.filePath(QStringLiteral("recovered.wav"));
    const QString pcmPath = wav + ".pcm";
    // The record appendPcm leaves beside the PCM file. It must exist after the append, and be gone
    // afterwards unless the PCM file is kept.
    const QString record = PcmAppendRecord::pathFor(pcmPath);
    for (const QString &path : {wav, pcmPath, record})
        QFile::remove(path);
    if (!before.isEmpty())
        QVERIFY(writeFile(wav, before));
    QVERIFY(writeFile(pcmPath, pcm));
    if (append != QLatin1String("none")) {
        // The append as the stop makes it, its PCM file and record left as
        // a lost removal leaves them; then what cut it short undone.
        QString error;
        QVERIFY2(WavHeader::appendPcm(pcmPath, wav, SpeechAudioFormat::pcm(), &error), qPrintable(error));
        QVERIFY(QFile::exists(record));
        QFile file(wav);
        // Writes the old 44-byte header (an empty one for a first recording) over the appended
        // file. The audio is left past the declared end, as a crash before the header update would
        // leave it.
        if (append == QLatin1String("header lost"))
            QVERIFY(file.open(QIODevice::ReadWrite)
                    && file.write(before.isEmpty() ? meetingWav(QByteArray()) : before.left(44)) == 44);
        else if (append == QLatin1String("nothing written"))
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(before) == before.size());
        else if (append == QLatin1String("recording changed"))
            QVERIFY(writeFile(wav, after));
        else if (append == QLatin1String("pcm changed"))
            QVERIFY(writeFile(pcmPath, pcm + samples16({1})));
        else if (append == QLatin1String("pcm removed"))
            QVERIFY(QFile::remove(pcmPath));
    }
    // The base time is two hours back, so offsets of ±3600 s keep both times in the past.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-7200);
    if (QFile::exists(wav))
        QVERIFY(setModified(wav, written.addSecs(wavLaterSecs)));
    if (QFile::exists(pcmPath))
        QVERIFY(setModified(pcmPath, written));
    // Read before recovery, so a kept PCM file can be compared with it.
    const QByteArray leftover = readFile(pcmPath);

    QString error;
    QCOMPARE(RecordSpeech::recoverLeftover(wav, &error), recovered);
    // An error is reported exactly when the PCM file is kept.
    QVERIFY2(error.isEmpty() != kept, qPrintable(error));
    QCOMPARE(readFile(wav), after);
    QCOMPARE(QFile::exists(pcmPath), kept);
    QCOMPARE(QFile::exists(record), kept);
    if (kept)
        QCOMPARE(readFile(pcmPath), leftover);
}

// The files of a meeting hold what was said: with a umask that lets anyone
// read, they are still their owner's alone, from the moment they exist (the
// raw audio's is seen as it is opened, before a byte is in it), and one left
// readable by an earlier version is narrowed when it is written again.
void TestWavFiles::recordingFilesAreOwnerOnly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("existing"); // left readable to all before
    QTest::newRow("recording") << "recording" << false;
    QTest::newRow("recording continued") << "recording" << true;
    QTest::newRow("raw audio") << "raw audio" << false;
    QTest::newRow("raw audio continued") << "raw audio" << true;
    QTest::newRow("kept sentences") << "kept sentences" << false;
    QTest::newRow("kept sentences continued") << "kept sentences" << true;
}

void TestWavFiles::recordingFilesAreOwnerOnly()
{
    QFETCH(QString, file);
    QFETCH(bool, existing);
    const Umask anyoneReads(0);
    const QString wav = m_dir.filePath(QStringLiteral("private.wav"));
    const QString pcm = wav + ".pcm";
    // The journal's path is derived from the recording's path.
    const QString sentences = LiveSentenceJournal(wav).path();
    for (const QString &path : {wav, pcm, sentences})
        QFile::remove(path);
    const QString path = file == QLatin1String("recording") ? wav : file == QLatin1String("raw audio") ? pcm : sentences;
    if (existing) {
        QVERIFY(writeFile(path, file == QLatin1String("recording") ? meetingWav(samples16({1, 2}))
                                : file == QLatin1String("raw audio") ? samples16({1, 2})
                                                                     : QByteArray("{\"result_id\":\"a\"}\n")));
        // Adds read access for others, so the continued rows start from a file that is not
        // owner-only; 0004 is that others-read bit.
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther));
        QCOMPARE(modeOf(path) & 0004, 0004);
    }

    int mode = -1;
    if (file == QLatin1String("recording")) {
        QVERIFY(writeFile(pcm, samples16({3, 4})));
        QString error;
        QVERIFY2(WavHeader::appendPcm(pcm, wav, pcmFormat(1, 16000, 16), &error), qPrintable(error));
        // For the recording, the mode is checked after appendPcm, whether that call created the
        // file or wrote to one already there.
        mode = modeOf(wav);
    } else if (file == QLatin1String("raw audio")) {
        // While the factory is set, each PcmFile opens through a ModeAtOpen that stores its mode
        // at open. The factory is cleared straight after, so later PcmFiles get plain files.
        PcmFile::setFactory([&mode](const QString &at) { return std::make_unique<ModeAtOpen>(at, &mode); });
        PcmFile raw;
        const bool opened = existing ? raw.openAppending(pcm) : raw.open(pcm);
        PcmFile::setFactory(nullptr);
        QVERIFY(opened);
        QVERIFY(raw.append(samples16({3, 4})));
        // The mode stays 0600 after writing, not just at open.
        QCOMPARE(modeOf(pcm), 0600);
    } else {
        QVERIFY(LiveSentenceJournal(wav).append({{"result_id", "b"}}));
        mode = modeOf(sentences);
    }
    QCOMPARE(mode, 0600);
}

// Each refused open leaves the writer closed, so the final close has nothing to close and returns
// false.
void TestWavFiles::writerRefusesUnsuitableInput()
{
    WaveFileWriter writer;
    QAudioFormat unsignedFormat = pcmFormat(1, 8000, 8);
    unsignedFormat.setSampleType(QAudioFormat::UnSignedInt);
    QVERIFY(!writer.open(m_dir.filePath(QStringLiteral("u8.wav")), unsignedFormat));
    QAudioFormat bigEndian = pcmFormat(1, 16000, 16);
    bigEndian.setByteOrder(QAudioFormat::BigEndian);
    QVERIFY(!writer.open(m_dir.filePath(QStringLiteral("be.wav")), bigEndian));
    QAudioFormat mp3 = pcmFormat(1, 16000, 16);
    mp3.setCodec(QStringLiteral("audio/mpeg"));
    QVERIFY(!writer.open(m_dir.filePath(QStringLiteral("mp3.wav")), mp3));
    QVERIFY(!writer.open(m_dir.filePath(QStringLiteral("no/such/folder.wav")), pcmFormat(1, 16000, 16)));
    QVERIFY(!writer.close());
}

void TestWavFiles::readerTakesMonoAndLeftChannel_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVector<qint16>>("expected");
    QTest::addColumn<qint64>("sampleNum");
    // sampleNum counts every value across channels (6 for three stereo frames), while getData
    // holds only the left channel.
    QTest::newRow("mono 16") << 1 << 16 << samples16({5, -6, 32767, -32768}) << QVector<qint16>{5, -6, 32767, -32768}
                             << qint64(4);
    QTest::newRow("stereo 16") << 2 << 16 << samples16({1, 100, 2, 200, 3, 300}) << QVector<qint16>{1, 2, 3}
                               << qint64(6);
    // 8-bit WAV samples are unsigned, so each expected value is its byte less 128.
    QTest::newRow("mono 8") << 1 << 8 << QByteArray("\x00\x80\xff", 3) << QVector<qint16>{-128, 0, 127}
                            << qint64(3);
    QByteArray s24;
    s24.append("\x00\x34\x12", 3).append("\xff\xff\x80", 3); // 0x123400 and 0x80ffff
    // Each 24-bit sample keeps its upper two bytes.
    QTest::newRow("mono 24") << 1 << 24 << s24 << QVector<qint16>{0x1234, qint16(0x80ff)} << qint64(2);
}

void TestWavFiles::readerTakesMonoAndLeftChannel()
{
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QByteArray, data);
    QFETCH(QVector<qint16>, expected);
    QFETCH(qint64, sampleNum);
    const QString path = m_dir.filePath(QStringLiteral("read.wav"));
    QVERIFY(writeFile(path, wavFile(channels, bits, data, quint32(data.size()))));
    WaveFile wave;
    QVERIFY(wave.readWave(path.toStdString()));
    QCOMPARE(wave.getChannelNum(), channels);
    QCOMPARE(wave.getBytePerSample(), bits / channels);
    QCOMPARE(wave.getSampleNum(), sampleNum);
    const qint16 *samples = wave.getData();
    QVERIFY(samples);
    // Only the first expected.size() values are compared.
    QCOMPARE(QVector<qint16>(samples, samples + expected.size()), expected);
}

void TestWavFiles::readerSurvivesBadFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QVector<qint16>>("samples"); // what the reader keeps
    const QByteArray two = samples16({1, 2});
    QTest::newRow("empty") << QByteArray() << false << QVector<qint16>{};
    QTest::newRow("half a header") << WavHeader::toBytes(WavHeader::make(1, 16000, 16, 0)).left(20) << false
                                   << QVector<qint16>{};
    // A declared length past the end of the file still reads the samples that are present.
    QTest::newRow("length beyond the end") << wavFile(1, 16, two, 0x7fffffff) << true << QVector<qint16>{1, 2};
    QTest::newRow("no channels") << wavFile(0, 16, two, 4) << false << QVector<qint16>{};
    QTest::newRow("no bits") << wavFile(1, 0, two, 4) << false << QVector<qint16>{};
    QTest::newRow("72 bits") << wavFile(1, 72, QByteArray(18, '\x7f'), 18) << false << QVector<qint16>{};
    QTest::newRow("12 bits") << wavFile(1, 12, two, 4) << false << QVector<qint16>{};
    // Six channels read without failure, but no samples are kept.
    QTest::newRow("six channels") << wavFile(6, 16, samples16({1, 2, 3, 4, 5, 6}), 12) << true << QVector<qint16>{};
}

void TestWavFiles::readerSurvivesBadFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, result);
    QFETCH(QVector<qint16>, samples);
    const QString path = m_dir.filePath(QStringLiteral("bad.wav"));
    QVERIFY(writeFile(path, file));
    WaveFile wave;
    QCOMPARE(wave.readWave(path.toStdString()), result);
    const qint16 *data = wave.getData();
    // A null getData counts as no samples.
    QCOMPARE(data ? QVector<qint16>(data, data + samples.size()) : QVector<qint16>{}, samples);
    // A view of such a file draws nothing and does not fail.
    WaveView view;
    view.resize(50, 40);
    view.setWavFile(path);
    QCOMPARE(view.grab().size(), QSize(50, 40));
    // A failed read also clears the samples of the read before it.
    QVERIFY(!wave.readWave(m_dir.filePath(QStringLiteral("absent.wav")).toStdString()));
    QVERIFY(!wave.getData());
}

void TestWavFiles::readerOnItsOwnThread()
{
    // 100000 samples cycle from -1000 to 999, 200000 bytes in all. Checking the last one shows
    // that getData returned only after the whole file was read.
    QVector<qint16> values(100000);
    for (int i = 0; i < values.size(); ++i)
        values[i] = qint16(i % 2000 - 1000);
    const QString path = m_dir.filePath(QStringLiteral("threaded.wav"));
    QVERIFY(writeFile(path, wavFile(1, 16, samples16(values), quint32(values.size() * 2))));
    WaveFile wave;
    // WavRead hands the read to another thread, and getData below waits for it to finish.
    QVERIFY(wave.WavRead(path.toStdString()));
    const qint16 *samples = wave.getData(); // waits for the reader
    QVERIFY(samples);
    QCOMPARE(samples[99999], values[99999]);
    // A reader still running when the object goes away is waited for.
    auto *early = new WaveFile;
    QVERIFY(early->WavRead(path.toStdString()));
    // The delete must wait for a reader that may still be running.
    delete early;
}

void TestWavFiles::viewDrawsColumns_data()
{
    // 401 samples over 100 columns: 4 per column; column 10 holds samples
    // 40..43, the largest of them full scale, the smallest 0, at every width.
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("zero");
    QTest::addColumn<QByteArray>("fullScale");
    QTest::addColumn<QByteArray>("lowest");
    QTest::newRow("8 bits") << 8 << QByteArray("\x80", 1) << QByteArray("\xff", 1) << QByteArray("\x00", 1);
    QTest::newRow("16 bits") << 16 << samples16({0}) << samples16({32767}) << samples16({-32768});
    QTest::newRow("24 bits") << 24 << QByteArray(3, '\0') << QByteArray("\xff\xff\x7f", 3)
                             << QByteArray("\x00\x00\x80", 3);
    QTest::newRow("32 bits") << 32 << QByteArray(4, '\0') << QByteArray("\xff\xff\xff\x7f", 4)
                             << QByteArray("\x00\x00\x00\x80", 4);
}

void TestWavFiles::viewDrawsColumns()
{
    QFETCH(int, bits);
    QFETCH(QByteArray, zero);
    QFETCH(QByteArray, fullScale);
    QFETCH(QByteArray, lowest);
    QByteArray data;
    // The row's full-scale value is at sample 41, inside column 10, the lowest at sample 0, and
    // zero everywhere else.
    for (int i = 0; i < 401; ++i)
        data += i == 41 ? fullScale : i == 0 ? lowest : zero; // sample 0 never counts
    const QString path = m_dir.filePath(QStringLiteral("view.wav"));
    QVERIFY(writeFile(path, wavFile(1, bits, data, quint32(data.size()))));
    WaveView view;
    view.resize(100, 100);
    view.setWavFile(path);
    const QImage image = view.grab().toImage();
    // The colour the view draws its columns in.
    const QRgb green = qRgb(0, 110, 0);
    // Column 10's line runs from the zero level in the middle down toward the bottom edge.
    QCOMPARE(image.pixel(10, 50), green);
    QCOMPARE(image.pixel(10, 98), green); // positive samples lie below the middle
    // Column 0 is drawn only at the middle, since sample 0's lowest value is skipped, so row 20
    // above it stays background.
    QCOMPARE(image.pixel(0, 50), green);
    QVERIFY(image.pixel(0, 20) != green);
    // Column 11 holds only zeros, so its line does not reach row 70.
    QVERIFY(image.pixel(11, 70) != green);
}

QTEST_MAIN(TestWavFiles)
#include "tst_wav_files.moc"
