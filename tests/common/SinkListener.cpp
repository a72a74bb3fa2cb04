#include "SinkListener.h"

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
    const auto ms = [](qint64 samples) { return QString::number(double(samples) * 1000 / kRate, 'f', 1); };
    return QStringLiteral("heard %1 ms of %2 ms; they part after %3 ms")
        .arg(ms(heard.size() / 2), ms(expected.size() / 2), ms(same));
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
