// Clip export of a three-hour recording (16 kHz mono, 345.6 MB of samples):
// the whole range cut out by the clip worker, timed against `cp` of the same
// file, with the growth of the resident memory while the worker runs. Each
// side runs twice and the second run is reported, so both read from a warm
// page cache. Prints figures; asserts nothing.
#include "ProcessMemory.h"
#include "public/ExportClipVoiceThread.h"
#include "public/WavHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qint64 kDurationMs = 3LL * 3600 * 1000;
constexpr qint64 kDataBytes = kDurationMs * 32;

bool writeWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(WavHeader::toBytes(WavHeader::make(1, 16000, 16, quint32(kDataBytes))));
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 37);
    for (qint64 left = kDataBytes; left > 0; left -= block.size())
        file.write(block.constData(), qMin<qint64>(left, block.size()));
    return file.flush();
}

double ratio(qint64 ms, qint64 baseMs)
{
    return baseMs > 0 ? double(ms) / double(baseMs) : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // On disk beside the working folder, not in a memory-backed /tmp.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-clip-XXXXXX"));
    const QString source = dir.filePath(QStringLiteral("source.wav"));
    const QString target = dir.filePath(QStringLiteral("target.wav"));
    if (!writeWav(source)) {
        std::printf("cannot write %s\n", qPrintable(source));
        return 1;
    }

    // The worker puts a finished clip in place only once it is on the disk
    // (the save is synced), so cp is timed bare and with the copy synced.
    QElapsedTimer clock;
    qint64 cpMs = 0;
    qint64 cpSyncMs = 0;
    for (int run = 0; run < 2; ++run) {
        QFile::remove(target);
        clock.start();
        QProcess::execute(QStringLiteral("cp"), {source, target});
        cpMs = clock.elapsed();
        QFile::remove(target);
        clock.start();
        QProcess::execute(QStringLiteral("cp"), {source, target});
        QProcess::execute(QStringLiteral("sync"), {target});
        cpSyncMs = clock.elapsed();
    }

    ExportClipVoiceThread worker;
    QString answer;
    QObject::connect(&worker, &ExportClipVoiceThread::signal_export_result,
                     [&answer](uchar res, const QString &msg) { answer = res == 0 ? QString() : msg; });
    qint64 clipMs = 0;
    qint64 before = 0;
    qint64 peak = 0;
    for (int run = 0; run < 2; ++run) {
        QFile::remove(target);
        resetPeakRss();
        before = statusKb("VmRSS:");
        clock.start();
        worker.slot_export_clipvoice(QStringLiteral("exportvoice"), source, 0, kDurationMs, target);
        clipMs = clock.elapsed();
        peak = statusKb("VmHWM:");
    }
    if (!answer.isEmpty()) {
        std::printf("clip export failed: %s\n", qPrintable(answer));
        return 1;
    }

    std::printf("3 h clip (%.1f MB): clip export %lld ms; cp %lld ms (%.2fx), cp + sync %lld ms (%.2fx); "
                "resident growth %.1f MB\n",
                QFile(target).size() / 1e6, static_cast<long long>(clipMs), static_cast<long long>(cpMs),
                ratio(clipMs, cpMs), static_cast<long long>(cpSyncMs), ratio(clipMs, cpSyncMs),
                (peak - before) / 1024.0);
    return 0;
}
