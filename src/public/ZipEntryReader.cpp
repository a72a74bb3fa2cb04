#include "ZipEntryReader.h"

#include <QBuffer>

#include <zlib.h>

namespace {

constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kDirHeaderSize = 46;
// Far above what 65535 entries with ordinary names take.
constexpr qint64 kMaxDirectorySize = 16 * 1024 * 1024;
constexpr int kChunk = 256 * 1024;

quint32 le16(const char *p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8;
}

quint32 le32(const char *p)
{
    return le16(p) | le16(p + 2) << 16;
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
    m_valid = m_file.open(QIODevice::ReadOnly) && readDirectory();
}

ZipEntryReader::ZipEntryReader(QIODevice *device)
    : m_device(device)
{
    m_valid = device->isReadable() && !device->isSequential() && readDirectory();
}

bool ZipEntryReader::readDirectory()
{
    const qint64 fileSize = m_device->size();
    // The end record with at most a full comment after it.
    const qint64 tailSize = qMin<qint64>(fileSize, kEndRecordSize + 0xFFFF);
    if (tailSize < kEndRecordSize || !m_device->seek(fileSize - tailSize))
        return false;
    const QByteArray tail = m_device->read(tailSize);
    const int end = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + kEndRecordSize > tail.size())
        return false;
    const char *record = tail.constData() + end;
    const quint32 count = le16(record + 10);
    const qint64 dirSize = le32(record + 12);
    const qint64 dirOffset = le32(record + 16);
    if (dirSize > kMaxDirectorySize || dirOffset + dirSize > fileSize || !m_device->seek(dirOffset))
        return false;
    const QByteArray dir = m_device->read(dirSize);
    if (dir.size() != dirSize)
        return false;
    const char *p = dir.constData();
    qint64 at = 0;
    for (quint32 i = 0; i < count; ++i) {
        if (at + kDirHeaderSize > dir.size() || le32(p + at) != 0x02014b50)
            return false;
        const qint64 nameLength = le16(p + at + 28);
        const qint64 next = at + kDirHeaderSize + nameLength + le16(p + at + 30) + le16(p + at + 32);
        if (next > dir.size())
            return false;
        Entry entry;
        entry.name = dir.mid(int(at + kDirHeaderSize), int(nameLength));
        entry.isEncrypted = le16(p + at + 8) & 1;
        entry.method = quint16(le16(p + at + 10));
        entry.crc = le32(p + at + 16);
        entry.compressedSize = le32(p + at + 20);
        entry.size = le32(p + at + 24);
        entry.localHeader = le32(p + at + 42);
        const quint32 attributes = le32(p + at + 38);
        const bool unixHost = (le16(p + at + 4) >> 8) == 3;
        const quint32 mode = unixHost ? attributes >> 16 : 0;
        entry.isSymLink = (mode & 0xF000) == 0xA000;
        entry.isDir = entry.name.endsWith('/') || (mode & 0xF000) == 0x4000 || (attributes & 0x10);
        m_entries.append(entry);
        at = next;
    }
    return true;
}

QVector<ZipEntryReader::Entry> ZipEntryReader::entriesNamed(const QByteArray &name) const
{
    QVector<Entry> named;
    for (const Entry &entry : m_entries) {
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
    if (!m_valid || entry.isDir || entry.isSymLink || entry.isEncrypted)
        return Read::Broken;
    if (entry.size > cap)
        return Read::TooLarge;
    if (!m_device->seek(entry.localHeader))
        return Read::Broken;
    const QByteArray local = m_device->read(kLocalHeaderSize);
    if (local.size() != kLocalHeaderSize || le32(local.constData()) != 0x04034b50)
        return Read::Broken;
    const qint64 dataStart =
        entry.localHeader + kLocalHeaderSize + le16(local.constData() + 26) + le16(local.constData() + 28);
    if (dataStart + entry.compressedSize > m_device->size() || !m_device->seek(dataStart))
        return Read::Broken;
    if (entry.method == 0)
        return copyStored(entry, out);
    if (entry.method == 8)
        return inflateTo(entry, out);
    return Read::Broken;
}

ZipEntryReader::Read ZipEntryReader::copyStored(const Entry &entry, QIODevice *out)
{
    if (entry.compressedSize != entry.size)
        return Read::Broken;
    uLong crc = crc32(0, nullptr, 0);
    for (qint64 left = entry.size; left > 0;) {
        const QByteArray chunk = m_device->read(qMin<qint64>(left, kChunk));
        if (chunk.isEmpty() || !writeAll(out, chunk.constData(), chunk.size()))
            return Read::Broken;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
        left -= chunk.size();
    }
    return crc == entry.crc ? Read::Ok : Read::Broken;
}

ZipEntryReader::Read ZipEntryReader::inflateTo(const Entry &entry, QIODevice *out)
{
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return Read::Broken;
    QByteArray in;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qint64 left = entry.compressedSize;
    qint64 written = 0;
    uLong crc = crc32(0, nullptr, 0);
    Read result = Read::Broken;
    // A full output buffer may leave output pending inside zlib: drain it
    // before asking for more input.
    bool needInput = true;
    for (;;) {
        if (stream.avail_in == 0 && needInput) {
            in = m_device->read(qMin<qint64>(left, kChunk));
            if (in.isEmpty())
                break; // the data ends before the stream does
            left -= in.size();
            stream.next_in = reinterpret_cast<Bytef *>(in.data());
            stream.avail_in = uInt(in.size());
        }
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            break;
        const qint64 produced = chunk.size() - qint64(stream.avail_out);
        // More than the entry said it holds: a lie, stopped before it costs.
        if (written + produced > entry.size || !writeAll(out, chunk.constData(), produced))
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(produced));
        written += produced;
        if (status == Z_STREAM_END) {
            result = written == entry.size && crc == entry.crc ? Read::Ok : Read::Broken;
            break;
        }
        needInput = stream.avail_out != 0;
    }
    inflateEnd(&stream);
    return result;
}
