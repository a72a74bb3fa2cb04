#pragma once

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

// A sink of the test's own, the sound server's default output for as long as
// it lives, so that outputs made after its start play into it. Either
// - quiet: a null sink nobody listens on; the server then takes a stream's
//   audio in batches as its own clock sets them (50 ms apart on a sink that
//   never rewinds), not as a listener's does; or
// - a card: a pipe sink whose small pipe is drained in one batch every
//   `batchMs`, as the server refills a sound card's buffer in one go when it
//   runs low; what was drained is what the card played. On PulseAudio
//   only: PipeWire drives its sinks by its own clock.
// Needs the sound server that scripts/headless-session.sh starts.
class TestSink
{
public:
    TestSink() = default;
    TestSink(const TestSink &) = delete;
    TestSink &operator=(const TestSink &) = delete;
    ~TestSink();

    // Empty once the sink is the default output, else why not (a reason to skip).
    QString startQuiet();
    QString startCard(int batchMs);

    // From now on what the card plays counts; what came before is forgotten.
    void mark();
    // What the card has played since the mark (raw s16le, 16 kHz, mono).
    QByteArray played() const;
    // True once the card has played at least `samples` sounding samples
    // since the mark.
    bool waitForSound(int samples, int timeoutMs) const;
    // When the card played its last sounding sample so far, on the clock of
    // now(); -1 before any sound.
    qint64 lastSoundAt() const;
    // The monotonic clock's milliseconds.
    static qint64 now();

private:
    QString makeDefault(const QStringList &module, const QString &name);
    void drain(int batchMs);

    QString m_previousDefault;
    QString m_moduleIndex;
    QString m_fifoPath;
    int m_fifo = -1;
    std::thread m_reader;
    std::atomic<bool> m_stopReading{false};
    mutable std::mutex m_mutex;
    QByteArray m_played;
    int m_markBytes = 0;
    qint64 m_lastSoundAt = -1;
};
