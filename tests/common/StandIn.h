#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A request as the stand-in received it.
struct RecordedRequest
{
    QString method;
    QString path;
    QString target;
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    QList<QPair<QString, QByteArray>> fields; // decoded form fields, in order
    QList<QPair<QString, QString>> fileNames; // multipart field -> file name
    QStringList partContentTypes;             // multipart: each part's own content type

    QStringList fieldNames() const;
    QByteArray field(const QString &name) const;
    QString header(const QString &name) const;
};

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
