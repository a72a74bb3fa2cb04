#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QAudioFormat;

// The standard 44-byte header in front of PCM samples in a WAV file. The
// fields are kept in host order here; WavHeader reads and writes them
// little-endian, whatever the machine.
struct WAVHEARD
{
    char RiffName[4];         // "RIFF"
    quint32 nRiffLength;      // data length + 36
    char WavName[4];          // "WAVE"
    char FmtName[4];          // "fmt "
    quint32 nFmtLength;       // 16
    quint16 nAudioFormat;     // 1 = PCM
    quint16 nChannleNumber;
    quint32 nSampleRate;
    quint32 nBytesPerSecond;  // sample rate x block align
    quint16 nBytesPerSample;  // block align: channels x bits / 8
    quint16 nBitsPerSample;
    char DATANAME[4];         // "data"
    quint32 nDataLength;      // sample bytes that follow
};

class WavHeader
{
public:
    static constexpr int Size = 44;

    static WAVHEARD make(int channels, int sampleRate, int bitsPerSample, quint32 dataLength);
    static WAVHEARD make(const QAudioFormat &format, quint32 dataLength);
    // Exactly Size bytes.
    static QByteArray toBytes(const WAVHEARD &header);
    // False when fewer than Size bytes are given or the RIFF/WAVE tags are
    // missing; the numbers are taken as they stand, not checked.
    static bool fromBytes(const QByteArray &bytes, WAVHEARD *header);

    // The most sample bytes a WAV file can hold when its samples begin at
    // dataOffset, in whole frames of blockAlign bytes: the RIFF length (the
    // file's size less 8) and the data chunk's length are both 32-bit.
    static qint64 maxDataBytes(qint64 dataOffset, int blockAlign);

    // Writes wavPath as the header followed by the whole frames of pcmPath,
    // copied in blocks so that a recording of any length costs little memory, and
    // on the disk when it returns true (the PCM file may then go). On
    // failure (also for more bytes than a WAV file holds) no partial WAV
    // file is left behind, pcmPath is untouched and *error (when given) says
    // what went wrong. A WAV file made here is its owner's alone. Its
    // lengths are written once the samples (and pcmPath) are on the disk: a
    // file cut short by a power loss declares no samples and is written
    // again whole, never continued behind a part of itself.
    static bool writeFromPcm(const QString &pcmPath, const QString &wavPath, const QAudioFormat &format,
                             QString *error = nullptr);

    // The sample bytes of the recording at wavPath that a recording in this
    // format goes on from: 0 when there is no file (or an empty one, or
    // something else than a file at that path), -1 when
    // the file is not a PCM WAV file of this format. Reads the header only.
    static qint64 continuableBytes(const QString &wavPath, const QAudioFormat &format);
    // The sample bytes that can still be appended to the recording at
    // wavPath in this format (all a new file holds when there is none yet),
    // in whole frames; -1 when the file is not a recording in this format.
    static qint64 roomLeft(const QString &wavPath, const QAudioFormat &format);

    // Appends the whole frames of pcmPath behind the samples of wavPath and
    // sets its lengths for the whole (narrowing a file others could read to
    // its owner); without a wavPath this is writeFromPcm. Only the new bytes
    // are copied: the earlier samples are neither read nor moved, so the
    // cost is that of the new audio alone.
    // Before the first new byte is written, pcmPath is on the disk and so is
    // the record of the append (PcmAppendRecord), which stays until the
    // caller removes it with pcmPath. The new bytes go right after the
    // length the header declares (what lies beyond it was left by an append
    // cut short, and is written again), and the header changes only once
    // they are on disk: an append that fails or is cut short leaves the
    // earlier recording as it was, pcmPath untouched, and *error (when
    // given) says what went wrong. PCM that does not fit (the RIFF lengths
    // are 32-bit) is refused whole, before anything is written.
    static bool appendPcm(const QString &pcmPath, const QString &wavPath, const QAudioFormat &format,
                          QString *error = nullptr);

    // What became of a PCM file left beside wavPath (a crash, a power loss,
    // a full disk), as the record of its append and the header of wavPath
    // tell; the bytes and the files' times have no say.
    enum class Leftover {
        NotIn,   // no append of it started, or the header never took it in
        In,      // an append took it in whole; only its removal was lost
        Unknown, // the header holds neither (or the record is unreadable)
    };
    static Leftover leftover(const QString &pcmPath, const QString &wavPath, const QAudioFormat &format);
};
