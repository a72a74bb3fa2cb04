#include "OwnerOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives what fd names the mode given. Only what is the user's is changed:
// another's (which only an administrator could change) is left as it is.
bool narrowTo(int fd, mode_t mode)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    if (st.st_uid != ::geteuid() || (st.st_mode & 07777) == mode)
        return true;
    return ::fchmod(fd, mode) == 0;
}

// Takes every right of others and keeps the owner's as they are: a folder
// its owner made read-only stays so.
bool takeOthersRights(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && narrowTo(fd, st.st_mode & S_IRWXU);
}

// Makes one folder with the owner's full rights, even where the umask takes
// some (chmod only adds the owner's own); one that exists is not touched.
bool makeOne(const QByteArray &name)
{
    if (::mkdir(name.constData(), S_IRWXU) == 0)
        return ::chmod(name.constData(), S_IRWXU) == 0;
    return errno == EEXIST;
}

// Creates path and the folders missing above it, each owner-only.
bool createMissing(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (makeOne(name))
        return true;
    const QString parent = QFileInfo(path).path();
    return errno == ENOENT && parent != path && createMissing(parent) && makeOne(name);
}

} // namespace

bool OwnerOnlyFile::open(QFile &file, QIODevice::OpenMode mode)
{
    // Made (or narrowed) here with the mode given at creation; the open
    // proper is QFile's own, so that its flags and error texts stay. A path
    // that cannot be opened here fails there too, with its reason.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        narrowTo(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
    return file.open(mode);
}

bool OwnerOnlyFile::makeFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!createMissing(clean))
        return false;
    // Narrowed through the folder itself, so that what is checked is what
    // is changed.
    const int fd = ::open(QFile::encodeName(clean).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool narrowed = takeOthersRights(fd);
    ::close(fd);
    return narrowed;
}
