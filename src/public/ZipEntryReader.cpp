/*
 * Opens a ZIP archive through a libzip source built on a QIODevice, lists its entries and extracts
 * single entries with size and checksum checks. open() wraps the device in a DeviceSource whose
 * byte budget limits what libzip reads while parsing the directory. It then lifts the budget and
 * calls readDirectory(), which fills m_entries from each entry's stat and external attributes; any
 * failure leaves the reader invalid and empty. extract() streams an entry in chunks into a
 * caller's device, and read() does the same into a QByteArray that is cleared unless the result is
 * Ok.
 */
#include "ZipEntryReader.h"

#include <QBuffer>

#include <zip.h>
#include <zlib.h>

#include <limits>

namespace {

// While the archive is opened libzip reads only its end record and central
// directory: far less than this for 65535 entries with ordinary names. A
// directory beyond it is refused before libzip builds its entries, which
// take several times the directory's size in memory.
constexpr qint64 kMaxDirectoryBytes = 16 * 1024 * 1024 + 0x10000;
// No archive this program reads has more entries than a plain (not ZIP64)
// directory can list.
constexpr zip_int64_t kMaxEntries = 0xFFFF;
// Size of each zip_fread in extract(); one buffer of this size is reused for the whole entry.
constexpr int kChunk = 256 * 1024;

// Caps an unsigned libzip size at the largest qint64, so it never turns negative when converted.
qint64 clampedSize(zip_uint64_t size)
{
    return qint64(qMin<zip_uint64_t>(size, zip_uint64_t(std::numeric_limits<qint64>::max())));
}

// A libzip source reading a seekable QIODevice the reader does not own.
struct DeviceSource
{
    QIODevice *device;
    qint64 budget; // bytes it may still hand out; see kMaxDirectoryBytes
    zip_error_t error;
};

zip_int64_t failWith(DeviceSource *source, int code)
{
    zip_error_set(&source->error, code, 0);
    return -1;
}

// The callback libzip calls for every operation on the source, with state being the DeviceSource
// given at creation. It returns a byte count, or 0 on success, or -1 with source->error set.
zip_int64_t deviceSource(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *source = static_cast<DeviceSource *>(state);
    QIODevice *device = source->device;
    switch (command) {
    case ZIP_SOURCE_OPEN:
        return device->seek(0) ? 0 : failWith(source, ZIP_ER_SEEK);
    case ZIP_SOURCE_READ: {
        const qint64 wanted = clampedSize(length);
        // A request larger than what is left of the budget fails outright rather than returning a
        // short count, so reading a directory past kMaxDirectoryBytes makes zip_open_from_source
        // fail.
        if (wanted > source->budget)
            return failWith(source, ZIP_ER_INCONS);
        const qint64 got = device->read(static_cast<char *>(data), wanted);
        if (got < 0)
            return failWith(source, ZIP_ER_READ);
        source->budget -= got;
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        stat->size = zip_uint64_t(device->size());
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&source->error);
        delete source;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t at = zip_source_seek_compute_offset(zip_uint64_t(device->pos()), zip_uint64_t(device->size()),
                                                              data, length, &source->error);
        if (at < 0)
            return -1;
        return device->seek(at) ? 0 : failWith(source, ZIP_ER_SEEK);
    }
    case ZIP_SOURCE_TELL:
        return device->pos();
    case ZIP_SOURCE_SUPPORTS:
        // Declaring the source seekable lets libzip issue SEEK and TELL to reach the end record
        // and directory.
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
    default:
        return failWith(source, ZIP_ER_OPNOTSUPP);
    }
}

bool writeAll(QIODevice *out, const char *data, qint64 size)
{
    return out->write(data, size) == size;
}

} // namespace

bool ZipEntryReader::Entry::isSafe() const
{
    return !isSymLink && !name.isEmpty() && !name.startsWith('/') && !name.contains("..") && !name.contains('\\')
           && !name.contains(':') && !name.contains('\0');
}

ZipEntryReader::ZipEntryReader(const QString &path)
    : m_file(path)
{
    if (m_file.open(QIODevice::ReadOnly))
        open(&m_file);
}

ZipEntryReader::ZipEntryReader(QIODevice *device)
    : m_device(device)
{
    // A sequential device cannot serve SEEK, so it is never opened and the reader stays invalid.
    if (device->isReadable() && !device->isSequential())
        open(device);
}

ZipEntryReader::~ZipEntryReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

void ZipEntryReader::open(QIODevice *device)
{
    // The state starts with the directory budget. Once the source exists libzip owns it and frees
    // it through ZIP_SOURCE_FREE, so it is deleted by hand only when creation fails.
    auto *state = new DeviceSource{device, kMaxDirectoryBytes, {}};
    zip_error_init(&state->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_function_create(deviceSource, state, &error);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    } else if (!(m_zip = zip_open_from_source(source, ZIP_RDONLY, &error))) {
        zip_source_free(source); // frees the state too
    }
    zip_error_fini(&error);
    if (!m_zip)
        return;
    // Entry data is bounded by the callers' caps instead.
    state->budget = std::numeric_limits<qint64>::max();
    // A directory that cannot be read in full leaves no archive and no entries, so isValid() is
    // false and no partial list is kept.
    if (!readDirectory()) {
        zip_discard(m_zip);
        m_zip = nullptr;
        m_entries.clear();
    }
}

bool ZipEntryReader::readDirectory()
{
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count < 0 || count > kMaxEntries)
        return false;
    // Every field extract() checks must be known; one entry lacking any of them fails the whole
    // directory.
    constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD
                                    | ZIP_STAT_ENCRYPTION_METHOD;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (!name || zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0
            || (stat.valid & needed) != needed
            || zip_file_get_external_attributes(m_zip, zip_uint64_t(i), 0, &system, &attributes) != 0)
            return false;
        Entry entry;
        entry.index = zip_uint64_t(i);
        entry.name = QByteArray(name);
        entry.isEncrypted = stat.encryption_method != ZIP_EM_NONE;
        entry.method = stat.comp_method;
        entry.crc = stat.crc;
        entry.compressedSize = clampedSize(stat.comp_size);
        entry.size = clampedSize(stat.size);
        // Unix mode bits sit in the high 16 bits only when the host system is Unix; otherwise mode
        // is 0, and only a trailing "/" or the DOS bit 0x10 marks a folder. Example: Unix
        // attributes 0xA1FF0000 give mode 0xA1FF, a symlink.
        const quint32 mode = system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0;
        entry.isSymLink = (mode & 0xF000) == 0xA000;
        entry.isDir = entry.name.endsWith('/') || (mode & 0xF000) == 0x4000 || (attributes & 0x10);
        m_entries.append(entry);
    }
    return true;
}

QVector<ZipEntryReader::Entry> ZipEntryReader::entriesNamed(const QByteArray &name) const
{
    QVector<Entry> named;
    for (const Entry &entry : m_entries) {
        // Asking for "doc" matches both "doc" and "doc/", so a file and a folder of one name both
        // come back, as do duplicate names.
        if (entry.name == name || entry.name == name + '/')
            named.append(entry);
    }
    return named;
}

ZipEntryReader::Read ZipEntryReader::read(const Entry &entry, qint64 cap, QByteArray *data)
{
    data->clear();
    QBuffer buffer(data);
    buffer.open(QIODevice::WriteOnly);
    const Read result = extract(entry, cap, &buffer);
    buffer.close();
    if (result != Read::Ok)
        data->clear();
    return result;
}

ZipEntryReader::Read ZipEntryReader::extract(const Entry &entry, qint64 cap, QIODevice *out)
{
    if (!m_zip || entry.isDir || entry.isSymLink || entry.isEncrypted)
        return Read::Broken;
    if (entry.size > cap)
        return Read::TooLarge;
    const bool stored = entry.method == ZIP_CM_STORE;
    // Only store and deflate are read. A stored entry must state equal compressed and plain sizes,
    // since its bytes are copied as they are.
    if ((!stored && entry.method != ZIP_CM_DEFLATE) || (stored && entry.compressedSize != entry.size))
        return Read::Broken;
    zip_file_t *file = zip_fopen_index(m_zip, entry.index, 0);
    if (!file)
        return Read::Broken;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    uLong crc = crc32(0, nullptr, 0);
    Read result = Read::Broken;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
        if (got < 0)
            break;
        if (got == 0) {
            // End of data: the result is Ok only if both the byte count and the running CRC-32
            // match what the directory stated. A short entry is Broken even though its bytes were
            // already written to out.
            result = written == entry.size && crc == entry.crc ? Read::Ok : Read::Broken;
            break;
        }
        // More than the entry said it holds: a lie, stopped before it costs.
        if (written + got > entry.size || !writeAll(out, chunk.constData(), got))
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(got));
        written += got;
    }
    zip_fclose(file);
    return result;
}
