#pragma once

#include "Speech/PcmFile.h"
#include "Speech/SpeechCb.h"

#include <QAbstractSocket>
#include <QAudio>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QAudioInput;
class QIODevice;
class QTimer;
class QWebSocket;

// The client of the speech-recognition engine and the live microphone
// capture that feeds it. While a meeting records it keeps one WebSocket open
// to the engine, streams the captured PCM to it, turns the engine's replies
// into sentences and reports everything through one registered callback.
// There is one microphone and one engine connection per process, so that
// state is class-wide.
class RecordSpeech : public QObject
{
    Q_OBJECT
public:
    using ResultCallBack = void (*)(SpeechCb *);

    // The error code of a "speech" event that says recognition has ended
    // while the recording goes on: the engine refused the task, or it could
    // not be reached again. (1001 is a recording error, which ends capture.)
    static constexpr int kRecognitionError = 1002;

    // How long the engine gets after the stop message to send its last
    // sentences and complete, and how lost connections are retried: after
    // firstRetryMs, then twice as long each time, at most maxRetries times in
    // a row without a sentence in between.
    // A connection whose engine has not started the transcription within
    // connectLimitMs counts as lost. Audio the engine has not taken yet is
    // kept for it up to maxUnsentBytes; what does not fit goes only to the
    // recording.
    struct EngineTimings
    {
        int stopWaitMs = 3000;
        int firstRetryMs = 500;
        int maxRetries = 5;
        int connectLimitMs = 10000;
        qint64 maxUnsentBytes = 1024 * 1024;
    };
    static void setEngineTimings(const EngineTimings &timings);

    RecordSpeech();
    ~RecordSpeech() override;

    void Init();
    void setResultCallBack(ResultCallBack callBack);
    void setWsUrl(const QString &url);
    void setIsLocal(bool isLocal);
    void setAppId(const QString &appId);
    void setAppKey(const QString &appKey);
    void setReplaceWordArray(const QJsonArray &words);
    void setCommonWordArray(const QJsonArray &words);
    QString getToken();

    // Engine settings of appconfig.ini (group "config"), "plomvek" when unset.
    static QString engineSetting(const QString &key);

    void createDataRecvWS();
    void reConnect();
    QString replaceContent(const QString &text) const;

    // Capture.
    void setAudioDeviceInfo(const QAudioDeviceInfo &device);
    void setAudioFilePath(const QString &path);
    // The meeting recorded, as the user knows it: named by the messages
    // about its recording.
    void setMeetingName(const QString &name);
    void initRecord();
    // The capture device's momentary state; a silent input may report idle
    // (or active, or stopped while paused) whatever the recording does.
    QAudio::State getState() const;
    // A recording was started and not stopped yet, paused or not. This, not
    // the device's state, says whether there is a recording to end.
    bool hasOpenRecording() const;
    bool isPaused() const;
    // The recording open now, or the last one, took in audio (a silent
    // microphone's zeros count; an input that delivered nothing does not).
    bool capturedAudio() const;
    // A recording is open and not paused.
    bool isRecording() const;
    bool startSpeechRecord();
    bool pauseSpeechRecord();
    bool resumeSpeechRecord();
    bool stopSpeechRecord();

    // Where on the meeting's timeline the running (or last) recording
    // started: the length of the meeting's recording before it, in ms.
    qint64 recordedBeforeMs() const { return m_RecordedBeforeMs; }
    // The stop message went out and the engine's last sentences are awaited
    // (until stopFinished).
    static bool isFinishing() { return m_Stopping; }
    // Makes the audio that a recording cut short (a crash, a power loss)
    // left in the PCM file beside wavPath part of the meeting's recording
    // there. True when there was such audio and it now is in the WAV file
    // (also when an earlier append had put it there and only the PCM file's
    // removal was lost); false otherwise, with *error set when it could not
    // be written or when the recording's header holds neither what it held
    // before that audio's append nor that audio in full (the PCM file is
    // then kept).
    static bool recoverLeftover(const QString &wavPath, QString *error);

signals:
    // The engine has answered the stop (completed, closed, or the wait for
    // it is over): no more sentences of that recording come.
    void stopFinished();

private slots:
    void onConnected();
    void onDisConnected();
    void onTextMessageReceived(const QString &message);
    void onReadChannelFinished();
    void onError(QAbstractSocket::SocketError error);
    void onPong(quint64 elapsedTime, const QByteArray &payload);
    void onAboutToClose();
    void onStateChanged(QAbstractSocket::SocketState state);
    void textFrameReceived(const QString &frame, bool isLastFrame);
    void slotCacheTimeout();
    void slotStateChanged(QAudio::State state);
    void slotNotify();
    void slotReadAudio();
    void onPcmWriteFailed();
    void finishStop();
    void onRetryTimeout();
    void onConnectTimeout();

private:
    static void notify(SpeechCb &cb);
    static void notify(const QString &backType, int errorCode, const QString &content);
    bool startRecord();
    void abandonStart();
    void releaseAudioInput();
    bool openInputStream();
    void closeInputStream();
    bool writeWavFile();
    bool continueRecording();
    static void removeMerged(const QString &pcmPath);
    static QString meetingLabel();
    void onErrorStatus(const QString &name, qint64 status);
    void handleTranscriberReply(const QJsonObject &reply, const QString &name);
    QJsonObject vocabulary() const;
    void sendStopMessage();
    void endRecognition(const QString &why);
    void resetRecovery();
    void openConnection();
    void sendAudio(const QByteArray &chunk);
    qint64 toRecordingMs(qint64 engineMs) const;
    static bool isConnected();

    PcmFile m_rawFile;
    // A write of the PCM file failed: nothing more is appended, and the
    // recording ends with what the file holds.
    bool m_PcmWriteFailed = false;
    // The meeting's WAV file cannot hold more than this recording's first
    // m_RoomBytes bytes; m_RecordingFull once it had to stop there.
    qint64 m_RoomBytes = 0;
    bool m_RecordingFull = false;
    QString m_PcmFilePath;
    qint64 m_RecordedBeforeMs = 0;
    QTimer *m_CacheTimer = nullptr;
    QTimer *m_StopTimer = nullptr;
    QTimer *m_RetryTimer = nullptr;
    QTimer *m_ConnectTimer = nullptr;
    // Audio was left out of the engine's stream (logged once per recording).
    bool m_AudioHeldBack = false;
    // Bytes this recording captured so far: where the next chunk lies on it.
    qint64 m_CapturedBytes = 0;
    // Where on this recording the current connection's audio began, in ms
    // (-1 while a reopened connection has sent none yet).
    qint64 m_StreamStartMs = 0;
    QString m_CacheFilePath;
    QJsonArray m_ReplaceWordArray;
    QJsonArray m_CommonWordArray;

    static ResultCallBack m_ResultAsrCallBack;
    static bool m_InitSuccess;
    static QAudioFormat m_AudioFormat;
    static QAudioDeviceInfo m_AudioDeviceInfo;
    static QAudioInput *m_AudioInput;
    static QIODevice *m_InputStream;
    // The open recording is paused: its capture is stopped until it resumes.
    static bool m_CapturePaused;
    static QString m_VoicePath;
    static QString m_MeetingName;
    // Made by the first client; a pointer, as a socket cannot exist before
    // the application object.
    static QWebSocket *m_RecvWs;
    static QString m_WsUrl;
    static QString m_AppId;
    static QString m_AppKey;
    static QString m_Token;
    static bool m_IsLocal;
    static QString m_MessageId;
    static QString m_TaskId;
    // The current connection got past its opening handshake.
    static bool m_WsEstablished;
    // The engine confirmed the current connection's transcription.
    static bool m_TaskStarted;
    // The stop message went out; the connection stays open for the last
    // sentences until the engine completes, closes or the wait is over.
    static bool m_Stopping;
    // The current opening is a retry after a lost connection.
    static bool m_Reopening;
    // The connection was lost while the recording was paused.
    static bool m_ReconnectOnResume;
    // Lost connections retried since the engine last sent a sentence.
    static int m_Retries;
    // This recording gets no more recognition (refused, or given up).
    static bool m_RecognitionEnded;
    static EngineTimings m_Timings;
};
