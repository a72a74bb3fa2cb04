/*
 * Drives the clip-export worker the way the window does, on a thread of its own through queued
 * signals, and checks each answer and every file it touches. Helpers build WAV images byte by
 * byte: chunk() pads odd bodies, pcmFormat() and extensibleFormat() write fmt bodies, riff() wraps
 * the chunks, and pattern() fills the data so a misplaced cut shows. run() emits one request and
 * waits for the answer relayed through the answered signal. A successful cut must yield a 44-byte
 * canonical header plus exactly the frames between the two times. Refusals and a failed write must
 * leave the source, any earlier clip and the folder listing as they were.
 */
#include "FileBytes.h"
#include "public/ExportClipVoiceThread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <limits>
#include <sys/resource.h>

namespace {

// Two-byte little-endian encoding of a header field; the buffer starts uninitialised because
// qToLittleEndian writes both bytes.
QByteArray le16(quint16 v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

// Four-byte counterpart of le16, used for chunk sizes, sample rates and byte rates.
QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A counting pattern with a period that is no frame size, so a clip taken
// from the wrong offset cannot match by chance.
QByteArray pattern(qint64 bytes)
{
    // The size is cast to int, so sources must stay within QByteArray's int range; the largest
    // here is the 12 s 48 kHz 24-bit data of 3,456,000 bytes.
    QByteArray b(int(bytes), Qt::Uninitialized);
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(i % 251);
    return b;
}

// Builds one RIFF chunk from a four-character id, the little-endian body size and the body. An
// odd-sized body gets one zero pad byte that the size field does not count, so a 17-byte body
// yields 8 + 17 + 1 = 26 bytes.
QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray c = QByteArray(id, 4) + le32(quint32(body.size())) + body;
    return body.size() % 2 ? c + '\0' : c;
}

// Just enough of a WAV format to build headers and to work out where a cut lands.
struct Format
{
    quint16 channels;
    quint32 rate;
    quint16 bits;
    // Bytes per frame: 1 x 16 / 8 = 2 for kMono16k, 2 x 16 / 8 = 4 for kStereo44k, and 2 x 24 / 8
    // = 6 for kStereo48k24.
    quint16 frame() const { return quint16(channels * bits / 8); }
};

// The 16-byte PCM fmt body holds format tag 1, channels, sample rate, byte rate (rate x frame,
// 32000 for kMono16k), block align (the frame size) and bits per sample.
QByteArray pcmFormat(const Format &f)
{
    return le16(1) + le16(f.channels) + le32(f.rate) + le32(f.rate * f.frame()) + le16(f.frame())
           + le16(f.bits);
}

// An extensible fmt body holds tag 0xFFFE, the PCM fields after the tag (mid(2) drops it), an
// extension size of 22, valid bits, a channel mask of 3, and a 16-byte sub-format identifier made
// of le16(1) and the 14 fixed bytes.
QByteArray extensibleFormat(const Format &f)
{
    static const char pcmGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    return le16(0xFFFE) + pcmFormat(f).mid(2) + le16(22) + le16(f.bits) + le32(3) + le16(1)
           + QByteArray(pcmGuidTail, 14);
}

// The RIFF size counts the WAVE tag and every chunk after it, hence 4 + chunks.size().
QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// What every clip starts with, written out field by field.
QByteArray canonicalHeader(const Format &f, quint32 dataBytes)
{
    // 36 is 4 for WAVE, plus 24 for the fmt chunk (an 8-byte header and a 16-byte body), plus 8
    // for the data chunk header. A clip with N data bytes is therefore 44 + N bytes long.
    return "RIFF" + le32(36 + dataBytes) + "WAVE" + chunk("fmt ", pcmFormat(f)) + "data" + le32(dataBytes);
}

QByteArray canonicalWav(const Format &f, qint64 seconds)
{
    // A 30 s kMono16k file holds 30 x 16000 x 2 = 960000 data bytes after its 44-byte header.
    return riff(chunk("fmt ", pcmFormat(f)) + chunk("data", pattern(seconds * f.rate * f.frame())));
}

const Format kMono16k{1, 16000, 16};
const Format kStereo44k{2, 44100, 16};
const Format kStereo48k24{2, 48000, 24};

struct Answer
{
    // res stays -1 when no answer came in time, which fails any comparison against 0 or 1.
    int res = -1;
    QString msg;
    QString filePath;
};

} // namespace

// Registers Format with the meta-type system so it can be a column of test data and be read back
// with QFETCH.
Q_DECLARE_METATYPE(Format)

class TestExportClip : public QObject
{
    Q_OBJECT

signals:
    // Emitted by the test; initTestCase connects it across threads to the worker's slot, so each
    // emit becomes a queued call on the worker thread.
    void request(const QString &exportType, const QString &srcPath, qint64 startTime, qint64 endTime,
                 const QString &destPath);
    // Relays the worker's result signal, so that QSignalSpy can watch a signal of this object.
    void answered(uchar res, const QString &msg, const QString &filePath);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void clipHoldsTheRangeFrames_data();
    void clipHoldsTheRangeFrames();
    void refusalsLeaveFilesAlone_data();
    void refusalsLeaveFilesAlone();
    void failedWriteKeepsExistingTarget();
    void queuedRequestsAnsweredInOrder();

private:
    Answer run(const QString &srcPath, qint64 startTime, qint64 endTime, const QString &destPath);

    QThread m_thread;
    // Not owned here once moved; the deleteLater connected to the thread's finished signal
    // disposes of it.
    ExportClipVoiceThread *m_worker = nullptr;
};

void TestExportClip::initTestCase()
{
    // As the main window runs it: on a thread of its own, driven by queued
    // signals both ways.
    m_worker = new ExportClipVoiceThread;
    m_worker->moveToThread(&m_thread);
    // Deleting through deleteLater when the thread finishes keeps the worker's destruction on the
    // thread it lives on.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &TestExportClip::request, m_worker, &ExportClipVoiceThread::slot_export_clipvoice);
    connect(m_worker, &ExportClipVoiceThread::signal_export_result, this, &TestExportClip::answered);
    m_thread.start();
}

void TestExportClip::cleanupTestCase()
{
    // Stops the worker's event loop and blocks until the thread has ended, which fires the
    // finished signal and the deleteLater connected to it.
    m_thread.quit();
    m_thread.wait();
}

Answer TestExportClip::run(const QString &srcPath, qint64 startTime, qint64 endTime, const QString &destPath)
{
    // The spy is in place before the emit, so a quick answer cannot be missed; wait() spins the
    // event loop so that the queued answer gets delivered.
    QSignalSpy spy(this, &TestExportClip::answered);
    emit request(QStringLiteral("exportvoice"), srcPath, startTime, endTime, destPath);
    // After 20 s without an answer the default Answer (res -1) comes back, so the calling test
    // fails on its comparisons instead of hanging.
    if (!spy.wait(20000))
        return {};
    const QList<QVariant> args = spy.takeFirst();
    // Arguments arrive in signal order: res (a uchar read back as int), msg, then filePath.
    return {args.at(0).toInt(), args.at(1).toString(), args.at(2).toString()};
}

void TestExportClip::clipHoldsTheRangeFrames_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("dataOffset");
    QTest::addColumn<Format>("format");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("clipSize");

    const QByteArray mono30 = canonicalWav(kMono16k, 30);
    // First frame 5000 x 16000 / 1000 = 80000 and last 17500 x 16 = 280000 give 200000 frames x 2
    // = 400000 bytes + 44 = 400044. The next row ends exactly at frame 480000 and is accepted. The
    // stereo row truncates both frames to 44144 and 485232, which gives 441088 x 4 = 1764352 bytes
    // + 44.
    QTest::newRow("mono 16 kHz, 5000-17500 ms") << mono30 << 44 << kMono16k << 5000LL << 17500LL << 400044LL;
    QTest::newRow("mono 16 kHz, to the exact end") << mono30 << 44 << kMono16k << 0LL << 30000LL << 960044LL;
    // 44.1 frames a millisecond: 1001 ms is frame 44144.1, 11003 ms 485232.3.
    QTest::newRow("stereo 44.1 kHz, odd offsets")
        << canonicalWav(kStereo44k, 12) << 44 << kStereo44k << 1001LL << 11003LL << 1764396LL;

    // fact, and a LIST of odd length (so padded) before the data; another
    // LIST after it, which must not end up in the clip.
    const QByteArray before = chunk("fmt ", extensibleFormat(kStereo48k24)) + chunk("fact", le32(12 * 48000))
                              + chunk("LIST", "INFOISFT\x05\x00\x00\x00Lavf\x00");
    // The data starts after the 12-byte RIFF/WAVE preamble, the chunks in before and the 8-byte
    // data header, which is the dataOffset passed below. The cut runs from 333 x 48 = 15984 to
    // 10334 x 48 = 496032: 480048 frames x 6 = 2880288 bytes + 44 = 2880332.
    const QByteArray extended = riff(before + chunk("data", pattern(12 * 48000 * 6)) + chunk("LIST", "INFO"));
    QTest::newRow("extensible 48 kHz 24-bit with fact and LIST")
        << extended << 12 + before.size() + 8 << kStereo48k24 << 333LL << 10334LL << 2880332LL;

    // The header promises 30 s, the file holds 12 s: what is there can be cut.
    const QByteArray truncated = canonicalWav(kMono16k, 30).left(44 + 12 * 32000);
    // 12 s of kMono16k is 12 x 32000 bytes; 1000 to 11000 ms is frames 16000 to 176000, so 320000
    // bytes + 44.
    QTest::newRow("truncated, range within what is there")
        << truncated << 44 << kMono16k << 1000LL << 11000LL << 320044LL;
}

void TestExportClip::clipHoldsTheRangeFrames()
{
    QFETCH(QByteArray, source);
    QFETCH(int, dataOffset);
    QFETCH(Format, format);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, clipSize);

    // Each row gets a fresh temporary folder; the earlier clip at dest checks that a successful
    // export replaces an existing target.
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.wav"));
    const QString dest = dir.filePath(QStringLiteral("clip.wav"));
    QVERIFY(writeFile(src, source));
    QVERIFY(writeFile(dest, "an earlier clip"));

    const Answer answer = run(src, start, end, dest);
    QCOMPARE(answer.res, 0);
    // On success the test expects the export type echoed as the message and the target path
    // returned.
    QCOMPARE(answer.msg, QStringLiteral("exportvoice"));
    QCOMPARE(answer.filePath, dest);

    const QByteArray clip = readFile(dest);
    QCOMPARE(qint64(clip.size()), clipSize);
    // Uses the same truncating integer millisecond-to-frame step as the worked numbers in the data
    // rows.
    const qint64 first = start * format.rate / 1000;
    const qint64 last = end * format.rate / 1000;
    const int bytes = int((last - first) * format.frame());
    // Whatever the source layout, the clip must begin with the 44-byte canonical header for its
    // format and data size.
    QCOMPARE(clip.left(44), canonicalHeader(format, quint32(bytes)));
    // With the counting pattern, matching the bytes from the first frame's offset pins that offset
    // exactly.
    QVERIFY(clip.mid(44) == source.mid(int(dataOffset + first * format.frame()), bytes));
    if (dataOffset == 44) {
        // A standard header comes back byte for byte but for its two sizes.
        QByteArray expected = source.left(44);
        // Offsets 4 and 40 are the RIFF size and data size fields of the canonical layout.
        expected.replace(4, 4, le32(quint32(bytes + 36))).replace(40, 4, le32(quint32(bytes)));
        QCOMPARE(clip.left(44), expected);
    }
    // The source must be left byte-identical.
    QCOMPARE(readFile(src), source);
}

void TestExportClip::refusalsLeaveFilesAlone_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    const QByteArray mono30 = canonicalWav(kMono16k, 30);
    // Each row names a target relative to a fresh folder that also holds src.wav, an earlier
    // clip.wav, a folder named sub and a symbolic link link.wav to src.wav.
    const QString existing = QStringLiteral("clip.wav");
    const QString tooShort = QStringLiteral("裁剪长度太短！");
    const QString outside = QStringLiteral("超出裁剪长度！");
    QTest::newRow("end equals start") << mono30 << 5000LL << 5000LL << existing << tooShort;
    QTest::newRow("end before start") << mono30 << 20000LL << 5000LL << existing << tooShort;
    // 30001 ms lies one ms past the 30000 ms of a 30 s source; exactly 30000 is accepted in
    // clipHoldsTheRangeFrames.
    QTest::newRow("one ms past the end") << mono30 << 20000LL << 30001LL << existing << outside;
    // 500 frames a second: 1000 and 1001 ms are the same frame.
    const Format slow{1, 500, 8};
    // The source is 12 s long, so the refusal seen in the 8 s row cannot be what rejects this one.
    QTest::newRow("less than one frame") << canonicalWav(slow, 12) << 1000LL << 1001LL << existing << tooShort;
    QTest::newRow("negative start") << mono30 << -1000LL << 15000LL << existing << outside;
    // With qint64's maximum as the end, its product with 16000 frames a second would not fit in
    // qint64, yet the row expects the out-of-range refusal.
    QTest::newRow("far beyond any length")
        << mono30 << 0LL << std::numeric_limits<qint64>::max() << existing << outside;
    // The truncated source holds 12 s, so 12001 ms is past its data even though its header
    // promises 30 s.
    QTest::newRow("past the data of a truncated file")
        << mono30.left(44 + 12 * 32000) << 0LL << 12001LL << existing << outside;
    // An 8 s source is refused with its own message even for its full 0-8000 ms range, while the
    // 12 s sources elsewhere are cut.
    QTest::newRow("8 s recording") << canonicalWav(kMono16k, 8) << 0LL << 8000LL << existing
                                   << QStringLiteral("音频时长不足10秒，无法裁剪！");
    // A null QByteArray means src.wav is never written, which leaves link.wav pointing at nothing.
    QTest::newRow("missing source") << QByteArray() << 0LL << 10000LL << existing
                                    << QStringLiteral("无法打开音频文件！");
    const QString unsupported = QStringLiteral("不支持的音频格式！");
    // 400000 bytes of counting pattern with no RIFF header at all.
    QTest::newRow("not a WAV file") << pattern(400000) << 0LL << 10000LL << existing << unsupported;
    QTest::newRow("no data chunk") << riff(chunk("fmt ", pcmFormat(kMono16k))) << 0LL << 10000LL << existing
                                   << unsupported;
    // A frame size that disagrees with the channels would cut samples apart.
    QByteArray badFrame = mono30;
    // Offset 32 is the block-align field: 12 bytes of preamble, 8 of fmt header, then 12 bytes
    // into the body. The value 3 disagrees with the 2 of mono 16-bit.
    badFrame.replace(32, 2, le16(3));
    QTest::newRow("frame size not channels x width") << badFrame << 0LL << 10000LL << existing << unsupported;

    const QString same = QStringLiteral("导出文件不能是正在裁剪的音频文件！");
    QTest::newRow("target is the source") << mono30 << 0LL << 10000LL << QStringLiteral("src.wav") << same;
    // sub exists, so sub/../src.wav names the source even though its text differs.
    QTest::newRow("target reaches the source through ..")
        << mono30 << 0LL << 10000LL << QStringLiteral("sub/../src.wav") << same;
    // link.wav is the symbolic link made in refusalsLeaveFilesAlone, so only resolving it shows
    // that it is the source.
    QTest::newRow("target is a link to the source")
        << mono30 << 0LL << 10000LL << QStringLiteral("link.wav") << same;
    const QString cannotCreate = QStringLiteral("无法创建音频！");
    // The folder gone is never created, and sub is a folder, so neither target can be opened as a
    // file.
    QTest::newRow("target folder missing")
        << mono30 << 0LL << 10000LL << QStringLiteral("gone/clip.wav") << cannotCreate;
    QTest::newRow("target is a folder") << mono30 << 0LL << 10000LL << QStringLiteral("sub") << cannotCreate;
}

void TestExportClip::refusalsLeaveFilesAlone()
{
    QFETCH(QByteArray, source);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QString, target);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.wav"));
    if (!source.isNull())
        QVERIFY(writeFile(src, source));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("clip.wav")), "an earlier clip"));
    // The folder and the link exist in every row, so the listing taken next already includes them.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(src, dir.filePath(QStringLiteral("link.wav"))));
    // The full listing, hidden and system entries included, is compared after the run, so any
    // temporary or partial file left behind fails the row.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    const Answer answer = run(src, start, end, dir.filePath(target));
    // A refusal is expected to answer res 1, with the reason as message and an empty path.
    QCOMPARE(answer.res, 1);
    QCOMPARE(answer.msg, message);
    QVERIFY(answer.filePath.isEmpty());

    QCOMPARE(readFile(src), source);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("clip.wav"))), QByteArray("an earlier clip"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}

void TestExportClip::failedWriteKeepsExistingTarget()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.wav"));
    const QString dest = dir.filePath(QStringLiteral("clip.wav"));
    QVERIFY(writeFile(src, canonicalWav(kMono16k, 30)));
    QVERIFY(writeFile(dest, "an earlier clip"));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    // A disk that fills up after 64 KB: the limit on file size makes every
    // write beyond it fail (for root too), where a read-only folder would not.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // RLIMIT_FSIZE applies to the whole process, so it reaches the worker thread. Ignoring SIGXFSZ
    // makes a write past the limit fail with an error instead of ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so restoring old needs no privilege; 64 KB is far below the
    // 960044-byte clip requested next.
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Answer answer = run(src, 0, 30000, dest);
    // The limit and the handler are restored before any check, so a failing QCOMPARE cannot leave
    // them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(answer.res, 1);
    QCOMPARE(answer.msg, QStringLiteral("写入音频失败！"));
    QCOMPARE(readFile(dest), QByteArray("an earlier clip"));
    // The unchanged file listing shows that no partial or temporary file remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestExportClip::queuedRequestsAnsweredInOrder()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.wav"));
    QVERIFY(writeFile(src, canonicalWav(kMono16k, 12)));
    const QString first = dir.filePath(QStringLiteral("a.wav"));
    const QString last = dir.filePath(QStringLiteral("b.wav"));

    // All three requests are queued before any answer is read; the spy records the answers in
    // arrival order.
    QSignalSpy spy(this, &TestExportClip::answered);
    emit request(QStringLiteral("exportvoice"), src, 0, 10000, first);
    // A range from 3000 to 3000 is refused as too short and must not create b.wav.
    emit request(QStringLiteral("exportvoice"), src, 3000, 3000, last);
    // A different export type is echoed back as the message. 2000 to 12000 ms of kMono16k is 10 x
    // 32000 = 320000 data bytes, checked below together with the header.
    emit request(QStringLiteral("exportfast"), src, 2000, 12000, last);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 20000);

    const QList<QVariantList> expected{
        {0, QStringLiteral("exportvoice"), first},
        {1, QStringLiteral("裁剪长度太短！"), QString()},
        {0, QStringLiteral("exportfast"), last},
    };
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(spy.at(i).at(0).toInt(), expected.at(i).at(0).toInt());
        QCOMPARE(spy.at(i).at(1).toString(), expected.at(i).at(1).toString());
        QCOMPARE(spy.at(i).at(2).toString(), expected.at(i).at(2).toString());
    }
    QCOMPARE(readFile(last).size(), 44 + 10 * 32000);
}

QTEST_GUILESS_MAIN(TestExportClip)
#include "tst_export_clip.moc"
