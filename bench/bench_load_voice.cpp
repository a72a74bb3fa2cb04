// The voice loader on a one-hour recording (16 kHz mono 16-bit, 115 MB):
// time from the request to the waveform's arrival on this thread, and the
// growth of the resident memory meanwhile, with the file out of the page
// cache and in it. Prints figures; asserts nothing.
#include "ProcessMemory.h"
#include "public/LoadVoiceThread.h"
#include "public/WavHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kRate = 16000;
constexpr qint64 kDataBytes = 3600LL * kRate * 2;

bool writeRecording(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(WavHeader::toBytes(WavHeader::make(1, kRate, 16, quint32(kDataBytes)))) != WavHeader::Size)
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 37);
    for (qint64 left = kDataBytes; left > 0; left -= block.size()) {
        if (file.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            return false;
    }
    return file.flush();
}

// Asks the kernel to forget the file's cached pages, so the next load reads
// from the disk.
void dropFromCache(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        ::fdatasync(file.handle());
        ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
    }
}

struct Result
{
    qint64 ms = -1;
    double peakMb = 0;
    int points = -1;
    qint64 duration = -1;
};

Result loadOnce(LoadVoiceThread &loader, const QString &path)
{
    Result r;
    QEventLoop loop;
    const auto done = QObject::connect(&loader, &LoadVoiceThread::sign_loadVoiceCompelete, &loop,
                                       [&](const QString &, const DoubleVector &, const WAVFILEHEADER &, int len,
                                           qint64 duration) {
                                           r.points = len;
                                           r.duration = duration;
                                           loop.quit();
                                       });
    const auto failed =
        QObject::connect(&loader, &LoadVoiceThread::sign_loadVoiceFailed, &loop, [&] { loop.quit(); });
    resetPeakRss();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    loader.setFilePath(path);
    loader.start();
    loop.exec();
    r.ms = clock.elapsed();
    r.peakMb = (statusKb("VmHWM:") - before) / 1024.0;
    QObject::disconnect(done);
    QObject::disconnect(failed);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<WAVFILEHEADER>("WAVFILEHEADER");
    qRegisterMetaType<DoubleVector>("DoubleVector");
    // On disk beside the working folder, not in a memory-backed /tmp.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-load-voice-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("hour.wav"));
    if (!writeRecording(path)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return 1;
    }

    LoadVoiceThread loader;
    loadOnce(loader, path); // the thread starts; its start is no part of a load
    std::printf("file: %.1f MB, one hour at 16 kHz mono 16-bit\n", (kDataBytes + 44) / 1e6);
    for (const bool cold : {true, false, false}) {
        if (cold)
            dropFromCache(path);
        const Result r = loadOnce(loader, path);
        std::printf("%-26s %4lld ms, peak resident +%5.1f MB, %d points, %lld ms of audio (target <= 300 ms)\n",
                    cold ? "load, file not cached:" : "load, file in page cache:", static_cast<long long>(r.ms),
                    r.peakMb, r.points, static_cast<long long>(r.duration));
    }
    return 0;
}
