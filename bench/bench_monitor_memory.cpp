// Resident memory of the live monitor after three hours of meeting audio,
// pushed as fast as possible, against the size of that audio.
// Usage: bench_monitor_memory [hours] [chunk bytes]
#include "Speech/StreamPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes.
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    // Builds a pattern such as "VmRSS:\s+(\d+) kB" and scales the kB figure to bytes, e.g. 20480
    // kB gives 20971520; -1 when the file cannot be read or the field is absent.
    const auto m = QRegularExpression(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field))).match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

double mb(qint64 bytes)
{
    // Bytes to MiB, e.g. 33554432 gives 32.0.
    return bytes / 1024.0 / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double hours = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 3.0;
    const int chunkBytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3200;
    // Audio is counted at 32000 bytes a second and rounded down to whole chunks: 3 h gives
    // 345600000 bytes, exactly 108000 chunks of 3200.
    const qint64 audioBytes = qint64(hours * 3600 * 32000) / chunkBytes * chunkBytes;

    StreamPlayer player;
    qint64 lastDuration = 0;
    // Keeps only the latest duration the player reports, for the final print beside getDuration.
    QObject::connect(&player, &StreamPlayer::signal_durationChanged,
                     [&lastDuration](qint64 duration, const QVector<double> &, int) { lastDuration = duration; });
    if (!player.startPlay()) {
        std::fprintf(stderr, "the monitor could not start\n");
        return 1;
    }
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    for (int i = 0; i < chunkBytes; ++i)
        chunk[i] = char(i * 37);

    // Taken after the player has started and the chunk exists, so growth counts only what the
    // pushes add.
    const qint64 rssBefore = statusBytes("VmRSS");
    QElapsedTimer clock;
    clock.start();
    qint64 maxGrowth = 0;
    // Reading /proc on every push would slow the run. Sampling every 2000th chunk, i.e. every 6.4
    // MB with 3200-byte chunks, is cheap but may miss the peak between samples.
    for (qint64 pushed = 0; pushed < audioBytes; pushed += chunkBytes) {
        player.pushStream(chunk);
        // Sample the resident size now and then while the buffer grows.
        if ((pushed / chunkBytes) % 2000 == 0)
            maxGrowth = qMax(maxGrowth, statusBytes("VmRSS") - rssBefore);
    }
    const qint64 elapsed = clock.elapsed();
    const qint64 rssAfter = statusBytes("VmRSS");
    // The last sample in the loop can come up to 1999 chunks before the end, so the final reading
    // is folded in too.
    maxGrowth = qMax(maxGrowth, rssAfter - rssBefore);

    QTextStream out(stdout);
    out << QStringLiteral("audio pushed:            %1 MB (%2 h, %3-byte chunks, %4 s to push)\n")
               .arg(mb(audioBytes), 0, 'f', 1)
               .arg(hours)
               .arg(chunkBytes)
               .arg(elapsed / 1000.0, 0, 'f', 1);
    out << QStringLiteral("monitor duration:        %1 ms (getDuration %2 ms)\n").arg(lastDuration).arg(player.getDuration());
    out << QStringLiteral("resident before/after:   %1 MB / %2 MB (peak of process %3 MB)\n")
               .arg(mb(rssBefore), 0, 'f', 1)
               .arg(mb(rssAfter), 0, 'f', 1)
               .arg(mb(statusBytes("VmHWM")), 0, 'f', 1);
    out << QStringLiteral("resident growth:         %1 MB = %2 x the audio\n")
               .arg(mb(rssAfter - rssBefore), 0, 'f', 1)
               .arg(double(rssAfter - rssBefore) / audioBytes, 0, 'f', 3);
    // A ratio above 1.0 means the process kept more than the raw audio it was given.
    out << QStringLiteral("largest growth sampled:  %1 MB = %2 x the audio (target <= 1.1)\n")
               .arg(mb(maxGrowth), 0, 'f', 1)
               .arg(double(maxGrowth) / audioBytes, 0, 'f', 3);
    player.stopPlay();
    return 0;
}
