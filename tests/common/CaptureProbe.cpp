#include "CaptureProbe.h"

#include "Speech/SpeechAudioFormat.h"

#include <QAudioInput>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QProcess>
#include <QTest>

namespace {

// As the live recorder asks for.
constexpr int kBufferBytes = 640;

} // namespace

CaptureProbe::CaptureProbe(const QAudioDeviceInfo &device) : m_device(device)
{
}

CaptureProbe::~CaptureProbe()
{
    quit();
    while (!wait(100))
        nudgeSource();
}

bool CaptureProbe::open()
{
    start();
    const bool settled = QTest::qWaitFor(
        [this] {
            if (opening() != Opening::Pending)
                return true;
            nudgeSource();
            return false;
        },
        10000);
    return settled && opening() == Opening::Open;
}

// Qt's PulseAudio back end finishes opening a capture only once the sound
// server next reports something to the program. A source that another
// capture of the program already takes, and that is silent (a pipe nobody
// writes to), reports nothing by itself: muting and unmuting it makes it
// report, and changes no audio, as none flows.
void CaptureProbe::nudgeSource() const
{
    for (const char *mute : {"1", "0"})
        QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-source-mute"), m_device.deviceName(),
                                                    QString::fromLatin1(mute)});
}

int CaptureProbe::pieceBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_pieceBytes;
}

bool CaptureProbe::waitFor(qint64 bytes, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_received.size() < bytes) {
        if (!m_changed.wait(&m_mutex, deadline))
            return false;
    }
    return true;
}

QByteArray CaptureProbe::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

CaptureProbe::Opening CaptureProbe::opening() const
{
    QMutexLocker lock(&m_mutex);
    return m_opening;
}

void CaptureProbe::run()
{
    // Made, read and deleted on this thread, through this thread's events.
    QAudioInput input(m_device, SpeechAudioFormat::pcm());
    input.setBufferSize(kBufferBytes);
    QIODevice *stream = input.start();
    if (stream) {
        connect(stream, &QIODevice::readyRead, stream, [this, stream] {
            const QByteArray chunk = stream->readAll();
            QMutexLocker lock(&m_mutex);
            m_received += chunk;
            m_changed.wakeAll();
        });
    }
    {
        QMutexLocker lock(&m_mutex);
        m_opening = stream ? Opening::Open : Opening::Failed;
        m_pieceBytes = qMax(input.bufferSize(), input.periodSize());
    }
    if (stream)
        exec();
    input.stop();
}
