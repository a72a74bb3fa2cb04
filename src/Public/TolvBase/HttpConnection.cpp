#include "HttpConnection.h"

#include <QDebug>
#include <QEventLoop>
#include <QIODevice>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int kMaxHeadBytes = 64 * 1024;
// The socket holds this much of the body before more is read from disk.
constexpr qint64 kWriteAhead = 1 << 20;
constexpr qint64 kReadBlock = 256 * 1024;

int defaultPort(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

QByteArray hostHeader(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port(defaultPort(url));
    return port == defaultPort(url) ? host : host + ':' + QByteArray::number(port);
}

QByteArray requestHead(const QUrl &url, const HttpConnection::Headers &headers, qint64 length)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + hostHeader(url) + "\r\n";
    for (const auto &h : headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(length)
            + "\r\nConnection: keep-alive\r\nAccept-Language: en-US,*\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
    return head;
}

// A chunked body from `pos` on: true when it is whole (into *out); *bad
// when it cannot be one.
bool dechunk(const QByteArray &in, int pos, QByteArray *out, bool *bad)
{
    out->clear();
    for (;;) {
        const int lineEnd = in.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        const qint64 size = in.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || out->size() + size > HttpConnection::kMaxReplyBytes) {
            *bad = true;
            return false;
        }
        pos = lineEnd + 2;
        if (size == 0) // the last chunk, then trailers up to a blank line
            return in.mid(pos, 2) == "\r\n" || in.indexOf("\r\n\r\n", pos) >= 0;
        if (in.size() < pos + size + 2)
            return false;
        out->append(in.constData() + pos, int(size));
        pos += int(size) + 2;
    }
}

QByteArray headerValue(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

HttpConnection::HttpConnection(QObject *parent)
    : QObject(parent)
{
}

HttpConnection::~HttpConnection() = default;

bool HttpConnection::isOpenTo(const QUrl &url) const
{
    return m_socket && m_keepAlive && m_socket->state() == QAbstractSocket::ConnectedState
           && m_server.scheme() == url.scheme() && m_server.host() == url.host()
           && m_server.port(defaultPort(m_server)) == url.port(defaultPort(url));
}

void HttpConnection::connectTo(const QUrl &url)
{
    delete m_socket;
    m_server = url;
    m_keepAlive = true;
    const quint16 port = quint16(url.port(defaultPort(url)));
    if (url.scheme() == QLatin1String("https")) {
        auto tls = new QSslSocket(this);
        m_socket = tls;
        tls->connectToHostEncrypted(url.host(), port);
    } else {
        m_socket = new QTcpSocket(this);
        m_socket->connectToHost(url.host(), port);
    }
}

QByteArray HttpConnection::post(const QUrl &url, const Headers &headers, const QList<QIODevice *> &body,
                                int stallMs, int totalMs, const std::function<bool()> &cancelled)
{
    m_cancelled = cancelled;
    qint64 length = 0;
    for (QIODevice *d : body)
        length += d->size();
    const QByteArray head = requestHead(url, headers, length);
    Outcome outcome = Outcome::Failed;
    // A kept connection the server has closed meanwhile is found out only
    // by using it: then once more on a new one.
    for (int attempt = 0; attempt < 2 && !m_cancelled(); ++attempt) {
        const bool reused = isOpenTo(url);
        if (!reused)
            connectTo(url);
        for (QIODevice *d : body)
            d->seek(0);
        outcome = exchange(head, body, stallMs, totalMs);
        if (outcome != Outcome::Stale || !reused)
            break;
    }
    m_cancelled = nullptr;
    if (outcome == Outcome::Stale)
        qDebug().noquote() << "Error:" << "the server closed the connection without a reply";
    if (outcome != Outcome::Done)
        return QByteArray();
    if (m_status >= 400) {
        qDebug().noquote() << "Error:" << "the server replied with HTTP status" << m_status;
        return QByteArray();
    }
    return m_replyBody;
}

HttpConnection::Outcome HttpConnection::exchange(const QByteArray &head, const QList<QIODevice *> &body,
                                                 int stallMs, int totalMs)
{
    m_body = body;
    m_bodyIndex = 0;
    m_in.clear();
    m_replyBody.clear();
    m_status = 0;
    m_replied = m_failed = false;
    bool stale = false;

    QEventLoop loop;
    QTimer stall, total;
    stall.setSingleShot(true);
    total.setSingleShot(true);
    m_loop = &loop;
    m_stallTimer = &stall;
    QObject guard; // ends every connection below with the exchange
    const auto send = [this, &head] {
        m_socket->write(head);
        pump();
    };
    auto *tls = qobject_cast<QSslSocket *>(m_socket);
    if (m_socket->state() == QAbstractSocket::ConnectedState && (!tls || tls->isEncrypted()))
        send(); // a kept connection
    connect(m_socket, &QAbstractSocket::connected, &guard, [this, tls, send] {
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!tls)
            send();
    });
    if (tls)
        connect(tls, &QSslSocket::encrypted, &guard, send);
    connect(m_socket, &QAbstractSocket::bytesWritten, &guard, [this] {
        restartStallTimer();
        pump();
    });
    connect(m_socket, &QIODevice::readyRead, &guard, [this] {
        restartStallTimer();
        m_in += m_socket->readAll();
        if (!m_failed && parseReply()) {
            m_replied = true;
            m_loop->quit();
        }
    });
    connect(m_socket, &QAbstractSocket::disconnected, &guard, [this, &stale] {
        m_keepAlive = false;
        if (m_failed || m_replied)
            return;
        if (parseReply()) {
            m_replied = true;
        } else if (m_in.isEmpty()) {
            m_failed = stale = true;
        } else if (!m_failed) {
            fail(QStringLiteral("the server closed the connection in the middle of its reply"));
        }
        m_loop->quit();
    });
    connect(m_socket, &QAbstractSocket::errorOccurred, &guard, [this](QAbstractSocket::SocketError error) {
        // A close is seen through disconnected(): it may end a reply that
        // runs to the close, or a kept connection that went stale.
        if (error != QAbstractSocket::RemoteHostClosedError)
            fail(m_socket->errorString());
    });
    connect(&stall, &QTimer::timeout, &guard,
            [this] { fail(QStringLiteral("no progress for too long, given up")); });
    connect(&total, &QTimer::timeout, &guard, [this] { fail(QStringLiteral("no reply in time, given up")); });
    // A connection that failed before the handlers were in place.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        fail(m_socket->errorString());
    if (stallMs > 0)
        stall.start(stallMs);
    if (totalMs > 0)
        total.start(totalMs);
    if (!m_failed && !m_replied)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_loop = nullptr;
    m_stallTimer = nullptr;
    m_body.clear();
    if (m_failed || !m_keepAlive)
        m_socket->abort();
    if (stale)
        return Outcome::Stale;
    return m_replied ? Outcome::Done : Outcome::Failed;
}

void HttpConnection::restartStallTimer()
{
    if (m_stallTimer->isActive())
        m_stallTimer->start();
}

void HttpConnection::pump()
{
    while (!m_failed && m_socket->bytesToWrite() < kWriteAhead && m_bodyIndex < m_body.size()) {
        QIODevice *d = m_body.at(m_bodyIndex);
        const QByteArray block = d->read(kReadBlock);
        if (!block.isEmpty()) {
            m_socket->write(block);
        } else if (d->atEnd()) {
            ++m_bodyIndex;
        } else {
            fail(QStringLiteral("cannot read the request body: ") + d->errorString());
        }
    }
}

bool HttpConnection::parseReply()
{
    for (;;) {
        const int headEnd = m_in.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_in.size() > kMaxHeadBytes)
                fail(QStringLiteral("the reply's head is too long"));
            return false;
        }
        const QList<QByteArray> lines = m_in.left(headEnd).split('\n');
        const QList<QByteArray> status = lines.first().trimmed().split(' ');
        if (status.size() < 2 || !status.first().startsWith("HTTP/1.")) {
            fail(QStringLiteral("not an HTTP reply"));
            return false;
        }
        m_status = status.at(1).toInt();
        if (m_status >= 100 && m_status < 200) { // an interim answer; the reply follows
            m_in.remove(0, headEnd + 4);
            continue;
        }
        const QByteArray connection = headerValue(lines, "connection").toLower();
        m_keepAlive = status.first() == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
        const int start = headEnd + 4;
        const QByteArray lengthText = headerValue(lines, "content-length");
        if (headerValue(lines, "transfer-encoding").toLower().contains("chunked")) {
            bool bad = false;
            const bool whole = dechunk(m_in, start, &m_replyBody, &bad);
            if (bad || (!whole && m_in.size() > kMaxReplyBytes + kMaxHeadBytes))
                fail(QStringLiteral("the reply's body is unusable or too long"));
            return whole && !bad;
        }
        if (m_status == 204 || m_status == 304 || !lengthText.isEmpty()) {
            bool ok = true;
            const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
            if (!ok || length < 0 || length > kMaxReplyBytes) {
                fail(QStringLiteral("the reply's length is unusable or too long"));
                return false;
            }
            if (m_in.size() - start < length)
                return false;
            m_replyBody = m_in.mid(start, int(length));
            return true;
        }
        // No length: the body runs to the close.
        m_keepAlive = false;
        if (m_in.size() - start > kMaxReplyBytes)
            fail(QStringLiteral("the reply's body is too long"));
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            return false;
        m_replyBody = m_in.mid(start);
        return true;
    }
}

void HttpConnection::fail(const QString &reason)
{
    if (m_failed || m_replied || !m_loop)
        return;
    m_failed = true;
    qDebug().noquote() << "Error:" << reason;
    m_socket->abort();
    m_loop->quit();
}

void HttpConnection::checkCancelled()
{
    if (m_loop && m_cancelled && m_cancelled())
        fail(QStringLiteral("Operation canceled"));
}
