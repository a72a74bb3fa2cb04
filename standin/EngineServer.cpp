/*
 * Runs a scripted speech-transcription engine over WebSocket for tests. install() binds a TCP
 * server and registers control commands on the StandInServer that read, reset or script it.
 * checkHandshake() checks each raw connection's path and token before QWebSocketServer takes it.
 * Each accepted socket gets a Session: onText answers its start and stop messages, and onBinary
 * feeds analyse(), which cuts audio into 20 ms frames, opens a sentence on a loud frame and ends
 * it after 400 ms of quiet. Every event is appended to m_frames, which engine-frames returns and
 * engine-reset clears along with the scripts.
 */
#include "EngineServer.h"

#include "StandInServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <chrono>
#include <cmath>

namespace {

// The header status that marks success; any other value makes sendResult use the error status
// text.
constexpr int kStatusSuccess = 20000000;
constexpr int kFrameBytes = 640;        // 20 ms of 16 kHz 16-bit mono
constexpr int kFrameMs = 20;
constexpr double kLoudRms = 300.0;      // a frame louder than this is sound
constexpr int kSentenceSilenceMs = 400; // a silence this long ends a sentence
constexpr int kInterimEveryMs = 200;
// The most bytes peeked for the request head. A head still lacking its blank line at this size is
// judged on what has arrived.
constexpr int kMaxHandshakeBytes = 16384;
// Audio frames are kept whole for the tests up to this total; past it only
// their size and hash are kept, so a long demo run does not grow unbounded.
constexpr qint64 kKeptAudioLimit = 64 * 1024 * 1024;

QString newId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QByteArray httpRefusal(const char *statusLine)
{
    return QByteArray("HTTP/1.1 ") + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Nanoseconds on the system's monotonic clock, which every process on the
// machine shares: a test compares it with its own readings of that clock.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Root mean square of one frame's 320 samples, read as native-endian 16-bit values. It reads
// kFrameBytes from frame, and analyse passes only whole frames.
double rms(const char *frame)
{
    const qint16 *samples = reinterpret_cast<const qint16 *>(frame);
    double sum = 0;
    for (int i = 0; i < kFrameBytes / 2; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / (kFrameBytes / 2));
}

} // namespace

EngineServer::EngineServer(const QString &path, const QString &token, QObject *parent)
    : QObject(parent), m_path(path), m_token(token),
      m_ws(QStringLiteral("varnexa-engine"), QWebSocketServer::NonSecureMode)
{
    // The WebSocket server never listens itself; it only takes the sockets checkHandshake hands
    // over.
    connect(&m_tcp, &QTcpServer::newConnection, this, &EngineServer::onTcpConnection);
    connect(&m_ws, &QWebSocketServer::newConnection, this, &EngineServer::onWebSocket);
}

int EngineServer::install(StandInServer &server, const QString &host, int port, const QString &token)
{
    // Parented to the application object, so it is deleted with it rather than here.
    auto *engine = new EngineServer(QStringLiteral("/ws/v1"), token, QCoreApplication::instance());
    const int bound = engine->listen(host, port);
    if (bound < 0)
        return -1;
    for (const char *name : {"engine-frames", "engine-reset", "engine-send"}) {
        const QString command = QString::fromLatin1(name);
        // Control commands arrive on the HTTP server's threads; the sockets
        // belong to the Qt main thread.
        server.addControl(command, [engine, command](const QByteArray &body) {
            QByteArray answer;
            // BlockingQueuedConnection runs control() on the engine's thread and waits for it, so
            // answer is filled before the lambda returns. Capturing answer by reference relies on
            // that wait.
            QMetaObject::invokeMethod(
                engine, [&] { answer = engine->control(command, body); }, Qt::BlockingQueuedConnection);
            return answer;
        });
    }
    return bound;
}

int EngineServer::listen(const QString &host, int port)
{
    if (!m_tcp.listen(QHostAddress(host), quint16(port)))
        return -1;
    return m_tcp.serverPort();
}

QByteArray EngineServer::control(const QString &command, const QByteArray &body)
{
    if (command == QLatin1String("engine-frames"))
        return QJsonDocument(m_frames).toJson(QJsonDocument::Compact);
    if (command == QLatin1String("engine-reset")) {
        m_frames = QJsonArray();
        m_keptAudioBytes = 0;
        m_onStart = QJsonObject();
        m_onStop = QJsonObject();
        return "{}";
    }
    // Any other command is taken as a misbehave script. A body that is not a JSON object reads as
    // empty: it yields the unknown-action answer when sessions are open, and {"sessions":0} when
    // none are.
    return misbehave(QJsonDocument::fromJson(body).object());
}

// ---- Connections -------------------------------------------------------------

void EngineServer::onTcpConnection()
{
    while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
        // Each new socket is watched until its request head is complete; one that disconnects
        // before then deletes itself.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { checkHandshake(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Looks at the opening request before the WebSocket server takes the socket,
// so that a wrong address or token is refused at the HTTP level and never
// becomes a connection.
void EngineServer::checkHandshake(QTcpSocket *socket)
{
    // peek leaves the bytes buffered, so QWebSocketServer later reads the whole request itself.
    const QByteArray head = socket->peek(kMaxHandshakeBytes);
    // Waits for more data until the blank line ending the head arrives or kMaxHandshakeBytes are
    // buffered.
    if (!head.contains("\r\n\r\n") && head.size() < kMaxHandshakeBytes)
        return;
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // In a line such as "GET /ws/v1?token=abc HTTP/1.1", field 0 is the method and field 1 the
    // target; value() gives empty for a missing field, which is then refused.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    const QString token = QUrlQuery(target).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const char *refusal = nullptr;
    if (requestLine.value(0) != "GET" || target.path() != m_path)
        refusal = "404 Not Found";
    else if (token != m_token)
        refusal = "401 Unauthorized";
    if (refusal) {
        record(nullptr, {{"type", "refused"}, {"target", QString::fromLatin1(requestLine.value(1))},
                         {"status", QString::fromLatin1(refusal)}});
        socket->write(httpRefusal(refusal));
        socket->disconnectFromHost();
        return;
    }
    // From here the WebSocket server owns the socket, so the self-deletion on disconnect is
    // removed before handing it over.
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    m_ws.handleConnection(socket);
}

void EngineServer::onWebSocket()
{
    while (QWebSocket *socket = m_ws.nextPendingConnection()) {
        auto *session = new Session;
        session->id = m_nextId++;
        session->socket = socket;
        m_sessions.insert(socket, session);
        const QUrl url = socket->requestUrl();
        record(session, {{"type", "open"}, {"target", url.path() + QLatin1Char('?') + url.query()}});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, session](const QString &message) { onText(session, message); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, session](const QByteArray &data) { onBinary(session, data); });
        connect(socket, &QWebSocket::disconnected, this, [this, session] { onClosed(session); });
    }
}

void EngineServer::onClosed(Session *session)
{
    // Logged while the socket is still reachable, then the session is forgotten and freed. The
    // socket is only deleteLater'd because this runs from its own signal.
    record(session, {{"type", "close"},
                     {"code", int(session->socket->closeCode())},
                     {"reason", session->socket->closeReason()}});
    m_sessions.remove(session->socket);
    session->socket->deleteLater();
    delete session;
}

// ---- Transcription -------------------------------------------------------------

void EngineServer::onText(Session *session, const QString &message)
{
    record(session, {{"type", "text"}, {"text", message}});
    // A message that is not JSON or has no header gives an empty name, so it is only recorded.
    const QJsonObject header = QJsonDocument::fromJson(message.toUtf8()).object().value("header").toObject();
    const QString name = header.value("name").toString();
    if (name == QLatin1String("StartTranscription")) {
        session->taskId = header.value("task_id").toString();
        answerStart(session);
    } else if (name == QLatin1String("StopTranscription")) {
        answerStop(session);
    }
}

// A start is accepted unless the test scripted a refusal ("status" other
// than success, as "TaskFailed") or silence; "close" then ends the connection.
void EngineServer::answerStart(Session *session)
{
    // "silent": the start is never answered.
    if (m_onStart.value("silent").toBool())
        return;
    const int status = m_onStart.value("status").toInt(kStatusSuccess);
    if (status == kStatusSuccess)
        sendResult(session, QStringLiteral("TranscriptionStarted"), QJsonObject{{"session_id", newId()}});
    else
        sendResult(session, QStringLiteral("TaskFailed"), QJsonObject(), status);
    if (m_onStart.value("close").toBool())
        session->socket->close(QWebSocketProtocol::CloseCodeNormal);
}

// After "delay_ms" (default at once): the sentence being spoken ends, then a
// scripted last "sentence" (with "begin_time" and "time"), then the
// completion unless "complete" is false.
void EngineServer::answerStop(Session *session)
{
    const int delayMs = m_onStop.value("delay_ms").toInt();
    if (delayMs <= 0) {
        finishTask(session);
        return;
    }
    // The QPointer and the lookup in m_sessions guard the delayed answer: if the connection closed
    // meanwhile, its Session is already deleted and nothing is sent.
    const QPointer<QWebSocket> socket = session->socket;
    QTimer::singleShot(delayMs, this, [this, socket] {
        if (Session *open = m_sessions.value(socket.data()))
            finishTask(open);
    });
}

void EngineServer::finishTask(Session *session)
{
    // A sentence still open at the stop is ended first, so its SentenceEnd precedes the scripted
    // one and the completion.
    if (session->inSentence)
        endSentence(session);
    // The scripted sentence takes the next index after those spoken, and its times and text are
    // copied from the onstop script as given.
    if (m_onStop.contains("sentence")) {
        sendResult(session, QStringLiteral("SentenceEnd"),
                   QJsonObject{{"index", ++session->sentences},
                               {"begin_time", m_onStop.value("begin_time")},
                               {"time", m_onStop.value("time")},
                               {"result", m_onStop.value("sentence")},
                               {"confidence", 1.0}});
    }
    if (m_onStop.value("complete").toBool(true))
        sendResult(session, QStringLiteral("TranscriptionCompleted"), QJsonObject());
}

void EngineServer::onBinary(Session *session, const QByteArray &data)
{
    QJsonObject entry{{"type", "binary"},
                      {"size", data.size()},
                      {"sha1", QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex())}};
    // Base64 copies are kept only while their running total stays within kKeptAudioLimit. A frame
    // that would pass it keeps only size and hash, though a smaller later frame may still fit.
    if (m_keptAudioBytes + data.size() <= kKeptAudioLimit) {
        m_keptAudioBytes += data.size();
        entry.insert("base64", QString::fromLatin1(data.toBase64()));
    }
    record(session, entry);
    analyse(session, data);
}

void EngineServer::analyse(Session *session, const QByteArray &data)
{
    session->pending.append(data);
    // pending carries bytes across messages, so a frame split between two binary messages is still
    // analysed whole; a remainder under 640 bytes waits for the next message.
    int at = 0;
    for (; at + kFrameBytes <= session->pending.size(); at += kFrameBytes) {
        // Times count frames, not the clock: the 5th frame ends at 100 ms.
        const qint64 frameEndMs = ++session->frames * kFrameMs;
        if (rms(session->pending.constData() + at) >= kLoudRms) {
            if (!session->inSentence) {
                session->inSentence = true;
                ++session->sentences;
                // A sentence begins where its first loud frame begins, so a first loud 5th frame
                // gives beginMs 80.
                session->beginMs = frameEndMs - kFrameMs;
                session->lastInterimMs = session->beginMs;
            }
            session->lastVoiceMs = frameEndMs;
            session->silenceMs = 0;
            // Interim results go out at most every 200 ms of audio, and only on loud frames. A
            // sentence begun at 80 sends its first with the loud frame ending at 280.
            if (frameEndMs - session->lastInterimMs >= kInterimEveryMs) {
                session->lastInterimMs = frameEndMs;
                sendResult(session, QStringLiteral("TranscriptionResultChanged"),
                           QJsonObject{{"index", session->sentences},
                                       {"time", session->lastVoiceMs},
                                       {"result", sentenceText(session)}});
            }
        } else if (session->inSentence) {
            // Only quiet frames inside a sentence count, and a loud frame resets the count. Twenty
            // quiet frames in a row (400 ms) end the sentence.
            session->silenceMs += kFrameMs;
            if (session->silenceMs >= kSentenceSilenceMs)
                endSentence(session);
        }
    }
    session->pending.remove(0, at);
}

void EngineServer::endSentence(Session *session)
{
    session->inSentence = false;
    sendResult(session, QStringLiteral("SentenceEnd"),
               QJsonObject{{"index", session->sentences},
                           {"begin_time", session->beginMs},
                           {"time", session->lastVoiceMs},
                           {"result", sentenceText(session)},
                           {"confidence", 1.0}});
}

QString EngineServer::sentenceText(const Session *session)
{
    // Names the sentence number and its length in ms from its start to its last loud frame; for
    // example, sentence 2 from 80 to 1280 gives 1200.
    return QStringLiteral("第%1句 时长%2ms").arg(session->sentences).arg(session->lastVoiceMs - session->beginMs);
}

void EngineServer::sendResult(Session *session, const QString &name, const QJsonObject &payload, int status)
{
    // Each result carries a new message id and the task id from the session's StartTranscription,
    // which is empty if none came.
    const QJsonObject header{{"message_id", newId()},
                             {"name", name},
                             {"namespace", "SpeechTranscriber"},
                             {"status", status},
                             {"status_text", status == kStatusSuccess ? "Gateway:SUCCESS:Success." : "Gateway:ERROR"},
                             {"task_id", session->taskId}};
    session->socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(QJsonObject{{"header", header}, {"payload", payload}}).toJson(QJsonDocument::Compact)));
}

// ---- Test control --------------------------------------------------------------

// Makes every open connection misbehave at once: {"action": "status"
// (with "status", default 40000004), "close" (with "code", default 1000),
// "notjson", "badresult", "text" (with "text"; the answer's "sent_ns" is
// when it was sent, see monotonicNs)}; or scripts later
// connections: "token" (with "token", the token they must carry), "onstart"
// and "onstop" (the answers to their start and stop, see answerStart and
// answerStop).
QByteArray EngineServer::misbehave(const QJsonObject &command)
{
    const QString action = command.value("action").toString();
    if (action == QLatin1String("token")) {
        m_token = command.value("token").toString();
        return "{}";
    }
    // The whole command object becomes the script that answerStart or answerStop later reads its
    // fields from.
    if (action == QLatin1String("onstart") || action == QLatin1String("onstop")) {
        (action == QLatin1String("onstart") ? m_onStart : m_onStop) = command;
        return "{}";
    }
    int done = 0;
    qint64 sentNs = -1;
    for (Session *session : m_sessions.values()) {
        QWebSocket *socket = session->socket;
        if (action == QLatin1String("status")) {
            sendResult(session, QStringLiteral("TaskFailed"), QJsonObject(), command.value("status").toInt(40000004));
        } else if (action == QLatin1String("close")) {
            socket->close(QWebSocketProtocol::CloseCode(command.value("code").toInt(1000)));
        } else if (action == QLatin1String("notjson")) {
            socket->sendTextMessage(QStringLiteral("this is not json {"));
        } else if (action == QLatin1String("badresult")) {
            sendResult(session, QStringLiteral("SentenceEnd"),
                       QJsonObject{{"begin_time", 0}, {"time", 10}, {"result", QJsonObject{{"text", "x"}}}});
        } else if (action == QLatin1String("text")) {
            socket->sendTextMessage(command.value("text").toString());
            // Handed to the system at once, so that the time below is when
            // the engine sent it.
            socket->flush();
            sentNs = monotonicNs();
        } else {
            // An unknown action answers an error only when some session is open; with none, the
            // loop never runs and 0 sessions are reported.
            return QByteArray("{\"error\":\"unknown action\"}");
        }
        ++done;
    }
    QJsonObject answer{{"sessions", done}};
    if (sentNs >= 0)
        answer.insert("sent_ns", sentNs);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

void EngineServer::record(const Session *session, QJsonObject entry)
{
    entry.insert("conn", session ? session->id : 0);
    entry.insert("ms", QDateTime::currentMSecsSinceEpoch());
    m_frames.append(entry);
}
