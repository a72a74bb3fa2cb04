/*
 * Makes the sound server's pipe source the default microphone and opens the FIFO named by MIC_FIFO
 * for writing; discardUnread drains that FIFO through a second, non-blocking reader.
 */
#include "MicrophonePipe.h"

#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

MicrophonePipe::~MicrophonePipe()
{
    // The default source is changed back only when the pipe was opened.
    if (m_fifo.isOpen())
        QProcess::execute(QStringLiteral("pactl"), {"set-default-source", "vsink.monitor"});
}

QString MicrophonePipe::open()
{
    const QString fifo = qEnvironmentVariable("MIC_FIFO");
    if (fifo.isEmpty())
        return QStringLiteral("needs the sound server of scripts/headless-session.sh");
    if (QProcess::execute(QStringLiteral("pactl"), {"set-default-source", "fifosrc"}) != 0)
        return QStringLiteral("cannot make the pipe source the default microphone");
    m_fifo.setFileName(fifo);
    if (!m_fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot open ") + fifo;
    return QString();
}

void MicrophonePipe::discardUnread()
{
    // Opened non-blocking, so this never waits for a writer, and the loop stops once read finds
    // the pipe empty.
    const int fd = ::open(QFile::encodeName(m_fifo.fileName()).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    char bytes[4096];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    ::close(fd);
}
