#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <functional>

class QEventLoop;
class QIODevice;
class QTcpSocket;
class QTimer;

// One HTTP/1.1 connection to the server that stays open from one post to
// the next, for a thread that posts much in a row (the audio upload's
// parts). The request body is streamed from its devices as the socket takes
// it, and small writes go out at once: Qt's network access manager leaves
// Nagle's algorithm on, so each part's last segment waited for the server's
// delayed acknowledgement, and hands every block of the body across to its
// own network thread.
//
// Used on the thread that made it; post() waits in a local event loop.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // Replies are short JSON texts; a longer one is refused unread.
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

    explicit HttpConnection(QObject *parent = nullptr);
    ~HttpConnection() override;

    // Posts the body, read in turn from each device (open, read from its
    // start). Gives up when nothing moved either way for stallMs, or after
    // totalMs in all (0: no such limit), or when `cancelled` says so on a
    // checkCancelled(). Returns the reply body, or an empty one on any
    // failure or HTTP error status (logged as "Error: ...").
    QByteArray post(const QUrl &url, const Headers &headers, const QList<QIODevice *> &body, int stallMs,
                    int totalMs, const std::function<bool()> &cancelled);

public slots:
    // Ends the post in flight if its `cancelled` now says so. Queued here
    // from any thread.
    void checkCancelled();

private:
    enum class Outcome { Done, Failed, Stale };

    bool isOpenTo(const QUrl &url) const;
    void connectTo(const QUrl &url);
    Outcome exchange(const QByteArray &head, const QList<QIODevice *> &body, int stallMs, int totalMs);
    void restartStallTimer();
    void pump();
    // Takes a whole reply from m_in when it is there.
    bool parseReply();
    void fail(const QString &reason);

    QTcpSocket *m_socket = nullptr;
    QUrl m_server; // scheme, host and port of the open connection

    // The exchange in flight.
    QEventLoop *m_loop = nullptr;
    QTimer *m_stallTimer = nullptr;
    std::function<bool()> m_cancelled;
    QList<QIODevice *> m_body;
    int m_bodyIndex = 0;
    QByteArray m_in;
    bool m_replied = false;
    bool m_failed = false;
    bool m_keepAlive = true;
    int m_status = 0;
    QByteArray m_replyBody;
};
