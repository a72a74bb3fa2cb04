// A 115 MB file through the upload worker (copy, part files, part posts,
// finish) to a sink on loopback that reads and discards every body, against
// two independent programs doing the same work against the same sink:
// curl posting the same parts (the bytes of the worker's part files, cut
// once beforehand since the worker removes its own when an upload ends, with
// the same form fields in the same order) one after the other over one
// kept-alive connection, and curl posting the whole file as one plain POST. The rounds
// alternate and the medians are printed, with the worker's phase times (its
// part files are cut alongside the posts: their phase is the time the posts
// waited for them) and the machine's load.
// Usage: bench_upload [megabytes] [rounds]
#include "UploadVoiceThread.h"

#include "DiscardSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

// The worker's phase line of the last upload.
QString g_phases;

void keepPhases(QtMsgType, const QMessageLogContext &context, const QString &msg)
{
    if (context.category && qstrcmp(context.category, lcUploadPhases().categoryName()) == 0)
        g_phases = msg;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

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

// One curl run of the given config; its wall time, or -1 when it failed.
qint64 runCurl(const QString &configPath)
{
    QElapsedTimer clock;
    clock.start();
    const int code = QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--fail"),
                                                                QStringLiteral("-K"), configPath});
    return code == 0 ? clock.elapsed() : -1;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The source cut as the worker cuts it, into files named as the worker names
// its part files; their paths in order, empty when they could not be written.
QStringList writeParts(const QString &source, const QString &folder)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || !QDir().mkpath(folder))
        return {};
    const QString copyName = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".wav");
    QStringList paths;
    for (int i = 1; !in.atEnd(); ++i) {
        const QByteArray part = in.read(UploadVoiceThread::kPartSize);
        const QString path = QStringLiteral("%1/%2.%3").arg(folder, copyName).arg(i);
        QFile out(path);
        if (part.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(part) != part.size())
            return {};
        paths << path;
    }
    return paths;
}

// The worker's part requests as one curl run: one URL per part, "next"
// between them, so that curl keeps its one connection.
bool writePartsConfig(const QString &configPath, const QString &url, const QStringList &partPaths)
{
    QFile f(configPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    for (int i = 0; i < partPaths.size(); ++i) {
        const QString name = QFileInfo(partPaths.at(i)).fileName();
        if (i > 0)
            out << "next\n";
        out << "url = " << quoted(url) << "\n"
            << "output = \"/dev/null\"\n"
            << "header = \"Accept: application/json\"\n"
            << "form = " << quoted(QStringLiteral("file=@%1;filename=%2").arg(partPaths.at(i), name)) << "\n"
            << "form = \"userName=demouser\"\n"
            << "form = \"isUploaded=false\"\n"
            << "form = " << quoted(QStringLiteral("fileName=") + name) << "\n"
            << "form = " << quoted(QStringLiteral("partCount=%1").arg(i + 1)) << "\n";
    }
    return true;
}

bool writePlainConfig(const QString &configPath, const QString &url, const QString &source)
{
    QFile f(configPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    out << "url = " << quoted(url) << "\n"
        << "output = \"/dev/null\"\n"
        << "header = \"Content-Type: application/octet-stream\"\n"
        << "header = \"Expect:\"\n"
        << "data-binary = " << quoted(QLatin1Char('@') + source) << "\n";
    return true;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 3) + QStringLiteral(" s");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnexa.upload.phases.debug=true"));
    qInstallMessageHandler(keepPhases);
    const qint64 megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 115;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    QTextStream out(stdout);

    DiscardSink sink;
    if (!sink.isListening()) {
        std::fprintf(stderr, "the sink did not start\n");
        return 1;
    }
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QSettings(work.filePath(QStringLiteral("appconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("config/service_url"), sink.baseUrl());
    const QString source = work.filePath(QStringLiteral("meeting.wav"));
    const qint64 size = megabytes * 1024 * 1024;
    if (!writeSource(source, size)) {
        std::fprintf(stderr, "could not write the source file\n");
        return 1;
    }
    const QString url = sink.baseUrl() + QStringLiteral("uploadvoice");
    const QString partsConfig = work.filePath(QStringLiteral("parts.curl"));
    const QString plainConfig = work.filePath(QStringLiteral("plain.curl"));
    if (!writePlainConfig(plainConfig, url, source))
        return 1;
    const QStringList partPaths = writeParts(source, work.filePath(QStringLiteral("parts")));
    if (partPaths.isEmpty() || !writePartsConfig(partsConfig, url, partPaths)) {
        std::fprintf(stderr, "could not write curl's parts\n");
        return 1;
    }
    const QString loadBefore = loadAverage();

    QList<qint64> worker, curlParts, curlPlain;
    QStringList phases;
    QString outcome;
    int workerRequests = 0, workerConnections = 0, curlConnections = 0;
    for (int round = 0; round < rounds; ++round) {
        sink.resetCounts();
        worker << workerUpload(source, &outcome);
        phases << g_phases;
        workerRequests = sink.requests();
        workerConnections = sink.connections();
        if (outcome != QLatin1String("complete") || sink.bodyBytes() < size) {
            out << "the worker's upload did not complete: " << outcome << "\n";
            return 1;
        }
        sink.resetCounts();
        curlParts << runCurl(partsConfig);
        curlConnections = sink.connections();
        curlPlain << runCurl(plainConfig);
        if (curlParts.last() < 0 || curlPlain.last() < 0) {
            out << "curl failed (is it installed?)\n";
            return 1;
        }
        // Each round's copy has an id of its own: the disk keeps one at a time.
        QDir(work.filePath(QStringLiteral("data/voice"))).removeRecursively();
    }
    const qint64 w = median(worker), cp = median(curlParts), pl = median(curlPlain);
    const int partCount = int((size + UploadVoiceThread::kPartSize - 1) / UploadVoiceThread::kPartSize);
    out << QStringLiteral("file:               %1 MB, %2 parts, %3 rounds (medians)\n")
               .arg(megabytes)
               .arg(partCount)
               .arg(rounds);
    out << QStringLiteral("worker:             %1 (%2 requests over %3 connection(s))\n")
               .arg(seconds(w))
               .arg(workerRequests)
               .arg(workerConnections);
    out << QStringLiteral("  phases (median round): %1\n").arg(phases.value(worker.indexOf(w)));
    out << QStringLiteral("curl, same parts:   %1 (one run, %2 connection(s))\n").arg(seconds(cp)).arg(curlConnections);
    out << QStringLiteral("curl, plain POST:   %1\n").arg(seconds(pl));
    out << QStringLiteral("ratio to curl parts: %1 (goal <= 1.5)\n").arg(double(w) / cp, 0, 'f', 2);
    out << QStringLiteral("ratio to plain POST: %1 (goal <= 2.5)\n").arg(double(w) / pl, 0, 'f', 2);
    out << QStringLiteral("load average:       %1 before, %2 after (%3 cores)\n")
               .arg(loadBefore, loadAverage())
               .arg(QThread::idealThreadCount());
    return 0;
}
