#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An HTTP/1.1 server on loopback that reads every request body and throws it
// away, answering each request with a small JSON success at once: what any
// client costs against it is the client's own work and the wire. Bodies must
// carry a Content-Length; connections are kept alive; small writes go out at
// once (TCP_NODELAY), as real servers do.
class DiscardSink
{
public:
    DiscardSink();
    ~DiscardSink();

    bool isListening() const { return m_listenFd >= 0; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;
    qint64 bodyBytes() const { return m_bodyBytes; }
    int requests() const { return m_requests; }
    int connections() const { return m_connections; }
    void resetCounts();

private:
    void acceptLoop();
    void serve(int fd);

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_bodyBytes{0};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<int> m_fds;
    std::vector<std::thread> m_workers;
};
