#pragma once

#include <QAudio>
#include <QBuffer>
#include <QByteArray>
#include <QMediaPlayer>
#include <QMutex>
#include <QThread>

#include <atomic>

class QAudioOutput;
class QIODevice;

// A thread-based live monitor: the pushed audio is played back from its
// beginning, over and over, on a thread of its own until stopped. The audio
// output is made, driven and closed on that thread alone.
class StreamPlayerThread : public QThread
{
    Q_OBJECT
public:
    explicit StreamPlayerThread(QObject *parent = nullptr);
    ~StreamPlayerThread() override;

    void pushStream(const QByteArray &data);
    void setPosition(int position);
    bool startPlay();
    void pausePlay();
    void resumePlay();
    void stopPlay();

signals:
    void signal_durationChanged(qint64 duration);
    void signal_positionChanged(qint64 position);
    void signal_stateChanged(QMediaPlayer::State state);

private slots:
    void slot_StateChanged(QAudio::State state);

protected:
    void run() override;

private:
    void requestStop();
    void playOnce(QAudioOutput *output, QIODevice *device);

    QBuffer m_RealtimeBuffer;
    // The live buffer is written on the caller's thread and read on the
    // playing thread.
    QMutex m_bufferLock;
    QByteArray m_pByte;
    QBuffer m_audioBuffer;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_PlayPosition{0};
};
