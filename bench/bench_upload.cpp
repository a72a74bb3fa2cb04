// A 115 MB file through the upload worker to the stand-in on loopback,
// against one plain HTTP POST of the same bytes to the same server. The
// stand-in records both alike (by size and digest, as it does every large
// body or field), so the comparison is of the uploads, not of its log. The
// worker's own phase times (copy, part files, part posts, finish) are
// printed beside the wall times.
// Usage: bench_upload [megabytes]
#include "UploadVoiceThread.h"

#include "StandIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// CPU seconds this process (the client side) has used so far.
double cpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_utime.tv_sec + use.ru_stime.tv_sec + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// CPU seconds used so far by this process's child, the stand-in server.
double serverCpuSeconds()
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        // After "pid (comm) ": state, ppid, ... utime and stime are fields 14 and 15.
        const QStringList f = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (line.contains(QLatin1String("(varnexa-standin)")) && f.value(1).toLongLong() == getpid())
            return (f.value(11).toLongLong() + f.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

// The worker's phase line of the last upload.
QString g_phases;

void keepPhases(QtMsgType, const QMessageLogContext &context, const QString &msg)
{
    if (context.category && qstrcmp(context.category, lcUploadPhases().categoryName()) == 0)
        g_phases = msg;
}

struct Timing
{
    qint64 wallMs = -1;
    double cpu = 0;
    double serverCpu = 0;
};

bool writeSource(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 31 + i / 4093);
    for (qint64 left = size; left > 0; left -= block.size()) {
        const qint64 n = qMin<qint64>(left, block.size());
        if (f.write(block.constData(), n) != n)
            return false;
    }
    return true;
}

// Reads the file and posts it whole, as one request.
qint64 plainPost(const QString &url, const QString &path, int *status)
{
    QElapsedTimer clock;
    clock.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray body = f.readAll();
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return clock.elapsed();
}

qint64 workerUpload(const QString &path, QString *outcome)
{
    UploadVoiceThread upload;
    QEventLoop loop;
    QObject::connect(&upload, &UploadVoiceThread::sign_sendCompelete, &loop, [&] {
        *outcome = QStringLiteral("complete");
        loop.quit();
    });
    QObject::connect(&upload, &UploadVoiceThread::sign_sendMessage, &loop, [&](const QString &msg) {
        *outcome = msg;
        loop.quit();
    });
    upload.setNewId(QUuid::createUuid().toString(QUuid::Id128));
    upload.setUserName(QStringLiteral("demouser"));
    upload.setFilePath(path);
    upload.setPath(QStringLiteral("offlineconf"));
    QElapsedTimer clock;
    clock.start();
    upload.startUpload();
    upload.start();
    loop.exec();
    return clock.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnexa.upload.phases.debug=true"));
    qInstallMessageHandler(keepPhases);
    const qint64 megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 115;
    QTextStream out(stdout);

    StandIn standIn;
    if (!standIn.isReady()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QSettings(work.filePath(QStringLiteral("appconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("config/service_url"), standIn.baseUrl());
    const QString source = work.filePath(QStringLiteral("meeting.wav"));
    if (!writeSource(source, megabytes * 1024 * 1024)) {
        std::fprintf(stderr, "could not write the source file\n");
        return 1;
    }

    // Two rounds, alternating, keeping the best of each, so neither side
    // pays alone for a cold start of the server.
    int status = 0;
    QString outcome;
    QString phases;
    Timing plain, chunked;
    for (int round = 0; round < 2; ++round) {
        double cpu = cpuSeconds();
        double serverCpu = serverCpuSeconds();
        const qint64 plainMs = plainPost(standIn.baseUrl() + QStringLiteral("uploadvoice"), source, &status);
        if (plain.wallMs < 0 || plainMs < plain.wallMs)
            plain = {plainMs, cpuSeconds() - cpu, serverCpuSeconds() - serverCpu};
        standIn.reset();
        cpu = cpuSeconds();
        serverCpu = serverCpuSeconds();
        const qint64 uploadMs = workerUpload(source, &outcome);
        if (chunked.wallMs < 0 || uploadMs < chunked.wallMs) {
            chunked = {uploadMs, cpuSeconds() - cpu, serverCpuSeconds() - serverCpu};
            phases = g_phases;
        }
        standIn.reset();
    }

    out << QStringLiteral("file:          %1 MB\n").arg(megabytes);
    out << QStringLiteral("plain POST:    %1 s (HTTP %2; client CPU %3 s, server CPU %4 s)\n")
               .arg(plain.wallMs / 1000.0, 0, 'f', 2)
               .arg(status)
               .arg(plain.cpu, 0, 'f', 2)
               .arg(plain.serverCpu, 0, 'f', 2);
    out << QStringLiteral("chunked:       %1 s (%2, %3 parts; client CPU %4 s, server CPU %5 s)\n")
               .arg(chunked.wallMs / 1000.0, 0, 'f', 2)
               .arg(outcome)
               .arg((megabytes * 1024 * 1024 + UploadVoiceThread::kPartSize - 1) / UploadVoiceThread::kPartSize)
               .arg(chunked.cpu, 0, 'f', 2)
               .arg(chunked.serverCpu, 0, 'f', 2);
    out << QStringLiteral("  %1\n").arg(phases.isEmpty() ? QStringLiteral("(no phase times)") : phases);
    out << QStringLiteral("ratio:         %1 (target <= 1.5)\n")
               .arg(double(chunked.wallMs) / plain.wallMs, 0, 'f', 2);
    return 0;
}
