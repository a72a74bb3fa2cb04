#pragma once

#include "QueryParam.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>

class HttpConnection;
class QHttpMultiPart;
class QIODevice;
class QNetworkReply;
class QNetworkRequest;

// Sends one request at a time to the conference server and waits for its
// reply, for a limited time and a limited reply size. A request is built on
// one object by one thread: initParam, then addQueryParam per parameter
// (action first), then one post. Every post empties the list before it waits
// and returns the reply body, or an empty body on any failure.
class TolvBase : public QObject
{
    Q_OBJECT
public:
    TolvBase();

    void initParam();
    void addQueryParam(const QString &name, const QString &value);

    // Given up after the page timeout (30 s), reported as an empty reply.
    QByteArray postData(const QString &url);
    // Tests shorten the page timeout instead of waiting it out.
    static void setPageTimeout(int timeoutMs);
    static int pageTimeout();
    // The largest reply body taken (16 MB); a longer one is an empty reply.
    static qint64 replyCap();
    // As postData, given up after 10 s.
    QByteArray postFastData(const QString &url);
    // Tests shorten that limit instead of waiting it out.
    static void setFastTimeout(int timeoutMs);
    // Given up after the page timeout, like postData.
    QByteArray postFormData(QString url);
    // Streams the part file from disk; given up once the post has moved no
    // byte either way for the upload stall limit (30 s).
    QByteArray postUpfile(QString url);
    // Tests shorten the stall limit instead of waiting it out.
    static void setUploadStallTimeout(int timeoutMs);

    // The upload parts and the URL-encoded posts go over this connection,
    // kept open from one post to the next, instead of a new one per post;
    // null goes back to one per post. The connection belongs to the posting
    // thread and outlives the posts.
    void setConnection(HttpConnection *connection);

    // Why the last post brought an empty body (an HTTP error status, the
    // network's failure, an abort); empty when a reply came. Posts through
    // the network manager log it as "Error: ..." too, for the many callers
    // that say no more than a box; posts over a connection (postUpfile, and
    // any once setConnection gave one) log nothing: their one caller, the
    // upload, names the post and this in the one line it logs.
    QString failure() const { return m_failure; }

    // Ends the post in flight, if any, and makes every later post on this
    // object fail at once (empty reply). Safe from any thread: the reply is
    // aborted on the thread that waits for it.
    void abort();

    bool isValidMobile(const QString &phoneNum);
    bool isValidTelephone(const QString &phoneNum);

private:
    QByteArray takeUrlEncodedBody();
    QByteArray postUrlEncoded(const QString &url, int timeoutMs);
    QByteArray send(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                    const QByteArray &body, QHttpMultiPart *multiPart, int timeoutMs);

    QByteArray postOnConnection(HttpConnection *connection, const QString &url,
                                const QList<QPair<QByteArray, QByteArray>> &headers,
                                const QList<QIODevice *> &body, int stallMs, int totalMs);

    QList<QueryParam> m_QueryParams;
    HttpConnection *m_connection = nullptr;
    QString m_failure;

    // The post in flight, for abort(); guarded by m_replyLock.
    QMutex m_replyLock;
    QNetworkReply *m_reply = nullptr;
    HttpConnection *m_busyConnection = nullptr;
    bool m_aborted = false;
};
