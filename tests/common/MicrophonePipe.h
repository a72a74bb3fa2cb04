#pragma once

#include <QFile>
#include <QString>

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

private:
    QFile m_fifo;
};
