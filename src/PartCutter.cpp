/*
 * Cuts an upload's copy into part files on a worker thread that the constructor starts at once.
 * run opens the copy once and writes parts 1 to partCount in order, each only while it is at most
 * kPartsAhead past m_wanted. waitFor raises m_wanted and blocks until that part is written, a part
 * fails or stopping begins. All counters are shared under m_lock and signalled through m_changed.
 * stop wakes both sides and joins.
 */
#include "PartCutter.h"

#include "public/OwnerOnlyFile.h"

#include <QDebug>
#include <QFile>

#include <unistd.h>

namespace {

constexpr qint64 kBufferBlock = 1 << 20;

} // namespace

// m_thread is declared last, so the thread starts only after every member that run reads is set.
PartCutter::PartCutter(const QString &copyPath, qint64 size, qint64 partSize, int partCount,
                       std::function<QString(int)> partPath)
    : m_copyPath(copyPath), m_size(size), m_partSize(partSize), m_partCount(partCount),
      m_partPath(std::move(partPath)), m_thread([this] { run(); })
{
}

PartCutter::~PartCutter()
{
    stop();
}

int PartCutter::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // The thread has ended at this point, so m_made is read without the lock.
    return m_made;
}

bool PartCutter::waitFor(int i)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_wanted = i;
    m_changed.notify_all();
    m_changed.wait(lock, [this, i] { return m_written >= i || m_failed || m_stopping; });
    // Failure or stop gives false unless part i was already written.
    return m_written >= i;
}

void PartCutter::run()
{
    QFile copy(m_copyPath);
    const bool opened = copy.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    for (int i = 1; i <= m_partCount; ++i) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // With m_wanted at 0, parts 1 to 4 are cut; waitFor(1) lets part 5 go.
            m_changed.wait(lock, [this, i] { return i <= m_wanted + kPartsAhead || m_stopping; });
            if (m_stopping)
                return;
        }
        const qint64 offset = qint64(i - 1) * m_partSize;
        // The part folder is new: the part file starts empty.
        QFile part(m_partPath(i));
        // If the copy cannot be opened, part 1 fails, and its empty file still counts as made.
        const bool written = opened && OwnerOnlyFile::open(part, QIODevice::WriteOnly | QIODevice::Unbuffered)
                             && copyRange(copy, offset, part, 0, qMin(m_partSize, m_size - offset));
        part.close();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_made = i;
            if (written)
                m_written = i;
            else
                m_failed = true;
        }
        m_changed.notify_all();
        if (!written) {
            qDebug() << "upload part could not be written:" << part.fileName();
            return;
        }
    }
}

bool PartCutter::copyRange(QFile &from, qint64 fromOffset, QFile &to, qint64 toOffset, qint64 length)
{
    loff_t in = fromOffset, out = toOffset;
    while (length > 0) {
        const ssize_t n = ::copy_file_range(from.handle(), &in, to.handle(), &out, size_t(length), 0);
        // Zero or an error, as on file systems that cannot copy inside the kernel, ends the kernel
        // loop; the buffered loop goes on from where it stopped.
        if (n <= 0)
            break;
        length -= n;
    }
    // The kernel copy moves only in and out, not the files' own positions, so the files are sought
    // there first.
    if (length > 0 && (!from.seek(in) || !to.seek(out)))
        return false;
    while (length > 0) {
        const QByteArray block = from.read(qMin(length, kBufferBlock));
        // An empty read means the copy ended before the range did.
        if (block.isEmpty() || to.write(block) != block.size())
            return false;
        length -= block.size();
    }
    return true;
}
