#pragma once

#include <QAudioDeviceInfo>
#include <QByteArray>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// A second capture of a microphone, on a thread of its own, that shows what
// a capture of this program holds without reading it.
//
// The sound server sends the audio of all the captures of one program over
// that program's one connection, taking the captures in turn, at most one
// of their pieces (period) at a time. So once the probe has received some
// audio, every capture of the program that was open before it has received
// all of that audio but its last piece. waitFor() blocks without running the
// calling thread's events: a capture read through them is not read
// meanwhile.
class CaptureProbe : public QThread
{
public:
    explicit CaptureProbe(const QAudioDeviceInfo &device);
    ~CaptureProbe() override;

    // Opens the capture; false when it cannot be opened.
    bool open();
    // The largest piece the capture is handed at once, in bytes.
    int pieceBytes() const;
    // True once the probe has received at least `bytes`, false after
    // `timeoutMs` without.
    bool waitFor(qint64 bytes, int timeoutMs);
    QByteArray received() const;

protected:
    void run() override;

private:
    enum class Opening { Pending, Open, Failed };

    Opening opening() const;
    void nudgeSource() const;

    const QAudioDeviceInfo m_device;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    Opening m_opening = Opening::Pending;
    int m_pieceBytes = 0;
    QByteArray m_received;
};
