#include "WavLayout.h"

#include "WavHeader.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

constexpr quint16 kPcm = 1;
constexpr quint16 kFloat = 3;
constexpr quint16 kExtensible = 0xFFFE;
constexpr qint64 kRiffHead = 12; // "RIFF", length, "WAVE"
constexpr qint64 kChunkHead = 8; // id, length
// The extensible format block is the longest one read: 40 bytes.
constexpr qint64 kFormatMax = 40;
// Offset of the sub-format's tag (the first two bytes of its GUID) in an
// extensible format block.
constexpr int kSubFormatTag = 24;
// Samples written behind a standard header must leave its RIFF length
// (data + 36) within 32 bits.
constexpr qint64 kMaxData = std::numeric_limits<quint32>::max() - (WavHeader::Size - 8);

template <typename T>
T le(const char *at)
{
    return qFromLittleEndian<T>(at);
}

bool readExactly(QIODevice &in, char *to, qint64 count)
{
    return in.read(to, count) == count;
}

bool parseFormat(const QByteArray &body, WavLayout *layout)
{
    if (body.size() < 16)
        return false;
    const char *p = body.constData();
    layout->audioFormat = le<quint16>(p);
    layout->channels = le<quint16>(p + 2);
    layout->sampleRate = le<quint32>(p + 4);
    layout->blockAlign = le<quint16>(p + 12);
    layout->bitsPerSample = le<quint16>(p + 14);
    if (layout->audioFormat == kExtensible) {
        if (body.size() < kSubFormatTag + 2)
            return false;
        layout->audioFormat = le<quint16>(p + kSubFormatTag);
    }
    // Compressed formats have no fixed frame to cut at; the frame size must
    // agree with the sample width so a cut never splits a sample.
    const bool known = layout->audioFormat == kPcm || layout->audioFormat == kFloat;
    const int frame = layout->channels * ((layout->bitsPerSample + 7) / 8);
    return known && layout->channels > 0 && layout->sampleRate > 0 && layout->bitsPerSample > 0
           && layout->blockAlign == frame;
}

} // namespace

bool WavLayout::read(QIODevice &in, WavLayout *layout)
{
    char riff[kRiffHead];
    if (!in.seek(0) || !readExactly(in, riff, kRiffHead) || std::memcmp(riff, "RIFF", 4) != 0
        || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    // The RIFF length is often wrong in files cut short; the file's own size
    // is the bound.
    const qint64 size = in.size();
    WavLayout found;
    bool haveFormat = false;
    qint64 at = kRiffHead;
    while (at + kChunkHead <= size) {
        char head[kChunkHead];
        if (!in.seek(at) || !readExactly(in, head, kChunkHead))
            return false;
        const qint64 bodySize = le<quint32>(head + 4);
        const qint64 body = at + kChunkHead;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            haveFormat = parseFormat(in.read(qMin(bodySize, kFormatMax)), &found);
            if (!haveFormat)
                return false;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            found.dataOffset = body;
            const qint64 present = qMin(qMin(bodySize, size - body), kMaxData);
            found.dataBytes = present - present % found.blockAlign;
            *layout = found;
            return true;
        }
        // Chunk bodies are padded to an even length.
        at = body + bodySize + (bodySize & 1);
    }
    return false;
}

qint64 WavLayout::frameAt(qint64 ms) const
{
    if (ms > std::numeric_limits<qint64>::max() / sampleRate)
        return std::numeric_limits<qint64>::max();
    return ms * sampleRate / 1000;
}

QByteArray WavLayout::canonicalHeader(quint32 dataLength) const
{
    WAVHEARD h = WavHeader::make(channels, int(sampleRate), bitsPerSample, dataLength);
    h.nAudioFormat = audioFormat;
    h.nBytesPerSample = blockAlign;
    h.nBytesPerSecond = sampleRate * blockAlign;
    return WavHeader::toBytes(h);
}
