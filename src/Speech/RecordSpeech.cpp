#include "Speech/RecordSpeech.h"

#include "Speech/SoundInputs.h"
#include "Speech/SpeechAudioFormat.h"
#include "CommonUtils.h"
#include "public/PcmAppendRecord.h"
#include "public/WavHeader.h"

#include <QAudioInput>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <exception>

Q_LOGGING_CATEGORY(lcSpeechText, "varnexa.speech.text", QtInfoMsg)

namespace {

constexpr int kCacheIntervalMs = 2000;
// 20 ms of sound: the capture hands each chunk over as soon as it is full.
constexpr int kCaptureBufferBytes = 640;
const char kNamespace[] = "SpeechTranscriber";
constexpr int kStatusSuccess = 20000000;
constexpr int kStatusReconnect = 40000004;
// Retry delays stop doubling here (over a day at the shipped timings).
constexpr int kMaxRetryShift = 16;
// A meeting whose recording cannot take a second more is full.
constexpr int kLeastRoomMs = 1000;

// The whole hours of audio one recording holds, for the user.
qint64 maxRecordingHours()
{
    const QAudioFormat format = SpeechAudioFormat::pcm();
    return WavHeader::maxDataBytes(WavHeader::Size, format.bytesPerFrame())
           / format.bytesForDuration(qint64(3600) * 1000 * 1000);
}

// The weight of a common word. The server's lists carry it as text, so a
// text holding a whole decimal number counts as that number.
int wordWeight(const QJsonValue &value)
{
    return CommonUtils::jsonToInt(value, true);
}

QByteArray compactJson(const QJsonObject &object)
{
    // QJsonObject keeps its members ordered by key, so the text is written
    // in ascending key order.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

RecordSpeech::ResultCallBack RecordSpeech::m_ResultAsrCallBack = nullptr;
bool RecordSpeech::m_InitSuccess = false;
QAudioFormat RecordSpeech::m_AudioFormat;
QAudioDeviceInfo RecordSpeech::m_AudioDeviceInfo;
QAudioInput *RecordSpeech::m_AudioInput = nullptr;
QIODevice *RecordSpeech::m_InputStream = nullptr;
bool RecordSpeech::m_CapturePaused = false;
QString RecordSpeech::m_VoicePath;
QString RecordSpeech::m_MeetingName;
QWebSocket *RecordSpeech::m_RecvWs = nullptr;
QString RecordSpeech::m_WsUrl;
QString RecordSpeech::m_AppId;
QString RecordSpeech::m_AppKey;
QString RecordSpeech::m_Token;
bool RecordSpeech::m_IsLocal = true;
QString RecordSpeech::m_MessageId;
QString RecordSpeech::m_TaskId;
bool RecordSpeech::m_WsEstablished = false;
bool RecordSpeech::m_TaskStarted = false;
bool RecordSpeech::m_Stopping = false;
bool RecordSpeech::m_Reopening = false;
bool RecordSpeech::m_ReconnectOnResume = false;
int RecordSpeech::m_Retries = 0;
bool RecordSpeech::m_RecognitionEnded = false;
RecordSpeech::EngineTimings RecordSpeech::m_Timings;

RecordSpeech::RecordSpeech()
{
    m_ResultAsrCallBack = nullptr;
    m_InitSuccess = false;
    m_WsUrl = QStringLiteral("ws://127.0.0.1:8101/ws/v1");
    m_AppId = engineSetting(QStringLiteral("asr_appid"));
    m_AppKey = engineSetting(QStringLiteral("asr_appkey"));
    m_Token = engineSetting(QStringLiteral("asr_token"));
    m_IsLocal = true;
    m_MessageId.clear();
    m_TaskId.clear();
    m_Stopping = false;
    resetRecovery();
    if (!m_RecvWs)
        m_RecvWs = new QWebSocket(QString(), QWebSocketProtocol::Version13);

    connect(m_RecvWs, &QWebSocket::connected, this, &RecordSpeech::onConnected);
    connect(m_RecvWs, &QWebSocket::disconnected, this, &RecordSpeech::onDisConnected);
    connect(m_RecvWs, &QWebSocket::textMessageReceived, this, &RecordSpeech::onTextMessageReceived);
    connect(m_RecvWs, &QWebSocket::readChannelFinished, this, &RecordSpeech::onReadChannelFinished);
    connect(m_RecvWs, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &RecordSpeech::onError);
    connect(m_RecvWs, &QWebSocket::pong, this, &RecordSpeech::onPong);
    connect(m_RecvWs, &QWebSocket::aboutToClose, this, &RecordSpeech::onAboutToClose);
    connect(m_RecvWs, &QWebSocket::stateChanged, this, &RecordSpeech::onStateChanged);
    connect(m_RecvWs, &QWebSocket::textFrameReceived, this, &RecordSpeech::textFrameReceived);

    m_CacheFilePath = QStringLiteral("%1/%2/voicecache.wav").arg(CommonUtils::getCurrentPath(), QStringLiteral("data"));
    m_CacheTimer = new QTimer(this);
    m_CacheTimer->setInterval(kCacheIntervalMs);
    connect(m_CacheTimer, &QTimer::timeout, this, &RecordSpeech::slotCacheTimeout);
    m_StopTimer = new QTimer(this);
    m_StopTimer->setSingleShot(true);
    connect(m_StopTimer, &QTimer::timeout, this, &RecordSpeech::finishStop);
    m_RetryTimer = new QTimer(this);
    m_RetryTimer->setSingleShot(true);
    connect(m_RetryTimer, &QTimer::timeout, this, &RecordSpeech::onRetryTimeout);
    m_ConnectTimer = new QTimer(this);
    m_ConnectTimer->setSingleShot(true);
    connect(m_ConnectTimer, &QTimer::timeout, this, &RecordSpeech::onConnectTimeout);
    Init();
}

RecordSpeech::~RecordSpeech()
{
    // The connection outlives this client: nothing would end its stop wait.
    finishStop();
    // The capture object is a child of this client and goes with it.
    if (m_AudioInput && m_AudioInput->parent() == this) {
        m_AudioInput = nullptr;
        m_InputStream = nullptr;
    }
}

void RecordSpeech::Init()
{
    try {
        m_AudioFormat = SpeechAudioFormat::pcm();
        m_AudioDeviceInfo = QAudioDeviceInfo::defaultInputDevice();
        m_InitSuccess = true;
    } catch (const std::exception &e) {
        qDebug() << "RecordSpeech::Init:" << e.what();
        m_InitSuccess = false;
        notify(QStringLiteral("debug"), 1001, QStringLiteral("Failed to initialize 002!"));
    }
}

void RecordSpeech::setResultCallBack(ResultCallBack callBack)
{
    m_ResultAsrCallBack = callBack;
}

void RecordSpeech::setWsUrl(const QString &url)
{
    m_WsUrl = url;
}

void RecordSpeech::setIsLocal(bool isLocal)
{
    m_IsLocal = isLocal;
}

void RecordSpeech::setAppId(const QString &appId)
{
    m_AppId = appId;
}

void RecordSpeech::setAppKey(const QString &appKey)
{
    m_AppKey = appKey;
}

void RecordSpeech::setReplaceWordArray(const QJsonArray &words)
{
    m_ReplaceWordArray = words;
}

void RecordSpeech::setCommonWordArray(const QJsonArray &words)
{
    m_CommonWordArray = words;
}

QString RecordSpeech::getToken()
{
    return m_Token;
}

void RecordSpeech::setEngineTimings(const EngineTimings &timings)
{
    m_Timings = timings;
}

QString RecordSpeech::engineSetting(const QString &key)
{
    const QSettings settings(QStringLiteral("%1/%2").arg(CommonUtils::getCurrentPath(), QStringLiteral("appconfig.ini")),
                             QSettings::IniFormat);
    return settings.value(QStringLiteral("config/") + key, QStringLiteral("plomvek")).toString();
}

void RecordSpeech::notify(SpeechCb &cb)
{
    if (m_ResultAsrCallBack)
        m_ResultAsrCallBack(&cb);
}

void RecordSpeech::notify(const QString &backType, int errorCode, const QString &content)
{
    SpeechCb cb;
    cb.backType = backType;
    cb.errorCode = errorCode;
    cb.content = content;
    notify(cb);
}

bool RecordSpeech::isConnected()
{
    return m_RecvWs->state() == QAbstractSocket::ConnectedState;
}

void RecordSpeech::openConnection()
{
    m_WsEstablished = false;
    m_TaskStarted = false;
    m_ConnectTimer->start(m_Timings.connectLimitMs);
    m_RecvWs->open(QUrl(QStringLiteral("%1?token=%2").arg(m_WsUrl, getToken()), QUrl::TolerantMode));
}

// An engine that accepts the connection and never starts the transcription
// (silent at the door or after the start message) is treated as a lost
// connection: retried, and given up as the retries run out.
void RecordSpeech::onConnectTimeout()
{
    if (m_TaskStarted || m_Stopping || m_RecognitionEnded)
        return;
    qWarning() << "engine did not start the transcription within" << m_Timings.connectLimitMs << "ms";
    const bool wasRetry = m_Reopening;
    m_WsEstablished = false;
    m_RecvWs->abort();
    if (wasRetry)
        endRecognition(QStringLiteral("无法连接语音识别服务，录音继续"));
    else
        reConnect();
}

// ---- Engine protocol --------------------------------------------------------

void RecordSpeech::createDataRecvWS()
{
    // A new recording does not wait for the last one's closing sentences.
    finishStop();
    if (isConnected())
        return;
    try {
        openConnection();
    } catch (const std::exception &e) {
        qDebug() << "createDataRecvWS:" << e.what();
    }
}

// An engine that keeps failing must not be hammered with a new connection
// (and a new transcription) for every trigger: retries are spaced, doubling,
// and limited; a retry already waiting absorbs further triggers.
void RecordSpeech::reConnect()
{
    // The recording's own state counts, not the device's (a silent input is
    // idle while it runs): a stopped recording is not reconnected, a paused
    // one once it resumes, and one whose device failed has nothing more to
    // recognise.
    if (!m_AudioInput || m_RecognitionEnded)
        return;
    if (m_CapturePaused) {
        m_ReconnectOnResume = true;
        return;
    }
    if (m_AudioInput->state() == QAudio::StoppedState)
        return;
    m_WsEstablished = false;
    const QAbstractSocket::SocketState state = m_RecvWs->state();
    if (state == QAbstractSocket::ConnectingState || state == QAbstractSocket::ConnectedState
        || state == QAbstractSocket::BoundState)
        m_RecvWs->close(QWebSocketProtocol::CloseCodeNormal, QString());
    if (isConnected() || m_RetryTimer->isActive())
        return;
    if (m_Retries >= m_Timings.maxRetries) {
        endRecognition(QStringLiteral("语音识别连接中断，录音继续"));
        return;
    }
    m_RetryTimer->start(m_Timings.firstRetryMs << qMin(m_Retries, kMaxRetryShift));
    ++m_Retries;
}

void RecordSpeech::onRetryTimeout()
{
    // A recording paused meanwhile is still the same meeting: reconnect it.
    if (!m_AudioInput || m_RecognitionEnded)
        return;
    m_Reopening = true;
    openConnection();
}

// Recognition is over for this recording (capture goes on): the page is told
// once, and nothing reconnects until the next recording starts.
void RecordSpeech::endRecognition(const QString &why)
{
    if (m_RecognitionEnded)
        return;
    m_RecognitionEnded = true;
    m_RetryTimer->stop();
    m_ConnectTimer->stop();
    m_Reopening = false;
    m_WsEstablished = false;
    if (m_RecvWs->state() != QAbstractSocket::UnconnectedState)
        m_RecvWs->close(QWebSocketProtocol::CloseCodeNormal, QString());
    SpeechCb cb;
    cb.backType = QStringLiteral("speech");
    cb.errorCode = kRecognitionError;
    cb.asrState = kAsrFailed;
    cb.content = why;
    notify(cb);
}

void RecordSpeech::resetRecovery()
{
    if (m_RetryTimer)
        m_RetryTimer->stop();
    if (m_ConnectTimer)
        m_ConnectTimer->stop();
    m_AudioHeldBack = false;
    m_Reopening = false;
    m_ReconnectOnResume = false;
    m_Retries = 0;
    m_RecognitionEnded = false;
}

QJsonObject RecordSpeech::vocabulary() const
{
    QJsonObject weights;
    for (const QJsonValue &element : m_CommonWordArray) {
        const QJsonObject word = element.toObject();
        weights.insert(word.value(QStringLiteral("VobWord")).toString(),
                       wordWeight(word.value(QStringLiteral("WordWeights"))));
    }
    return weights;
}

void RecordSpeech::onConnected()
{
    if (!isConnected())
        return;
    m_WsEstablished = true;
    // The engine counts its times from the first audio a connection sends.
    // The first connection opens with the capture and its times are the
    // recording's as they come; a reopened one starts wherever the
    // recording has got to by the time its first audio goes out.
    m_StreamStartMs = m_Reopening ? -1 : 0;
    m_Reopening = false;
    m_MessageId = CommonUtils::makeNewId();
    m_TaskId = CommonUtils::makeNewId();
    const QJsonObject header{{QStringLiteral("appkey"), m_AppKey},
                             {QStringLiteral("message_id"), m_MessageId},
                             {QStringLiteral("name"), QStringLiteral("StartTranscription")},
                             {QStringLiteral("namespace"), QLatin1String(kNamespace)},
                             {QStringLiteral("task_id"), m_TaskId}};
    QJsonObject payload{{QStringLiteral("disfluency"), true},
                        {QStringLiteral("enable_intermediate_result"), true},
                        {QStringLiteral("enable_inverse_text_normalization"), true},
                        {QStringLiteral("enable_punctuation_prediction"), true},
                        {QStringLiteral("enable_semantic_sentence_detection"), true},
                        {QStringLiteral("format"), QStringLiteral("pcm")},
                        {QStringLiteral("max_sentence_silence"), 400},
                        {QStringLiteral("sample_rate"), 16000}};
    if (!m_CommonWordArray.isEmpty())
        payload.insert(QStringLiteral("vocab"), QJsonObject{{QStringLiteral("word_weights"), vocabulary()}});
    m_RecvWs->sendTextMessage(QString::fromUtf8(
        compactJson(QJsonObject{{QStringLiteral("header"), header}, {QStringLiteral("payload"), payload}})));
}

void RecordSpeech::sendStopMessage()
{
    resetRecovery();
    if (m_Stopping)
        return;
    if (!isConnected()) {
        // A connection still opening would start a transcription after the
        // stop: the engine session ends here too.
        if (m_RecvWs->state() != QAbstractSocket::UnconnectedState)
            m_RecvWs->abort();
        return;
    }
    const QJsonObject header{{QStringLiteral("appkey"), m_AppKey},
                             {QStringLiteral("message_id"), m_MessageId},
                             {QStringLiteral("name"), QStringLiteral("StopTranscription")},
                             {QStringLiteral("namespace"), QLatin1String(kNamespace)},
                             {QStringLiteral("task_id"), m_TaskId}};
    m_RecvWs->sendTextMessage(QString::fromUtf8(compactJson(QJsonObject{{QStringLiteral("header"), header}})));
    // The engine still holds the meeting's last sentence: keep reading until
    // it completes or closes, for a bounded time.
    m_Stopping = true;
    m_WsEstablished = false;
    m_StopTimer->start(m_Timings.stopWaitMs);
}

void RecordSpeech::finishStop()
{
    if (!m_Stopping)
        return;
    m_Stopping = false;
    m_StopTimer->stop();
    if (isConnected())
        m_RecvWs->close(QWebSocketProtocol::CloseCodeNormal, QString());
    emit stopFinished();
}

void RecordSpeech::onTextMessageReceived(const QString &message)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qDebug() << "jsonParseError:" << parseError.errorString();
        notify(QStringLiteral("debug"), 1011, QStringLiteral("JSON parsing error!"));
        return;
    }
    try {
        if (doc.isEmpty() || !doc.isObject())
            return;
        const QJsonObject reply = doc.object();
        if (!reply.contains(QStringLiteral("header"))) {
            qDebug() << "onTextMessageReceived: reply without header";
            qCDebug(lcSpeechText) << "engine reply:" << message;
            return;
        }
        const QJsonObject header = reply.value(QStringLiteral("header")).toObject();
        if (!header.contains(QStringLiteral("namespace")) || !header.contains(QStringLiteral("name"))
            || !header.contains(QStringLiteral("status")))
            return;
        const QString nameSpace = header.value(QStringLiteral("namespace")).toString();
        const QString name = header.value(QStringLiteral("name")).toString();
        const qint64 status = CommonUtils::jsonToInt64(header.value(QStringLiteral("status")));
        if (status == kStatusSuccess) {
            if (nameSpace == QLatin1String(kNamespace))
                handleTranscriberReply(reply, name);
        } else if (status == kStatusReconnect) {
            qDebug() << "message:" << name << "   statusInt:" << status;
            qCDebug(lcSpeechText) << "engine reply:" << message;
            reConnect();
        } else {
            qDebug() << "onTextMessageReceived:message:" << name << "   statusInt:" << status;
            qCDebug(lcSpeechText) << "engine reply:" << message;
            onErrorStatus(name, status);
        }
    } catch (const std::exception &e) {
        qDebug() << "onTextMessageReceived:" << e.what();
    }
}

// A failed stop ends the wait for the last sentences. During a recording, a
// task the engine refused (at its start, or failed later) would be refused
// again on every new connection: recognition ends there.
void RecordSpeech::onErrorStatus(const QString &name, qint64 status)
{
    if (m_Stopping) {
        finishStop();
        return;
    }
    if (!m_AudioInput || (m_TaskStarted && name != QLatin1String("TaskFailed")))
        return;
    endRecognition(QStringLiteral("语音识别服务拒绝了转写（%1），录音继续").arg(status));
}

void RecordSpeech::handleTranscriberReply(const QJsonObject &reply, const QString &name)
{
    if (name == QLatin1String("TranscriptionStarted")) {
        m_TaskStarted = true;
        m_ConnectTimer->stop();
        notify(QStringLiteral("startsp"), 0, QStringLiteral("Shakehand success!"));
        return;
    }
    if (name == QLatin1String("TranscriptionCompleted")) {
        finishStop();
        return;
    }
    const bool interim = name == QLatin1String("TranscriptionResultChanged");
    if (!interim && name != QLatin1String("SentenceEnd"))
        return;
    if (!reply.contains(QStringLiteral("payload")))
        return;
    const QJsonObject payload = reply.value(QStringLiteral("payload")).toObject();
    if (!payload.contains(QStringLiteral("result")))
        return;
    SpeechCb cb;
    cb.backType = QStringLiteral("speech");
    cb.asrState = interim ? kAsrSentenceChange : kAsrSentenceEnd;
    cb.content = replaceContent(payload.value(QStringLiteral("result")).toString());
    if (!interim) {
        cb.startTime = toRecordingMs(CommonUtils::jsonToInt64(payload.value(QStringLiteral("begin_time"))));
        cb.endTime = toRecordingMs(CommonUtils::jsonToInt64(payload.value(QStringLiteral("time"))));
    }
    // The engine transcribes again: a later loss starts a fresh series.
    m_Retries = 0;
    notify(cb);
}

qint64 RecordSpeech::toRecordingMs(qint64 engineMs) const
{
    return engineMs + qMax<qint64>(m_StreamStartMs, 0);
}

QString RecordSpeech::replaceContent(const QString &text) const
{
    QString result = text;
    if (text.isEmpty())
        return result;
    for (const QJsonValue &element : m_ReplaceWordArray) {
        const QJsonObject word = element.toObject();
        const QString from = word.value(QStringLiteral("VoiceWord")).toString();
        // Replacing the empty text would put the replacement between every
        // two characters.
        if (!from.isEmpty())
            result.replace(from, word.value(QStringLiteral("ReplaceWord")).toString(), Qt::CaseSensitive);
    }
    return result;
}

void RecordSpeech::onReadChannelFinished()
{
    finishStop();
    // Only the close of an established connection is the engine going away;
    // a refused opening (wrong token or address) would otherwise be retried
    // without end.
    if (!m_WsEstablished)
        return;
    m_WsEstablished = false;
    reConnect();
}

void RecordSpeech::onDisConnected()
{
}

void RecordSpeech::onError(QAbstractSocket::SocketError error)
{
    qDebug() << "onError:" << error << "   " << m_RecvWs->errorString();
    if (m_WsEstablished)
        return;
    // A retry that cannot reach the engine (or is refused at the door) would
    // fail the same way again.
    if (m_Reopening) {
        endRecognition(QStringLiteral("无法连接语音识别服务，录音继续"));
        return;
    }
    // The recording's first connection failed (nothing listening, wrong host,
    // refused at the door): retried at once like a lost one, so the page
    // hears of it when that fails too, instead of the meeting going
    // untranscribed in silence.
    reConnect();
}

void RecordSpeech::onPong(quint64 elapsedTime, const QByteArray &payload)
{
    qDebug() << "onPong:" << elapsedTime << "    payload:" << payload;
}

void RecordSpeech::onAboutToClose()
{
}

void RecordSpeech::onStateChanged(QAbstractSocket::SocketState)
{
}

void RecordSpeech::textFrameReceived(const QString &, bool)
{
}

// ---- Capture ----------------------------------------------------------------

void RecordSpeech::setAudioDeviceInfo(const QAudioDeviceInfo &device)
{
    m_AudioDeviceInfo = device;
}

void RecordSpeech::setAudioFilePath(const QString &path)
{
    m_VoicePath = path;
}

void RecordSpeech::setMeetingName(const QString &name)
{
    m_MeetingName = name;
}

QString RecordSpeech::meetingLabel()
{
    return m_MeetingName.isEmpty() ? QStringLiteral("本会议") : QStringLiteral("会议“%1”").arg(m_MeetingName);
}

void RecordSpeech::initRecord()
{
}

QAudio::State RecordSpeech::getState() const
{
    return m_AudioInput ? m_AudioInput->state() : QAudio::IdleState;
}

bool RecordSpeech::hasOpenRecording() const
{
    return m_AudioInput;
}

bool RecordSpeech::isPaused() const
{
    return m_AudioInput && m_CapturePaused;
}

bool RecordSpeech::capturedAudio() const
{
    return m_CapturedBytes > 0;
}

bool RecordSpeech::isRecording() const
{
    return m_AudioInput && !m_CapturePaused;
}

bool RecordSpeech::startSpeechRecord()
{
    if (!m_InitSuccess) {
        notify(QStringLiteral("debug"), 1000, QStringLiteral("Please first initialized!"));
        return false;
    }
    // The recording file comes first: without it there is no meeting to
    // transcribe, so nothing is started.
    if (!startRecord())
        return false;
    resetRecovery();
    createDataRecvWS();
    return true;
}

bool RecordSpeech::startRecord()
{
    if (!m_AudioInput) {
        if (m_AudioDeviceInfo.isNull())
            m_AudioDeviceInfo = SoundInputs::defaultInput();
        // Without a microphone there is nothing to record: no file is made.
        if (m_AudioDeviceInfo.isNull()) {
            notify(QStringLiteral("speech"), 1001, QStringLiteral("未找到可用的麦克风，未开始录音"));
            return false;
        }
        m_AudioInput = new QAudioInput(m_AudioDeviceInfo, m_AudioFormat, this);
        // Left to the sound system, capture hands over about an eighth of a
        // second at a time, and the engine hears speech that much later.
        m_AudioInput->setBufferSize(kCaptureBufferBytes);
        m_rawFile.close();
        m_PcmWriteFailed = false;
        m_RecordingFull = false;
        m_CapturedBytes = 0;
        m_StreamStartMs = 0;
        if (m_VoicePath.isEmpty())
            m_VoicePath = QStringLiteral("%1/%2/%3.wav")
                              .arg(CommonUtils::getCurrentPath(), QStringLiteral("data"), CommonUtils::makeNewId());
        m_PcmFilePath = m_VoicePath + QStringLiteral(".pcm");
        if (!continueRecording()) {
            releaseAudioInput();
            return false;
        }
        connect(m_AudioInput, &QAudioInput::stateChanged, this, &RecordSpeech::slotStateChanged);
        connect(m_AudioInput, &QAudioInput::notify, this, &RecordSpeech::slotNotify);
    }
    if (!openInputStream()) {
        abandonStart();
        notify(QStringLiteral("speech"), 1001, QStringLiteral("无法打开麦克风，未开始录音"));
        return false;
    }
    notify(QStringLiteral("audiostart"), 0, tr("Recording to %1").arg(m_VoicePath));
    if (m_AudioInput && m_AudioInput->state() == QAudio::ActiveState)
        m_CacheTimer->start();
    return true;
}

bool RecordSpeech::openInputStream()
{
    m_InputStream = m_AudioInput->start();
    if (!m_InputStream) {
        qWarning() << "cannot open the microphone" << m_AudioDeviceInfo.deviceName() << m_AudioInput->error();
        return false;
    }
    connect(m_InputStream, &QIODevice::readyRead, this, &RecordSpeech::slotReadAudio, Qt::UniqueConnection);
    return true;
}

// The capture hands its audio over a period at a time and drops what it
// still holds when it closes: that audio is taken first, so a pause or a stop
// keeps all the microphone said before it, in the recording, at the engine
// and at the monitor.
void RecordSpeech::closeInputStream()
{
    slotReadAudio();
    // Stopping deletes the stream the capture object handed out.
    if (m_InputStream)
        disconnect(m_InputStream, nullptr, this, nullptr);
    m_InputStream = nullptr;
    m_AudioInput->stop();
}

void RecordSpeech::slotReadAudio()
{
    if (!m_InputStream)
        return;
    const QByteArray chunk = m_InputStream->readAll();
    if (chunk.isEmpty())
        return;
    if (isConnected())
        sendAudio(chunk);
    m_CapturedBytes += chunk.size();
    SpeechCb cb;
    cb.backType = QStringLiteral("audiodata");
    cb.data = chunk;
    notify(cb);
    if (m_PcmWriteFailed)
        return;
    // What the meeting's WAV file cannot hold is not recorded: the recording
    // ends with what fits.
    const qint64 room = m_RoomBytes - (m_CapturedBytes - chunk.size());
    const bool full = chunk.size() > room;
    if (m_rawFile.append(full ? chunk.left(int(room)) : chunk) && !full)
        return;
    m_PcmWriteFailed = true;
    m_RecordingFull = full;
    // Stopping deletes the stream whose signal runs this handler: stop once
    // it has returned.
    QMetaObject::invokeMethod(this, &RecordSpeech::onPcmWriteFailed, Qt::QueuedConnection);
}

// An engine that stops reading must not make the meeting's audio pile up in
// memory: past the bound, audio goes to the recording only.
void RecordSpeech::sendAudio(const QByteArray &chunk)
{
    if (m_RecvWs->bytesToWrite() + chunk.size() <= m_Timings.maxUnsentBytes) {
        if (m_StreamStartMs < 0)
            m_StreamStartMs = m_CapturedBytes * 1000 / m_AudioFormat.bytesForDuration(1000000);
        m_RecvWs->sendBinaryMessage(chunk);
        return;
    }
    if (!m_AudioHeldBack)
        qWarning() << "engine is not taking audio: what does not fit goes to the recording only";
    m_AudioHeldBack = true;
}

// A full disk (or any failed write) ends the recording on the recording-error
// path: capture stops, what the file holds becomes the WAV file (or stays as
// the PCM file when even that cannot be written, reported by the stop), and
// the user is told.
void RecordSpeech::onPcmWriteFailed()
{
    if (m_RecordingFull)
        qWarning().noquote() << "recording: the WAV file holds no more," << m_VoicePath << "is full";
    else
        qWarning().noquote() << "recording: cannot write" << m_PcmFilePath << m_rawFile.errorString();
    if (m_AudioInput)
        stopSpeechRecord();
    // A WAV file that could not be written was reported by the stop itself.
    if (!QFile::exists(m_VoicePath))
        return;
    notify(QStringLiteral("speech"), 1001,
           m_RecordingFull ? QStringLiteral("%1的录音已达到录音文件的长度上限（约%2小时），录音已停止，已录下的部分保存在%3")
                                 .arg(meetingLabel())
                                 .arg(maxRecordingHours())
                                 .arg(m_VoicePath)
                           : QStringLiteral("录音写入失败，已录下的部分保存在%1").arg(m_VoicePath));
}

// A pause closes the capture rather than suspending it: the microphone is
// off while the page says paused, and Qt's ALSA input neither suspends while
// it is idle (a silent microphone) nor comes back from a suspend once its
// sound has stopped.
bool RecordSpeech::pauseSpeechRecord()
{
    if (!isRecording())
        return false;
    closeInputStream();
    m_CapturePaused = true;
    m_CacheTimer->stop();
    notify(QStringLiteral("audiopause"), 0, tr("Paused"));
    return true;
}

bool RecordSpeech::resumeSpeechRecord()
{
    if (!isPaused())
        return false;
    if (!openInputStream()) {
        // The microphone went away during the pause: the recording ends with
        // what it holds.
        stopSpeechRecord();
        notify(QStringLiteral("speech"), 1001, QStringLiteral("无法重新打开麦克风，录音已停止"));
        return false;
    }
    m_CapturePaused = false;
    notify(QStringLiteral("audioremuse"), 0, tr("Recording to %1").arg(m_VoicePath));
    m_CacheTimer->start();
    if (m_ReconnectOnResume) {
        m_ReconnectOnResume = false;
        reConnect();
    }
    return true;
}

bool RecordSpeech::stopSpeechRecord()
{
    if (!m_InitSuccess) {
        notify(QStringLiteral("debug"), 1000, QStringLiteral("Please first initialized!"));
        return false;
    }
    bool saved = true;
    // The capture ends whatever the device reports (a silent input is idle).
    if (m_AudioInput) {
        closeInputStream();
        m_CacheTimer->stop();
        // A recording whose file missed audio is no success, WAV or not.
        saved = writeWavFile() && !m_PcmWriteFailed;
        notify(QStringLiteral("audiostop"), 0, tr("Stopped"));
        releaseAudioInput();
    }
    sendStopMessage();
    return saved;
}

// A meeting recorded before goes on where its recording ends: what a
// recording cut short left in the PCM file is made part of it first, and
// the new audio follows on the meeting's timeline.
bool RecordSpeech::continueRecording()
{
    QString error;
    recoverLeftover(m_VoicePath, &error);
    const qint64 before = WavHeader::continuableBytes(m_VoicePath, m_AudioFormat);
    if (!error.isEmpty() || before < 0) {
        qWarning() << "startRecord: cannot continue" << m_VoicePath << error;
        notify(QStringLiteral("speech"), 1001,
               QStringLiteral("%1已有的录音无法接续，未开始录音，原有录音保留在%2").arg(meetingLabel(), m_VoicePath));
        return false;
    }
    m_RoomBytes = WavHeader::roomLeft(m_VoicePath, m_AudioFormat);
    if (m_RoomBytes < m_AudioFormat.bytesForDuration(kLeastRoomMs * 1000)) {
        qWarning() << "startRecord:" << m_VoicePath << "is full," << m_RoomBytes << "bytes left";
        notify(QStringLiteral("speech"), 1001,
               QStringLiteral("%1的录音已达到录音文件的长度上限（约%2小时），未开始录音")
                   .arg(meetingLabel())
                   .arg(maxRecordingHours()));
        return false;
    }
    if (!m_rawFile.openAppending(m_PcmFilePath)) {
        qDebug() << "startRecord: cannot open" << m_PcmFilePath << m_rawFile.errorString();
        notify(QStringLiteral("speech"), 1001, QStringLiteral("无法录音"));
        return false;
    }
    m_RecordedBeforeMs = before * 1000 / m_AudioFormat.bytesForDuration(1000000);
    return true;
}

bool RecordSpeech::recoverLeftover(const QString &wavPath, QString *error)
{
    const QString pcmPath = wavPath + QStringLiteral(".pcm");
    const QFileInfo pcm(pcmPath);
    if (!pcm.exists()) {
        // The record of an append whose PCM file went: nothing is left to take in.
        if (QFile::exists(PcmAppendRecord::pathFor(pcmPath)))
            removeMerged(pcmPath);
        return false;
    }
    if (pcm.size() == 0) {
        removeMerged(pcmPath);
        return false;
    }
    switch (WavHeader::leftover(pcmPath, wavPath, SpeechAudioFormat::pcm())) {
    case WavHeader::Leftover::In:
        // Appended before, and only its removal lost (a power loss right
        // after a stop or a recovery): taken in again, the audio would play
        // twice.
        qInfo() << "already in the recording:" << pcmPath;
        removeMerged(pcmPath);
        return true;
    case WavHeader::Leftover::Unknown:
        // Which part of it the recording holds cannot be told: it stays whole.
        if (error)
            *error = QStringLiteral("cannot tell whether %1 is in %2 already, it is kept").arg(pcmPath, wavPath);
        return false;
    case WavHeader::Leftover::NotIn:
        break;
    }
    if (!WavHeader::appendPcm(pcmPath, wavPath, SpeechAudioFormat::pcm(), error))
        return false;
    removeMerged(pcmPath);
    return true;
}

// The PCM file is in the WAV file now. One that cannot be removed is
// emptied, so that it is never appended twice; either is made lasting by
// syncing the folder, so that a power loss cannot bring it back. The record
// of its append goes only then: a PCM file without one would be taken for
// audio never appended.
void RecordSpeech::removeMerged(const QString &pcmPath)
{
    if (QFile::exists(pcmPath) && !QFile::remove(pcmPath) && !QFile::resize(pcmPath, 0)) {
        qWarning() << "cannot remove" << pcmPath;
        return;
    }
    if (!CommonUtils::syncFolderOf(pcmPath))
        qWarning() << "cannot sync the folder of" << pcmPath;
    const QString record = PcmAppendRecord::pathFor(pcmPath);
    if (QFile::exists(record) && !QFile::remove(record))
        qWarning() << "cannot remove" << record;
}

bool RecordSpeech::writeWavFile()
{
    m_rawFile.close();
    QString error;
    if (WavHeader::appendPcm(m_PcmFilePath, m_VoicePath, m_AudioFormat, &error)) {
        removeMerged(m_PcmFilePath);
        return true;
    }
    // The PCM file is then the only copy of the meeting: keep it and say so.
    qWarning() << "stopSpeechRecord:" << error;
    notify(QStringLiteral("speech"), 1001,
           QFile::exists(m_PcmFilePath)
               ? QStringLiteral("%1的录音无法保存，原始录音保留在%2").arg(meetingLabel(), m_PcmFilePath)
               : QStringLiteral("%1的录音无法保存").arg(meetingLabel()));
    return false;
}

// A start whose microphone did not open recorded nothing: the PCM file it
// opened is still empty and goes (a leftover was taken in before).
void RecordSpeech::abandonStart()
{
    m_rawFile.close();
    PcmFile::removeIfEmpty(m_PcmFilePath);
    releaseAudioInput();
}

void RecordSpeech::releaseAudioInput()
{
    if (!m_AudioInput)
        return;
    disconnect(m_AudioInput, nullptr, this, nullptr);
    m_AudioInput->deleteLater();
    m_AudioInput = nullptr;
    m_InputStream = nullptr;
    m_CapturePaused = false;
}

void RecordSpeech::slotCacheTimeout()
{
    SpeechCb cb;
    cb.backType = QStringLiteral("audioload");
    cb.pcmPath = m_PcmFilePath;
    cb.cachePath = m_CacheFilePath;
    notify(cb);
}

void RecordSpeech::slotStateChanged(QAudio::State)
{
}

void RecordSpeech::slotNotify()
{
}
