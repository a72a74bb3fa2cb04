#pragma once

#include <QFile>
#include <QString>
#include <QtEndian>

// The sound server's pipe source made the default microphone: bytes written
// here reach a capture byte for byte (raw s16le, 16 kHz, mono). Needs the
// sound server that scripts/headless-session.sh starts.
class MicrophonePipe
{
public:
    ~MicrophonePipe();

    // Empty on success, else why the pipe is not there (a reason to skip).
    QString open();
    qint64 write(const QByteArray &pcm) { return m_fifo.write(pcm); }
    // Drops what the pipe still holds. PipeWire's pipe source reads its
    // FIFO only while a capture runs: bytes written after the last one
    // ended stay there, and once the pipe is full a write waits for good.
    void discardUnread();
    // `ms` milliseconds of a loud square tone in that format.
    static QByteArray tone(int ms)
    {
        const int count = ms * 16;
        QByteArray pcm(count * 2, Qt::Uninitialized);
        for (int i = 0; i < count; ++i)
            qToLittleEndian<qint16>(qint16(i % 32 < 16 ? 12000 : -12000), pcm.data() + 2 * i);
        return pcm;
    }

private:
    QFile m_fifo;
};
