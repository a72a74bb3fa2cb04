#include "WavHeader.h"

#include "OwnerOnlyFile.h"
#include "PcmAppendRecord.h"
#include "WavLayout.h"

#include <QAudioFormat>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace {

template <typename T>
void putLe(char *at, T value)
{
    qToLittleEndian<T>(value, at);
}

template <typename T>
T getLe(const char *at)
{
    return qFromLittleEndian<T>(at);
}

constexpr qint64 kCopyBlock = 1 << 20;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The lengths written here are within 32 bits: what would not fit is
// refused before anything is written.
bool writeLe32At(QFile &file, qint64 offset, qint64 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(quint32(value), bytes);
    return file.seek(offset) && file.write(bytes, 4) == 4;
}

int blockAlign(const QAudioFormat &format)
{
    return qMax(1, format.channelCount() * format.sampleSize() / 8);
}

QString tooLong(const QString &wavPath, qint64 bytes, qint64 room)
{
    return QStringLiteral("cannot write %1: %2 bytes of samples do not fit, a WAV file has room for %3 more")
        .arg(wavPath)
        .arg(bytes)
        .arg(room);
}

// Written through to the disk, so that a power loss after this point keeps
// what was written before it.
bool syncToDisk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

// The PCM file on the disk whole before the record of its append: should
// the power go, it comes back as long as the record says (not as the part
// of it that had reached the disk).
bool syncSource(QFile &pcm)
{
    return ::fsync(pcm.handle()) == 0;
}

// The whole frames of a PCM file of pcmBytes: a sample cut in half by a
// crash is left out, it would shift every later sample by a byte.
qint64 wholeFrames(qint64 pcmBytes, int frame)
{
    return pcmBytes - pcmBytes % frame;
}

// Recorded before a byte of the PCM file goes into the recording, and
// after the PCM file is on the disk as long as recorded.
bool recordAppend(QFile &pcm, qint64 startBytes, QString *error)
{
    if (!syncSource(pcm))
        return fail(error, QStringLiteral("cannot sync %1: %2").arg(pcm.fileName(), qt_error_string(errno)));
    PcmAppendRecord record;
    record.startBytes = startBytes;
    record.pcmBytes = pcm.size();
    return record.write(pcm.fileName(), error);
}

bool continues(const WavLayout &layout, const QAudioFormat &format)
{
    return layout.audioFormat == 1 && layout.channels == format.channelCount()
           && int(layout.sampleRate) == format.sampleRate() && layout.bitsPerSample == format.sampleSize();
}

// Copies `size` bytes from `from` to where `to` stands, in blocks of at most
// kCopyBlock, and returns how many went over; a failure leaves its reason.
qint64 copyBlocks(QFile &from, QFile &to, qint64 size, QString *reason)
{
    std::vector<char> block(size_t(qBound<qint64>(1, size, kCopyBlock)));
    qint64 copied = 0;
    while (copied < size) {
        const qint64 got = from.read(block.data(), qMin<qint64>(qint64(block.size()), size - copied));
        if (got <= 0) {
            *reason = from.errorString();
            break;
        }
        if (to.write(block.data(), got) != got) {
            *reason = to.errorString();
            break;
        }
        copied += got;
    }
    return copied;
}

} // namespace

WAVHEARD WavHeader::make(int channels, int sampleRate, int bitsPerSample, quint32 dataLength)
{
    WAVHEARD h;
    std::memcpy(h.RiffName, "RIFF", 4);
    h.nRiffLength = dataLength + (Size - 8);
    std::memcpy(h.WavName, "WAVE", 4);
    std::memcpy(h.FmtName, "fmt ", 4);
    h.nFmtLength = 16;
    h.nAudioFormat = 1;
    h.nChannleNumber = quint16(channels);
    h.nSampleRate = quint32(sampleRate);
    h.nBytesPerSample = quint16(channels * bitsPerSample / 8);
    h.nBytesPerSecond = quint32(sampleRate) * h.nBytesPerSample;
    h.nBitsPerSample = quint16(bitsPerSample);
    std::memcpy(h.DATANAME, "data", 4);
    h.nDataLength = dataLength;
    return h;
}

WAVHEARD WavHeader::make(const QAudioFormat &format, quint32 dataLength)
{
    return make(format.channelCount(), format.sampleRate(), format.sampleSize(), dataLength);
}

QByteArray WavHeader::toBytes(const WAVHEARD &h)
{
    QByteArray bytes(Size, '\0');
    char *p = bytes.data();
    std::memcpy(p + 0, h.RiffName, 4);
    putLe<quint32>(p + 4, h.nRiffLength);
    std::memcpy(p + 8, h.WavName, 4);
    std::memcpy(p + 12, h.FmtName, 4);
    putLe<quint32>(p + 16, h.nFmtLength);
    putLe<quint16>(p + 20, h.nAudioFormat);
    putLe<quint16>(p + 22, h.nChannleNumber);
    putLe<quint32>(p + 24, h.nSampleRate);
    putLe<quint32>(p + 28, h.nBytesPerSecond);
    putLe<quint16>(p + 32, h.nBytesPerSample);
    putLe<quint16>(p + 34, h.nBitsPerSample);
    std::memcpy(p + 36, h.DATANAME, 4);
    putLe<quint32>(p + 40, h.nDataLength);
    return bytes;
}

bool WavHeader::fromBytes(const QByteArray &bytes, WAVHEARD *h)
{
    if (bytes.size() < Size)
        return false;
    const char *p = bytes.constData();
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return false;
    std::memcpy(h->RiffName, p + 0, 4);
    h->nRiffLength = getLe<quint32>(p + 4);
    std::memcpy(h->WavName, p + 8, 4);
    std::memcpy(h->FmtName, p + 12, 4);
    h->nFmtLength = getLe<quint32>(p + 16);
    h->nAudioFormat = getLe<quint16>(p + 20);
    h->nChannleNumber = getLe<quint16>(p + 22);
    h->nSampleRate = getLe<quint32>(p + 24);
    h->nBytesPerSecond = getLe<quint32>(p + 28);
    h->nBytesPerSample = getLe<quint16>(p + 32);
    h->nBitsPerSample = getLe<quint16>(p + 34);
    std::memcpy(h->DATANAME, p + 36, 4);
    h->nDataLength = getLe<quint32>(p + 40);
    return true;
}

qint64 WavHeader::maxDataBytes(qint64 dataOffset, int blockAlign)
{
    const qint64 riffLimit = qint64(std::numeric_limits<quint32>::max()) + 8 - dataOffset;
    const qint64 limit = qMin<qint64>(riffLimit, std::numeric_limits<quint32>::max());
    const int frame = qMax(1, blockAlign);
    return qMax<qint64>(0, limit - limit % frame);
}

bool WavHeader::writeFromPcm(const QString &pcmPath, const QString &wavPath, const QAudioFormat &format,
                             QString *error)
{
    QFile pcm(pcmPath);
    if (!pcm.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(pcmPath, pcm.errorString()));
    const qint64 size = wholeFrames(pcm.size(), blockAlign(format));
    const qint64 room = maxDataBytes(Size, blockAlign(format));
    if (size > room)
        return fail(error, tooLong(wavPath, size, room));
    QFile wav(wavPath);
    if (!OwnerOnlyFile::open(wav, QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(wavPath, wav.errorString()));

    // The lengths are written once the samples are on the disk: a file cut
    // short by a power loss declares none, and is written again whole.
    bool ok = wav.write(toBytes(make(format, 0))) == Size;
    QString reason;
    ok = ok && copyBlocks(pcm, wav, size, &reason) == size;
    ok = ok && syncToDisk(wav) && syncSource(pcm);
    ok = ok && writeLe32At(wav, 4, size + Size - 8) && writeLe32At(wav, Size - 4, size);
    // On disk before the caller removes the PCM file, its only other copy.
    ok = ok && syncToDisk(wav);
    if (!ok && reason.isEmpty())
        reason = wav.errorString();
    wav.close();
    if (!ok) {
        wav.remove();
        return fail(error, QStringLiteral("cannot write %1: %2").arg(wavPath, reason));
    }
    return true;
}

qint64 WavHeader::continuableBytes(const QString &wavPath, const QAudioFormat &format)
{
    // Only a file holds a recording (a folder in its place is no recording,
    // and the WAV file cannot be written there either).
    QFile wav(wavPath);
    if (!QFileInfo(wavPath).isFile() || wav.size() == 0)
        return 0;
    WavLayout layout;
    if (!wav.open(QIODevice::ReadOnly) || !WavLayout::read(wav, &layout) || !continues(layout, format))
        return -1;
    return layout.dataBytes;
}

qint64 WavHeader::roomLeft(const QString &wavPath, const QAudioFormat &format)
{
    // A recording without samples is written anew behind the standard header.
    const qint64 before = continuableBytes(wavPath, format);
    if (before <= 0)
        return before < 0 ? -1 : maxDataBytes(Size, blockAlign(format));
    QFile wav(wavPath);
    WavLayout layout;
    if (!wav.open(QIODevice::ReadOnly) || !WavLayout::read(wav, &layout))
        return -1;
    return qMax<qint64>(0, maxDataBytes(layout.dataOffset, layout.blockAlign) - layout.dataBytes);
}

bool WavHeader::appendPcm(const QString &pcmPath, const QString &wavPath, const QAudioFormat &format, QString *error)
{
    QFile pcm(pcmPath);
    if (!pcm.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(pcmPath, pcm.errorString()));
    if (continuableBytes(wavPath, format) == 0)
        return recordAppend(pcm, 0, error) && writeFromPcm(pcmPath, wavPath, format, error);
    QFile wav(wavPath);
    WavLayout layout;
    if (!OwnerOnlyFile::open(wav, QIODevice::ReadWrite) || !WavLayout::read(wav, &layout)
        || !continues(layout, format))
        return fail(error, QStringLiteral("cannot continue %1: not a recording in this format").arg(wavPath));

    const qint64 size = wholeFrames(pcm.size(), layout.blockAlign);
    // Refused whole: a part of it in the recording and all of it kept beside
    // would be taken in twice.
    const qint64 room = maxDataBytes(layout.dataOffset, layout.blockAlign) - layout.dataBytes;
    if (size > room)
        return fail(error, tooLong(wavPath, size, room));
    if (!recordAppend(pcm, layout.dataBytes, error))
        return false;
    const qint64 start = layout.dataOffset + layout.dataBytes;
    QString reason;
    bool ok = wav.seek(start);
    const qint64 copied = ok ? copyBlocks(pcm, wav, size, &reason) : 0;
    ok = ok && copied == size;
    const qint64 end = start + copied;
    ok = ok && (wav.size() == end || wav.resize(end)) && syncToDisk(wav);
    ok = ok && writeLe32At(wav, 4, end - 8) && writeLe32At(wav, layout.dataOffset - 4, layout.dataBytes + copied)
         && syncToDisk(wav);
    if (!ok && reason.isEmpty())
        reason = wav.errorString();
    if (!ok)
        return fail(error, QStringLiteral("cannot append to %1: %2").arg(wavPath, reason));
    return true;
}

WavHeader::Leftover WavHeader::leftover(const QString &pcmPath, const QString &wavPath, const QAudioFormat &format)
{
    PcmAppendRecord record;
    switch (PcmAppendRecord::read(pcmPath, &record)) {
    case PcmAppendRecord::State::Absent:
        return Leftover::NotIn;
    case PcmAppendRecord::State::Unreadable:
        return Leftover::Unknown;
    case PcmAppendRecord::State::Read:
        break;
    }
    // Another PCM file than the one recorded (written after the record was
    // left behind) is not what the header can speak of.
    if (QFileInfo(pcmPath).size() != record.pcmBytes)
        return Leftover::Unknown;
    const qint64 declared = continuableBytes(wavPath, format);
    if (declared == record.startBytes)
        return Leftover::NotIn;
    if (declared == record.startBytes + wholeFrames(record.pcmBytes, blockAlign(format)))
        return Leftover::In;
    return Leftover::Unknown;
}
