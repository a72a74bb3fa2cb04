#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;
struct curl_slist;

// A connection to the server that stays open from one post to the next, for
// a thread that posts much in a row (the audio upload's parts), through
// libcurl: it keeps the connection, sends small writes at once (no Nagle
// delay on each part's last segment) and reads the server's replies in all
// their forms. The request body is streamed from its devices as the
// connection takes it.
//
// post() blocks the thread that calls it, which must be the one that made
// the object; interrupt() may come from any thread.
class HttpConnection
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // Replies are short JSON texts; a longer one is refused.
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

    HttpConnection();
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    // Posts the body, read in turn from each device (open, read from its
    // start). Gives up when nothing moved either way for stallMs, or after
    // totalMs in all (0: no such limit), or when `cancelled` says so (it is
    // asked at least on every interrupt(), and a post it ends returns at once
    // in every phase, the name lookup included). Returns the reply body, or
    // an empty one on any failure or HTTP error status; failure() says which.
    QByteArray post(const QUrl &url, const Headers &headers, const QList<QIODevice *> &body, int stallMs,
                    int totalMs, const std::function<bool()> &cancelled);
    // Why the last post brought no reply body: the server's HTTP error
    // status, or what kept a reply from coming. Empty after a post that
    // went through. Nothing is logged here: the caller knows what the post
    // was for and says it in its one line.
    QString failure() const { return m_failure; }

    // Has the post in flight ask its `cancelled` at once. Safe from any thread
    // while the object lives.
    void interrupt();

private:
    friend struct HttpConnectionCallbacks;

    void setUp(const QUrl &url, const Headers &headers, qint64 length, int stallMs, int totalMs);
    // Runs the transfer to its end; false (m_failure says why) when it failed.
    bool transfer(int stallMs, const std::function<bool()> &cancelled);
    qint64 bytesMoved() const;

    void *m_multi = nullptr; // CURLM *: holds the kept connection
    void *m_easy = nullptr;  // CURL *: the one transfer, set up anew per post
    curl_slist *m_headers = nullptr;
    char m_errorText[256] = {}; // curl's own words for a failure

    // The post in flight.
    QList<QIODevice *> m_body;
    int m_bodyIndex = 0;
    QByteArray m_reply;
    QString m_failure; // why the last post failed (set by a callback that ended it too)
};
