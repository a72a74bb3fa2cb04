#include "ExportClipVoiceThread.h"

#include "WavLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace {

// Copied a block at a time, so a clip of hours costs little memory.
constexpr qint64 kCopyBlock = 1 << 20;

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
    if (!src.seek(from))
        return QStringLiteral("读取音频失败！");
    std::vector<char> block(size_t(qMin(bytes, kCopyBlock)));
    for (qint64 left = bytes; left > 0;) {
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
