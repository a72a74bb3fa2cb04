#include "ExportClipVoiceThread.h"

#include "WavHeader.h"
#include "WavLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <vector>

namespace {

// Copied a block at a time, so a clip of hours costs little memory.
constexpr qint64 kCopyBlock = 1 << 20;

// Copies in the kernel where it can: no trip through this process's memory,
// and file systems that share blocks need not copy at all. Returns how many
// bytes went across, which may be fewer than asked for (another file
// system, an error, the end of the file); the block copy does the rest and
// gives the verdict.
qint64 copyInKernel(QFile &src, qint64 from, qint64 bytes, QSaveFile &dest)
{
    if (!dest.flush())
        return 0;
    loff_t in = from;
    qint64 done = 0;
    while (done < bytes) {
        const ssize_t n = ::copy_file_range(src.handle(), &in, dest.handle(), nullptr, size_t(bytes - done), 0);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

ExportClipVoiceThread::ExportClipVoiceThread(QObject *parent)
    : QObject(parent)
{
}

bool ExportClipVoiceThread::isSameFile(const QString &srcPath, const QString &destPath)
{
    const QString src = QFileInfo(srcPath).canonicalFilePath();
    return !src.isEmpty() && src == QFileInfo(destPath).canonicalFilePath();
}

void ExportClipVoiceThread::slot_export_clipvoice(const QString &exportType, const QString &srcPath,
                                                  qint64 startTime, qint64 endTime, const QString &destPath)
{
    const QString error = exportClip(srcPath, startTime, endTime, destPath);
    if (error.isEmpty())
        emit signal_export_result(TOLV_SUCCESS, exportType, destPath);
    else
        emit signal_export_result(TOLV_FAILED, error, QString());
}

QString ExportClipVoiceThread::exportClip(const QString &srcPath, qint64 startTime, qint64 endTime,
                                          const QString &destPath)
{
    // Replacing the source with a piece of itself would lose the recording.
    if (isSameFile(srcPath, destPath))
        return QStringLiteral("导出文件不能是正在裁剪的音频文件！");
    QFile src(srcPath);
    if (!src.open(QIODevice::ReadOnly))
        return QStringLiteral("无法打开音频文件！");
    WavLayout layout;
    if (!WavLayout::read(src, &layout))
        return QStringLiteral("不支持的音频格式！");
    const QString rangeError = checkRange(layout, startTime, endTime);
    if (!rangeError.isEmpty())
        return rangeError;

    const qint64 first = layout.frameAt(startTime);
    const qint64 bytes = (layout.frameAt(endTime) - first) * layout.blockAlign;
    QSaveFile dest(destPath);
    if (!dest.open(QIODevice::WriteOnly))
        return QStringLiteral("无法创建音频！");
    const QByteArray header = layout.canonicalHeader(quint32(bytes));
    if (dest.write(header) != header.size())
        return QStringLiteral("写入音频失败！");
    const QString copyError = copyFrames(src, layout.dataOffset + first * layout.blockAlign, bytes, dest);
    if (!copyError.isEmpty())
        return copyError;
    return dest.commit() ? QString() : QStringLiteral("写入音频失败！");
}

QString ExportClipVoiceThread::checkRange(const WavLayout &layout, qint64 startTime, qint64 endTime)
{
    const qint64 frames = layout.frames();
    if (frames < layout.frameAt(kMinSourceMs))
        return QStringLiteral("音频时长不足10秒，无法裁剪！");
    if (endTime <= startTime)
        return QStringLiteral("裁剪长度太短！");
    if (startTime < 0 || layout.frameAt(endTime) > frames)
        return QStringLiteral("超出裁剪长度！");
    // A range of less than one frame holds no audio.
    if (layout.frameAt(endTime) == layout.frameAt(startTime))
        return QStringLiteral("裁剪长度太短！");
    return QString();
}

QString ExportClipVoiceThread::copyFrames(QFile &src, qint64 from, qint64 bytes, QSaveFile &dest)
{
    const qint64 done = copyInKernel(src, from, bytes, dest);
    if (done == bytes)
        return QString();
    // Both positions are set anew: the kernel copy went past the devices.
    if (!dest.seek(WavHeader::Size + done))
        return QStringLiteral("写入音频失败！");
    if (!src.seek(from + done))
        return QStringLiteral("读取音频失败！");
    std::vector<char> block(size_t(qMin(bytes - done, kCopyBlock)));
    for (qint64 left = bytes - done; left > 0;) {
        const qint64 want = qMin(left, qint64(block.size()));
        // The file may have shrunk since its layout was read: a short read
        // is a failure, never a shorter clip.
        if (src.read(block.data(), want) != want)
            return QStringLiteral("读取音频失败！");
        if (dest.write(block.data(), want) != want)
            return QStringLiteral("写入音频失败！");
        left -= want;
    }
    return QString();
}
