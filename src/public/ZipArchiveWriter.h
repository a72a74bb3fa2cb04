#pragma once

#include <QString>

struct zip;

// Writes a ZIP archive through libzip. File entries are read from disk only
// when the archive is written, a chunk at a time, so a long recording never
// sits in memory. Nothing appears at the target until commit() has written
// the whole archive beside it; it then takes the target's place in one step
// (keeping the permissions of a file it replaces), so a failed write leaves
// an existing file as it was.
class ZipArchiveWriter
{
public:
    enum class Method { Store, Deflate };

    explicit ZipArchiveWriter(const QString &path);
    // Discards an archive that was not committed.
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter &) = delete;
    ZipArchiveWriter &operator=(const ZipArchiveWriter &) = delete;

    // A folder entry; the name gets a trailing "/".
    bool addDirectory(const QString &name);
    // The file at sourcePath, stored under name.
    bool addFile(const QString &name, const QString &sourcePath, Method method);
    // Writes the archive. False when the target could not be opened, an
    // entry could not be added or read, nothing was added, or writing failed.
    bool commit();

private:
    bool added(long long index, quint32 attributes);

    struct zip *m_zip = nullptr;
    bool m_failed = false;
    int m_entries = 0;
};
