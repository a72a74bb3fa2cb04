/*
 * Pushed audio is appended to a growing buffer under a lock, and the playing thread reads a copy
 * of it. startPlay opens the buffer and starts the thread. run builds the audio output on that
 * thread and calls playOnce in a loop. Each pass copies all the audio pushed so far and writes it
 * out from the beginning, one period at a time. The stop flag ends both loops, and the destructor
 * waits for the thread to end.
 */
#include "StreamPlayerThread.h"

#include "Speech/SpeechAudioFormat.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QDebug>

namespace {

constexpr int kBytesPerSecond = SpeechAudioFormat::BytesPerSecond;
// Integer division: any remainder of the per-second rate past a whole thousand is dropped from the
// millisecond figure.
constexpr int kBytesPerMs = kBytesPerSecond / 1000;

} // namespace

StreamPlayerThread::StreamPlayerThread(QObject *parent)
    : QThread(parent)
    , m_audioBuffer(&m_pByte)
{
}

StreamPlayerThread::~StreamPlayerThread()
{
    // Waiting is needed because destroying a QThread while it still runs aborts the program.
    requestStop();
    wait();
}

void StreamPlayerThread::pushStream(const QByteArray &data)
{
    qint64 size = 0;
    {
        QMutexLocker lock(&m_bufferLock);
        if (!m_RealtimeBuffer.isOpen() || !m_RealtimeBuffer.isWritable())
            return;
        // Seek to the end first, so every push is appended wherever the buffer's position was
        // left.
        m_RealtimeBuffer.seek(m_RealtimeBuffer.size());
        m_RealtimeBuffer.write(data);
        size = m_RealtimeBuffer.size();
    }
    // Emitted after the lock is released, so a directly connected slot that pushes again does not
    // block on the mutex.
    emit signal_durationChanged(size / kBytesPerMs);
}

void StreamPlayerThread::setPosition(int position)
{
    m_PlayPosition = position / kBytesPerSecond;
}

bool StreamPlayerThread::startPlay()
{
    m_bStop = false;
    m_PlayPosition = 0;
    {
        QMutexLocker lock(&m_bufferLock);
        // Opened once; until then pushStream drops what it is given.
        if (!m_RealtimeBuffer.isOpen() && !m_RealtimeBuffer.open(QIODevice::ReadWrite))
            return false;
    }
    qDebug() << "startPlay";
    // A thread that is already running keeps playing its current pass.
    if (!isRunning())
        start(QThread::InheritPriority);
    return true;
}

void StreamPlayerThread::pausePlay()
{
    requestStop();
}

void StreamPlayerThread::resumePlay()
{
    m_bStop = false;
    start(QThread::InheritPriority);
}

void StreamPlayerThread::stopPlay()
{
    requestStop();
}

void StreamPlayerThread::requestStop()
{
    m_bStop = true;
    if (isRunning())
        quit();
}

void StreamPlayerThread::run()
{
    qDebug() << "run";
    // An audio output belongs to the thread that makes it: this one, for as
    // long as it plays.
    QAudioOutput output(QAudioDeviceInfo::defaultOutputDevice(), SpeechAudioFormat::pcm());
    connect(&output, &QAudioOutput::stateChanged, &output,
            [this](QAudio::State state) { slot_StateChanged(state); });
    QIODevice *device = output.start();
    // A null device means the output did not start, so nothing is played.
    while (!m_bStop && device)
        playOnce(&output, device);
    output.stop();
}

void StreamPlayerThread::playOnce(QAudioOutput *out, QIODevice *io)
{
    {
        QMutexLocker lock(&m_bufferLock);
        // A snapshot taken under the lock, so the reads below need no lock; audio pushed later is
        // heard on the next pass.
        m_pByte = m_RealtimeBuffer.data();
    }
    m_audioBuffer.open(QIODevice::ReadOnly);
    // Without a reported period size, a tenth of a second of audio is used.
    const int period = out->periodSize() > 0 ? out->periodSize() : kBytesPerSecond / 10;
    QByteArray block(period, '\0');
    while (!m_bStop) {
        // Zeroed first, so a short last read is padded with silence.
        block.fill('\0');
        if (m_audioBuffer.read(block.data(), period) <= 0)
            break;
        // Polls every 5 ms until a whole period fits, checking the stop flag so stopping is not
        // delayed.
        while (!m_bStop && out->bytesFree() < period)
            msleep(5);
        io->write(block);
    }
    m_audioBuffer.close();
    // Nothing pushed yet: do not spin.
    if (m_pByte.isEmpty())
        msleep(10);
}

void StreamPlayerThread::slot_StateChanged(QAudio::State state)
{
    switch (state) {
    case QAudio::ActiveState:
        qDebug() << "QAudio::ActiveState";
        break;
    case QAudio::SuspendedState:
        qDebug() << "QAudio::SuspendedState";
        break;
    case QAudio::StoppedState:
        qDebug() << "QAudio::StoppedState";
        break;
    case QAudio::IdleState:
        qDebug() << "QAudio::IdleState";
        break;
    default:
        break;
    }
}
