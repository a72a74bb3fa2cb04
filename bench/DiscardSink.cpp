/*
 * Runs a loopback HTTP server that reads and drops request bodies. The constructor binds a port
 * the kernel picks and starts an accept thread. That thread starts one worker thread per
 * connection; each worker runs serve(), then removes its socket from the shared list and closes
 * it. The counters are atomics: workers update them and the benchmark thread reads them. One mutex
 * guards the socket list and the worker list. Teardown runs in a fixed order: stop accepting, shut
 * down open connections, then join the workers, so no worker is added while they are being joined.
 */
#include "DiscardSink.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Size of each recv into the scratch buffer.
constexpr int kBufferSize = 256 * 1024;
// A head that grows this large without its blank line ends the connection.
constexpr qint64 kMaxHeaderBytes = 64 * 1024;

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error return instead of SIGPIPE.
bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// The value of a header in the head of a request, "" when absent.
QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    // Each line keeps its trailing '\r' after the split on '\n'; trimmed() drops it. The name must
    // be passed lowercase, since only the line's name is lowered. The first matching line wins.
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

DiscardSink::DiscardSink()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address asks for port 0, so the kernel picks a free port, which getsockname reads
    // back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listenFd, 64) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // On any failure the socket is closed, -1 marks the sink as not listening, and no accept
        // thread starts.
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, so m_listenFd and m_port are set before acceptLoop reads them.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

DiscardSink::~DiscardSink()
{
    m_stopping = true;
    // Shutting down the listening socket makes the blocked accept fail, which ends acceptLoop.
    if (m_listenFd >= 0)
        ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Each worker's blocked recv then returns 0, so serve returns and its thread can be
        // joined.
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread &t : m_workers)
        t.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

QString DiscardSink::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void DiscardSink::resetCounts()
{
    m_bodyBytes = 0;
    m_requests = 0;
    m_connections = 0;
}

void DiscardSink::acceptLoop()
{
    while (!m_stopping) {
        // Fails once the listening socket is shut down.
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            return;
        // Without TCP_NODELAY, the small reply could wait on Nagle's algorithm for the client's
        // acknowledgement.
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        ++m_connections;
        std::lock_guard<std::mutex> lock(m_lock);
        m_fds.push_back(fd);
        // Each worker removes its fd under the lock before closing it, so the destructor only
        // shuts down descriptors that are still open.
        m_workers.emplace_back([this, fd] {
            serve(fd);
            std::lock_guard<std::mutex> lock(m_lock);
            m_fds.erase(std::find(m_fds.begin(), m_fds.end(), fd));
            ::close(fd);
        });
    }
}

// Reads requests one after the other on one connection: the head up to its
// blank line, then Content-Length bytes of body, discarded as they come.
void DiscardSink::serve(int fd)
{
    static const QByteArray reply = [] {
        const QByteArray body = R"({"status":"success","message":"ok"})";
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
    }();
    std::vector<char> buffer(kBufferSize);
    // Bytes already read past the previous body serve as the start of the next head.
    QByteArray pending; // bytes read past the body before, or a head not yet whole
    for (;;) {
        int headEnd = pending.indexOf("\r\n\r\n");
        while (headEnd < 0 && pending.size() < kMaxHeaderBytes) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                return;
            pending.append(buffer.data(), int(n));
            headEnd = pending.indexOf("\r\n\r\n");
        }
        if (headEnd < 0)
            return;
        const QByteArray head = pending.left(headEnd);
        // The extra 4 bytes drop the blank line itself.
        pending.remove(0, headEnd + 4);
        // A client that sends Expect: 100-continue holds its body until it gets this interim
        // reply.
        if (headerValue(head, "expect").toLower() == "100-continue"
            && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
            return;
        // An absent Content-Length gives 0, so the request counts with no body.
        qint64 left = headerValue(head, "content-length").toLongLong();
        m_bodyBytes += left;
        // Example: with left 1000 and 300 bytes pending, all 300 are dropped and 700 are read from
        // the socket. With 1500 pending, 1000 are dropped and 500 stay for the next request.
        const qint64 buffered = qMin<qint64>(left, pending.size());
        pending.remove(0, int(buffered));
        left -= buffered;
        while (left > 0) {
            // Reads never go past the body, so the next request's bytes stay in the socket for the
            // head loop.
            const ssize_t n = ::recv(fd, buffer.data(), size_t(qMin<qint64>(left, kBufferSize)), 0);
            if (n <= 0)
                return;
            left -= n;
        }
        ++m_requests;
        if (!sendAll(fd, reply))
            return;
    }
}
