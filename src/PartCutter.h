#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QFile;

// Cuts an upload's copy into its part files on a thread of its own, a few
// parts ahead of the posts, so that the disk and the connection work at the
// same time. Part i (from 1) holds the bytes from (i - 1) * partSize on.
class PartCutter
{
public:
    static constexpr int kPartsAhead = 4;

    // partPath(i) names the file of part i.
    PartCutter(const QString &copyPath, qint64 size, qint64 partSize, int partCount,
               std::function<QString(int)> partPath);
    // Stops cutting and waits for the thread.
    ~PartCutter();

    // Waits until part i is written, and lets the cutter go on past it;
    // false when it could not be written.
    bool waitFor(int i);
    // Stops cutting and returns how many part files it made: the parts
    // written, and one whose write failed. The files stay.
    int stop();

    // Copies `length` bytes of `from` at `fromOffset` into `to` at
    // `toOffset`, inside the kernel where the file systems allow it (the
    // bytes never pass through this process), else through a buffer.
    static bool copyRange(QFile &from, qint64 fromOffset, QFile &to, qint64 toOffset, qint64 length);

private:
    void run();

    const QString m_copyPath;
    const qint64 m_size;
    const qint64 m_partSize;
    const int m_partCount;
    const std::function<QString(int)> m_partPath;

    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_written = 0;  // parts written, in order
    int m_made = 0;     // part files made, the last perhaps cut short
    int m_wanted = 0;   // the part the posts wait for or last took
    bool m_failed = false;
    bool m_stopping = false;
    std::thread m_thread;
};
