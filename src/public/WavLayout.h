#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Where the samples of a RIFF WAVE file lie and what a frame of them looks
// like, taken from the file's chunks rather than from fixed offsets: the
// format block may be longer than 16 bytes (the extensible format) and
// chunks such as LIST or fact may stand before the data.
struct WavLayout
{
    quint16 audioFormat = 0; // 1 integer PCM, 3 float; an extensible file gives its sub-format
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 blockAlign = 0;  // bytes per frame
    quint16 bitsPerSample = 0;
    qint64 dataOffset = 0;   // file offset of the first sample byte
    qint64 dataBytes = 0;    // whole frames that are really in the file, no more than the data chunk declares

    // Walks the chunks of in from its start. False for anything but a PCM or
    // float WAVE file whose frame size agrees with its channels and sample
    // width, or whose data chunk is missing.
    static bool read(QIODevice &in, WavLayout *layout);

    qint64 frames() const { return dataBytes / blockAlign; }
    // The frame playing at ms milliseconds, rounded down; ms must not be
    // negative. Saturates instead of overflowing for absurd times.
    qint64 frameAt(qint64 ms) const;
    // The standard 44-byte header for dataLength bytes of samples in this
    // format.
    QByteArray canonicalHeader(quint32 dataLength) const;
};
