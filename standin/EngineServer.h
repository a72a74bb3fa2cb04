#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QWebSocketServer>

class QTcpSocket;
class QWebSocket;
class StandInServer;

// The recognition engine's stand-in: a WebSocket service that accepts the
// address with its token, answers the start and stop of a transcription and
// cuts the received PCM into sentences at silences of about 400 ms by a
// plain energy threshold. Tests make it misbehave and read every frame it
// received through the HTTP stand-in's control commands. Lives on the Qt
// main thread.
class EngineServer : public QObject
{
    Q_OBJECT
public:
    EngineServer(const QString &path, const QString &token, QObject *parent = nullptr);

    // Makes the engine of the stand-in program, listening on host:port (0
    // picks a free port), and adds its control commands to the HTTP server.
    // Returns the bound port, or -1.
    static int install(StandInServer &server, const QString &host, int port, const QString &token);

    int listen(const QString &host, int port);
    // A control command; runs on this object's thread.
    QByteArray control(const QString &command, const QByteArray &body);

private:
    struct Session
    {
        int id = 0;
        QWebSocket *socket = nullptr;
        QString taskId;
        QByteArray pending;     // bytes short of a whole analysis frame
        qint64 frames = 0;      // analysed frames so far
        bool inSentence = false;
        qint64 beginMs = 0;
        qint64 lastVoiceMs = 0; // end of the sentence's last loud frame
        qint64 lastInterimMs = 0;
        qint64 silenceMs = 0;
        int sentences = 0;
    };

    void onTcpConnection();
    void checkHandshake(QTcpSocket *socket);
    void onWebSocket();
    void onText(Session *session, const QString &message);
    void onBinary(Session *session, const QByteArray &data);
    void onClosed(Session *session);
    void analyse(Session *session, const QByteArray &data);
    void endSentence(Session *session);
    void sendResult(Session *session, const QString &name, const QJsonObject &payload, int status = 20000000);
    static QString sentenceText(const Session *session);
    void record(const Session *session, QJsonObject entry);
    QByteArray misbehave(const QJsonObject &command);
    void answerStart(Session *session);
    void answerStop(Session *session);
    void finishTask(Session *session);

    QString m_path;
    QString m_token;
    QTcpServer m_tcp;
    QWebSocketServer m_ws;
    QHash<QWebSocket *, Session *> m_sessions;
    int m_nextId = 1;
    QJsonArray m_frames;
    qint64 m_keptAudioBytes = 0;
    // How later starts and stops are answered; cleared by engine-reset.
    QJsonObject m_onStart;
    QJsonObject m_onStop;
};
