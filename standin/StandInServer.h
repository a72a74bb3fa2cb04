#pragma once

#include "HttpTypes.h"
#include "ScriptBook.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class StandInDb;
namespace httplib { class Server; class Request; class Response; }

// The conference server's stand-in: entity endpoints ("/<word>") dispatch on
// the form field `action`, other addresses on routes. Endpoint modules fill
// the tables; tests script replies and read back what arrived through
// "/__control/...".
class StandInServer
{
public:
    StandInServer(StandInDb *db, const QString &dataDir, const QString &engineHost);
    ~StandInServer();

    void addAction(const QString &endpoint, const QString &action, StandInHandler handler);
    // A route is matched against the whole path; its name is its script target.
    void addRoute(const QString &name, const QString &method, const QString &pathPattern,
                  StandInHandler handler);
    // Control commands beyond the built-in ones ("/__control/<name>", POST).
    void addControl(const QString &name, std::function<QByteArray(const QByteArray &)> handler);

    // Binds to host:port (0 picks a free port) and serves on a thread of its
    // own once the Qt event loop runs; returns the bound port, or -1.
    // Everything is registered before serving begins.
    int listen(const QString &host, int port);
    void stop();

    // A recorded value whose digest is still to be taken: a field by its
    // index, or the body (-1).
    struct PendingDigest { int fieldIndex; QByteArray bytes; };

    StandInDb *db() const { return m_db; }
    QString dataDir() const { return m_dataDir; }
    QString engineHost() const { return m_engineHost; }

private:
    struct Route { QString name; QString method; QRegularExpression pattern; StandInHandler handler; };
    struct Record { QJsonObject entry; QList<PendingDigest> pending; };

    void serve(const httplib::Request &req, httplib::Response &res, StandInRequest request);
    bool handleControl(const StandInRequest &request, httplib::Response &res);
    QString targetOf(const StandInRequest &request, const StandInHandler **handler) const;
    static StandInReply notFound();
    static void applyScript(const ScriptedBehaviour &b, StandInReply *reply);
    void record(const StandInRequest &request);
    // Takes the record's pending digests; under m_recordLock.
    void settle(Record *r);
    void holdWithoutAnswer();
    void serveHuge(const ScriptedBehaviour &b, httplib::Response &res);
    void startServing();
    void warnIfServing(const QString &name) const;

    StandInDb *m_db;
    QString m_dataDir;
    QString m_engineHost;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_serving{false};
    std::atomic<int> m_resetGeneration{0};
    // Bytes of huge replies (before any compression the client asked for)
    // that the connections took since the last reset: how far a client read
    // into a reply it refused.
    std::atomic<qint64> m_hugeBytesSent{0};
    QHash<QString, StandInHandler> m_actions; // "endpoint/action"
    QList<Route> m_routes;
    QHash<QString, std::function<QByteArray(const QByteArray &)>> m_controls;
    ScriptBook m_scripts;
    QMutex m_recordLock;
    QList<Record> m_records;
    qint64 m_pendingBytes = 0;
};
