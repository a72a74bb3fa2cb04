#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A request as the stand-in received it. Bodies and field values of more
// than a few kilobytes are recorded by size and SHA-1 only: their bytes are
// then empty here, and fieldSha1/bodySha1 tell what arrived.
struct RecordedRequest
{
    QString method;
    QString path;
    QString target;
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    qint64 bodySize = 0;
    QByteArray bodySha1;                      // hex
    QList<QPair<QString, QByteArray>> fields; // decoded form fields, in order
    QList<QPair<qint64, QByteArray>> fieldDigests; // size and hex SHA-1 of each field, in the same order
    QList<QPair<QString, QString>> fileNames; // multipart field -> file name
    QStringList partContentTypes;             // multipart: each part's own content type

    QStringList fieldNames() const;
    QByteArray field(const QString &name) const;
    qint64 fieldSize(const QString &name) const;
    QByteArray fieldSha1(const QString &name) const;
    QString header(const QString &name) const;
};

// The hex SHA-1 the stand-in records of bytes too large to keep.
QByteArray sha1Hex(const QByteArray &bytes);

// Starts the project's stand-in server on a free loopback port for one test
// and scripts it through its control address.
class StandIn
{
public:
    explicit StandIn(const QStringList &extraArgs = {});
    ~StandIn();

    bool isReady() const { return m_port > 0; }
    int port() const { return m_port; }
    // The base address as the client keeps it: ends with "/".
    QString baseUrl() const;
    QString dataDir() const { return m_data.path(); }
    QString demoUser() const { return m_demoUser; }
    QString demoPassword() const { return m_demoPassword; }

    // {"target", "mode", "body", "status", "delayMs", "times"}; see the stand-in.
    void script(const QJsonObject &script);
    void reply(const QString &target, const QByteArray &body, int times = -1);
    void reset();
    QList<RecordedRequest> requests(const QString &path = QString());
    QByteArray control(const QString &name, const QByteArray &body = QByteArray());
    // Lines the stand-in printed that the test may want (engine port and the like).
    QStringList output() const { return m_output; }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    int m_port = -1;
    QString m_demoUser = QStringLiteral("demouser");
    QString m_demoPassword;
    QStringList m_output;
};
