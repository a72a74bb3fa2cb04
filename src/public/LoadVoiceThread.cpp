#include "LoadVoiceThread.h"

#include "WavLayout.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kRiffHead = 12; // "RIFF", length, "WAVE"
constexpr qint64 kChunkHead = 8; // tag, length
constexpr qint64 kFormatBase = 16;
// A format block of 18 bytes or more carries the size of its extension.
constexpr qint64 kFormatWithExtension = 18;
constexpr qint64 kFactData = 4;
constexpr quint16 kFloat = 3;
// No real recording has a million samples a second; a damaged header that
// claims more must not make the loader allocate points by the gigabyte.
constexpr quint32 kMaxPoints = 1 << 20;
// Where the picked samples lie no more than a page apart, every page of the
// data is read from the disk anyway: reading them in blocks then costs no
// more input and saves a system call per point.
constexpr qint64 kDenseSpan = 4096;
constexpr qint64 kBlock = 1 << 16;

QString cannotOpen()
{
    return QStringLiteral("无法打开文件");
}

QString unsupported()
{
    return QStringLiteral("音频格式不支持");
}

QString cannotRead()
{
    return QStringLiteral("读取音频失败");
}

template <typename T>
T le(const char *at)
{
    return qFromLittleEndian<T>(at);
}

bool readAt(QIODevice &in, qint64 at, char *to, qint64 count)
{
    return in.seek(at) && in.read(to, count) == count;
}

void setTag(char (&tag)[4], const char *from)
{
    std::memcpy(tag, from, sizeof tag);
}

void fillFormat(const QByteArray &body, WAVFILEHEADER *h)
{
    if (body.size() < kFormatBase)
        return;
    const char *p = body.constData();
    h->nAudioFormat = le<quint16>(p);
    h->nChannleNumber = le<quint16>(p + 2);
    h->nSampleRate = le<quint32>(p + 4);
    h->nBytesPerSecond = le<quint32>(p + 8);
    h->nBytesPerSample = le<quint16>(p + 12);
    h->nBitsPerSample = le<quint16>(p + 14);
    if (body.size() >= kFormatWithExtension)
        h->nAppendMessage = le<quint16>(p + kFormatBase);
}

// The record of what stands in front of the samples, whose place the layout
// has already found by walking the chunks: the RIFF head, the format block,
// a fact chunk when there is one and the data chunk's head. Other chunks are
// passed by their length. False when the file changed under the loader.
bool readRecord(QIODevice &in, const WavLayout &layout, WAVFILEHEADER *h)
{
    char riff[kRiffHead];
    if (!readAt(in, 0, riff, kRiffHead))
        return false;
    setTag(h->RiffName, riff);
    h->nRiffLength = le<quint32>(riff + 4);
    setTag(h->WavName, riff + 8);
    const qint64 dataHead = layout.dataOffset - kChunkHead;
    for (qint64 at = kRiffHead; at < dataHead;) {
        char head[kChunkHead];
        if (!readAt(in, at, head, kChunkHead))
            return false;
        const quint32 length = le<quint32>(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            setTag(h->FmtName, head);
            h->nFmtLength = length;
            fillFormat(in.read(qMin<qint64>(length, kFormatWithExtension)), h);
        } else if (std::memcmp(head, "fact", 4) == 0) {
            setTag(h->FactName, head);
            h->nFactLength = length;
            const QByteArray data = in.read(qMin<qint64>(length, kFactData));
            std::memcpy(h->FactData, data.constData(), size_t(data.size()));
        }
        at += kChunkHead + length + (length & 1);
    }
    char data[kChunkHead];
    if (!readAt(in, dataHead, data, kChunkHead))
        return false;
    setTag(h->DATANAME, data);
    h->nDataLength = le<quint32>(data + 4);
    h->fileDataSize = quint32(layout.dataBytes);
    h->fileTotalSize = h->nRiffLength + 8;
    h->fileHeaderSize = h->fileTotalSize - h->fileDataSize;
    return true;
}

// Bytes of one channel's sample.
int sampleBytes(const WavLayout &layout)
{
    return layout.blockAlign / layout.channels;
}

bool drawable(const WavLayout &layout)
{
    const int bytes = sampleBytes(layout);
    return layout.audioFormat == kFloat ? bytes == 4 || bytes == 8 : bytes <= 4;
}

// One sample on the 16-bit scale every waveform is drawn in: 8-bit samples
// are unsigned and centred on 128 (so they range from -128 to 127, as the
// other wave views show them), wider integers keep their 16 most
// significant bits, floats are scaled from -1..1 and clipped.
double sampleValue(const uchar *p, int bytes, bool isFloat)
{
    if (isFloat) {
        const double v = bytes == 4 ? double(qFromLittleEndian<float>(p)) : qFromLittleEndian<double>(p);
        return qBound(-32768.0, v * 32768.0, 32767.0);
    }
    if (bytes == 1)
        return int(p[0]) - 128;
    return qFromLittleEndian<qint16>(p + bytes - 2);
}

qint64 durationMs(const WavLayout &layout)
{
    return qint64(1000.0 * double(layout.dataBytes)
                  / (layout.channels * (layout.bitsPerSample / 8.0 * layout.sampleRate)));
}

// Hands out the picked samples without reading the whole file: close
// together they come from blocks read in turn, far apart each is read alone.
// pread reads at a place without a seek of its own: half the system calls.
class SampleReader
{
public:
    SampleReader(const QFile &in, const WavLayout &layout, qint64 span)
        : m_handle(in.handle())
        , m_offset(layout.dataOffset)
        , m_dataBytes(layout.dataBytes)
        , m_readSize(span <= kDenseSpan ? kBlock : sampleBytes(layout))
        , m_sampleBytes(sampleBytes(layout))
    {
        // The samples are picked from front to back over all the data: a
        // long read-ahead keeps a cold disk streaming.
        ::posix_fadvise(m_handle, m_offset, m_dataBytes, POSIX_FADV_SEQUENTIAL);
    }

    // The sample pos bytes into the data; null when the file cannot be read.
    const uchar *at(qint64 pos)
    {
        if (pos < m_start || pos + m_sampleBytes > m_start + m_block.size()) {
            m_block.resize(int(qMin(m_readSize, m_dataBytes - pos)));
            if (::pread(m_handle, m_block.data(), size_t(m_block.size()), m_offset + pos) != m_block.size())
                return nullptr;
            m_start = pos;
        }
        return reinterpret_cast<const uchar *>(m_block.constData() + (pos - m_start));
    }

private:
    const int m_handle;
    const qint64 m_offset;
    const qint64 m_dataBytes;
    const qint64 m_readSize;
    const int m_sampleBytes;
    QByteArray m_block;
    qint64 m_start = 0;
};

} // namespace

LoadVoiceThread::LoadVoiceThread(QObject *parent)
    : QThread(parent)
{
}

LoadVoiceThread::~LoadVoiceThread()
{
    {
        QMutexLocker lock(&m_Mutex);
        m_Stopping = true;
        m_Wake.wakeAll();
    }
    wait();
}

void LoadVoiceThread::setFilePath(QString path)
{
    QMutexLocker lock(&m_Mutex);
    m_FilePath = path;
    m_HasRequest = true;
    m_Wake.wakeAll();
}

void LoadVoiceThread::run()
{
    for (;;) {
        QString path;
        {
            QMutexLocker lock(&m_Mutex);
            while (!m_HasRequest && !m_Stopping)
                m_Wake.wait(&m_Mutex);
            if (m_Stopping)
                return;
            path = m_FilePath;
            m_HasRequest = false;
        }
        load(path);
    }
}

void LoadVoiceThread::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(path, cannotOpen());
    WavLayout layout;
    WAVFILEHEADER header;
    if (!WavLayout::read(file, &layout) || !drawable(layout) || !readRecord(file, layout, &header))
        return fail(path, unsupported());

    // At most one point per sample-rate unit, spread evenly over the data.
    const int bytes = sampleBytes(layout);
    const qint64 samples = layout.dataBytes / bytes;
    const int len = int(std::min({qint64(layout.sampleRate), samples, qint64(kMaxPoints)}));
    const qint64 step = len > 0 ? samples / len : 0;
    const bool isFloat = layout.audioFormat == kFloat;
    SampleReader reader(file, layout, step * bytes);
    DoubleVector points;
    points.reserve(len);
    for (qint64 k = 0; k < len; ++k) {
        if (m_Stopping)
            return;
        const uchar *sample = reader.at(k * step * bytes);
        if (!sample)
            return fail(path, cannotRead());
        points.append(sampleValue(sample, bytes, isFloat));
    }
    emit sign_loadVoiceCompelete(path, points, header, len, durationMs(layout));
}

void LoadVoiceThread::fail(const QString &path, const QString &message)
{
    qDebug().noquote() << message << path;
    emit sign_loadVoiceFailed(path, message);
}
