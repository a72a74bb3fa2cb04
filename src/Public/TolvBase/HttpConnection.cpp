#include "HttpConnection.h"

#include <QIODevice>

#include <curl/curl.h>

#include <cstdio>

namespace {

// curl asks for the body in blocks this large: few reads from the part files.
constexpr long kUploadBlock = 512 * 1024;
// Without a stall limit, `cancelled` is still asked at least this often.
constexpr int kLongestWaitMs = 1000;

bool hasHeader(const HttpConnection::Headers &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// curl's callbacks, which speak its types.
struct HttpConnectionCallbacks
{
    static size_t readBody(char *buffer, size_t size, size_t count, void *self)
    {
        auto *c = static_cast<HttpConnection *>(self);
        const qint64 room = qint64(size * count);
        while (c->m_bodyIndex < c->m_body.size()) {
            QIODevice *device = c->m_body.at(c->m_bodyIndex);
            const qint64 n = device->read(buffer, room);
            if (n > 0)
                return size_t(n);
            if (n < 0 || !device->atEnd()) {
                c->m_failure = QStringLiteral("cannot read the request body: ") + device->errorString();
                return CURL_READFUNC_ABORT;
            }
            ++c->m_bodyIndex;
        }
        return 0;
    }

    // curl sends the body again when a kept connection turned out closed.
    static int rewindBody(void *self, curl_off_t offset, int origin)
    {
        auto *c = static_cast<HttpConnection *>(self);
        if (offset != 0 || origin != SEEK_SET)
            return CURL_SEEKFUNC_CANTSEEK;
        for (QIODevice *device : c->m_body) {
            if (!device->seek(0))
                return CURL_SEEKFUNC_FAIL;
        }
        c->m_bodyIndex = 0;
        return CURL_SEEKFUNC_OK;
    }

    static size_t takeReply(char *data, size_t size, size_t count, void *self)
    {
        auto *c = static_cast<HttpConnection *>(self);
        const qint64 n = qint64(size * count);
        if (c->m_reply.size() + n > HttpConnection::kMaxReplyBytes) {
            c->m_failure = QStringLiteral("the reply's body is too long");
            return 0; // taking less than given ends the transfer
        }
        c->m_reply.append(data, int(n));
        return size_t(n);
    }
};

HttpConnection::HttpConnection()
{
    // Once, before any handle exists.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (globalInit != CURLE_OK)
        return;
    m_multi = curl_multi_init();
    m_easy = curl_easy_init();
    if (!m_easy)
        return;
    CURL *easy = m_easy;
    // HTTP/1.1 to the server itself, as the program's other requests go.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The name is looked up on a thread of curl's own, which a name server
    // that never answers holds for the resolver's whole timeout (10 s and
    // more). An abort must not wait for it: the transfer lets go of the
    // lookup, whose thread ends on its own when the resolver gives up.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &HttpConnectionCallbacks::readBody);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &HttpConnectionCallbacks::rewindBody);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBlock);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpConnectionCallbacks::takeReply);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // A declared length past the cap is refused before the body comes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxReplyBytes));
}

HttpConnection::~HttpConnection()
{
    curl_multi_cleanup(m_multi);
    curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headers);
}

QByteArray HttpConnection::post(const QUrl &url, const Headers &headers, const QList<QIODevice *> &body,
                                int stallMs, int totalMs, const std::function<bool()> &cancelled)
{
    m_failure.clear();
    if (!m_multi || !m_easy) {
        m_failure = QStringLiteral("the network library could not be set up");
        return QByteArray();
    }
    qint64 length = 0;
    for (QIODevice *device : body) {
        length += device->size();
        device->seek(0);
    }
    m_body = body;
    m_bodyIndex = 0;
    m_reply.clear();
    m_errorText[0] = '\0';
    setUp(url, headers, length, stallMs, totalMs);
    const bool done = transfer(stallMs, cancelled);
    m_body.clear();
    if (!done)
        return QByteArray();
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        m_failure = QStringLiteral("the server replied with HTTP status %1").arg(status);
        return QByteArray();
    }
    return m_reply;
}

void HttpConnection::interrupt()
{
    curl_multi_wakeup(m_multi);
}

void HttpConnection::setUp(const QUrl &url, const Headers &headers, qint64 length, int stallMs, int totalMs)
{
    CURL *easy = m_easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.toEncoded(QUrl::RemoveFragment).constData());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(length));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(stallMs, 0)));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(qMax(totalMs, 0)));

    // The head as the server has always had it: the caller's fields, then
    // these, and none of curl's own (an empty value takes one out).
    curl_slist_free_all(m_headers);
    m_headers = nullptr;
    const auto add = [this](const QByteArray &line) { m_headers = curl_slist_append(m_headers, line.constData()); };
    for (const auto &h : headers)
        add(h.first + ": " + h.second);
    add("Content-Length: " + QByteArray::number(length));
    add("Connection: keep-alive");
    add("Accept-Language: en-US,*");
    add("User-Agent: Mozilla/5.0");
    // No "Expect: 100-continue" either: it would cost a round trip per post.
    for (const QByteArray &name : {QByteArray("Accept"), QByteArray("Content-Type"), QByteArray("Expect")}) {
        if (!hasHeader(headers, name))
            add(name + ':');
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers);
}

bool HttpConnection::transfer(int stallMs, const std::function<bool()> &cancelled)
{
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) {
        m_failure = QStringLiteral("the post could not be started");
        return false;
    }
    QElapsedTimer sinceMoved;
    sinceMoved.start();
    qint64 moved = -1;
    CURLcode result = CURLE_OK;
    bool finished = false;
    for (;;) {
        if (cancelled()) {
            m_failure = QStringLiteral("Operation canceled");
            break;
        }
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            m_failure = QStringLiteral("the network library failed");
            break;
        }
        int queued = 0;
        if (const CURLMsg *message = curl_multi_info_read(m_multi, &queued); message && message->msg == CURLMSG_DONE) {
            result = message->data.result;
            finished = true;
            break;
        }
        const qint64 now = bytesMoved();
        if (now != moved) {
            moved = now;
            sinceMoved.restart();
        } else if (stallMs > 0 && sinceMoved.hasExpired(stallMs)) {
            m_failure = QStringLiteral("no progress for too long, given up");
            break;
        }
        const qint64 wait = stallMs > 0 ? qMin<qint64>(stallMs - sinceMoved.elapsed(), kLongestWaitMs) : kLongestWaitMs;
        curl_multi_poll(m_multi, nullptr, 0, int(qMax<qint64>(wait, 1)), nullptr);
    }
    // Taken out while unfinished, the transfer closes its connection.
    curl_multi_remove_handle(m_multi, m_easy);
    if (finished && result == CURLE_OK)
        return true;
    if (m_failure.isEmpty())
        m_failure = m_errorText[0] ? QString::fromUtf8(m_errorText) : QString::fromUtf8(curl_easy_strerror(result));
    return false;
}

qint64 HttpConnection::bytesMoved() const
{
    curl_off_t sent = 0;
    curl_off_t received = 0;
    long headerBytes = 0;
    curl_easy_getinfo(m_easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(m_easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(m_easy, CURLINFO_HEADER_SIZE, &headerBytes);
    return sent + received + headerBytes;
}
