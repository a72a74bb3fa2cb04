/*
 * Keeps the login in data/config.ini under the working folder, in group "userlogin". save and
 * clearCredentials check isWritable first, write through QSettings, and then narrow the file to
 * its owner. The password value goes to SecretStore when it accepts it, and otherwise into the
 * file in base64. The readers undo the base64 and stop at the first NUL byte.
 */
#include "LoginStore.h"

#include "CommonUtils.h"
#include "SecretStore.h"
#include "public/OwnerOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const char kGroup[] = "userlogin";

QByteArray base64Of(const QString &text)
{
    return text.toLocal8Bit().toBase64();
}

} // namespace

QString LoginStore::configPath()
{
    return CommonUtils::getCurrentPath() + QStringLiteral("/data/config.ini");
}

QString LoginStore::secretKey()
{
    // One secret per working folder: each folder is its own installation.
    return QStringLiteral("userpass:") + configPath();
}

bool LoginStore::isWritable()
{
    const QFileInfo info(configPath());
    // An existing file needs both this process's write access and the owner's write bit. For a
    // missing file, its folder must be made owner-only and be writable.
    if (info.exists())
        return info.isWritable() && info.permissions().testFlag(QFileDevice::WriteOwner);
    const QString folder = info.absolutePath();
    return OwnerOnlyFile::makeFolder(folder) && QFileInfo(folder).isWritable();
}

void LoginStore::restrictToOwner()
{
    QFile file(configPath());
    if (file.open(QIODevice::ReadOnly))
        OwnerOnlyFile::narrow(file);
}

bool LoginStore::save(const QJsonObject &data)
{
    if (!isWritable())
        return false;
    // Created (or narrowed) owner-only before anything is written into it.
    QFile file(configPath());
    // Append keeps what the file holds. This open only creates or narrows the file, and QSettings
    // does the writing after it is closed.
    OwnerOnlyFile::open(file, QIODevice::WriteOnly | QIODevice::Append);
    file.close();

    const QString userPass = data.value(QStringLiteral("userpass")).toString();
    const bool inSecretStore = SecretStore::write(secretKey(), userPass);

    QSettings settings(configPath(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("userid"), CommonUtils::jsonToInt(data.value(QStringLiteral("user_id"))));
    settings.setValue(QStringLiteral("username"), base64Of(data.value(QStringLiteral("username")).toString()));
    // Once the secret store holds the value, a plain copy left by an earlier save is taken out of
    // the file.
    if (inSecretStore)
        settings.remove(QStringLiteral("userpass"));
    else
        settings.setValue(QStringLiteral("userpass"), base64Of(userPass));
    settings.setValue(QStringLiteral("asrengineip"), data.value(QStringLiteral("asrengineip")).toString().toLocal8Bit());
    settings.setValue(QStringLiteral("userlevel"), CommonUtils::jsonToInt(data.value(QStringLiteral("userlevel"))));
    settings.endGroup();
    // The sync comes before the narrowing, so the file as QSettings wrote it is the one
    // restricted; the status after the sync reports a failed write.
    settings.sync();
    restrictToOwner();
    return settings.status() == QSettings::NoError;
}

QString LoginStore::decode(const QString &stored)
{
    QByteArray bytes = QByteArray::fromBase64(stored.toLocal8Bit());
    // Bytes from the first NUL on are dropped: "abc\0xyz" reads as "abc".
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

QString LoginStore::storedUserName()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    const QString stored = settings.value(QStringLiteral("userlogin/username")).toString();
    return stored.isEmpty() ? QString() : decode(stored);
}

QString LoginStore::storedUserPass()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    const QString stored = settings.value(QStringLiteral("userlogin/userpass")).toString();
    if (!stored.isEmpty())
        return decode(stored);
    // Only a stored account can have its password value in the secret store.
    if (settings.value(QStringLiteral("userlogin/username")).toString().isEmpty())
        return QString();
    return SecretStore::read(secretKey());
}

bool LoginStore::clearCredentials()
{
    if (!isWritable())
        return false;
    // Only the user name and password value go; the user id, level and engine address keys stay.
    SecretStore::remove(secretKey());
    QSettings settings(configPath(), QSettings::IniFormat);
    settings.remove(QStringLiteral("userlogin/username"));
    settings.remove(QStringLiteral("userlogin/userpass"));
    settings.sync();
    restrictToOwner();
    return settings.status() == QSettings::NoError;
}
