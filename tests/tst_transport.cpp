// The request transport against the stand-in server: what goes on the wire
// and what comes back for each kind of failure.
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"
#include "TestWorkDir.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

// Every test uses the one m_standIn server, created before the first test, deleted after the last,
// and reset before each test function and data row.
class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void formBodyIsUrlEncoded_data();
    void formBodyIsUrlEncoded();
    void everyPostEmptiesTheList();
    void failuresGiveAnEmptyReply_data();
    void failuresGiveAnEmptyReply();
    void refusedConnectionGivesEmptyReply();
    void fastPostGivesUpAfterTenSeconds();
    void plainPostWaitsForASlowServer();
    void silentServerEndsEveryPostAtTheLimit_data();
    void silentServerEndsEveryPostAtTheLimit();
    void requestInsideAWaitEndsWithIt();
    void repliesOverTheCapAreRefused_data();
    void repliesOverTheCapAreRefused();
    void upfileSendsFivePartsInOrder();
    void upfileDefaults();
    void formDataSendsEveryParameter();
    void phoneNumbers_data();
    void phoneNumbers();

private:
    StandIn *m_standIn = nullptr;
    // The word is appended with no separator added, so a leading slash in the word gives two
    // slashes after a base that already ends in one.
    QString url(const QString &word) const { return m_standIn->baseUrl() + word; }
    qint64 hugeBytesSent() const;
    QByteArray postWithThreadHeld(TolvBase *base, qint64 enough);
};

// What the stand-in has sent of huge replies, asked without running an event
// loop, so that the thread stays as busy as it is; -1 when it cannot tell.
qint64 TestTransport::hugeBytesSent() const
{
    // Uses only the blocking waitFor calls, which need no event loop, so the thread that is
    // holding back the post stays held.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_standIn->port()));
    if (!socket.waitForConnected(5000))
        return -1;
    // Connection: close makes the server end the connection after its answer, so the read loop
    // stops once nothing more arrives.
    socket.write("POST /__control/hugeSent HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                 "Connection: close\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    // The headers end at the first blank line, and the JSON body starts 4 bytes after the match.
    const int body = answer.indexOf("\r\n\r\n");
    if (body < 0)
        return -1;
    // A missing or non-numeric field gives -1, the same answer as a failed connection.
    return qint64(QJsonDocument::fromJson(answer.mid(body + 4)).object().value("bytes").toDouble(-1));
}

// Posts while this thread, busy as a window busy elsewhere, sees nothing of
// the reply from the moment the stand-in starts sending it until it has sent
// `enough` or stops sending (the client stopped reading it).
QByteArray TestTransport::postWithThreadHeld(TolvBase *base, qint64 enough)
{
    // Ticks every 10 ms while postData is waiting, until the server reports having started sending
    // a huge reply.
    QTimer started;
    started.setInterval(10);
    connect(&started, &QTimer::timeout, this, [&] {
        qint64 sent = hugeBytesSent();
        // 0 means nothing has been sent yet, so the timer keeps polling. -1 also stops the timer,
        // but the hold below then ends at once, since it needs a count of 0 or more.
        if (sent == 0)
            return;
        started.stop();
        const QDeadlineTimer deadline(30000);
        QElapsedTimer still;
        still.start();
        // The thread stays blocked until `enough` bytes have gone out, or the count has not
        // changed for 500 ms, or 30 s have passed. E.g. a count stuck at 60 MB for half a second
        // ends the hold.
        while (sent >= 0 && sent < enough && still.elapsed() < 500 && !deadline.hasExpired()) {
            QThread::msleep(20);
            const qint64 now = hugeBytesSent();
            // Any progress restarts the 500 ms still-period.
            if (now != sent)
                still.restart();
            sent = now;
        }
    });
    started.start();
    return base->postData(url("user"));
}

void TestTransport::initTestCase()
{
    m_standIn = new StandIn;
    QVERIFY(m_standIn->isReady());
}

void TestTransport::cleanupTestCase()
{
    delete m_standIn;
}

void TestTransport::init()
{
    // Runs before every test function and every data row.
    m_standIn->reset();
}

void TestTransport::formBodyIsUrlEncoded_data()
{
    QTest::addColumn<QString>("value");
    // Rows: characters that have a meaning in a form body (&, blank, +, =, %), non-ASCII text and
    // an empty value.
    QTest::newRow("ampersand") << "a&b";
    QTest::newRow("blank and plus") << "a b+c=d%e";
    QTest::newRow("chinese") << "会议 纪要";
    QTest::newRow("empty") << "";
}

void TestTransport::formBodyIsUrlEncoded()
{
    QFETCH(QString, value);
    TolvBase base;
    base.initParam();
    base.addQueryParam("action", "x");
    base.addQueryParam("user", value);
    base.postData(url("user"));
    const auto requests = m_standIn->requests("/user");
    QCOMPARE(requests.size(), 1);
    const RecordedRequest &r = requests.first();
    QCOMPARE(r.header("Content-Type"), QString("application/x-www-form-urlencoded"));
    // Only the separator between the two parameters is a plain '&'.
    QCOMPARE(r.body.count('&'), 1);
    // The fields arrive in the order they were added.
    QCOMPARE(r.fieldNames(), QStringList({"action", "user"}));
    // Decoded on the server side, each value matches exactly, including the empty one.
    QCOMPARE(QString::fromUtf8(r.field("user")), value);
}

void TestTransport::everyPostEmptiesTheList()
{
    TolvBase base;
    base.initParam();
    base.addQueryParam("action", "x");
    base.postData(url("user"));
    base.postData(url("user"));
    const auto requests = m_standIn->requests("/user");
    QCOMPARE(requests.size(), 2);
    // Only the first post carries the parameter. The second body is empty, so each post clears the
    // parameter list.
    QCOMPARE(requests.at(0).body, QByteArray("action=x"));
    QCOMPARE(requests.at(1).body, QByteArray());
}

void TestTransport::failuresGiveAnEmptyReply_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("expected");
    const QString error = "{\"status\":\"error\",\"message\":\"m\"}";
    // An HTTP error status gives an empty reply even when its body is valid JSON.
    QTest::newRow("http 500 with json") << "httperror" << 500 << error << QByteArray();
    QTest::newRow("http 404") << "httperror" << 404 << error << QByteArray();
    QTest::newRow("ok with empty body") << "reply" << 200 << "" << QByteArray();
    // The transport does not judge the body; the caller does.
    QTest::newRow("malformed body comes back as is") << "reply" << 200 << "{\"status\":" << QByteArray("{\"status\":");
}

void TestTransport::failuresGiveAnEmptyReply()
{
    QFETCH(QString, mode);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QByteArray, expected);
    m_standIn->script({{"target", "user/x"}, {"mode", mode}, {"status", status}, {"body", body}});
    TolvBase base;
    // No initParam call: a fresh TolvBase takes parameters without it.
    base.addQueryParam("action", "x");
    QCOMPARE(base.postData(url("user")), expected);
}

void TestTransport::refusedConnectionGivesEmptyReply()
{
    // A port nobody listens on: bind one, note it, close it.
    QTcpServer probe;
    // Binding to port 0 lets the system choose a free port; closing the server leaves that port
    // with no listener, so connecting to it is refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    QStringList logged;
    // The handler is a lambda without captures, so that it converts to the function pointer that
    // qInstallMessageHandler takes; it reaches the list through this static.
    static QStringList *sink = nullptr;
    sink = &logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        sink->append(m);
    });
    TolvBase base;
    base.addQueryParam("action", "x");
    const QByteArray reply = base.postData(QString("http://127.0.0.1:%1/user").arg(port));
    // The previous handler is put back before any check, so a failing check is reported as usual.
    qInstallMessageHandler(previous);
    QVERIFY(reply.isEmpty());
    // A refusal logs exactly one message, and it starts with "Error:".
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().startsWith("Error:"), qPrintable(logged.first()));
}

void TestTransport::fastPostGivesUpAfterTenSeconds()
{
    m_standIn->script({{"target", "user/x"}, {"mode", "noanswer"}});
    TolvBase base;
    base.addQueryParam("action", "x");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(base.postFastData(url("user")).isEmpty());
    // It waited for the limit, not less: an early give-up would break slow logins.
    QVERIFY(clock.elapsed() >= 9500);
    // The silent script is cleared at once, not only at the next init.
    m_standIn->reset();
}

void TestTransport::plainPostWaitsForASlowServer()
{
    // A 1.5 s delay stays under the 30 s limit that the tests set back after changing it.
    m_standIn->script({{"target", "user/x"}, {"mode", "delay"}, {"delayMs", 1500}, {"body", "{\"status\":\"success\"}"}});
    TolvBase base;
    base.addQueryParam("action", "x");
    QCOMPARE(base.postData(url("user")), QByteArray("{\"status\":\"success\"}"));
}

void TestTransport::silentServerEndsEveryPostAtTheLimit_data()
{
    QTest::addColumn<bool>("formData");
    QTest::newRow("form post") << false;
    QTest::newRow("multipart form post (content saves)") << true;
}

void TestTransport::silentServerEndsEveryPostAtTheLimit()
{
    QFETCH(bool, formData);
    constexpr int kLimitMs = 1000;
    // The limit is static and set for every TolvBase. It is set back to 30000 before any check, so
    // a failed check does not leave the short limit in force for later tests.
    TolvBase::setPageTimeout(kLimitMs);
    m_standIn->script({{"target", "user/x"}, {"mode", "noanswer"}});
    TolvBase base;
    base.addQueryParam("action", "x");
    QElapsedTimer clock;
    clock.start();
    const QByteArray reply = formData ? base.postFormData(url("user")) : base.postData(url("user"));
    const qint64 waited = clock.elapsed();
    TolvBase::setPageTimeout(30000);
    QVERIFY(reply.isEmpty());
    // The allowed window runs from 900 ms (1000 × 9 / 10) to 6000 ms.
    QVERIFY2(waited >= kLimitMs * 9 / 10 && waited < kLimitMs + 5000, qPrintable(QString::number(waited)));
    m_standIn->reset();
}

void TestTransport::requestInsideAWaitEndsWithIt()
{
    // A timer during a wait starts a second request to the silent server:
    // the first caller still gets its answer at its own limit.
    constexpr int kLimitMs = 1500;
    // The outer post starts at 0 with a 1500 ms limit. The timer starts the inner post at 700 ms
    // inside that wait; its own limit would run until 2200, yet both must be over before the outer
    // returns, under 1900 (1500 + 400).
    TolvBase::setPageTimeout(kLimitMs);
    m_standIn->script({{"target", "user/x"}, {"mode", "noanswer"}});
    TolvBase outer, inner;
    QByteArray innerReply = "not sent";
    qint64 innerEndedAt = -1;
    QElapsedTimer clock;
    // The timer fires only after clock.start has run, so innerEndedAt is measured from the outer
    // post's start.
    QTimer::singleShot(700, [&] {
        inner.addQueryParam("action", "x");
        innerReply = inner.postData(url("user"));
        innerEndedAt = clock.elapsed();
    });
    outer.addQueryParam("action", "x");
    clock.start();
    const QByteArray outerReply = outer.postData(url("user"));
    const qint64 waited = clock.elapsed();
    TolvBase::setPageTimeout(30000);
    QVERIFY(outerReply.isEmpty());
    QVERIFY(innerReply.isEmpty());
    QVERIFY(innerEndedAt > 0);
    QVERIFY2(waited < kLimitMs + 400, qPrintable(QString::number(waited)));
    // QTRY_ waits until the server has recorded both requests.
    QTRY_COMPARE(m_standIn->requests("/user").size(), 2);
    m_standIn->reset();
}

void TestTransport::repliesOverTheCapAreRefused_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("taken");
    // The rows are built around TolvBase's own cap, so they follow any change to it.
    const double cap = double(TolvBase::replyCap());
    constexpr double kHuge = 300.0 * 1024 * 1024;
    QTest::newRow("declared just over the cap") << cap + 1 << false << false;
    QTest::newRow("declared far over the cap") << kHuge << false << false;
    QTest::newRow("sent without a length, far over the cap") << kHuge << true << false;
    // A reply of exactly the cap is still taken; one byte more is refused.
    QTest::newRow("declared, the cap exactly") << cap << false << true;
    QTest::newRow("large but under the cap") << cap - 1024 << true << true;
}

void TestTransport::repliesOverTheCapAreRefused()
{
    QFETCH(double, size);
    QFETCH(bool, chunked);
    QFETCH(bool, taken);
    // The body starts with a valid JSON head; the server pads it out to the given size.
    const QByteArray head = R"({"status":"success","message":"ok","data":")";
    m_standIn->script({{"target", "user/x"}, {"mode", "huge"}, {"body", QString::fromLatin1(head)},
                       {"size", size}, {"chunked", chunked}});
    // However late the window's thread sees the reply, the client reads
    // little more of it than the cap: what the connection's buffers hold
    // besides (the kernel's grow to some tens of MB on loopback).
    const qint64 mostRead = TolvBase::replyCap() + 48 * 1024 * 1024;
    TolvBase base;
    base.addQueryParam("action", "x");
    const QByteArray reply = postWithThreadHeld(&base, mostRead);
    // A reply that is taken comes back whole; a refused one comes back empty, not cut short.
    QCOMPARE(reply.size(), taken ? int(size) : 0);
    if (taken)
        QVERIFY(reply.startsWith(head));
    const qint64 sent = hugeBytesSent();
    // A taken reply is sent in full and no more; for a refused one, the server's count of bytes
    // sent shows the client stopped reading within mostRead.
    QVERIFY2(sent >= 0 && sent <= (taken ? qint64(size) : mostRead), qPrintable(QString::number(sent)));
}

void TestTransport::upfileSendsFivePartsInOrder()
{
    TestWorkDir dir;
    QFile chunk(dir.filePath("0123456789abcdef0123456789abcdef.wav.1"));
    QVERIFY(chunk.open(QIODevice::WriteOnly));
    chunk.write(QByteArray(1000, 'x'));
    chunk.close();

    TolvBase base;
    base.addQueryParam("username", "张三");
    base.addQueryParam("isUploaded", "false");
    base.addQueryParam("partCount", "1");
    base.addQueryParam("fileName", "0123456789abcdef0123456789abcdef.wav.1");
    // The value of "file" is a path: the part carries the file's contents.
    base.addQueryParam("file", chunk.fileName());
    // action is not among the fields sent below: the upload sends a fixed set of five parts.
    base.addQueryParam("action", "ignored");
    // The upload address is built with a slash after a base that ends in one.
    QVERIFY(base.postUpfile(url("/uploadvoice")).contains("\"success\""));

    const auto requests = m_standIn->requests("/uploadvoice");
    QCOMPARE(requests.size(), 1);
    const RecordedRequest &r = requests.first();
    QCOMPARE(r.header("Accept"), QString("application/json"));
    // The username parameter goes out under the field name userName, and the order is fixed
    // whatever order the parameters were added in.
    QCOMPARE(r.fieldNames(), QStringList({"file", "userName", "isUploaded", "fileName", "partCount"}));
    QCOMPARE(r.field("file"), QByteArray(1000, 'x'));
    // The file part's filename is the name given in fileName, not the path.
    QCOMPARE(r.fileNames.first().second, QString("0123456789abcdef0123456789abcdef.wav.1"));
    QCOMPARE(QString::fromUtf8(r.field("userName")), QString("张三"));
    QCOMPARE(r.field("partCount"), QByteArray("1"));
    // No part carries a content type of its own.
    QCOMPARE(r.partContentTypes, QStringList({"", "", "", "", ""}));
}

void TestTransport::upfileDefaults()
{
    TestWorkDir dir;
    QFile chunk(dir.filePath("c.1"));
    QVERIFY(chunk.open(QIODevice::WriteOnly));
    chunk.write("abc");
    chunk.close();
    TolvBase base;
    base.addQueryParam("file", chunk.fileName());
    // With only the file given, the other fields fall back to "false", "0" and an empty name.
    base.postUpfile(url("uploadvoice"));
    const RecordedRequest r = m_standIn->requests("/uploadvoice").value(0);
    QCOMPARE(r.field("isUploaded"), QByteArray("false"));
    QCOMPARE(r.field("partCount"), QByteArray("0"));
    QCOMPARE(r.field("userName"), QByteArray());

    // An unreadable chunk is not sent as an empty part.
    m_standIn->reset();
    // The list was cleared by the post before, so only this path is set now.
    base.addQueryParam("file", dir.filePath("missing.1"));
    QVERIFY(base.postUpfile(url("uploadvoice")).isEmpty());
    // The upload gives an empty reply and nothing reaches the server.
    QVERIFY(m_standIn->requests("/uploadvoice").isEmpty());
}

void TestTransport::formDataSendsEveryParameter()
{
    TolvBase base;
    base.addQueryParam("action", "SaveContent");
    base.addQueryParam("content", "[{\"content\":\"你好 & =\"}]");
    base.postFormData(url("offlineconf"));
    const RecordedRequest r = m_standIn->requests("/offlineconf").value(0);
    QVERIFY(r.header("Content-Type").startsWith("multipart/form-data"));
    QCOMPARE(r.fieldNames(), QStringList({"action", "content"}));
    // Unlike the upload, each multipart field here is marked text/plain.
    QCOMPARE(r.partContentTypes, QStringList({"text/plain", "text/plain"}));
    // In multipart form data the &, = and non-ASCII text travel unescaped and arrive unchanged.
    QCOMPARE(QString::fromUtf8(r.field("content")), QString("[{\"content\":\"你好 & =\"}]"));
}

void TestTransport::phoneNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("mobile");
    QTest::addColumn<bool>("telephone");
    // The rows pin the accepted shapes: a mobile number of exactly 11 digits beginning 13 with no
    // blanks, and a telephone number of an area code beginning 0, of 3 or 4 digits, then a dash
    // and 8 digits not beginning 0.
    QTest::newRow("mobile 13") << "13812345678" << true << false;
    QTest::newRow("mobile 10 digits") << "1381234567" << false << false;
    QTest::newRow("mobile 12 digits") << "138123456789" << false << false;
    QTest::newRow("mobile with blank") << " 13812345678" << false << false;
    QTest::newRow("mobile trailing blank") << "13812345678 " << false << false;
    QTest::newRow("mobile 12x") << "12812345678" << false << false;
    QTest::newRow("telephone") << "0571-87654321" << false << true;
    QTest::newRow("telephone zero in area") << "0101-87654321" << false << true;
    QTest::newRow("telephone zero in number") << "0571-87054321" << false << true;
    QTest::newRow("telephone three-digit area") << "010-62345678" << false << true;
    QTest::newRow("telephone local starts with 0") << "010-02345678" << false << false;
    QTest::newRow("telephone without area") << "12345" << false << false;
}

void TestTransport::phoneNumbers()
{
    QFETCH(QString, number);
    QFETCH(bool, mobile);
    QFETCH(bool, telephone);
    TolvBase base;
    // Both checks run on every number; no row is accepted by both.
    QCOMPARE(base.isValidMobile(number), mobile);
    QCOMPARE(base.isValidTelephone(number), telephone);
}

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
