// The upload's kept-alive HTTP connection against a raw server on loopback
// that answers each request with scripted bytes: every reply form a server
// may use, broken and hostile replies, reuse of the connection, a kept
// connection the server has closed meanwhile, and a server that goes silent.
#include "Public/TolvBase/HttpConnection.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One scripted answer: the bytes sent back, and whether the connection is
// closed after them.
struct Answer
{
    // Tests HttpConnection::post against ScriptedServer, a QTcpServer living on a thread of its
    // own that records each whole request and writes back the next queued Answer. Every access to
    // the server goes through run(), which blocks the test thread until the work has run on the
    // server thread, so the answers, requests and connection count are touched there alone. post()
    // wraps each body piece in a QBuffer and hands the pieces over as devices, so the connection
    // has to stream their concatenation. Answers must be queued before the post that takes them,
    // because the post blocks the test thread until it returns.
    QByteArray bytes;
    // With empty bytes and close set, the connection is dropped without any reply, as the "closed
    // unanswered" row and the resend case use it.
    bool close = false;
};

// Reads whole requests (head and Content-Length body) and answers each with
// the next scripted answer; no answer left: stays silent. It runs on a
// thread of its own, as a post blocks the thread that makes it; the test
// reaches it only between posts.
class ScriptedServer
{
public:
    // The context object is moved before the thread starts, so the first run() already executes on
    // the server thread. The QTcpServer is created inside run() and therefore also lives there.
    ScriptedServer()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            m_server = new QTcpServer;
            // m_server is the receiver's context, so takeConnections runs on the server thread.
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { takeConnections(); });
            // LocalHost with no port given picks a free port, which is read back right after
            // listening.
            m_server->listen(QHostAddress::LocalHost);
            m_port = m_server->serverPort();
        });
    }
    // The server is deleted on its own thread, and accepted sockets go with it, since QTcpServer
    // makes them its children; the thread is stopped only afterwards.
    ~ScriptedServer()
    {
        run([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    // Its path and query must reappear in the request line, as the head check in
    // bodyIsStreamedFromItsDevicesOverOneConnection shows.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/uploadvoice?x=1").arg(m_port)); }
    void answer(const Answer &answer)
    {
        // Capturing by reference is sound here because run() does not return until the work has
        // run.
        run([&] { m_answers << answer; });
    }
    QList<QByteArray> requests() // each whole, head and body
    {
        QList<QByteArray> taken;
        run([&] { taken = m_requests; });
        return taken;
    }
    int connections()
    {
        int count = 0;
        run([&] { count = m_connections; });
        return count;
    }
    void stopListening()
    {
        run([this] { m_server->close(); });
    }

private:
    QThread m_thread;
    QObject m_context; // lives on m_thread
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    QList<Answer> m_answers;
    QList<QByteArray> m_requests;
    int m_connections = 0;

    // A blocking queued call must never be made from m_thread itself or it would wait on itself;
    // only the test thread calls run().
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

    void takeConnections()
    {
        // Drains every pending connection per signal and counts each one, which the reuse tests
        // compare against.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_connections;
            // Each connection keeps its own partial input across readyRead calls, shared by that
            // socket's lambda.
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                *pending += socket->readAll();
                takeRequests(socket, *pending);
            });
        }
    }

    // Loops so that several requests arriving in one read are each split off and answered in turn.
    void takeRequests(QTcpSocket *socket, QByteArray &pending)
    {
        for (;;) {
            const int headEnd = pending.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            // Lowercased so the Content-Length field is found whatever its case.
            const QByteArray head = pending.left(headEnd).toLower();
            const int at = head.indexOf("content-length:");
            // The 15 skips the length of "content-length:". When that field is the last one in the
            // head, no '\r' follows it inside head, so indexOf gives -1, the computed length is
            // negative, and mid takes the rest of the head.
            const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
            // The body has not fully arrived; the next readyRead appends more input and tries
            // again.
            if (pending.size() < headEnd + 4 + length)
                return;
            m_requests << pending.left(headEnd + 4 + length);
            pending.remove(0, headEnd + 4 + length);
            // The request is recorded even with no answer left, so a silent server still shows
            // what it received.
            if (m_answers.isEmpty())
                return;
            const Answer answer = m_answers.takeFirst();
            socket->write(answer.bytes);
            if (answer.close)
                socket->disconnectFromHost();
        }
    }
};

// Everything after the blank line ending the head; with no Content-Length the request body is
// empty.
QByteArray bodyOf(const QByteArray &request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

} // namespace

// Needed so that QList<Answer> can serve as a test data column.
Q_DECLARE_METATYPE(Answer)

class TestHttpConnection : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void bodyIsStreamedFromItsDevicesOverOneConnection();
    void keptConnectionClosedMeanwhileIsMadeAgain_data();
    void keptConnectionClosedMeanwhileIsMadeAgain();
    void silentServerIsGivenUpAtTheStallLimit();
    void refusedConnectionFailsAtOnce();

private:
    QByteArray post(HttpConnection &connection, ScriptedServer &server, const QList<QByteArray> &pieces,
                    int stallMs = 10000);
};

// The request carries one Accept field and the given stall limit in milliseconds.
QByteArray TestHttpConnection::post(HttpConnection &connection, ScriptedServer &server,
                                    const QList<QByteArray> &pieces, int stallMs)
{
    // Copied so that each QBuffer can point at a modifiable element. The loop's non-const
    // reference detaches the copy first, so those elements stay put until post returns.
    QList<QByteArray> bytes = pieces;
    std::vector<std::unique_ptr<QBuffer>> buffers;
    QList<QIODevice *> devices;
    for (QByteArray &piece : bytes) {
        buffers.push_back(std::make_unique<QBuffer>(&piece));
        buffers.back()->open(QIODevice::ReadOnly);
        devices << buffers.back().get();
    }
    return connection.post(server.url(), {{"Accept", "application/json"}}, devices, stallMs, 0, [] { return false; });
}

// The failure column is a regular expression: "^$" demands an empty failure(), while "." accepts
// any non-empty message.
void TestHttpConnection::replies_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QByteArray>("body");
    // What failure() says, as a pattern: "^$" when the reply came.
    QTest::addColumn<QString>("failure");
    QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << false
                            << QByteArray("hello") << "^$";
    // A chunk extension after the size (";ext=1") must be ignored, and the two chunks joined.
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "3\r\nhel\r\n2;ext=1\r\nlo\r\n0\r\n\r\n")
                             << false << QByteArray("hello") << "^$";
    // Trailer fields after the last chunk are read past and dropped.
    QTest::newRow("chunked with trailer") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                        "5\r\nhello\r\n0\r\nX-T: 1\r\n\r\n")
                                          << false << QByteArray("hello") << "^$";
    // With neither length nor chunking, the body runs until the server closes.
    QTest::newRow("to the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello") << true << QByteArray("hello")
                                  << "^$";
    // The interim 100 reply is skipped, and the final reply's body returned.
    QTest::newRow("interim answer first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << false
        << QByteArray("ok") << "^$";
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << QByteArray() << "^$";
    // An error status yields an empty body even when the reply carries one.
    QTest::newRow("error status") << QByteArray("HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\nno") << false
                                  << QByteArray() << "^the server replied with HTTP status 500$";
    // The declared length does not fit in a 32-bit int.
    QTest::newRow("declared too long") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nx")
                                       << false << QByteArray() << ".";
    // The chunk size is huge, and more than kMaxReplyBytes bytes follow, so the reply must be
    // refused with the length message instead of being gathered.
    QTest::newRow("chunk too long") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                  "7fffffffffff\r\n")
                                               + QByteArray(HttpConnection::kMaxReplyBytes + 1, 'x')
                                    << false << QByteArray() << "^the reply's body is too long$";
    QTest::newRow("bad chunk size") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                    << false << QByteArray() << ".";
    QTest::newRow("not http") << QByteArray("hello there\r\n\r\n") << false << QByteArray() << ".";
    // The server closes after 3 of the 10 declared bytes.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << true
                               << QByteArray() << ".";
    QTest::newRow("closed unanswered") << QByteArray() << true << QByteArray() << ".";
}

void TestHttpConnection::replies()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, close);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    ScriptedServer server;
    server.answer({answer, close});
    HttpConnection connection;
    QCOMPARE(post(connection, server, {"a=1"}), body);
    QCOMPARE(server.requests().size(), 1);
    // The failure text is printed when it does not match, to show what was said instead.
    QVERIFY2(QRegularExpression(failure).match(connection.failure()).hasMatch(), qPrintable(connection.failure()));
}

void TestHttpConnection::bodyIsStreamedFromItsDevicesOverOneConnection()
{
    ScriptedServer server;
    const QByteArray ok("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    server.answer({ok});
    server.answer({ok});
    // The pattern varies with the index, so any dropped, repeated or reordered piece of this
    // 3145735-byte body shows up in the comparison.
    QByteArray big(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 13 + i / 1021);
    HttpConnection connection;
    QCOMPARE(post(connection, server, {"head|", big, "|tail"}), QByteArray("ok"));
    // An empty first device must not end the body early; the second request still carries
    // "second".
    QCOMPARE(post(connection, server, {"", "second"}), QByteArray("ok"));
    // Both posts must share a single TCP connection.
    QCOMPARE(server.connections(), 1);
    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(bodyOf(requests.at(0)), "head|" + big + "|tail");
    QCOMPARE(bodyOf(requests.at(1)), QByteArray("second"));
    // The head, whole: the caller's fields and ours, in this order, and none else.
    const QByteArray head = requests.at(0).left(requests.at(0).indexOf("\r\n\r\n") + 4);
    // Content-Length is the sum of the pieces: 5 for "head|", plus the big buffer, plus 5 for
    // "|tail".
    QCOMPARE(head, "POST /uploadvoice?x=1 HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
                       + "\r\nAccept: application/json\r\nContent-Length: " + QByteArray::number(big.size() + 10)
                       + "\r\nConnection: keep-alive\r\nAccept-Language: en-US,*\r\nUser-Agent: Mozilla/5.0\r\n\r\n");
}

void TestHttpConnection::keptConnectionClosedMeanwhileIsMadeAgain_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    const QByteArray ok("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    // The server lets the kept connection go after its first answer, without saying so.
    QTest::newRow("after its answer") << QList<Answer>{{ok, true}, {ok}};
    // Or as the next request comes in, unanswered: that one is sent again, whole.
    QTest::newRow("as the next request comes") << QList<Answer>{{ok}, {QByteArray(), true}, {ok}};
}

// In both rows the second post needs a new connection: two in all. The requests counted equal the
// answers queued, 2 or 3, because in the second row the request that met the close is sent again.
void TestHttpConnection::keptConnectionClosedMeanwhileIsMadeAgain()
{
    QFETCH(QList<Answer>, answers);
    ScriptedServer server;
    for (const Answer &answer : answers)
        server.answer(answer);
    HttpConnection connection;
    QCOMPARE(post(connection, server, {"one"}), QByteArray("ok"));
    QCOMPARE(post(connection, server, {"tw", "o"}), QByteArray("ok"));
    QCOMPARE(server.connections(), 2);
    QCOMPARE(server.requests().size(), answers.size());
    // The resent request's body is "two" in full, so its devices were read again from the start.
    QCOMPARE(bodyOf(server.requests().last()), QByteArray("two"));
}

void TestHttpConnection::silentServerIsGivenUpAtTheStallLimit()
{
    ScriptedServer server;
    HttpConnection connection;
    QElapsedTimer clock;
    clock.start();
    // No answer is queued, so the server stays silent, and the 300 ms stall limit must end the
    // post well within 10 seconds.
    QCOMPARE(post(connection, server, {"anyone?"}, 300), QByteArray());
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(connection.failure(), QStringLiteral("no progress for too long, given up"));
    // The connection that gave up is not used again.
    server.answer({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    // This post must open a new connection, the second one, and succeed with an empty failure().
    QCOMPARE(post(connection, server, {"again"}), QByteArray("ok"));
    QCOMPARE(server.connections(), 2);
    QCOMPARE(connection.failure(), QString());
}

void TestHttpConnection::refusedConnectionFailsAtOnce()
{
    ScriptedServer server;
    server.stopListening(); // its port now refuses
    HttpConnection connection;
    QElapsedTimer clock;
    clock.start();
    // The stall limit is 60 seconds, yet the refused connection must fail in under 10, so a
    // refusal is not waited out.
    QCOMPARE(post(connection, server, {"anyone?"}, 60000), QByteArray());
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(TestHttpConnection)
#include "tst_http_connection.moc"
