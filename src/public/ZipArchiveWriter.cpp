#include "ZipArchiveWriter.h"

#include <QFile>

#include <zip.h>

namespace {

// Plain files and folders of a Unix host, as earlier archives and documents
// of this program were written; "0x10" is the DOS folder flag.
constexpr quint32 kFileMode = 0100644;
constexpr quint32 kFolderMode = 040755;
constexpr quint32 kDosFolder = 0x10;
// zlib's default level: what documents were always packed with, and far
// quicker than libzip's own default of the best compression.
constexpr zip_uint32_t kDeflateLevel = 6;

} // namespace

ZipArchiveWriter::ZipArchiveWriter(const QString &path)
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    m_failed = !m_zip;
}

ZipArchiveWriter::~ZipArchiveWriter()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchiveWriter::addDirectory(const QString &name)
{
    if (m_failed)
        return false;
    const zip_int64_t index = zip_dir_add(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    return added(index, (kFolderMode << 16) | kDosFolder);
}

bool ZipArchiveWriter::addFile(const QString &name, const QString &sourcePath, Method method)
{
    if (m_failed)
        return false;
    zip_source_t *source = zip_source_file(m_zip, QFile::encodeName(sourcePath).constData(), 0, -1);
    zip_int64_t index = -1;
    if (source && (index = zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8)) < 0)
        zip_source_free(source);
    if (!added(index, kFileMode << 16))
        return false;
    const bool store = method == Method::Store;
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 store ? 0 : kDeflateLevel)
        != 0)
        m_failed = true;
    return !m_failed;
}

bool ZipArchiveWriter::added(long long index, quint32 attributes)
{
    if (index < 0
        || zip_file_set_external_attributes(m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, attributes) != 0)
        m_failed = true;
    else
        ++m_entries;
    return !m_failed;
}

bool ZipArchiveWriter::commit()
{
    if (!m_zip)
        return false;
    // libzip writes an archive without entries by removing the target.
    const bool written = !m_failed && m_entries > 0 && zip_close(m_zip) == 0;
    if (!written)
        zip_discard(m_zip);
    m_zip = nullptr;
    m_failed = true;
    return written;
}
