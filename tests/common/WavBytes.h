#pragma once

#include <QByteArray>
#include <QtEndian>

// WAV files written out byte by byte, so a test can build any layout: extra
// chunks, odd format blocks, lengths that lie.

inline QByteArray le16(quint16 v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A chunk with its true length, padded to an even size as RIFF wants.
inline QByteArray wavChunk(const char *id, const QByteArray &body)
{
    const QByteArray c = QByteArray(id, 4) + le32(quint32(body.size())) + body;
    return body.size() % 2 ? c + '\0' : c;
}

inline QByteArray riffWave(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

struct WavFormat
{
    quint16 channels;
    quint32 rate;
    quint16 bits;
    quint16 code = 1; // 1 integer PCM, 3 float
    quint16 frame() const { return quint16(channels * ((bits + 7) / 8)); }
};

// The 16 bytes of a format block.
inline QByteArray wavFormatBody(const WavFormat &f)
{
    return le16(f.code) + le16(f.channels) + le32(f.rate) + le32(f.rate * f.frame()) + le16(f.frame())
           + le16(f.bits);
}

// The standard 44-byte layout: format block, then data.
inline QByteArray canonicalWavBytes(const WavFormat &f, const QByteArray &samples)
{
    return riffWave(wavChunk("fmt ", wavFormatBody(f)) + wavChunk("data", samples));
}

// Half a second of silence in a WAV file of the system's format.
inline QByteArray shortSilentWav()
{
    return canonicalWavBytes({1, 16000, 16}, QByteArray(16000, '\0'));
}
