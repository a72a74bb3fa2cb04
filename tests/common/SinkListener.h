#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QVector>

// What the sound server's null sink plays, read from its monitor with parec
// (raw s16le, 16 kHz, mono): when sound first comes after a moment marked,
// which second of a segmented recording it comes from, whether it goes on
// or breaks off after a first burst, and all that was heard after the mark.
// It reads what parec hands over as the events run: while they are held
// up (a blocking waitForFinished), parec's pipe is full within two seconds
// and what is heard falls behind what the sink plays.
// Needs the sound server that scripts/headless-session.sh starts.
class SinkListener : public QObject
{
public:
    explicit SinkListener(QObject *parent = nullptr);
    ~SinkListener() override;

    // A WAV file (16 kHz, mono, 16 bits) of `ms` milliseconds whose second k
    // is a 500 Hz tone of amplitude 1000 (k + 1), so the first sound tells
    // where in the file playback started. At most 32 seconds.
    static QByteArray segmentedWav(int ms);

    // Empty once the monitor's samples flow, else why not (a reason to skip).
    QString start();
    // From now on the first sound counts; what came before is forgotten.
    void mark();
    // True once sound came after the mark and its first half second is read.
    bool waitForSound(int timeoutMs);
    // Milliseconds from the mark to the first sound, -1 before it came.
    qint64 firstSoundMs() const { return m_heard ? m_firstSoundMs : -1; }
    // The second of segmentedWav() the first sound belongs to, -1 before it came.
    int firstSegment() const { return m_heard ? m_firstSegment : -1; }
    // The longest silence within the first half second of sound.
    int longestSilenceMs() const { return m_longestSilenceMs; }
    // The first `ms` milliseconds the sink played after the mark (at most a
    // minute is kept); empty when parec stops delivering before.
    QByteArray heardAfterMark(int ms);

    // True once the last `ms` milliseconds the sink played after the mark
    // were silent.
    bool waitForSilence(int ms, int timeoutMs);
    // All the sink played since the mark, as far as it has come in.
    QByteArray heardSinceMark() const { return m_afterMark; }

    // Raw PCM (s16le, 16 kHz, mono) of `ms` milliseconds in which no sample
    // is silent (0) and none repeats within 1.75 s, so that what the sink
    // played of it, its silence left out, shows every sample skipped,
    // repeated or out of place.
    static QByteArray tracePcm(int ms);
    // The samples of pcm that are not silent.
    static QByteArray withoutSilence(const QByteArray &pcm);
    // Empty when `heard` is `expected` sample for sample, else how long each
    // is and where they part.
    static QString partingFrom(const QByteArray &heard, const QByteArray &expected);

    // The same where the sound server resamples what it plays (16 kHz to
    // its graph's rate and back): `heard` as it came from the sink, silence
    // included. Each stretch of sound is lined up with where the last one
    // ended in `expected` (within a few samples), and followed while it
    // agrees as a resampled signal does; empty when the stretches make up
    // `expected` in order, to its last sample, and nothing more sounds.
    static QString partingAfterResampling(const QByteArray &heard, const QByteArray &expected);
    // What the sink played (silence included) against `expected`: sample
    // for sample, silence left out, or as above where the server resamples.
    static QString partingOfHeard(const QByteArray &heard, const QByteArray &expected);

    // The loudest sample of each `windowMs` window of pcm, divided by `unit`
    // and rounded: a tone of amplitude k × unit shows as k, silence as 0.
    static QVector<int> levels(const QByteArray &pcm, int windowMs, int unit);

private:
    void read();
    void readOnset();

    QProcess m_parec;
    QElapsedTimer m_clock;
    bool m_flowing = false;
    qint64 m_markMs = -1;
    qint64 m_firstSoundMs = -1;
    QByteArray m_onset; // samples from the first sound on, until they are read
    QByteArray m_afterMark;
    bool m_heard = false;
    int m_firstSegment = -1;
    int m_longestSilenceMs = 0;
};
