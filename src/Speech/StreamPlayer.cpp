#include "StreamPlayer.h"

#include "Speech/SpeechAudioFormat.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QTimer>

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr int kWaveMaxPoints = SpeechAudioFormat::SampleRate;
constexpr int kTickMs = 10;
// The buffer grows in steps of an eighth of its size (at least 4 MB), so a
// long meeting never holds much more memory than its audio.
constexpr qint64 kMinGrowth = 4 * 1024 * 1024;

} // namespace

StreamPlayer::StreamPlayer(QObject *parent)
    : QObject(parent)
{
    m_Format = SpeechAudioFormat::pcm();

    m_RtOutPlayer = new QAudioOutput(QAudioDeviceInfo::defaultOutputDevice(), m_Format, this);
    connect(m_RtOutPlayer, &QAudioOutput::stateChanged, this, &StreamPlayer::slot_StateChanged);

    m_PlayTimer = new QTimer(this);
    m_PlayTimer->setInterval(kTickMs);
    connect(m_PlayTimer, &QTimer::timeout, this, &StreamPlayer::slot_PlayTimerout);
}

bool StreamPlayer::startPlay()
{
    endRange();
    m_PlayByteSize = 0;
    m_PlayUpdateDuration = 0;
    // A buffer that is still open keeps its audio; pushes always append at
    // its end, so reopening it cannot reorder the audio.
    if (!m_RealtimeBuffer.isOpen() && !m_RealtimeBuffer.open(QIODevice::ReadWrite))
        return false;
    startOutput();
    return true;
}

// A new output start plays from the position with nothing held, unpaused.
void StreamPlayer::startOutput()
{
    m_Paused = false;
    m_SilenceAfterAudio = 0;
    m_RtOutDevice = m_RtOutPlayer->start();
    watchAfresh();
    m_PlayTimer->start();
}

// From now on the output has a buffer's length to show that it plays.
void StreamPlayer::watchAfresh()
{
    m_LastFree = -1;
    m_StillSince.restart();
}

bool StreamPlayer::pausePlay()
{
    m_Paused = true;
    m_RtOutPlayer->suspend();
    m_PlayTimer->stop();
    return true;
}

bool StreamPlayer::resumePlay()
{
    // The sound server reports an output empty a moment after it has taken
    // its last audio; a pause that comes in between (a range's end pauses
    // just then) is undone by that report: the output calls itself idle,
    // takes a resume for nothing and stays paused. Paused again, it resumes.
    if (m_Paused && m_RtOutPlayer->state() != QAudio::SuspendedState)
        m_RtOutPlayer->suspend();
    m_Paused = false;
    m_RtOutPlayer->resume();
    watchAfresh();
    m_PlayTimer->start();
    return true;
}

bool StreamPlayer::stopPlay()
{
    // Emptied first, so that the stop's state report finds nothing left to
    // play; an output that had stopped already reports nothing itself.
    m_PlayUpdateDuration = 0;
    endRange();
    m_Paused = false;
    m_PlayTimer->stop();
    m_RtOutDevice = nullptr;
    if (m_RealtimeBuffer.isOpen()) {
        m_RealtimeBuffer.close();
        m_RealtimeBuffer.setData(QByteArray());
    }
    const bool wasStopped = m_RtOutPlayer->state() == QAudio::StoppedState;
    m_RtOutPlayer->stop();
    if (wasStopped)
        emit signal_stateChanged(QAudio::StoppedState);
    return true;
}

bool StreamPlayer::playFrom(qint64 ms)
{
    endRange();
    return seekAndPlay(ms);
}

bool StreamPlayer::playRange(qint64 fromMs, qint64 toMs)
{
    if (!m_RealtimeBuffer.isOpen() || m_RealtimeBuffer.size() == 0)
        return false;
    // The range is audio already captured: an end past what the buffer
    // holds is its end, so the range always comes to an end.
    const qint64 size = m_RealtimeBuffer.size();
    m_RangeStartByte = qBound<qint64>(0, msTobyte(fromMs), size);
    m_RangeEndByte = qBound<qint64>(m_RangeStartByte, msTobyte(toMs), size);
    return seekAndPlay(fromMs);
}

void StreamPlayer::endRange()
{
    m_RangeEndByte = -1;
}

bool StreamPlayer::seekAndPlay(qint64 ms)
{
    if (!m_RealtimeBuffer.isOpen() || m_RealtimeBuffer.size() == 0)
        return false;
    setPlayPosition(ms);
    // A new output start drops what the output still holds, paused or
    // playing: the first sound heard is from the new place.
    m_RtOutPlayer->stop();
    startOutput();
    return true;
}

void StreamPlayer::setPlayPosition(qint64 ms)
{
    // Kept within the buffer: the tick reads from this offset. A position
    // past the end is the live end.
    m_PlayByteSize = qBound<qint64>(0, msTobyte(ms), m_RealtimeBuffer.size());
}

QAudio::State StreamPlayer::getState() const
{
    return m_State;
}

qint64 StreamPlayer::getDuration() const
{
    return byteToMs(m_RealtimeBuffer.size());
}

qint64 StreamPlayer::bytesPerSecond() const
{
    return qint64(m_Format.sampleSize() / 8) * m_Format.sampleRate() * m_Format.channelCount();
}

qint64 StreamPlayer::byteToMs(qint64 bytes) const
{
    return bytes * 1000 / bytesPerSecond();
}

qint64 StreamPlayer::msTobyte(qint64 ms) const
{
    // bytesPerSecond / 1000 is whole (32), so the result stays on a sample boundary.
    return ms * bytesPerSecond() / 1000;
}

void StreamPlayer::pushStream(const QByteArray &data)
{
    if (!m_RealtimeBuffer.isOpen() || !m_RealtimeBuffer.isWritable())
        return;
    appendToBuffer(data);
    const qint64 duration = getDuration();
    if (duration == m_PlayUpdateDuration)
        return;
    m_PlayUpdateDuration = duration;
    emitWaveform(duration);
}

void StreamPlayer::appendToBuffer(const QByteArray &data)
{
    // Reserving ahead keeps the byte array from doubling its capacity; the
    // buffer is reached through const references only, so it is never
    // detached (copied) while it grows.
    QByteArray &bytes = m_RealtimeBuffer.buffer();
    const qint64 needed = qint64(bytes.size()) + data.size();
    if (needed > bytes.capacity())
        bytes.reserve(int(std::min<qint64>(needed + std::max(needed / 8, kMinGrowth),
                                           std::numeric_limits<int>::max() - 64)));
    m_RealtimeBuffer.seek(m_RealtimeBuffer.size());
    m_RealtimeBuffer.write(data);
}

void StreamPlayer::emitWaveform(qint64 duration)
{
    const QByteArray &bytes = m_RealtimeBuffer.data();
    const qint64 samples = bytes.size() / 2;
    int len = int(samples);
    qint64 step = 1;
    if (samples > kWaveMaxPoints) {
        len = kWaveMaxPoints;
        step = samples / kWaveMaxPoints;
    }
    const auto *pcm = reinterpret_cast<const uchar *>(bytes.constData());
    QVector<double> points(len);
    for (int n = 0; n < len; ++n)
        points[n] = qFromLittleEndian<qint16>(pcm + 2 * (n * step));
    emit signal_durationChanged(duration, points, len);
}

void StreamPlayer::slot_PlayTimerout()
{
    if (!m_RtOutDevice)
        return;
    handOver();
    watchFreeRoom();
    playOutHeldAudio();
    updateState();
}

// The free room changes as the output is handed audio and as the sound
// server takes audio from it.
void StreamPlayer::watchFreeRoom()
{
    const qint64 free = m_RtOutPlayer->bytesFree();
    if (free == m_LastFree)
        return;
    m_LastFree = free;
    m_StillSince.restart();
}

// However the sink paces it (a sound card is refilled in one go when it
// runs low, a fifth of a second apart; PipeWire takes a request's worth at
// a time), a playing output takes audio within its buffer's length. One
// that has neither taken nor been handed any for that long waits for more.
bool StreamPlayer::outputIsStill() const
{
    return m_LastFree >= 0 && m_StillSince.elapsed() >= byteToMs(m_RtOutPlayer->bufferSize());
}

// At most one period a tick, up to the live end or the chosen range's end
// (a position past that end is pulled back to it), and no more than the
// output has room for. The position moves by what the output took: what it
// refused is handed again at the next tick, never counted as played. Only
// whole samples: the output refuses a part of one, and a piece that ends
// within a sample keeps its last byte until the next piece brings the rest.
void StreamPlayer::handOver()
{
    const qint64 free = m_RtOutPlayer->bytesFree();
    if (free <= 0)
        return;
    const QByteArray &bytes = m_RealtimeBuffer.data();
    const qint64 size = bytes.size() & ~qint64(1);
    const qint64 period = m_RtOutPlayer->periodSize();
    if (size <= period)
        return;
    const qint64 end = m_RangeEndByte >= 0 ? qMin(size, m_RangeEndByte) : size;
    m_PlayByteSize = qMin(m_PlayByteSize, end);
    const qint64 count = std::min({period, end - m_PlayByteSize, free & ~qint64(1)});
    const qint64 taken = count > 0 ? m_RtOutDevice->write(bytes.constData() + m_PlayByteSize, count) : 0;
    if (taken > 0) {
        m_PlayByteSize += taken;
        m_SilenceAfterAudio = 0;
    }
    emit signal_positionChanged(byteToMs(m_PlayByteSize), byteToMs(bytes.size()));
}

// An output may hold back the last audio it was handed for good, waiting
// for more: PulseAudio starts a stream only once it has nearly its whole
// buffer (about a quarter of a second, at its start and again each time it
// has run dry); PipeWire takes audio in whole requests (32 ms at 16 kHz)
// and keeps a shorter tail until more comes. So the last audio before the
// recording pauses, a chosen range's end or a short recording would wait
// there unheard, the output active. An output that holds audio and is
// still, is waiting: silence fills it up, once after the last of the
// audio, so that it plays what it holds, then silence. It is not filled
// again until it is handed more audio; while audio comes, it is not still.
void StreamPlayer::playOutHeldAudio()
{
    const qint64 buffer = m_RtOutPlayer->bufferSize();
    if (m_SilenceAfterAudio > 0 || m_LastFree <= 0 || m_LastFree >= buffer || !outputIsStill())
        return;
    const qint64 written = m_RtOutDevice->write(QByteArray(int(m_LastFree & ~qint64(1)), '\0'));
    m_SilenceAfterAudio = qMax<qint64>(0, written);
}

// The output's own reports say active at every write and idle when the
// sound server found it empty. That report comes from the server's thread:
// it can cross a later write on its way, or undo a pause that came just
// before it; and an output that waits for more before it starts never
// reports at all. What the output still holds of the audio is what is yet
// to be heard: all of it has been played once the output holds nothing, or
// holds no more than the silence after it and takes no more (PipeWire
// keeps a tail shorter than a request). A pause is the monitor's own.
QAudio::State StreamPlayer::heardState() const
{
    const QAudio::State state = m_RtOutPlayer->state();
    if (state == QAudio::StoppedState || state == QAudio::InterruptedState)
        return state;
    if (m_Paused || state == QAudio::SuspendedState)
        return QAudio::SuspendedState;
    const qint64 held = m_RtOutPlayer->bufferSize() - m_RtOutPlayer->bytesFree();
    if (held <= 0 || (m_SilenceAfterAudio > 0 && held <= m_SilenceAfterAudio && outputIsStill()))
        return QAudio::IdleState;
    return QAudio::ActiveState;
}

void StreamPlayer::updateState()
{
    const QAudio::State state = heardState();
    if (state == m_State)
        return;
    m_State = state;
    // The pause reports the monitor's state itself.
    if (rangePlayedOut())
        holdAtRangeStart();
    else
        emit signal_stateChanged(state);
}

void StreamPlayer::slot_StateChanged(QAudio::State)
{
    updateState();
}

// Idle with the whole range handed over: the range has been heard to its end.
bool StreamPlayer::rangePlayedOut() const
{
    return m_State == QAudio::IdleState && m_RangeEndByte >= 0 && m_PlayByteSize >= m_RangeEndByte;
}

// A range heard to its end waits, paused, at its start.
void StreamPlayer::holdAtRangeStart()
{
    m_PlayByteSize = m_RangeStartByte;
    pausePlay();
    emit signal_positionChanged(byteToMs(m_PlayByteSize), getDuration());
}
