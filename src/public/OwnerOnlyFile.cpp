#include "OwnerOnlyFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OwnerOnlyFile::open(QFile &file, QIODevice::OpenMode mode)
{
    // Made (or narrowed) here with the mode given at creation; the open
    // proper is QFile's own, so that its flags and error texts stay. A path
    // that cannot be opened here fails there too, with its reason.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
    return file.open(mode);
}
