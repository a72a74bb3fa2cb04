// The stop of a three-hour live recording: the WAV file written from a
// 345.6 MB PCM file, timed against `cp` of the same file, with the growth of
// the resident memory while it runs. Prints figures; asserts nothing.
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

#include <cstdio>

namespace {

constexpr qint64 kPcmBytes = 3LL * 3600 * 32000;

bool writePcm(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 37);
    for (qint64 left = kPcmBytes; left > 0; left -= block.size())
        file.write(block.constData(), qMin<qint64>(left, block.size()));
    return file.flush();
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

    // The conversion alone, as the stop runs it.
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

    resetPeakRss();
    const qint64 rssBefore = statusKb("VmRSS:");
    clock.start();
    const bool ok = client.stopSpeechRecord();
    const qint64 stopMs = clock.elapsed();
    const qint64 peak = statusKb("VmHWM:");

    out << "pcm bytes:        " << kPcmBytes << "\n";
    out << "wav written:      " << (ok ? "yes" : "NO") << ", " << QFileInfo(wav).size() << " bytes\n";
    out << "cp:               " << cpMs << " ms\n";
    out << "wav write alone:  " << aloneMs << " ms, ratio to cp "
        << QString::number(cpMs > 0 ? double(aloneMs) / cpMs : 0.0, 'f', 2) << " (target <= 1.5)\n";
    out << "whole stop:       " << stopMs << " ms (capture stop, wav write, pcm removal), ratio to cp "
        << QString::number(cpMs > 0 ? double(stopMs) / cpMs : 0.0, 'f', 2) << "\n";
    out << "rss growth:       " << QString::number((peak - rssBefore) / 1024.0, 'f', 1) << " MB (target < 32)\n";
    return 0;
}
