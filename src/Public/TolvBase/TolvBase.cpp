#include "TolvBase.h"

#include "HttpConnection.h"
#include "ReplyTimeout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>
#include <memory>

namespace {

// The login's limit; read by the login thread, so atomic.
std::atomic<int> g_fastTimeoutMs{10000};
// A server that never answers must not hold the window for good.
int g_pageTimeoutMs = 30000;
// No reply of the server comes near this; a bigger one is refused before it
// is read whole.
qint64 g_replyCapBytes = 16 * 1024 * 1024;
// How far the network thread may read a reply ahead of what this one has
// taken: a reply over the cap, which this thread stops taking, then stops
// coming at once (the server waits on the connection), however fast it
// comes and however late this thread sees it.
constexpr qint64 kReadAheadBytes = 256 * 1024;
// An upload post that moves no byte for this long has lost its server.
std::atomic<int> g_uploadStallMs{30000};

// When the wait this thread is in ends, if it is in one. A request started
// during another's wait (by a timer or a queued signal) ends no later: the
// waiting caller, and the user input held meanwhile, would otherwise wait
// for both limits.
thread_local QDeadlineTimer t_waitEnds(QDeadlineTimer::Forever);

QHttpPart textPart(const QByteArray &disposition, const QByteArray &body)
{
    QHttpPart part;
    part.setRawHeader("Content-Type", "text/plain");
    part.setRawHeader("Content-Disposition", disposition);
    part.setBody(body);
    return part;
}

// Appends what the reply has come with to the body while both together stay
// within the cap; false, taking nothing, once they would not.
bool takeWithinCap(QNetworkReply *reply, QByteArray *body)
{
    if (!reply->isOpen())
        return true;
    if (body->size() + reply->bytesAvailable() > g_replyCapBytes)
        return false;
    body->append(reply->readAll());
    return true;
}

bool wholeMatch(const QString &pattern, const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

} // namespace

TolvBase::TolvBase() = default;

void TolvBase::initParam()
{
    m_QueryParams.clear();
}

void TolvBase::addQueryParam(const QString &name, const QString &value)
{
    QueryParam param;
    param.name = name;
    param.value = value;
    m_QueryParams.append(param);
}

QByteArray TolvBase::takeUrlEncodedBody()
{
    QByteArrayList pairs;
    for (const QueryParam &p : qAsConst(m_QueryParams)) {
        if (!p.isFile)
            pairs << QUrl::toPercentEncoding(p.name) + '=' + QUrl::toPercentEncoding(p.value);
    }
    m_QueryParams.clear();
    return pairs.join('&');
}

QByteArray TolvBase::postData(const QString &url)
{
    return postUrlEncoded(url, g_pageTimeoutMs);
}

void TolvBase::setPageTimeout(int timeoutMs)
{
    g_pageTimeoutMs = timeoutMs;
}

int TolvBase::pageTimeout()
{
    return g_pageTimeoutMs;
}

qint64 TolvBase::replyCap()
{
    return g_replyCapBytes;
}

void TolvBase::setFastTimeout(int timeoutMs)
{
    g_fastTimeoutMs = timeoutMs;
}

QByteArray TolvBase::postFastData(const QString &url)
{
    return postUrlEncoded(url, g_fastTimeoutMs);
}

QByteArray TolvBase::postUrlEncoded(const QString &url, int timeoutMs)
{
    QByteArray body = takeUrlEncodedBody();
    if (m_connection) {
        QBuffer device(&body);
        device.open(QIODevice::ReadOnly);
        return postOnConnection(m_connection, url, {{"Content-Type", "application/x-www-form-urlencoded"}},
                                {&device}, timeoutMs, timeoutMs);
    }
    return send(url, {{"Content-Type", "application/x-www-form-urlencoded"}}, body, nullptr, timeoutMs);
}

QByteArray TolvBase::postFormData(QString url)
{
    auto multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QueryParam &p : qAsConst(m_QueryParams)) {
        if (!p.isFile) {
            multiPart->append(textPart(QStringLiteral("form-data;name=\"%1\"").arg(p.name).toUtf8(),
                                       p.value.toLocal8Bit()));
            continue;
        }
        // A file that is missing or unreadable is left out; the post still goes.
        QFile file(p.value);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        multiPart->append(textPart(
            QStringLiteral("form-data; name=\"%1\";filename=\"%2\";").arg(p.name, p.displayName).toUtf8(),
            file.readAll()));
    }
    m_QueryParams.clear();
    return send(url, {}, QByteArray(), multiPart, g_pageTimeoutMs);
}

QByteArray TolvBase::postUpfile(QString url)
{
    QString userName, isUploaded = QStringLiteral("false"), fileName, partCount = QStringLiteral("0"), path;
    for (const QueryParam &p : qAsConst(m_QueryParams)) {
        if (p.name == QLatin1String("username"))
            userName = p.value;
        else if (p.name == QLatin1String("isUploaded"))
            isUploaded = p.value;
        else if (p.name == QLatin1String("fileName"))
            fileName = p.value;
        else if (p.name == QLatin1String("partCount"))
            partCount = p.value;
        else if (p.name == QLatin1String("file"))
            path = p.value;
    }
    m_QueryParams.clear();

    // A chunk that cannot be read is not sent at all: an empty part would
    // look to the server like a valid, empty piece of the recording.
    QFile chunk(path);
    if (!chunk.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("cannot read upload part %1: %2").arg(path, chunk.errorString());
        return QByteArray();
    }
    // The form as the network library writes one: the chunk first, with its
    // file name, then the four fields, none with a content type of its own.
    // The chunk goes out from its file as the connection takes it.
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    const QByteArray boundary = "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding);
    const auto partHead = [&boundary](const QByteArray &disposition) {
        return "--" + boundary + "\r\nContent-Disposition: " + disposition + "\r\n\r\n";
    };
    QByteArray head = partHead(QStringLiteral("form-data;name=\"%1\";filename=\"%2\";")
                                   .arg(QStringLiteral("file"), QFileInfo(path).fileName())
                                   .toUtf8());
    QByteArray tail = "\r\n";
    const QList<QPair<QByteArray, QString>> fields{
        {"userName", userName}, {"isUploaded", isUploaded}, {"fileName", fileName}, {"partCount", partCount}};
    for (const auto &field : fields)
        tail += partHead("form-data;name=\"" + field.first + '"') + field.second.toLocal8Bit() + "\r\n";
    tail += "--" + boundary + "--\r\n";
    QBuffer headDevice(&head), tailDevice(&tail);
    headDevice.open(QIODevice::ReadOnly);
    tailDevice.open(QIODevice::ReadOnly);
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"Content-Type", "multipart/form-data; boundary=\"" + boundary + '"'},
        {"MIME-Version", "1.0"},
        {"Accept", "application/json"}};
    // Without a kept connection, one for this post alone.
    HttpConnection ownConnection;
    return postOnConnection(m_connection ? m_connection : &ownConnection, url, headers,
                            {&headDevice, &chunk, &tailDevice}, g_uploadStallMs, 0);
}

void TolvBase::setUploadStallTimeout(int timeoutMs)
{
    g_uploadStallMs = timeoutMs;
}

void TolvBase::setConnection(HttpConnection *connection)
{
    m_connection = connection;
}

QByteArray TolvBase::postOnConnection(HttpConnection *connection, const QString &url,
                                      const QList<QPair<QByteArray, QByteArray>> &headers,
                                      const QList<QIODevice *> &body, int stallMs, int totalMs)
{
    // What a post that never goes out was: called off (an abort, the
    // program ending).
    m_failure = QStringLiteral("Operation canceled");
    if (!QCoreApplication::instance())
        return QByteArray();
    {
        // Checked and registered under one lock, so that an abort() from
        // another thread either comes first (nothing is sent) or finds the post.
        QMutexLocker lock(&m_replyLock);
        if (m_aborted)
            return QByteArray();
        m_busyConnection = connection;
    }
    const QByteArray reply = connection->post(QUrl::fromUserInput(url), headers, body, stallMs, totalMs, [this] {
        QMutexLocker lock(&m_replyLock);
        return m_aborted;
    });
    m_failure = connection->failure();
    QMutexLocker lock(&m_replyLock);
    m_busyConnection = nullptr;
    return reply;
}

QByteArray TolvBase::send(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                          const QByteArray &body, QHttpMultiPart *multiPart, int timeoutMs)
{
    std::unique_ptr<QHttpMultiPart> ownedParts(multiPart);
    // What a post that never goes out was: called off (an abort, the
    // program ending).
    m_failure = QStringLiteral("Operation canceled");
    // Networking needs the application object: a worker still running while
    // the program ends must not touch the network any more.
    if (!QCoreApplication::instance())
        return QByteArray();
    // A manager per request: no cookie or connection outlives it.
    QNetworkAccessManager manager;
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    manager.setNetworkAccessible(QNetworkAccessManager::Accessible);
QT_WARNING_POP
    const QDeadlineTimer ends = qMin(timeoutMs > 0 ? QDeadlineTimer(timeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever),
                                     t_waitEnds);
    if (ends.hasExpired()) {
        m_failure = QStringLiteral("no time left within the request being waited for");
        qDebug().noquote() << "Error:" << m_failure;
        return QByteArray();
    }
    QNetworkRequest request(QUrl::fromUserInput(url));
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    // Not compressed: the network thread inflates what it reads whole, so a
    // few kB of a compressed reply could be hundreds of MB before the cap
    // is seen.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = nullptr;
    {
        // Checked and registered under one lock, so that an abort() from
        // another thread either comes first (nothing is sent) or finds the reply.
        QMutexLocker lock(&m_replyLock);
        if (m_aborted)
            return QByteArray();
        reply = multiPart ? manager.post(request, ownedParts.get()) : manager.post(request, body);
        if (multiPart)
            ownedParts.release()->setParent(reply);
        m_reply = reply;
    }
    if (!ends.isForever())
        ReplyTimeout::set(reply, int(qMax<qint64>(1, ends.remainingTime())), ReplyTimeout::Abort);
    // The body is taken as it comes, and refused as soon as its declared
    // size or its bytes so far pass the cap; from then on nothing more of
    // it is read. The reply hands its read buffer's size to the network
    // thread only once its request has started, which it does from the
    // event loop: it is started here first, before anything can come.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    reply->setReadBufferSize(kReadAheadBytes);
    QByteArray taken;
    bool oversized = false;
    const auto refuse = [reply, &taken, &oversized] {
        oversized = true;
        taken = QByteArray();
        // Not from inside the reply's own signal: the reply finishes as it aborts.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, &oversized, refuse] {
        if (!oversized && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > g_replyCapBytes)
            refuse();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, &taken, &oversized, refuse] {
        if (!oversized && !takeWithinCap(reply, &taken))
            refuse();
    });

    // Timers, network and queued events go on while we wait; clicks and keys
    // wait until the reply is in.
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (reply->isRunning()) {
        const QDeadlineTimer outer = t_waitEnds;
        t_waitEnds = ends;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        t_waitEnds = outer;
    }

    QByteArray result;
    m_failure.clear();
    if (oversized || !takeWithinCap(reply, &taken))
        m_failure = QStringLiteral("reply of more than %1 bytes refused").arg(g_replyCapBytes);
    else if (reply->error() != QNetworkReply::NoError)
        m_failure = reply->errorString();
    else
        result = taken;
    if (!m_failure.isEmpty())
        qDebug().noquote() << "Error:" << m_failure;
    {
        QMutexLocker lock(&m_replyLock);
        m_reply = nullptr;
    }
    // An abort queued meanwhile goes with the reply.
    delete reply;
    return result;
}

void TolvBase::abort()
{
    QMutexLocker lock(&m_replyLock);
    m_aborted = true;
    if (m_reply)
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    if (m_busyConnection)
        m_busyConnection->interrupt();
}

bool TolvBase::isValidMobile(const QString &phoneNum)
{
    return wholeMatch(QStringLiteral("^1([356789][0-9]|4[579]|66|7[0135678]|9[89])[0-9]{8}$"), phoneNum);
}

// "0", an area code that starts with a non-zero digit, "-", and a local
// number that starts with a non-zero digit; zeros elsewhere are ordinary
// digits ("010-62345678", "0571-88086666").
bool TolvBase::isValidTelephone(const QString &phoneNum)
{
    return wholeMatch(QStringLiteral("^0[1-9][0-9]{1,2}-[1-9][0-9]{5,7}$"), phoneNum);
}
