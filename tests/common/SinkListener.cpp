#include "SinkListener.h"

#include "SoundServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtEndian>

#include <functional>

#include <cmath>

namespace {

constexpr int kRate = 16000;
constexpr int kSegmentStep = 1000;
// Below a quarter of the quietest segment: silence with some headroom.
constexpr int kSoundLevel = kSegmentStep / 4;
// Ten periods of the tone: enough to see its peak.
constexpr int kSignatureSamples = kRate / 50;
// Long enough for a burst that breaks off to show its silence.
constexpr int kOnsetSamples = kRate / 2;
constexpr int kKeptAfterMarkBytes = 60 * kRate * 2;

qint16 sampleAt(const QByteArray &pcm, int i)
{
    return qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QString ms(qint64 samples)
{
    return QString::number(double(samples) * 1000 / kRate, 'f', 1);
}

QByteArray le(quint32 v, int bytes)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(v, b.data());
    return b.left(bytes);
}

} // namespace

SinkListener::SinkListener(QObject *parent)
    : QObject(parent)
{
    connect(&m_parec, &QProcess::readyReadStandardOutput, this, &SinkListener::read);
}

SinkListener::~SinkListener()
{
    m_parec.kill();
    m_parec.waitForFinished();
}

QByteArray SinkListener::segmentedWav(int ms)
{
    Q_ASSERT(ms <= 32000);
    const int count = ms * (kRate / 1000);
    QByteArray samples(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const double amplitude = kSegmentStep * (i / kRate + 1);
        qToLittleEndian<qint16>(qint16(std::lround(amplitude * std::sin(2 * M_PI * 500 * i / kRate))),
                                samples.data() + 2 * i);
    }
    const QByteArray format = le(1, 2) + le(1, 2) + le(kRate, 4) + le(kRate * 2, 4) + le(2, 2) + le(16, 2);
    return "RIFF" + le(quint32(36 + samples.size()), 4) + "WAVEfmt " + le(16, 4) + format + "data"
           + le(quint32(samples.size()), 4) + samples;
}

QString SinkListener::start()
{
    if (qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH"))
        return QStringLiteral("needs the sound server of scripts/headless-session.sh");
    // A short latency hands samples over as they are played, so their
    // arrival tells when they were heard.
    m_parec.start(QStringLiteral("parec"), {"-d", "vsink.monitor", "--raw", "--format=s16le", "--rate=16000",
                                            "--channels=1", "--latency-msec=10"});
    m_clock.start();
    if (!waitFor([this] { return m_flowing || m_parec.state() == QProcess::NotRunning; }, 5000) || !m_flowing)
        return QStringLiteral("parec gives no samples from vsink.monitor");
    return QString();
}

void SinkListener::mark()
{
    m_markMs = m_clock.elapsed();
    m_firstSoundMs = -1;
    m_onset.clear();
    m_afterMark.clear();
    m_heard = false;
    m_firstSegment = -1;
    m_longestSilenceMs = 0;
}

bool SinkListener::waitForSound(int timeoutMs)
{
    return waitFor([this] { return m_heard; }, timeoutMs);
}

bool SinkListener::waitForSilence(int ms, int timeoutMs)
{
    const int samples = ms * (kRate / 1000);
    return waitFor(
        [&] {
            const int heard = m_afterMark.size() / 2;
            if (heard < samples)
                return false;
            for (int i = heard - samples; i < heard; ++i) {
                if (sampleAt(m_afterMark, i) != 0)
                    return false;
            }
            return true;
        },
        timeoutMs);
}

void SinkListener::read()
{
    const qint64 now = m_clock.elapsed();
    const QByteArray pcm = m_parec.readAllStandardOutput();
    m_flowing = true;
    if (m_markMs >= 0 && m_afterMark.size() < kKeptAfterMarkBytes)
        m_afterMark += pcm;
    if (m_markMs < 0 || m_heard)
        return;
    if (!m_onset.isEmpty()) {
        m_onset += pcm;
        readOnset();
        return;
    }
    const int count = pcm.size() / 2;
    for (int i = 0; i < count; ++i) {
        if (std::abs(sampleAt(pcm, i)) < kSoundLevel)
            continue;
        // The chunk's last sample was played as it arrived.
        m_firstSoundMs = qMax<qint64>(0, now - (count - i) * 1000 / kRate - m_markMs);
        m_onset = pcm.mid(2 * i);
        readOnset();
        return;
    }
}

void SinkListener::readOnset()
{
    if (m_onset.size() < 2 * kOnsetSamples)
        return;
    int peak = 0;
    for (int i = 0; i < kSignatureSamples; ++i)
        peak = qMax(peak, std::abs(int(sampleAt(m_onset, i))));
    m_firstSegment = qMax(0, int(std::lround(double(peak) / kSegmentStep)) - 1);
    int quiet = 0;
    int longest = 0;
    for (int i = 0; i < kOnsetSamples; ++i) {
        quiet = std::abs(sampleAt(m_onset, i)) < kSoundLevel ? quiet + 1 : 0;
        longest = qMax(longest, quiet);
    }
    m_longestSilenceMs = longest * 1000 / kRate;
    m_heard = true;
}

QByteArray SinkListener::heardAfterMark(int ms)
{
    const int wanted = ms * (kRate / 1000) * 2;
    if (!waitFor([&] { return m_afterMark.size() >= wanted || m_parec.state() == QProcess::NotRunning; }, ms + 5000)
        || m_afterMark.size() < wanted)
        return QByteArray();
    return m_afterMark.left(wanted);
}

QByteArray SinkListener::tracePcm(int ms)
{
    const int count = ms * (kRate / 1000);
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const int magnitude = 1000 + (i * 7) % 28000;
        qToLittleEndian<qint16>(qint16((i / 16) % 2 ? magnitude : -magnitude), pcm.data() + 2 * i);
    }
    return pcm;
}

QByteArray SinkListener::withoutSilence(const QByteArray &pcm)
{
    QByteArray sound;
    sound.reserve(pcm.size());
    for (int i = 0; i < pcm.size() / 2; ++i) {
        if (sampleAt(pcm, i) != 0)
            sound.append(pcm.constData() + 2 * i, 2);
    }
    return sound;
}

QString SinkListener::partingFrom(const QByteArray &heard, const QByteArray &expected)
{
    if (heard == expected)
        return QString();
    const int common = qMin(heard.size(), expected.size()) / 2;
    int same = 0;
    while (same < common && sampleAt(heard, same) == sampleAt(expected, same))
        ++same;
    return QStringLiteral("heard %1 ms of %2 ms; they part after %3 ms")
        .arg(ms(heard.size() / 2), ms(expected.size() / 2), ms(same));
}

namespace {

// Sound that stretches are made of: a tracePcm sample is at least 1000 loud,
// a little less resampled. The filter's ringing next to a cut stays below
// for more than a quarter of the samples of a half period.
constexpr int kStretchLevel = 500;
constexpr int kHalfPeriod = 16;
// The filter smooths the samples next to a cut: the first of a stretch
// and the last of the recording are not judged.
constexpr int kSmoothedAtCut = 2;

bool stretchStartsAt(const QByteArray &pcm, int at)
{
    const int samples = pcm.size() / 2;
    if (at + kHalfPeriod > samples)
        return false;
    int loud = 0;
    for (int i = at; i < at + kHalfPeriod; ++i)
        loud += std::abs(sampleAt(pcm, i)) >= kStretchLevel ? 1 : 0;
    return loud >= kHalfPeriod * 3 / 4;
}

int nextStretch(const QByteArray &pcm, int from)
{
    const int samples = pcm.size() / 2;
    for (int i = qMax(0, from); i < samples; ++i) {
        if (std::abs(sampleAt(pcm, i)) >= kStretchLevel && stretchStartsAt(pcm, i))
            return i;
    }
    return -1;
}

// Where a tracePcm half period jumps from loud to quiet (each 250 ms) the
// filter rings for a few samples at a good part of the jump.
bool nearLoudnessJump(const QByteArray &expected, int e)
{
    const int samples = expected.size() / 2;
    for (int i = qMax(1, e - 12); i < qMin(samples, e + 13); ++i) {
        if (std::abs(std::abs(int(sampleAt(expected, i))) - std::abs(int(sampleAt(expected, i - 1)))) > 5000)
            return true;
    }
    return false;
}

// A resampled sample stays within 30% of the sample (the loudest overshoot
// clips). The two next to a change of sign are smoothed out and not judged,
// nor is the ringing at a jump. A sample skipped or repeated puts whole
// runs on the wrong sign; silence where sound should be does not agree.
bool agrees(const QByteArray &heard, int h, const QByteArray &expected, int e)
{
    const int expectedSamples = expected.size() / 2;
    const int x = sampleAt(expected, e);
    if (e > 0 && (sampleAt(expected, e - 1) < 0) != (x < 0))
        return true;
    if (e + 1 < expectedSamples && (sampleAt(expected, e + 1) < 0) != (x < 0))
        return true;
    if (nearLoudnessJump(expected, e))
        return true;
    return std::abs(sampleAt(heard, h) - x) <= std::abs(x) * 3 / 10 + 200;
}

struct LinedUp
{
    int heard = -1;
    int expected = -1;
};

constexpr int kLineUpSamples = 32;
constexpr int kLineUpReach = 4;

// Where a stretch that starts near `near` in heard lines up best with
// expected from `e` on. The filter rings ahead of a stretch, so it may start
// a little later; the last stretch may have been followed a few samples
// past its end, where nothing is judged, so expected may start earlier.
LinedUp lineUp(const QByteArray &heard, int near, const QByteArray &expected, int e)
{
    const int heardSamples = heard.size() / 2;
    LinedUp best;
    qint64 bestError = 0;
    for (int from = qMax(0, e - kHalfPeriod); from <= e; ++from) {
        const int count = qMin(kLineUpSamples, expected.size() / 2 - from);
        for (int at = qMax(0, near - kLineUpReach); at <= near + 2 * kLineUpReach && at + count <= heardSamples; ++at) {
            qint64 error = 0;
            for (int i = 0; i < count; ++i)
                error += std::abs(sampleAt(heard, at + i) - sampleAt(expected, from + i));
            if (best.heard < 0 || error < bestError) {
                best = {at, from};
                bestError = error;
            }
        }
    }
    return best;
}

} // namespace

QString SinkListener::partingAfterResampling(const QByteArray &heard, const QByteArray &expected)
{
    const int expectedSamples = expected.size() / 2;
    const int heardSamples = heard.size() / 2;
    int e = 0;
    int h = 0;
    while (e < expectedSamples) {
        const int stretch = nextStretch(heard, h);
        if (stretch < 0)
            return QStringLiteral("heard %1 ms of %2 ms").arg(ms(e), ms(expectedSamples));
        // Only silence parts two stretches: sound that goes on but no longer
        // agrees has parted from the recording.
        if (e > 0 && stretch - h < kHalfPeriod)
            return QStringLiteral("they part after %1 ms of %2 ms").arg(ms(e), ms(expectedSamples));
        // Lined up, followed from the stretch's first sound: the silence
        // ahead of it agrees with nothing.
        const LinedUp lined = lineUp(heard, stretch, expected, e);
        const int at = qMax(lined.heard, stretch);
        e = lined.expected + (at - lined.heard);
        int followed = 0;
        while (e + followed < expectedSamples && at + followed < heardSamples
               && (followed < kSmoothedAtCut || agrees(heard, at + followed, expected, e + followed)))
            ++followed;
        h = at + followed;
        if (e + followed >= expectedSamples - kSmoothedAtCut)
            break;
        // A stretch is as short as what a piece ended with, but agrees.
        if (followed < 2 * kSmoothedAtCut)
            return QStringLiteral("they part after %1 ms of %2 ms").arg(ms(e), ms(expectedSamples));
        e += followed;
    }
    const int more = nextStretch(heard, h);
    if (more >= 0)
        return QStringLiteral("heard all %1 ms, then more sound %2 ms later").arg(ms(expectedSamples), ms(more - h));
    return QString();
}

QString SinkListener::partingOfHeard(const QByteArray &heard, const QByteArray &expected)
{
    if (SoundServer::resamples())
        return partingAfterResampling(heard, expected);
    return partingFrom(withoutSilence(heard), expected);
}

QVector<int> SinkListener::levels(const QByteArray &pcm, int windowMs, int unit)
{
    const int window = windowMs * (kRate / 1000);
    const int samples = pcm.size() / 2;
    QVector<int> levels;
    for (int start = 0; start + window <= samples; start += window) {
        int peak = 0;
        for (int i = start; i < start + window; ++i)
            peak = qMax(peak, std::abs(int(sampleAt(pcm, i))));
        levels << (peak + unit / 2) / unit;
    }
    return levels;
}
