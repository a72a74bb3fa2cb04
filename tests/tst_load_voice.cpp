/*
 * Tests a background WAV loader. Each test writes a generated file into a temporary directory,
 * asks the loader for it, and reads the loader's completed or failed answer through this object's
 * relayed signals. Every fixture holds a ramp, so each drawn point can be traced back to the
 * sample index the loader read. load() always follows a request with a second request for a known
 * good file, so a surplus or missing answer to the first shows in the count. Further tests cover
 * the header record for several chunk layouts, rejected inputs, a request replaced before it is
 * taken, and a loader destroyed while it reads.
 */
#include "FileBytes.h"
#include "WavBytes.h"
#include "public/LoadVoiceThread.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The value of sample i in every fixture: a ramp whose period is no step the
// loader takes, so a sample read from the wrong place shows.
qint16 ramp(qint64 i)
{
    // i % 2003 runs from 0 to 2002, so values run from -1000 to 1002 and repeat only every 2003
    // samples; for example, i = 2003 gives -1000 again, as i = 0 does.
    return qint16(i % 2003 - 1000);
}

// count samples of f's width: 8-bit ones count up from 0 (unsigned), wider
// integers carry ramp(i) in their 16 most significant bits, floats
// ramp(i) / 32768.
QByteArray samples(const WavFormat &f, qint64 count)
{
    // Rounds the width up to whole bytes: 16 bits gives 2, 24 gives 3, 8 gives 1.
    const int bytes = (f.bits + 7) / 8;
    QByteArray out;
    out.reserve(int(count * bytes));
    for (qint64 i = 0; i < count; ++i) {
        // Code 3 is the WAV code for IEEE float samples; these are always written as 4 bytes,
        // whatever f.bits says.
        if (f.code == 3) {
            char b[4];
            qToLittleEndian<float>(float(ramp(i)) / 32768.0f, b);
            out.append(b, 4);
        } else if (bytes == 1) {
            // 8-bit values cycle through 0..250, so an unsigned byte never overflows a char slot.
            out.append(char(i % 251));
        } else {
            // Filler bytes of 0x5A go in the low-order positions and the ramp in the last two
            // bytes, which in little-endian order are the most significant. A 24-bit sample is one
            // filler byte and then le16, so a loader that read the wrong bytes would draw the
            // filler.
            out.append(QByteArray(bytes - 2, '\x5A')).append(le16(quint16(ramp(i))));
        }
    }
    return out;
}

// How the waveform shows sample i of samples(f, ...).
double drawn(const WavFormat &f, qint64 i)
{
    // An 8-bit sample is centred by subtracting 128, so i = 0 is drawn as -128. Every wider
    // format, floats included, must come out as ramp(i), so a float sample of ramp(i)/32768 is
    // expected to be scaled back by 32768.
    return f.bits == 8 ? double(i % 251 - 128) : double(ramp(i));
}

// The fields are channels, rate and bits, as the stereo and 8-bit rows below show; the coding
// field is left at its default.
const WavFormat kMono16k{1, 16000, 16};

// One second of kMono16k ramp.
QByteArray oneSecond()
{
    // 16000 samples of 2 bytes each, so 32000 data bytes; the header rows rely on this count.
    return samples(kMono16k, 16000);
}

// The defaults (completed false, len and duration -1) are what a timed-out or miscounted load()
// returns, so such a run fails the first check.
struct Answer
{
    QString path;
    bool completed = false;
    DoubleVector points;
    WAVFILEHEADER header;
    int len = -1;
    qint64 duration = -1;
    QString message;
};

// Reads at most 4 chars and stops at the first NUL, so a 4-char tag with no terminator is read in
// full and a zeroed tag reads as empty.
QString tag(const char (&t)[4])
{
    return QString::fromLatin1(t, int(qstrnlen(t, 4)));
}

} // namespace

// Lets WavFormat be used as a QTest data column.
Q_DECLARE_METATYPE(WavFormat)

class TestLoadVoice : public QObject
{
    Q_OBJECT

signals:
    // The loader's answers, relayed to this (the GUI) thread as the window
    // receives them: queued.
    void completed(QString fileName, DoubleVector waveData, WAVFILEHEADER header, int len, qint64 duration);
    void failed(QString fileName, QString message);

private slots:
    void initTestCase();
    void pointsAndDuration_data();
    void pointsAndDuration();
    void headerRecord_data();
    void headerRecord();
    void failures_data();
    void failures();
    void latestRequestAnsweredLast();
    void destroyedWhileLoading();

private:
    // Connects a loader's two answer signals to this object's signals of the same shape.
    // initTestCase calls it once for m_loader; a second call would deliver every answer twice.
    void relay(LoadVoiceThread &loader);
    // The one answer to a request for path. A second request follows it, so
    // any further answer to the first would come in before the second's.
    Answer load(const QString &path);
    // Returns an empty path when the file cannot be written, so a later load of that path fails.
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
    // One loader is shared by all data-driven tests and restarted for each request.
    LoadVoiceThread m_loader;
};

void TestLoadVoice::initTestCase()
{
    // As the window does, so the answers can cross threads.
    qRegisterMetaType<WAVFILEHEADER>("WAVFILEHEADER");
    qRegisterMetaType<DoubleVector>("DoubleVector");
    QVERIFY(m_dir.isValid());
    relay(m_loader);
}

void TestLoadVoice::relay(LoadVoiceThread &loader)
{
    connect(&loader, &LoadVoiceThread::sign_loadVoiceCompelete, this, &TestLoadVoice::completed);
    connect(&loader, &LoadVoiceThread::sign_loadVoiceFailed, this, &TestLoadVoice::failed);
}

QString TestLoadVoice::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    return writeFile(path, bytes) ? path : QString();
}

Answer TestLoadVoice::load(const QString &path)
{
    // static, so next.wav is written on the first call only and every later call requests the same
    // path.
    static const QString next = write(QStringLiteral("next.wav"), canonicalWavBytes(kMono16k, oneSecond()));
    QSignalSpy done(this, &TestLoadVoice::completed);
    QSignalSpy refused(this, &TestLoadVoice::failed);
    m_loader.setFilePath(path);
    m_loader.start();
    // Waits up to 20 s for any answer to the first request; on timeout the default Answer is
    // returned.
    if (!QTest::qWaitFor([&] { return done.count() + refused.count() > 0; }, 20000))
        return {};
    m_loader.setFilePath(next);
    m_loader.start();
    // The wait ends only once next's completion has arrived, and answers arrive in order, so any
    // later answer to the first request would already be counted.
    if (!QTest::qWaitFor([&] { return !done.isEmpty() && done.last().at(0).toString() == next; }, 20000))
        return {};
    // Exactly two answers are expected: one for path and one for next.
    if (done.count() + refused.count() != 2)
        return {};

    Answer a;
    // next is a valid file, so any refusal belongs to path.
    if (!refused.isEmpty()) {
        a.path = refused.first().at(0).toString();
        a.message = refused.first().at(1).toString();
        return a;
    }
    // The first completion belongs to path, because next was requested only after path had been
    // answered.
    const QList<QVariant> args = done.first();
    a.path = args.at(0).toString();
    a.completed = true;
    a.points = args.at(1).value<DoubleVector>();
    a.header = args.at(2).value<WAVFILEHEADER>();
    a.len = args.at(3).toInt();
    a.duration = args.at(4).toLongLong();
    return a;
}

void TestLoadVoice::pointsAndDuration_data()
{
    QTest::addColumn<WavFormat>("format");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("duration");

    // The rows fit len = min(values, rate) and step = values / len. Here 160000 samples at 16 kHz
    // give len 16000 and step 10, and the duration is 160000 / 16000 = 10 s, or 10000 ms.
    QTest::newRow("10 s mono 16 kHz") << kMono16k << 160000LL << 16000 << 10 << 10000LL;
    QTest::newRow("8000 samples, under a second") << kMono16k << 8000LL << 8000 << 1 << 500LL;
    // Interleaved values are taken as they fall: an odd step alternates the channels.
    QTest::newRow("stereo 8 kHz 1.5 s") << WavFormat{2, 8000, 16} << 24000LL << 8000 << 3 << 1500LL;
    QTest::newRow("8-bit 2 s") << WavFormat{1, 16000, 8} << 32000LL << 16000 << 2 << 2000LL;
    QTest::newRow("24-bit 3 s") << WavFormat{1, 16000, 24} << 48000LL << 16000 << 3 << 3000LL;
    // 2000.375 ms, truncated.
    QTest::newRow("float 8 kHz, 2 s and 3 samples")
        << WavFormat{1, 8000, 32, 3} << 16003LL << 8000 << 2 << 2000LL;
    // Points far apart are read one by one rather than in blocks.
    QTest::newRow("100 Hz, 50 min") << WavFormat{1, 100, 16} << 300000LL << 100 << 3000 << 3000000LL;
    // An empty data chunk still completes, with no points and zero duration, and is not refused.
    QTest::newRow("no samples") << kMono16k << 0LL << 0 << 0 << 0LL;
}

void TestLoadVoice::pointsAndDuration()
{
    QFETCH(WavFormat, format);
    QFETCH(qint64, count);
    QFETCH(int, len);
    QFETCH(int, step);
    QFETCH(qint64, duration);

    // Every row overwrites the same voice.wav.
    const QString path = write(QStringLiteral("voice.wav"), canonicalWavBytes(format, samples(format, count)));
    const Answer a = load(path);
    QVERIFY(a.completed);
    QCOMPARE(a.path, path);
    QCOMPARE(a.len, len);
    QCOMPARE(a.points.size(), len);
    QCOMPARE(a.duration, duration);
    // Point k must be the sample at index k * step of the raw value stream.
    for (int k = 0; k < len; ++k)
        QCOMPARE(a.points.at(k), drawn(format, qint64(k) * step));
}

void TestLoadVoice::headerRecord_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<quint32>("fmtLength");
    QTest::addColumn<quint16>("appendMessage");
    QTest::addColumn<QByteArray>("fact"); // tag, length and data, or nothing
    QTest::addColumn<quint32>("dataLength");
    QTest::addColumn<quint32>("headerSize");

    const QByteArray format = wavFormatBody(kMono16k);
    const QByteArray data = wavChunk("data", oneSecond());
    const QByteArray noFact;
    // 12 bytes of RIFF header, 8 + 16 for fmt and 8 for the data header make 44.
    QTest::newRow("standard 44 bytes") << riffWave(wavChunk("fmt ", format) + data) << 16u << quint16(0) << noFact
                                       << 32000u << 44u;
    // The extra 2-byte extension-size field (0) makes fmt 18 bytes long and the header 46 bytes.
    QTest::newRow("18-byte format, no extension")
        << riffWave(wavChunk("fmt ", format + le16(0)) + data) << 18u << quint16(0) << noFact << 32000u << 46u;
    // Extension size 2 plus its 2 bytes makes fmt 20 bytes long and the header 48 bytes.
    QTest::newRow("format with a 2-byte extension")
        << riffWave(wavChunk("fmt ", format + le16(2) + "xx") + data) << 20u << quint16(2) << noFact << 32000u
        << 48u;
    // A 12-byte fact chunk brings the header to 44 + 12 = 56.
    const QByteArray fact = wavChunk("fact", le32(16000));
    QTest::newRow("fact chunk") << riffWave(wavChunk("fmt ", format) + fact + data) << 16u << quint16(0)
                                << QByteArray("fact" + le32(4) + le32(16000)) << 32000u << 56u;
    // Odd length, so padded: 8 + 13 + 1 bytes.
    const QByteArray list = wavChunk("LIST", QByteArray("INFOISFT\x01\x00\x00\x00x", 13));
    // Every headerSize here equals fileTotalSize minus the 32000 data bytes read, so a LIST chunk
    // counts the same before or after the data: 32066 - 32000 = 66.
    QTest::newRow("LIST before the data") << riffWave(wavChunk("fmt ", format) + list + data) << 16u
                                          << quint16(0) << noFact << 32000u << 66u;
    QTest::newRow("LIST after the data") << riffWave(wavChunk("fmt ", format) + data + list) << 16u << quint16(0)
                                         << noFact << 32000u << 66u;
    // Two seconds declared, one there. The record's sizes follow the
    // declared RIFF length; the samples are what the file holds.
    const QByteArray twoSeconds = canonicalWavBytes(kMono16k, samples(kMono16k, 32000));
    // The header plus one second of the two-second file. nDataLength stays at the declared 64000,
    // while headerSize is 64044 - 32000 = 32044.
    QTest::newRow("data cut short") << twoSeconds.left(44 + 32000) << 16u << quint16(0) << noFact << 64000u
                                    << 32044u;
}

void TestLoadVoice::headerRecord()
{
    QFETCH(QByteArray, file);
    QFETCH(quint32, fmtLength);
    QFETCH(quint16, appendMessage);
    QFETCH(QByteArray, fact);
    QFETCH(quint32, dataLength);
    QFETCH(quint32, headerSize);

    const Answer a = load(write(QStringLiteral("layout.wav"), file));
    QVERIFY(a.completed);
    const WAVFILEHEADER &h = a.header;
    QCOMPARE(tag(h.RiffName), QStringLiteral("RIFF"));
    // The record keeps the declared RIFF length from bytes 4 to 7 of the file, not the actual
    // size.
    QCOMPARE(h.nRiffLength, qFromLittleEndian<quint32>(file.constData() + 4));
    QCOMPARE(tag(h.WavName), QStringLiteral("WAVE"));
    QCOMPARE(tag(h.FmtName), QStringLiteral("fmt "));
    QCOMPARE(h.nFmtLength, fmtLength);
    QCOMPARE(h.nAudioFormat, quint16(1));
    QCOMPARE(h.nChannleNumber, quint16(1));
    QCOMPARE(h.nSampleRate, 16000u);
    QCOMPARE(h.nBytesPerSecond, 32000u);
    QCOMPARE(h.nBytesPerSample, quint16(2));
    QCOMPARE(h.nBitsPerSample, quint16(16));
    QCOMPARE(h.nAppendMessage, appendMessage);
    // The fact fields are joined into 12 bytes; without a fact chunk all 12 must be zero.
    QCOMPARE(QByteArray(h.FactName, 4) + le32(h.nFactLength) + QByteArray(h.FactData, 4),
             fact.isEmpty() ? QByteArray(12, '\0') : fact);
    QCOMPARE(tag(h.DATANAME), QStringLiteral("data"));
    QCOMPARE(h.nDataLength, dataLength);
    // The bytes actually read; this is 32000 in every row, including the cut-short one.
    QCOMPARE(h.fileDataSize, 32000u);
    QCOMPARE(h.fileTotalSize, h.nRiffLength + 8);
    QCOMPARE(h.fileHeaderSize, headerSize);

    // Whatever stands around them, the samples are read from their place.
    QCOMPARE(a.len, 16000);
    QCOMPARE(a.duration, 1000LL);
    for (int k = 0; k < a.len; ++k)
        QCOMPARE(a.points.at(k), double(ramp(k)));
}

void TestLoadVoice::failures_data()
{
    // A null array means no file is written; QByteArray("") is empty but not null, so it writes a
    // zero-length file.
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::addColumn<QString>("message");

    const QString unsupported = QStringLiteral("音频格式不支持");
    // A missing file gets its own message, distinct from the unsupported-format message that every
    // other row expects.
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("无法打开文件");
    QTest::newRow("empty file") << QByteArray("") << unsupported;
    // Bytes that are not a RIFF header, followed by valid samples, must still be refused.
    QTest::newRow("MP3 upload") << QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00\xFF\xFB\x90\x64", 14) + oneSecond()
                                << unsupported;
    const QByteArray format = wavFormatBody(kMono16k);
    const QByteArray data = wavChunk("data", oneSecond());
    // Offsets within the fmt body follow the standard WAV layout: channels at 2 (2 bytes), rate at
    // 4 (4 bytes), bits at 14 (2 bytes).
    const struct
    {
        const char *name;
        int at;
        int width;
    } zeros[] = {{"rate 0", 4, 4}, {"channels 0", 2, 2}, {"bits 0", 14, 2}};
    for (const auto &zero : zeros) {
        QByteArray bad = format;
        bad.replace(zero.at, zero.width, QByteArray(zero.width, '\0'));
        QTest::newRow(zero.name) << riffWave(wavChunk("fmt ", bad) + data) << unsupported;
    }
    // Lengths that point past the end of the file must not be followed.
    QTest::newRow("format length beyond the file")
        << riffWave("fmt " + le32(0x7FFFFFF0) + format + data) << unsupported;
    QTest::newRow("fact length beyond the file")
        << riffWave(wavChunk("fmt ", format) + "fact" + le32(0xFFFFFFF0) + le32(16000) + data) << unsupported;
    // The samples sit in a LIST chunk, which must not be taken as data.
    QTest::newRow("no data chunk") << riffWave(wavChunk("fmt ", format) + wavChunk("LIST", oneSecond()))
                                   << unsupported;
}

void TestLoadVoice::failures()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    // absent.wav is never written.
    const QString path = file.isNull() ? m_dir.filePath(QStringLiteral("absent.wav"))
                                       : write(QStringLiteral("bad.wav"), file);
    const Answer a = load(path);
    // A refusal also names the requested path.
    QCOMPARE(a.path, path);
    QVERIFY(!a.completed);
    QCOMPARE(a.message, message);
}

// Uses its own loader so that m_loader's relay cannot mix answers into this spy; each 60-second
// file keeps a load running for a while.
void TestLoadVoice::latestRequestAnsweredLast()
{
    QStringList paths;
    for (const char *name : {"a.wav", "b.wav", "c.wav"})
        paths << write(QString::fromLatin1(name), canonicalWavBytes(kMono16k, samples(kMono16k, 60 * 16000)));
    LoadVoiceThread loader;
    relay(loader);
    QSignalSpy done(this, &TestLoadVoice::completed);
    const auto answered = [&] {
        QStringList names;
        for (const QList<QVariant> &args : done)
            names << args.at(0).toString();
        return names;
    };

    // a is replaced before the loader takes it; c comes while b loads or
    // before, and is never lost.
    loader.setFilePath(paths.at(0));
    // Replaces a before start, so a must never be answered.
    loader.setFilePath(paths.at(1));
    loader.start();
    loader.setFilePath(paths.at(2));
    // Starts a second time, either while b loads or before b is taken.
    loader.start();
    QTRY_VERIFY_WITH_TIMEOUT(answered().contains(paths.at(2)), 20000);
    // Either b and then c, or c alone; in both cases a is absent and c comes last.
    QVERIFY2(answered() == paths.mid(1) || answered() == paths.mid(2), qPrintable(answered().join(' ')));
}

void TestLoadVoice::destroyedWhileLoading()
{
    const QString path =
        write(QStringLiteral("long.wav"), canonicalWavBytes(kMono16k, samples(kMono16k, 60 * 16000)));
    // Held by a unique_ptr so that reset() destroys it mid-load.
    auto loader = std::make_unique<LoadVoiceThread>();
    relay(*loader);
    loader->setFilePath(path);
    loader->start();
    // The 60-second file keeps the loader running when this check runs.
    QVERIFY(loader->isRunning());
    loader.reset(); // must stop the load and return, not hang or crash
}

// No widgets are created; the event loop is still needed to deliver the queued answers.
QTEST_GUILESS_MAIN(TestLoadVoice)
#include "tst_load_voice.moc"
