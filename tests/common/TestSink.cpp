#include "TestSink.h"

#include "SinkListener.h"
#include "SoundServer.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBytesPerMs = 32;
// A small pipe, as a card's buffer: the server refills it only once a batch
// has been drained.
constexpr int kPipeBytes = 8192;

QString pactl(const QStringList &arguments, bool *ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool done = process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit
                      && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void addMs(timespec &at, int ms)
{
    at.tv_nsec += long(ms) * 1000000L;
    at.tv_sec += at.tv_nsec / 1000000000L;
    at.tv_nsec %= 1000000000L;
}

} // namespace

TestSink::~TestSink()
{
    if (!m_previousDefault.isEmpty())
        pactl({"set-default-sink", m_previousDefault});
    if (!m_moduleIndex.isEmpty())
        pactl({"unload-module", m_moduleIndex});
    m_stopReading = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_fifo >= 0)
        ::close(m_fifo);
    if (!m_fifoPath.isEmpty())
        QFile::remove(m_fifoPath);
}

qint64 TestSink::now()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

QString TestSink::startQuiet()
{
    const QString name = QStringLiteral("quiet%1").arg(QCoreApplication::applicationPid());
    return makeDefault({"module-null-sink", "sink_name=" + name, "rate=16000", "channels=1", "norewinds=1"}, name);
}

QString TestSink::startCard(int batchMs)
{
    // PulseAudio refills a card in one batch when it runs low, and its pipe
    // sink waits for room in the pipe as a card's buffer makes it wait. A
    // PipeWire graph drives its sinks by its own clock: its pipe sink writes
    // at that pace and drops what a full pipe cannot take.
    if (SoundServer::isPipeWire())
        return QStringLiteral("a card refilled in batches is PulseAudio's: PipeWire's pipe sink keeps its graph's "
                              "pace and drops what the pipe cannot take");
    const QString name = QStringLiteral("card%1").arg(QCoreApplication::applicationPid());
    m_fifoPath = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/%1.fifo").arg(name);
    const QByteArray path = QFile::encodeName(m_fifoPath);
    if (::mkfifo(path.constData(), 0600) != 0 && errno != EEXIST)
        return QStringLiteral("cannot make %1").arg(m_fifoPath);
    // Read and write, so that opening it waits for no writer.
    m_fifo = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fifo < 0 || ::fcntl(m_fifo, F_SETPIPE_SZ, kPipeBytes) < 0)
        return QStringLiteral("cannot open %1 as a small pipe").arg(m_fifoPath);
    m_reader = std::thread([this, batchMs] { drain(batchMs); });
    return makeDefault({"module-pipe-sink", "sink_name=" + name, "file=" + m_fifoPath, "format=s16le", "rate=16000",
                        "channels=1"},
                       name);
}

QString TestSink::makeDefault(const QStringList &module, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH"))
        return QStringLiteral("needs the sound server of scripts/headless-session.sh");
    bool ok = false;
    const QString previous = pactl({"get-default-sink"}, &ok);
    if (!ok)
        return QStringLiteral("pactl cannot tell the default sink");
    m_moduleIndex = pactl(QStringList{"load-module"} + module, &ok);
    if (!ok) {
        m_moduleIndex.clear();
        return QStringLiteral("the sound server refuses %1").arg(module.first());
    }
    pactl({"set-default-sink", name}, &ok);
    if (!ok)
        return QStringLiteral("%1 cannot be made the default sink").arg(name);
    m_previousDefault = previous;
    // Qt's sound back end learns of the new default from the server.
    if (!QTest::qWaitFor([&] { return QAudioDeviceInfo::defaultOutputDevice().deviceName() == name; }, 5000))
        return QStringLiteral("Qt does not see %1 as the default output").arg(name);
    return QString();
}

// Sleeps to the next batch on an absolute clock, so that batches stay
// `batchMs` apart however long a read takes.
void TestSink::drain(int batchMs)
{
    const int batchBytes = batchMs * kBytesPerMs;
    QByteArray batch(batchBytes, Qt::Uninitialized);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!m_stopReading) {
        addMs(next, batchMs);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        const ssize_t got = ::read(m_fifo, batch.data(), size_t(batchBytes));
        if (got <= 0)
            continue;
        const QByteArray drained = batch.left(int(got));
        const bool sounds = !SinkListener::withoutSilence(drained).isEmpty();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_played += drained;
        if (sounds)
            m_lastSoundAt = now();
    }
}

void TestSink::mark()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_markBytes = m_played.size();
}

QByteArray TestSink::played() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_played.mid(m_markBytes);
}

bool TestSink::waitForSound(int samples, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return SinkListener::withoutSilence(played()).size() / 2 >= samples; }, timeoutMs);
}

qint64 TestSink::lastSoundAt() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastSoundAt;
}
