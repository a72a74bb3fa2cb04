#include "SinkListener.h"

#include <QtEndian>
#include <QtTest>

namespace {

constexpr int kBytesPerMs = 32;

} // namespace

SinkListener::~SinkListener()
{
    m_parec.kill();
    m_parec.waitForFinished();
}

QString SinkListener::start()
{
    m_parec.start(QStringLiteral("parec"), {"-d", "vsink.monitor", "--raw", "--format=s16le", "--rate=16000",
                                            "--channels=1", "--latency-msec=10"});
    if (!m_parec.waitForStarted(5000))
        return QStringLiteral("parec did not start");
    // The null sink plays (silence at least) all the time.
    if (!QTest::qWaitFor([this] { return m_parec.bytesAvailable() > 0; }, 5000))
        return QStringLiteral("the sink's monitor gives nothing");
    return QString();
}

void SinkListener::skip()
{
    m_parec.readAll();
    m_heard.clear();
}

QByteArray SinkListener::take(int ms)
{
    const int wanted = ms * kBytesPerMs;
    const bool heard = QTest::qWaitFor(
        [&] {
            m_heard += m_parec.readAll();
            return m_heard.size() >= wanted;
        },
        ms + 5000);
    if (!heard)
        return QByteArray();
    const QByteArray taken = m_heard.left(wanted);
    m_heard.remove(0, wanted);
    return taken;
}

QVector<int> SinkListener::levels(const QByteArray &pcm, int windowMs, int unit)
{
    const int window = windowMs * kBytesPerMs / 2;
    const int samples = pcm.size() / 2;
    const auto *data = reinterpret_cast<const uchar *>(pcm.constData());
    QVector<int> levels;
    for (int start = 0; start + window <= samples; start += window) {
        int peak = 0;
        for (int i = start; i < start + window; ++i)
            peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(data + 2 * i))));
        levels << (peak + unit / 2) / unit;
    }
    return levels;
}
