/*
 * Static helpers for the whole program: folder and settings lookups, ids, hashes and clock
 * readings, folder deletion and durable syncing, byte-level encoding detection, and strict reading
 * of server numbers and names. Nothing here keeps state between calls, and the settings file is
 * read afresh each time. DetectEncode checks byte-order marks first and only then scans for UTF-8
 * with CheckUnicodeWithoutBOM; IsUTF8File builds on both. jsonToInt narrows what jsonToInt64
 * accepts, so the two share one set of rules.
 */
#include "CommonUtils.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

QString CommonUtils::getCurrentPath()
{
    return QDir::currentPath();
}

bool CommonUtils::isDirExist(QString fullPath)
{
    // Creates the folder and any missing parents when absent, so true means the folder exists
    // afterwards; false only when mkpath fails.
    QDir dir(fullPath);
    if (dir.exists())
        return true;
    return dir.mkpath(fullPath);
}

QString CommonUtils::getAppConfigSerUrl()
{
    // Read anew every time, so an edited address applies to the next request.
    QSettings settings(QStringLiteral("%1/%2").arg(getCurrentPath(), QStringLiteral("appconfig.ini")),
                       QSettings::IniFormat);
    // A missing file or key gives an empty string. The file is looked up in the process's working
    // folder, which need not be the program's own folder.
    return settings.value(QStringLiteral("config/service_url")).toString();
}

QString CommonUtils::getCpuSn()
{
    return QStringLiteral("0000000000000000");
}

QString CommonUtils::getMd5(QString text)
{
    // Hashes the UTF-8 bytes of the text and returns 32 lowercase hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString CommonUtils::makeNewId()
{
    // Id128 gives the 32 hex digits without braces or dashes, the form isNewId accepts.
    return QUuid::createUuid().toString(QUuid::Id128);
}

qint64 CommonUtils::getUnixTime()
{
    return QDateTime::currentSecsSinceEpoch();
}

qint64 CommonUtils::getUnixMsTime()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString CommonUtils::convertUtcTime(qint64 unixTime)
{
    // fromSecsSinceEpoch defaults to local time, so the text shows the local clock reading of that
    // instant.
    return QDateTime::fromSecsSinceEpoch(unixTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

namespace {

// Removes everything below and the folder itself; a link is removed as a
// link, never followed into what it points at.
void removeTree(const QString &path)
{
    QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isSymLink is tested first because isDir follows a link and would report a link to a
        // folder as a folder.
        if (entry.isSymLink() || !entry.isDir())
            QFile::remove(entry.absoluteFilePath());
        else
            removeTree(entry.absoluteFilePath());
    }
    // Fails quietly if anything inside could not be removed; deleteDir judges the outcome
    // afterwards.
    dir.rmdir(dir.absolutePath());
}

} // namespace

bool CommonUtils::syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // O_DIRECTORY makes the open fail unless the parent is a folder; O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // fsync runs only on a valid descriptor, and a failed open reads as not synced.
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

bool CommonUtils::deleteDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    // A path that is already gone counts as deleted.
    if (!dir.exists())
        return true;
    const QString absolute = dir.absolutePath();
    removeTree(absolute);
    // Parent folders left empty go too, the opposite of creating a path.
    dir.rmpath(QFileInfo(absolute).absolutePath());
    // Success is judged by the folder being gone, not by each removal; rmpath stops at the first
    // parent that still holds something.
    return !QFileInfo::exists(absolute);
}

int CommonUtils::DetectEncode(QByteArray pBuffer, long length)
{
    const auto byteAt = [&pBuffer](int i) { return static_cast<unsigned char>(pBuffer.at(i)); };
    // Byte-order marks come first: FF FE is little-endian UTF-16, FE FF big-endian, EF BB BF
    // UTF-8.
    if (pBuffer.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE)
        return UNICODE_LE;
    if (pBuffer.size() >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF)
        return UNICODE_BE;
    if (pBuffer.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF)
        return UTF8;
    if (CheckUnicodeWithoutBOM(pBuffer, length))
        return UTF8_NOBOM;
    return ANSI;
}

bool CommonUtils::CheckUnicodeWithoutBOM(QByteArray pText, long length)
{
    // Scans at most length bytes and never past the buffer.
    const long end = qMin<long>(length, pText.size());
    // pending counts continuation bytes still owed by the last lead byte: the pair C3 A9 sets it
    // to 1, then back to 0.
    int pending = 0;
    bool allAscii = true;
    for (long i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(pText.at(int(i)));
        if (c & 0x80)
            allAscii = false;
        if (pending == 0) {
            if (c < 0x80)
                continue;
            if ((c & 0xE0) == 0xC0)
                pending = 1;
            else if ((c & 0xF0) == 0xE0)
                pending = 2;
            else if ((c & 0xF8) == 0xF0)
                pending = 3;
            else
                return false;
        } else {
            // Where a continuation is owed, any byte not of the form 10xxxxxx rejects the text.
            if ((c & 0xC0) != 0x80)
                return false;
            --pending;
        }
    }
    // A sequence cut off at the end fails, and so does pure ASCII: "abc" gives false, while C3 A9
    // gives true.
    return pending == 0 && !allAscii;
}

bool CommonUtils::IsUTF8File(const char *pFileName, std::string &pContent)
{
    QFile file(QFile::decodeName(pFileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    // Everything from the first NUL byte on is dropped before detection and before copying.
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    // Plain ASCII is valid UTF-8 too, although DetectEncode calls it ANSI.
    const bool ascii = std::none_of(text.cbegin(), text.cend(), [](char c) { return c & 0x80; });
    const int code = DetectEncode(text, text.size());
    if (ascii || code == UTF8 || code == UTF8_NOBOM)
        pContent = text.toStdString();
    // Returns true whenever the file opens; pContent is filled only for ASCII or UTF-8 text and is
    // otherwise left as it was.
    return true;
}

QString CommonUtils::GBK2UTF8(const QString &inStr)
{
    return QString::fromUtf8(inStr.toUtf8());
}

qint64 CommonUtils::jsonToInt64(const QJsonValue &value, bool numberText)
{
    // Past 2^53 a double no longer holds every whole number exactly.
    constexpr double kExactLimit = 9007199254740992.0;
    if (value.isString() && numberText) {
        // At most 15 digits keeps any accepted text below 2^53, so toLongLong cannot overflow;
        // "+12", " 12" or "12.0" read as 0.
        static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{1,15}")));
        const QString text = value.toString();
        return decimal.match(text).hasMatch() ? text.toLongLong() : 0;
    }
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // NaN, infinities, fractions such as 2.5 and magnitudes past 2^53 are turned away before the
    // cast, which is undefined outside qint64's range.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > kExactLimit)
        return 0;
    return qint64(d);
}

int CommonUtils::jsonToInt(const QJsonValue &value, bool numberText)
{
    const qint64 wide = jsonToInt64(value, numberText);
    // 3000000000 passes jsonToInt64 but lies outside int's range, so it reads as 0 instead of
    // wrapping.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return 0;
    return int(wide);
}

bool CommonUtils::isPlainFileName(const QString &name)
{
    // The 255 limit is counted in UTF-8 bytes; "." and ".." would name the folder itself or its
    // parent.
    if (name.isEmpty() || name.toUtf8().size() > 255 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Both kinds of slash and the colon are refused on every platform, as are control
        // characters below 0x20.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool CommonUtils::isNewId(const QString &id)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{32}")));
    // anchoredPattern requires the whole text to match, so 33 digits or surrounding braces fail.
    return pattern.match(id).hasMatch();
}
