// The stop of a three-hour live recording: the WAV file written from a
// 345.6 MB PCM file, timed against `cp` of the same file, with the growth of
// the resident memory while it runs. The WAV file is flushed to the disk
// before the PCM file goes, so `dd conv=fsync` (a copy flushed the same way)
// is the second baseline. Then the same meeting recorded again for ten
// minutes: the new audio appended to the three-hour recording, timed against
// the same append to a ten-second recording and against `dd conv=fsync` of
// the new audio alone (its cost must not depend on what was recorded before).
// Prints figures; asserts nothing.
// Run under scripts/headless-session.sh so that capture can start.
#include "ProcessMemory.h"
#include "Speech/RecordSpeech.h"
#include "Speech/SpeechAudioFormat.h"
#include "public/WavHeader.h"

#include <QAudioFormat>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kPcmBytes = 3LL * 3600 * 32000;
constexpr qint64 kMoreBytes = 10LL * 60 * 32000;
constexpr qint64 kShortBytes = 10LL * 32000;

bool writePcm(const QString &path, qint64 bytes = kPcmBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 37);
    for (qint64 left = bytes; left > 0; left -= block.size())
        file.write(block.constData(), qMin<qint64>(left, block.size()));
    return file.flush();
}

// Earlier writes reach the disk first, so that a timed flush holds only the
// work timed.
void settle()
{
    QProcess::execute(QStringLiteral("sync"), QStringList());
}

// dd of the file flushed to the disk, twice, the second timed, so both runs
// read from a warm page cache.
qint64 timedDd(const QString &source, const QString &target)
{
    QElapsedTimer clock;
    qint64 ms = 0;
    for (int run = 0; run < 2; ++run) {
        settle();
        clock.start();
        QProcess::execute(QStringLiteral("dd"), {QStringLiteral("if=") + source, QStringLiteral("of=") + target,
                                                 QStringLiteral("bs=1M"), QStringLiteral("conv=fsync"),
                                                 QStringLiteral("status=none")});
        ms = clock.elapsed();
        QFile::remove(target);
    }
    return ms;
}

struct Cost
{
    qint64 ms = 0;
    double rssMb = 0;
    bool ok = false;
};

Cost timedAppend(const QString &pcm, const QString &wav)
{
    settle();
    resetPeakRss();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    Cost cost;
    cost.ok = WavHeader::appendPcm(pcm, wav, SpeechAudioFormat::pcm());
    cost.ms = clock.elapsed();
    cost.rssMb = (statusKb("VmHWM:") - before) / 1024.0;
    return cost;
}

constexpr int kRounds = 5;

Cost median(QVector<Cost> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Cost &a, const Cost &b) { return a.ms < b.ms; });
    Cost middle = runs.at(runs.size() / 2);
    for (const Cost &run : runs) {
        middle.ok = middle.ok && run.ok;
        middle.rssMb = qMax(middle.rssMb, run.rssMb);
    }
    return middle;
}

QString ratio(qint64 ms, qint64 baseMs)
{
    return QString::number(baseMs > 0 ? double(ms) / baseMs : 0.0, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // On disk beside the working folder, not in a memory-backed /tmp.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-recording-XXXXXX"));
    const QString source = dir.filePath(QStringLiteral("source.pcm"));
    if (!writePcm(source)) {
        out << "cannot write " << source << "\n";
        return 1;
    }

    // cp of the same file, twice, the second timed, so both runs read from a
    // warm page cache.
    QElapsedTimer clock;
    qint64 cpMs = 0;
    for (int run = 0; run < 2; ++run) {
        clock.start();
        QProcess::execute(QStringLiteral("cp"), {source, dir.filePath(QStringLiteral("copy.pcm"))});
        cpMs = clock.elapsed();
        QFile::remove(dir.filePath(QStringLiteral("copy.pcm")));
    }

    const qint64 ddMs = timedDd(source, dir.filePath(QStringLiteral("copy.pcm")));

    // The conversion alone, as the stop runs it.
    settle();
    clock.start();
    WavHeader::writeFromPcm(source, dir.filePath(QStringLiteral("alone.wav")), SpeechAudioFormat::pcm());
    const qint64 aloneMs = clock.elapsed();
    QFile::remove(dir.filePath(QStringLiteral("alone.wav")));

    QDir::setCurrent(dir.path());
    RecordSpeech client;
    client.setWsUrl(QStringLiteral("ws://127.0.0.1:9/ws/v1")); // no engine: the stop path alone
    const QString wav = dir.filePath(QStringLiteral("meeting.wav"));
    client.setAudioFilePath(wav);
    if (!client.startSpeechRecord()) {
        out << "capture did not start\n";
        return 1;
    }
    // The three hours take the place of the PCM file the recording writes.
    QFile::remove(wav + QStringLiteral(".pcm"));
    QFile::rename(source, wav + QStringLiteral(".pcm"));

    settle();
    resetPeakRss();
    const qint64 rssBefore = statusKb("VmRSS:");
    clock.start();
    const bool ok = client.stopSpeechRecord();
    const qint64 stopMs = clock.elapsed();
    const qint64 peak = statusKb("VmHWM:");

    out << "pcm bytes:        " << kPcmBytes << "\n";
    out << "wav written:      " << (ok ? "yes" : "NO") << ", " << QFileInfo(wav).size() << " bytes\n";
    out << "cp:               " << cpMs << " ms\n";
    out << "dd conv=fsync:    " << ddMs << " ms\n";
    out << "wav write alone:  " << aloneMs << " ms, ratio to cp "
        << QString::number(cpMs > 0 ? double(aloneMs) / cpMs : 0.0, 'f', 2) << ", to dd "
        << ratio(aloneMs, ddMs) << " (target <= 1.5: the file is flushed to the disk, as dd conv=fsync does)\n";
    out << "whole stop:       " << stopMs << " ms (capture stop, wav write, pcm removal), ratio to cp "
        << QString::number(cpMs > 0 ? double(stopMs) / cpMs : 0.0, 'f', 2) << ", to dd " << ratio(stopMs, ddMs) << "\n";
    out << "rss growth:       " << QString::number((peak - rssBefore) / 1024.0, 'f', 1) << " MB (target < 32)\n";

    // Recording the meeting again: ten more minutes behind the three hours.
    const QString more = dir.filePath(QStringLiteral("more.pcm"));
    const QString shortPcm = dir.filePath(QStringLiteral("short.pcm"));
    const QString shortWav = dir.filePath(QStringLiteral("short.wav"));
    if (!writePcm(more, kMoreBytes) || !writePcm(shortPcm, kShortBytes)) {
        out << "cannot write the new audio\n";
        return 1;
    }
    const qint64 moreCpMs = timedDd(more, dir.filePath(QStringLiteral("more-copy.pcm")));
    // Disk flushes vary with the machine's other writers: the median of five
    // rounds, the short recording made anew each round.
    QVector<Cost> shortRuns;
    QVector<Cost> longRuns;
    for (int round = 0; round < kRounds; ++round) {
        WavHeader::writeFromPcm(shortPcm, shortWav, SpeechAudioFormat::pcm());
        shortRuns << timedAppend(more, shortWav);
        longRuns << timedAppend(more, wav);
    }
    const Cost toShort = median(shortRuns);
    const Cost toLong = median(longRuns);

    // The whole stop of the continued recording, as the page runs it.
    const qint64 longBefore = QFileInfo(wav).size();
    client.setAudioFilePath(wav);
    if (!client.startSpeechRecord()) {
        out << "capture did not start again\n";
        return 1;
    }
    const qint64 startedAtMs = client.recordedBeforeMs();
    QFile::remove(wav + QStringLiteral(".pcm"));
    QFile::copy(more, wav + QStringLiteral(".pcm"));
    settle();
    resetPeakRss();
    const qint64 rssBeforeStop = statusKb("VmRSS:");
    clock.start();
    const bool continued = client.stopSpeechRecord();
    const qint64 continuedMs = clock.elapsed();
    const double continuedRss = (statusKb("VmHWM:") - rssBeforeStop) / 1024.0;

    out << "new audio bytes:  " << kMoreBytes << " (ten minutes)\n";
    out << "dd of new audio:  " << moreCpMs << " ms (conv=fsync)\n";
    out << "append to 10 s:   median " << toShort.ms << " ms" << (toShort.ok ? "" : " FAILED") << ", ratio to dd "
        << ratio(toShort.ms, moreCpMs) << ", rss growth (largest) " << QString::number(toShort.rssMb, 'f', 1) << " MB\n";
    out << "append to 3 h:    median " << toLong.ms << " ms" << (toLong.ok ? "" : " FAILED") << ", ratio to dd "
        << ratio(toLong.ms, moreCpMs) << ", to the 10 s append " << ratio(toLong.ms, toShort.ms) << ", rss growth (largest) "
        << QString::number(toLong.rssMb, 'f', 1) << " MB\n";
    out << "continued stop:   " << continuedMs << " ms" << (continued ? "" : " FAILED") << " (recording went on at "
        << startedAtMs / 1000 << " s; wav " << longBefore << " -> " << QFileInfo(wav).size() << " bytes), ratio to dd "
        << ratio(continuedMs, moreCpMs) << ", rss growth " << QString::number(continuedRss, 'f', 1) << " MB\n";
    return 0;
}
