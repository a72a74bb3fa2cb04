// The local stand-in for the conference server and the recognition engine.
// Prints "http-port=N" once it listens, "engine-port=N" once the engine
// listens, then "ready".
#include "EngineServer.h"
#include "StandInDb.h"
#include "StandInServer.h"
#include "endpoints/CanHuiRenEndpoint.h"
#include "endpoints/ConferencePlanEndpoint.h"
#include "endpoints/DemoRecords.h"
#include "endpoints/TaskRecordEndpoint.h"
#include "endpoints/TxtTrainEndpoint.h"
#include "endpoints/UploadEndpoint.h"
#include "endpoints/UserEndpoint.h"
#include "endpoints/WordEndpoint.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QTextStream>

namespace {

QString randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString pw;
    for (int i = 0; i < 12; ++i)
        pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return pw;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in conference server and recognition engine"));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), "Address to listen on.", "addr", "127.0.0.1");
    const QCommandLineOption port(QStringLiteral("port"), "HTTP port (0 picks a free one).", "port", "0");
    const QCommandLineOption engineHost(QStringLiteral("engine-host"), "Engine host named in login replies.", "addr",
                                        "127.0.0.1");
    const QCommandLineOption dataDir(QStringLiteral("data"), "Folder for the database and files.", "dir", "standin-data");
    const QCommandLineOption demoUser(QStringLiteral("demo-user"), "Demo account name.", "name", "demouser");
    const QCommandLineOption demoPassword(QStringLiteral("demo-password"), "Demo account password.", "password");
    const QCommandLineOption enginePort(QStringLiteral("engine-port"),
                                        "Recognition engine port (0 picks a free one, -1 runs no engine).", "port",
                                        "8101");
    const QCommandLineOption engineToken(QStringLiteral("engine-token"), "Token the engine accepts.", "token",
                                         "plomvek");
    const QCommandLineOption runningPolls(QStringLiteral("running-polls"),
                                          "Polls a transcription task answers RUNNING before it finishes.", "n", "3");
    const QCommandLineOption trainingPolls(QStringLiteral("training-polls"),
                                           "Polls a text training answers Training before it is deployed.", "n", "2");
    const QCommandLineOption seedDemo(QStringLiteral("seed-demo"),
                                      "Give the demo account records in every state, models and participants.");
    parser.addOptions({host, port, engineHost, dataDir, demoUser, demoPassword, enginePort, engineToken, runningPolls,
                       trainingPolls, seedDemo});
    parser.process(app);

    QTextStream out(stdout);
    const QString data = QDir(parser.value(dataDir)).absolutePath();
    QDir().mkpath(data);
    StandInDb db(data + QStringLiteral("/standin.sqlite"));
    StandInServer server(&db, data, parser.value(engineHost));
    UserEndpoint::install(server);
    UploadEndpoint::install(server);
    TaskRecordEndpoint tasks(server, parser.value(runningPolls).toInt());
    tasks.install();
    TxtTrainEndpoint::install(server, parser.value(trainingPolls).toInt());
    CanHuiRenEndpoint::install(server);
    WordEndpoint::install(server);
    ConferencePlanEndpoint::install(server);
    // {"user": name} seeds that account's records; without it, the demo account's.
    const QString demo = parser.value(demoUser);
    server.addControl(QStringLiteral("seed-demo"), [&server, &tasks, demo](const QByteArray &body) {
        DemoRecords::seed(server, QJsonDocument::fromJson(body).object().value("user").toString(demo),
                          tasks.runningPolls());
        return QByteArray("{}");
    });
    server.addControl(QStringLiteral("shutdown"), [](const QByteArray &) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return QByteArray("{}");
    });

    // No built-in password: take the one given, or make one the first time
    // the account is created and say it once.
    const QString user = parser.value(demoUser);
    if (parser.isSet(demoPassword)) {
        UserEndpoint::ensureAccount(server, user, parser.value(demoPassword), 0);
    } else if (!UserEndpoint::accountExists(server, user)) {
        const QString pw = randomPassword();
        UserEndpoint::ensureAccount(server, user, pw, 0);
        out << "demo-account=" << user << " demo-password=" << pw << "\n";
    }

    if (parser.isSet(seedDemo))
        DemoRecords::seed(server, user, tasks.runningPolls());

    const int bound = server.listen(parser.value(host), parser.value(port).toInt());
    if (bound < 0) {
        QTextStream(stderr) << "standin: cannot listen on " << parser.value(host) << ":" << parser.value(port)
                            << "\n";
        return 1;
    }
    out << "http-port=" << bound << "\n";
    if (parser.value(enginePort).toInt() >= 0) {
        // The engine listens where the login replies send the client.
        const int engineBound = EngineServer::install(server, parser.value(engineHost), parser.value(enginePort).toInt(),
                                                      parser.value(engineToken));
        // Several stand-ins may run at once (tests): only a port asked for
        // explicitly must be had; the default one is skipped when taken.
        if (engineBound < 0) {
            QTextStream(stderr) << "standin: cannot listen for the engine on port " << parser.value(enginePort)
                                << "\n";
            if (parser.isSet(enginePort))
                return 1;
        } else {
            out << "engine-port=" << engineBound << "\n";
        }
    }
    out << "ready\n";
    out.flush();
    const int rc = app.exec();
    server.stop();
    return rc;
}
