#include "OwnerOnlyFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Says once per folder that a mode could not be changed there: as a
// warning, or into refusals when given. No lock is held while the warning
// goes out, which may well make a folder here itself.
void reportRefusal(const QString &folder, int error, QStringList *refusals)
{
    static QMutex lock;
    static QSet<QString> reported;
    {
        const QMutexLocker locker(&lock);
        if (reported.contains(folder))
            return;
        reported.insert(folder);
    }
    const QString text = QStringLiteral("owner-only files: modes cannot be changed in %1 (%2); what is kept there "
                                        "is used with the modes its file system gives")
                             .arg(folder, qt_error_string(error));
    if (refusals)
        refusals->append(text);
    else
        qWarning().noquote() << text;
}

// The folder a file's refusal is reported for.
QString folderOf(const QString &filePath)
{
    return QDir::cleanPath(QFileInfo(filePath).absolutePath());
}

// Gives what fd names the mode given. Only what is the user's is changed:
// another's (which only an administrator could change) is left as it is. A
// refusal leaves it as it is too: it is reported for folder, and what fd
// names is used all the same.
void narrowTo(int fd, mode_t mode, const QString &folder, QStringList *refusals)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 07777) == mode)
        return;
    if (::fchmod(fd, mode) != 0)
        reportRefusal(folder, errno, refusals);
}

// Takes every right of others and keeps the owner's as they are: a folder
// its owner made read-only stays so.
void takeOthersRights(int fd, const QString &folder, QStringList *refusals)
{
    struct stat st;
    if (::fstat(fd, &st) == 0)
        narrowTo(fd, st.st_mode & S_IRWXU, folder, refusals);
}

// Makes one folder with the owner's full rights, even where the umask takes
// some (chmod only adds the owner's own); one that exists is not touched.
bool makeOne(const QString &path, QStringList *refusals)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), S_IRWXU) != 0)
        return errno == EEXIST;
    if (::chmod(name.constData(), S_IRWXU) != 0)
        reportRefusal(path, errno, refusals);
    return true;
}

// Creates path and the folders missing above it, each owner-only.
bool createMissing(const QString &path, QStringList *refusals)
{
    if (makeOne(path, refusals))
        return true;
    const QString parent = QFileInfo(path).path();
    return errno == ENOENT && parent != path && createMissing(parent, refusals) && makeOne(path, refusals);
}

} // namespace

bool OwnerOnlyFile::open(QFile &file, QIODevice::OpenMode mode, QStringList *refusals)
{
    // Made (or narrowed) here with the mode given at creation; the open
    // proper is QFile's own, so that its flags and error texts stay. A path
    // that cannot be opened here fails there too, with its reason.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        narrowTo(fd, S_IRUSR | S_IWUSR, folderOf(file.fileName()), refusals);
        ::close(fd);
    }
    return file.open(mode);
}

void OwnerOnlyFile::narrow(QFileDevice &file)
{
    if (file.handle() >= 0)
        narrowTo(file.handle(), S_IRUSR | S_IWUSR, folderOf(file.fileName()), nullptr);
}

bool OwnerOnlyFile::makeFolder(const QString &path, QStringList *refusals)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!createMissing(clean, refusals))
        return false;
    // Narrowed through the folder itself, so that what is checked is what
    // is changed.
    const int fd = ::open(QFile::encodeName(clean).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    takeOthersRights(fd, clean, refusals);
    ::close(fd);
    return true;
}
