#include "StandIn.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

QStringList RecordedRequest::fieldNames() const
{
    QStringList names;
    for (const auto &f : fields)
        names << f.first;
    return names;
}

QByteArray RecordedRequest::field(const QString &name) const
{
    // When a name repeats, the first field wins; an absent name gives an empty array.
    for (const auto &f : fields) {
        if (f.first == name)
            return f.second;
    }
    return QByteArray();
}

// Finds the index in fields, then reads the same index in fieldDigests, which requests fills in
// step; -1 tells an absent field from an empty one of size 0.
qint64 RecordedRequest::fieldSize(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).first == name)
            return fieldDigests.at(i).first;
    }
    return -1;
}

QByteArray RecordedRequest::fieldSha1(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).first == name)
            return fieldDigests.at(i).second;
    }
    return QByteArray();
}

QByteArray sha1Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

namespace {

// A recorded value: its Base64 bytes, or {"size", "sha1"} for one too large
// to keep (its bytes then stay empty).
QByteArray recordedBytes(const QJsonValue &value, qint64 *size, QByteArray *sha1)
{
    // An object stands for a value kept only as size and hex SHA-1: the bytes stay empty and both
    // out-parameters come from the object.
    if (value.isObject()) {
        *size = qint64(value.toObject().value("size").toDouble());
        *sha1 = value.toObject().value("sha1").toString().toLatin1();
        return QByteArray();
    }
    // Otherwise the Base64 text is decoded and its size and digest computed here, so callers read
    // size and SHA-1 the same way in both cases.
    const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
    *size = bytes.size();
    *sha1 = sha1Hex(bytes);
    return bytes;
}

} // namespace

QString RecordedRequest::header(const QString &name) const
{
    for (const auto &h : headers) {
        // Names compare case-insensitively, as in HTTP; the first matching header wins.
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QString();
}

StandIn::StandIn(const QStringList &extraArgs)
{
    // Taken from the object's address modulo 100000: an address of 1234567 gives pw-34567.
    m_demoPassword = QStringLiteral("pw-%1").arg(quintptr(this) % 100000);
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_data.path(),
                     QStringLiteral("--demo-user"), m_demoUser, QStringLiteral("--demo-password"),
                     m_demoPassword};
    // Tests that want the engine ask for it (on a free port or an address of their own).
    if (!extraArgs.contains(QStringLiteral("--engine-port")))
        args << QStringLiteral("--engine-port") << QStringLiteral("-1");
    args << extraArgs;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(STANDIN_PATH), args);
    QElapsedTimer clock;
    clock.start();
    // Reads for at most 15 s and stops early if the child exits; each wait is capped at 200 ms, so
    // both conditions are rechecked.
    while (clock.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(200))
            continue;
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_output << line;
            if (line.startsWith(QLatin1String("http-port=")))
                m_port = line.mid(10).toInt();
            if (line == QLatin1String("ready"))
                return;
        }
    }
    // Reached on exit or timeout before "ready", even after a port line, so isReady() reports
    // false.
    m_port = -1;
}

StandIn::~StandIn()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks for an orderly shutdown first and kills the child only if it is still running after 5
    // s.
    control(QStringLiteral("shutdown"));
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString StandIn::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QByteArray StandIn::control(const QString &name, const QByteArray &body)
{
    // A manager per call, closing its connection, so that no kept-alive
    // connection delays the stand-in's shutdown.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(baseUrl() + QStringLiteral("__control/") + name));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Connection", "close");
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    delete reply;
    return answer;
}

void StandIn::script(const QJsonObject &script)
{
    control(QStringLiteral("script"), QJsonDocument(script).toJson(QJsonDocument::Compact));
}

void StandIn::reply(const QString &target, const QByteArray &body, int times)
{
    script(QJsonObject{{"target", target}, {"mode", "reply"}, {"body", QString::fromUtf8(body)},
                       {"times", times}});
}

void StandIn::reset()
{
    control(QStringLiteral("reset"));
}

QList<RecordedRequest> StandIn::requests(const QString &path)
{
    QList<RecordedRequest> list;
    const QJsonArray all = QJsonDocument::fromJson(control(QStringLiteral("requests"))).array();
    for (const QJsonValue &v : all) {
        const QJsonObject o = v.toObject();
        RecordedRequest r;
        r.method = o.value("method").toString();
        r.path = o.value("path").toString();
        r.target = o.value("target").toString();
        // Requests on other paths are dropped once their path is read, before any decoding; an
        // empty path keeps them all.
        if (!path.isEmpty() && r.path != path)
            continue;
        for (const QJsonValue &h : o.value("headers").toArray())
            r.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
        r.body = recordedBytes(o.value("body"), &r.bodySize, &r.bodySha1);
        for (const QJsonValue &f : o.value("fields").toArray()) {
            QPair<qint64, QByteArray> digest;
            // Each field is a two-element array [name, value]; recordedBytes fills digest, which
            // is appended right after, keeping fieldDigests at the same index as fields.
            r.fields.append({f.toArray().at(0).toString(),
                             recordedBytes(f.toArray().at(1), &digest.first, &digest.second)});
            r.fieldDigests.append(digest);
        }
        for (const QJsonValue &t : o.value("partContentTypes").toArray())
            r.partContentTypes << t.toString();
        for (const QJsonValue &f : o.value("fileNames").toArray())
            r.fileNames.append({f.toArray().at(0).toString(), f.toArray().at(1).toString()});
        list.append(r);
    }
    return list;
}
