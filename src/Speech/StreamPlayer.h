#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QBuffer>
#include <QElapsedTimer>
#include <QObject>
#include <QVector>

class QAudioOutput;
class QIODevice;
class QTimer;

// Keeps the running live meeting's audio in memory, plays it back through
// the default output while it grows, and turns it into waveform points.
class StreamPlayer : public QObject
{
    Q_OBJECT
public:
    explicit StreamPlayer(QObject *parent = nullptr);

    bool startPlay();
    bool pausePlay();
    bool resumePlay();
    bool stopPlay();
    // Play from a place, whatever the monitor was doing, with nothing of the
    // place it played before still heard; false while it holds no audio.
    bool playFrom(qint64 ms);
    // Plays [fromMs, toMs] once, then waits paused at fromMs; a later resume
    // plays the range again. A start, a stop or playFrom ends the range.
    bool playRange(qint64 fromMs, qint64 toMs);
    void setPlayPosition(qint64 ms);
    // What is heard: active while the output holds audio it has not played,
    // idle once it has played all of the audio it was handed; paused and
    // stopped as the output is.
    QAudio::State getState() const;
    qint64 getDuration() const;
    void pushStream(const QByteArray &data);

    // 64 bits: a 32-bit product overflows after about 67 s of audio.
    qint64 byteToMs(qint64 bytes) const;
    qint64 msTobyte(qint64 ms) const;

signals:
    void signal_durationChanged(qint64 duration, QVector<double> waveData, int len);
    void signal_positionChanged(qint64 ms, qint64 duration);
    void signal_stateChanged(QAudio::State state);

private slots:
    void slot_PlayTimerout();
    void slot_StateChanged(QAudio::State state);

private:
    qint64 bytesPerSecond() const;
    void appendToBuffer(const QByteArray &data);
    void emitWaveform(qint64 duration);
    void startOutput();
    void watchAfresh();
    bool seekAndPlay(qint64 ms);
    void endRange();
    void handOver();
    void watchFreeRoom();
    bool outputIsStill() const;
    void playOutHeldAudio();
    QAudio::State heardState() const;
    void updateState();
    bool rangePlayedOut() const;
    void holdAtRangeStart();

    QBuffer m_RealtimeBuffer;
    QAudioOutput *m_RtOutPlayer = nullptr;
    QIODevice *m_RtOutDevice = nullptr;
    QAudioFormat m_Format;
    QTimer *m_PlayTimer = nullptr;
    qint64 m_PlayByteSize = 0;
    qint64 m_PlayUpdateDuration = 0;
    // The chosen range in bytes; no range while the end is negative.
    qint64 m_RangeStartByte = 0;
    qint64 m_RangeEndByte = -1;
    QAudio::State m_State = QAudio::StoppedState;
    bool m_Paused = false;
    // The output's free room after the last tick (-1: not known yet), and
    // since when it has not changed: neither handed audio nor taken any.
    qint64 m_LastFree = -1;
    QElapsedTimer m_StillSince;
    // The silence the output was filled with after the last of the audio it
    // was handed; none since that audio.
    qint64 m_SilenceAfterAudio = 0;
};
