#pragma once

#include "Speech/PcmFile.h"

#include <QAudio>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QMediaPlayer>
#include <QObject>
#include <QTimer>

class QAudioInput;
class QIODevice;

// Records a voice sample of at most 30 seconds from the microphone into a
// WAV file and plays it back. There is one microphone capture in the whole
// program, so capture, stream and file path are shared by every recorder.
class RecordPlayer : public QObject
{
    Q_OBJECT
public:
    explicit RecordPlayer(QObject *parent = nullptr);

    void Init();
    void setAudioFilePath(QString path);
    // The capture device's momentary state (a silent input reports idle).
    QAudio::State getRecordState();
    // A recording was started and not stopped yet, whatever the device says.
    bool isRecording() const;
    // True when the capture runs. False when there is no microphone, it does
    // not open or the sample's file cannot be made: nothing records then and
    // no file is left.
    bool startRecord();
    // Ends the recording. Its sample is kept (written, announced and loaded
    // for playback) only when it holds audio.
    bool stopRecord();
    // For the user: why the last start did not record or why the last stop
    // kept no sample; empty otherwise.
    QString errorString() const { return m_ErrorString; }
    // The longest recording, 30000 ms; tests shorten it.
    void setRecordMaxTime(qint64 ms) { m_RecordMaxTime = ms; }

    QMediaPlayer::State getPlayState();
    bool startPlay();
    bool pausePlay();
    bool resumePlay();
    bool stopPlay();
    void removeVoice();

signals:
    void signal_stateRecordChanged(QAudio::State state);
    void signal_statePlayChanged(QMediaPlayer::State state);
    void signal_durationPlayChanged(qint64 duration);
    void signal_positionPlayChanged(qint64 position);
    void signal_pushLevel(double level);
    void signal_push_filepath(QString path);
    void signal_record_wait(qint64 remainms);
    // The recording could not be written (a full disk): it has been stopped,
    // and what was written before is the announced sample, if any.
    void signal_record_error(QString message);

private slots:
    void slot_stateRecordChanged(QAudio::State state);
    void slot_statePlayChanged(QMediaPlayer::State state);
    void slot_durationPlayChanged(qint64 duration);
    void slot_positionPlayChanged(qint64 position);
    void slot_recordTimeout();
    void slot_readyRead();
    void slot_pcmWriteFailed();

private:
    bool makeCapture();
    void abandonStart();
    bool openPcmFile();
    void keepSample();
    bool writeWavFile();
    void releaseCapture();
    double getLevel(const QByteArray &chunk) const;
    QMediaPlayer *mediaPlayer();

    static QAudioFormat m_AudioFormat;
    static QAudioDeviceInfo m_AudioDeviceInfo;
    static QAudioInput *m_AudioInput;
    static QIODevice *m_InputStream;
    static QString m_VoicePath;
    static bool m_InitSuccess;

    QTimer m_RecordTimer;
    qint64 m_RecordCurTime = 0;
    qint64 m_RecordMaxTime = 30000;
    PcmFile m_rawFile;
    bool m_PcmWriteFailed = false;
    QString m_PcmFilePath;
    QString m_ErrorString;
    QMediaPlayer *m_mediaPlayer = nullptr;
    quint16 m_maxAmplitude = 0x7fff;
};
