#include "StandInServer.h"

#include "FormDecoder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <httplib.h>

#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

const char kMultipartHeader[] = "X-StandIn-Multipart-Type";

// Longest time a scripted "no answer" holds its connection open.
constexpr int kNoAnswerHoldMs = 60000;

// Bodies and fields above this size are recorded by size and SHA-1 only:
// encoding every upload part into the record cost the server as much as
// the upload itself. The digests are taken when the records are read, not
// while the request is served (hashing the parts took the server longer
// than receiving them), as long as the bytes waiting for theirs stay under
// kMaxPendingBytes.
constexpr int kWholeRecordLimit = 8 * 1024;
constexpr qint64 kMaxPendingBytes = 128 * 1024 * 1024;
constexpr qint64 kMaxReservedBody = 64 * 1024 * 1024;

QJsonValue wholeRecord(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QJsonObject digestRecord(const QByteArray &bytes)
{
    return QJsonObject{{"size", bytes.size()},
                       {"sha1", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())}};
}

// Small writes go out at once (accepted connections inherit this from the
// listening socket).
void tuneSocket(socket_t sock)
{
    httplib::default_socket_options(sock);
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
}

bool isSocketOf(int fd, const httplib::Request &req)
{
    sockaddr_storage peer{}, local{};
    socklen_t peerLength = sizeof(peer), localLength = sizeof(local);
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0)
        return false;
    const auto port = [](const sockaddr_storage &a) {
        return a.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in &>(a).sin_port)
               : a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6 &>(a).sin6_port)
                                         : -1;
    };
    return port(peer) == req.remote_port && port(local) == req.local_port;
}

// The socket of the connection a request came on, found by its two ports:
// the server library does not hand it out. -1 when none matches. The
// library serves a connection on one thread: the thread's last find is
// tried first, so a kept connection's requests are not each a search.
int connectionSocket(const httplib::Request &req)
{
    thread_local int lastFound = -1;
    if (lastFound >= 0 && isSocketOf(lastFound, req))
        return lastFound;
    constexpr int kMaxFd = 1024;
    for (int fd = 3; fd < kMaxFd; ++fd) {
        if (isSocketOf(fd, req))
            return lastFound = fd;
    }
    return -1;
}

// The socket of the request this thread reads; the library serves each
// connection on one thread.
thread_local int t_requestSocket = -1;

// Acknowledges what has arrived at once. A client that sends with Nagle's
// algorithm holds the last small piece of its request until its earlier
// pieces are acknowledged, and the kernel delays that acknowledgement by up
// to 40 ms while the server only reads: on loopback, a stall in every tenth
// upload part. The kernel leaves quick acknowledgement on its own, so it is
// asked for again as the body comes in.
void acknowledgeQuickly()
{
    if (t_requestSocket < 0)
        return;
    int yes = 1;
    setsockopt(t_requestSocket, IPPROTO_TCP, TCP_QUICKACK, &yes, sizeof(yes));
}

QString collapseSlashes(QString path)
{
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

// The record of a request; values too large to keep whole are left empty
// and listed in *pending for their digests.
QJsonObject toJson(const StandInRequest &r, QList<StandInServer::PendingDigest> *pending)
{
    const auto recorded = [pending](int index, const QByteArray &bytes) {
        if (bytes.size() <= kWholeRecordLimit)
            return wholeRecord(bytes);
        pending->append({index, bytes});
        return QJsonValue();
    };
    QJsonArray headers;
    for (const auto &h : r.headers)
        headers.append(QJsonArray{h.first, h.second});
    QJsonArray fields;
    for (int i = 0; i < r.fields.size(); ++i)
        fields.append(QJsonArray{r.fields.at(i).first, recorded(i, r.fields.at(i).second)});
    QJsonArray files;
    for (const auto &f : r.fileNames)
        files.append(QJsonArray{f.first, f.second});
    return QJsonObject{{"method", r.method},
                       {"partContentTypes", QJsonArray::fromStringList(r.partContentTypes)},
                       {"path", r.path},
                       {"target", r.rawTarget},
                       {"headers", headers},
                       // A multipart body is kept only as its decoded parts: uploads
                       // are large and recording them twice would slow the server.
                       {"body", r.partContentTypes.isEmpty() ? recorded(-1, r.body) : QJsonValue(QString())},
                       {"fields", fields},
                       {"fileNames", files}};
}

} // namespace

StandInServer::StandInServer(StandInDb *db, const QString &dataDir, const QString &engineHost)
    : m_db(db), m_dataDir(dataDir), m_engineHost(engineHost), m_server(new httplib::Server)
{
    // The library parses multipart bodies itself and refuses dispositions
    // that end with ";", which clients do send. Hand such bodies through as
    // plain bytes and decode them here; the request is the server's own
    // object, only typed const for the handler.
    m_server->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        t_requestSocket = req.has_header("Content-Length") ? connectionSocket(req) : -1;
        acknowledgeQuickly();
        if (req.is_multipart_form_data()) {
            auto &request = const_cast<httplib::Request &>(req);
            const std::string contentType = request.get_header_value("Content-Type");
            request.headers.erase("Content-Type");
            request.headers.emplace("Content-Type", "application/octet-stream");
            request.headers.emplace(kMultipartHeader, contentType);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request &req, httplib::Response &res,
                          const httplib::ContentReader &reader) {
        StandInRequest request;
        // Room for the whole body at once; a declared length past any real
        // request's is left to grow as the bytes come.
        bool known = false;
        const qint64 declared = QByteArray::fromStdString(req.get_header_value("Content-Length")).toLongLong(&known);
        if (known && declared > 0 && declared <= kMaxReservedBody)
            request.body.reserve(int(declared));
        reader([&request](const char *data, size_t len) {
            request.body.append(data, int(len));
            acknowledgeQuickly();
            return true;
        });
        serve(req, res, request);
    };
    auto plain = [this](const httplib::Request &req, httplib::Response &res) {
        StandInRequest request;
        request.body = QByteArray::fromStdString(req.body);
        serve(req, res, request);
    };
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Get(".*", plain);
    m_server->set_tcp_nodelay(true);
    // A client that keeps its connection (the upload's parts) keeps it here too.
    m_server->set_keep_alive_max_count(100000);
    m_server->set_socket_options(tuneSocket);
}

StandInServer::~StandInServer()
{
    stop();
}

void StandInServer::addAction(const QString &endpoint, const QString &action, StandInHandler handler)
{
    warnIfServing(action);
    m_actions.insert(endpoint + QLatin1Char('/') + action, std::move(handler));
}

void StandInServer::addRoute(const QString &name, const QString &method, const QString &pathPattern,
                             StandInHandler handler)
{
    warnIfServing(name);
    m_routes.append({name, method, QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)),
                     std::move(handler)});
}

void StandInServer::addControl(const QString &name, std::function<QByteArray(const QByteArray &)> handler)
{
    warnIfServing(name);
    m_controls.insert(name, std::move(handler));
}

void StandInServer::warnIfServing(const QString &name) const
{
    // The tables are read by the serving threads without a lock.
    if (m_serving)
        qWarning().noquote() << "standin: registered after serving began:" << name;
}

int StandInServer::listen(const QString &host, int port)
{
    int bound = port;
    if (port == 0)
        bound = m_server->bind_to_any_port(host.toStdString());
    else if (!m_server->bind_to_port(host.toStdString(), port))
        bound = -1;
    if (bound < 0)
        return -1;
    // Serving begins once the program's event loop runs, so that everything
    // it registers before, also what needs the bound ports first (the
    // engine's controls), is in place when the first request is read.
    // Connections made meanwhile wait in the listen queue.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [this] { startServing(); }, Qt::QueuedConnection);
    else
        startServing();
    return bound;
}

void StandInServer::startServing()
{
    if (m_stopping || m_serving)
        return;
    m_serving = true;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

void StandInServer::stop()
{
    m_stopping = true;
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void StandInServer::serve(const httplib::Request &req, httplib::Response &res, StandInRequest request)
{
    request.method = QString::fromStdString(req.method);
    request.rawTarget = QString::fromStdString(req.target);
    request.path = collapseSlashes(QString::fromStdString(req.path));
    const bool multipart = req.has_header(kMultipartHeader);
    for (const auto &h : req.headers) {
        if (h.first == kMultipartHeader || (multipart && h.first == "Content-Type"))
            continue;
        request.headers.append({QString::fromStdString(h.first), QString::fromStdString(h.second)});
    }
    if (multipart)
        request.headers.append({QStringLiteral("Content-Type"),
                                QString::fromStdString(req.get_header_value(kMultipartHeader))});
    FormDecoder::decode(request.header(QStringLiteral("Content-Type")), request.body, &request);

    if (request.path.startsWith(QLatin1String("/__control/"))) {
        handleControl(request, res);
        return;
    }
    record(request);

    const StandInHandler *handler = nullptr;
    const QString target = targetOf(request, &handler);
    ScriptedBehaviour script;
    const bool scripted = m_scripts.take(target, &script);
    StandInReply reply;
    if (scripted && script.mode == ScriptedBehaviour::NoAnswer) {
        holdWithoutAnswer();
        return;
    }
    if (scripted && script.mode == ScriptedBehaviour::Huge) {
        serveHuge(script, res);
        return;
    }
    if (scripted && script.mode == ScriptedBehaviour::Delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(script.delayMs));
    if (scripted && (script.mode != ScriptedBehaviour::Delay || script.hasBody))
        applyScript(script, &reply);
    else
        reply = handler ? (*handler)(request) : notFound();
    res.status = reply.status;
    for (const auto &h : reply.headers)
        res.set_header(h.first.toStdString(), h.second.toStdString());
    res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
}

StandInReply StandInServer::notFound()
{
    StandInReply reply = StandInReply::failure(QStringLiteral("unknown action"));
    reply.status = 404;
    return reply;
}

QString StandInServer::targetOf(const StandInRequest &request, const StandInHandler **handler) const
{
    for (const Route &route : m_routes) {
        if (route.method == request.method && route.pattern.match(request.path).hasMatch()) {
            *handler = &route.handler;
            return route.name;
        }
    }
    const QString target = request.path.mid(1) + QLatin1Char('/') + request.field(QStringLiteral("action"));
    const auto it = m_actions.constFind(target);
    if (it != m_actions.constEnd())
        *handler = &it.value();
    return target;
}

void StandInServer::applyScript(const ScriptedBehaviour &b, StandInReply *reply)
{
    reply->status = b.status;
    if (b.mode == ScriptedBehaviour::Malformed)
        reply->body = b.hasBody ? b.body : QByteArray("{\"status\":\"success\",");
    else
        reply->body = b.body;
}

void StandInServer::holdWithoutAnswer()
{
    // Hold the connection open until the client gives up, the test resets the
    // stand-in or it stops; the reply that follows is never read.
    const int generation = m_resetGeneration;
    for (int waited = 0; waited < kNoAnswerHoldMs && !m_stopping && generation == m_resetGeneration;
         waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void StandInServer::serveHuge(const ScriptedBehaviour &b, httplib::Response &res)
{
    const QByteArray head = b.body;
    const qint64 size = b.size;
    const qint64 declared = b.declaredSize >= 0 ? b.declaredSize : size;
    res.status = b.status;
    static constexpr qint64 kPiece = 64 * 1024;
    const auto piece = [head, size](size_t offset, qint64 most) {
        const qint64 count = qMin(qMin(most, kPiece), size - qint64(offset));
        QByteArray bytes(int(count), ' ');
        if (qint64(offset) < head.size())
            bytes.replace(0, int(qMin(count, head.size() - qint64(offset))), head.mid(int(offset), int(count)));
        return bytes;
    };
    const auto send = [this](const QByteArray &bytes, httplib::DataSink &sink) {
        if (!sink.write(bytes.constData(), size_t(bytes.size())))
            return false;
        m_hugeBytesSent += bytes.size();
        return true;
    };
    if (b.chunked) {
        res.set_chunked_content_provider("application/json",
                                         [piece, size, send](size_t offset, httplib::DataSink &sink) {
            if (qint64(offset) >= size) {
                sink.done();
                return true;
            }
            return send(piece(offset, kPiece), sink);
        });
        return;
    }
    res.set_content_provider(
        size_t(declared), "application/json",
        [this, piece, size, send](size_t offset, size_t length, httplib::DataSink &sink) {
            if (qint64(offset) >= size) {
                holdWithoutAnswer();
                return false;
            }
            return send(piece(offset, qint64(length)), sink);
        });
}

bool StandInServer::handleControl(const StandInRequest &request, httplib::Response &res)
{
    const QString name = request.path.mid(QStringLiteral("/__control/").size());
    QByteArray answer = "{}";
    if (name == QLatin1String("requests")) {
        QMutexLocker lock(&m_recordLock);
        QJsonArray records;
        for (Record &r : m_records) {
            settle(&r);
            records.append(r.entry);
        }
        answer = QJsonDocument(records).toJson(QJsonDocument::Compact);
    } else if (name == QLatin1String("hugeSent")) {
        answer = QJsonDocument(QJsonObject{{"bytes", double(m_hugeBytesSent)}}).toJson(QJsonDocument::Compact);
    } else if (name == QLatin1String("reset")) {
        m_scripts.clear();
        ++m_resetGeneration;
        m_hugeBytesSent = 0;
        QMutexLocker lock(&m_recordLock);
        m_records.clear();
        m_pendingBytes = 0;
    } else if (name == QLatin1String("script")) {
        QString error;
        const QJsonDocument doc = QJsonDocument::fromJson(request.body);
        const QJsonArray scripts = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        for (const QJsonValue &s : scripts) {
            if (!m_scripts.add(s.toObject(), &error)) {
                res.status = 400;
                answer = error.toUtf8();
            }
        }
    } else if (m_controls.contains(name)) {
        answer = m_controls.value(name)(request.body);
    } else {
        res.status = 404;
    }
    res.set_content(answer.toStdString(), "application/json");
    return true;
}

void StandInServer::record(const StandInRequest &request)
{
    Record r;
    r.entry = toJson(request, &r.pending);
    QMutexLocker lock(&m_recordLock);
    for (const PendingDigest &p : qAsConst(r.pending))
        m_pendingBytes += p.bytes.size();
    m_records.append(r);
    for (int i = 0; i < m_records.size() && m_pendingBytes > kMaxPendingBytes; ++i)
        settle(&m_records[i]);
}

void StandInServer::settle(Record *r)
{
    if (r->pending.isEmpty())
        return;
    QJsonArray fields = r->entry.value(QStringLiteral("fields")).toArray();
    for (const PendingDigest &p : qAsConst(r->pending)) {
        m_pendingBytes -= p.bytes.size();
        if (p.fieldIndex < 0)
            r->entry.insert(QStringLiteral("body"), digestRecord(p.bytes));
        else
            fields[p.fieldIndex] = QJsonArray{fields.at(p.fieldIndex).toArray().first(), digestRecord(p.bytes)};
    }
    r->entry.insert(QStringLiteral("fields"), fields);
    r->pending.clear();
}
