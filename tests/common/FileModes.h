#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

// The permission bits of files and folders, for tests of what others may
// read of the user's meetings.

// The bits of path itself (a link is not followed); -1 when it is missing.
inline int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every entry at and below root that is not its owner's alone (a folder
// other than 0700, anything else other than 0600), as "path 0644" with the
// path relative to root ("." for root itself), sorted and joined by ", ".
// Empty when all are.
inline QString notOwnerOnly(const QString &root)
{
    const QDir base(root);
    QStringList found;
    const auto check = [&](const QString &path) {
        struct stat st;
        const bool folder = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        const int mode = modeOf(path);
        if (mode != (folder ? 0700 : 0600))
            found << QStringLiteral("%1 %2").arg(base.relativeFilePath(path)).arg(mode, 4, 8, QLatin1Char('0'));
    };
    check(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        check(it.next());
    found.sort();
    return found.join(QStringLiteral(", "));
}

// Opens root and everything below it to all (folders 0755, files 0644), as
// an earlier version of the program left them; false when one cannot be.
inline bool openToAll(const QString &root)
{
    bool opened = true;
    const auto open = [&opened](const QString &path) {
        const bool folder = QFileInfo(path).isDir();
        opened = ::chmod(QFile::encodeName(path).constData(), folder ? 0755 : 0644) == 0 && opened;
    };
    open(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        open(it.next());
    return opened;
}

// Sets the process's umask for a scope (files made by children started in
// it too).
class Umask
{
public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_before;
};
