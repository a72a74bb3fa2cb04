#pragma once

#include <QByteArray>
#include <QString>

class QJsonValue;

#include <string>

// Stateless helpers used all over the program: the working folder, the
// server address, ids, hashes, times and text encodings.
class CommonUtils
{
public:
    enum Encode { ANSI = 1, UNICODE_LE = 2, UNICODE_BE = 3, UTF8 = 4, UTF8_NOBOM = 5 };

    static QString getCurrentPath();
    static bool isDirExist(QString fullPath);
    static QString getAppConfigSerUrl();
    static QString getCpuSn();
    static QString getMd5(QString text);
    static QString makeNewId();
    // Seconds since the epoch. 64 bits: a 32-bit count runs out in 2038.
    static qint64 getUnixTime();
    static qint64 getUnixMsTime();
    static QString convertUtcTime(qint64 unixTime);
    static bool deleteDir(const QString &path);
    // Makes the creation, rename or removal of path last through a power
    // loss by syncing the folder that holds it; false when it cannot.
    static bool syncFolderOf(const QString &path);
    static int DetectEncode(QByteArray pBuffer, long length);
    static bool CheckUnicodeWithoutBOM(QByteArray pText, long length);
    static bool IsUTF8File(const char *pFileName, std::string &pContent);
    static QString GBK2UTF8(const QString &inStr);

    // A number from a server reply as an int. Only a whole JSON number within
    // int's range counts (with `numberText`, also a text of a whole decimal
    // number); anything else, missing, fractional, too large or of another
    // type, reads as 0. Every server number that becomes an int goes through
    // here: a double outside int's range must never be cast.
    static int jsonToInt(const QJsonValue &value, bool numberText = false);
    // The same for values that need 64 bits (times in milliseconds); exact
    // whole numbers only, up to 2^53.
    static qint64 jsonToInt64(const QJsonValue &value, bool numberText = false);

    // Server texts that become file names. A plain name is one path
    // component that cannot climb out of its folder or name a device; a
    // record id is 32 hexadecimal digits and nothing else.
    static bool isPlainFileName(const QString &name);
    static bool isNewId(const QString &id);
};
