#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <zip.h>

// Archives made and read by the tests straight through libzip, apart from
// the program's own reader and writer.

// An entry of an archive built by a test: a file, a link (bytes are its
// target) or a folder (bytes ignored). Names are stored exactly as given.
struct ZipCraftEntry
{
    enum Kind { File, Link, Folder } kind;
    QString name;
    QByteArray bytes;
};

// Writes the entries in order, files deflated. False when libzip refuses.
inline bool writeZip(const QString &path, const QList<ZipCraftEntry> &entries)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipCraftEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index = -1;
        if (e.kind == ZipCraftEntry::Folder) {
            index = zip_dir_add(zip, name.constData(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t *source = zip_source_buffer(zip, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
            index = source ? zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_RAW) : -1;
            if (source && index < 0)
                zip_source_free(source);
        }
        const zip_uint32_t mode = e.kind == ZipCraftEntry::Link ? 0120777 : e.kind == ZipCraftEntry::Folder ? 040755 : 0100644;
        ok = ok && index >= 0
             && zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16) == 0
             && zip_set_file_compression(zip, zip_uint64_t(index),
                                         e.kind == ZipCraftEntry::File ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) == 0;
    }
    // libzip writes nothing for an archive without entries: an empty one is
    // its end record alone.
    if (ok && entries.isEmpty()) {
        zip_discard(zip);
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) == 22;
    }
    if (!ok || zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

// The archive's bytes, as writeZip() writes them.
inline QByteArray zipBytes(const QList<ZipCraftEntry> &entries)
{
    QTemporaryFile file;
    if (!file.open() || !writeZip(file.fileName(), entries))
        return QByteArray();
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

// What a test reads back of one entry: its data and how it is stored.
struct ZipCraftRead
{
    bool found = false;
    QByteArray bytes;
    int method = -1; // ZIP_CM_STORE, ZIP_CM_DEFLATE, ...
    quint32 mode = 0; // Unix mode from the external attributes
};

// The names in the archive's directory, in its order, exactly as stored.
inline QStringList zipEntryNames(const QString &path)
{
    QStringList names;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return {QStringLiteral("<not a zip>")};
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW));
    zip_discard(zip);
    return names;
}

inline ZipCraftRead zipEntry(const QString &path, const QString &name)
{
    ZipCraftRead read;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return read;
    const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    zip_stat_t stat;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_t *file = index < 0 ? nullptr : zip_fopen_index(zip, zip_uint64_t(index), 0);
    if (file && zip_stat_index(zip, zip_uint64_t(index), 0, &stat) == 0
        && zip_file_get_external_attributes(zip, zip_uint64_t(index), 0, &system, &attributes) == 0) {
        QByteArray bytes(int(stat.size), Qt::Uninitialized);
        if (zip_fread(file, bytes.data(), zip_uint64_t(bytes.size())) == bytes.size()) {
            read = {true, bytes, stat.comp_method, system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0};
        }
    }
    if (file)
        zip_fclose(file);
    zip_discard(zip);
    return read;
}

inline QByteArray zipEntryData(const QString &path, const QString &name)
{
    const ZipCraftRead read = zipEntry(path, name);
    return read.found ? read.bytes : QByteArray("<missing>");
}

// Makes every central directory record of the named entry state `size` as
// its unpacked size, as a crafted archive can; the data stays as it was.
inline bool claimZipEntrySize(const QString &path, const QByteArray &name, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray zip = file.readAll();
    for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const int nameLength = quint8(zip[at + 28]) | quint8(zip[at + 29]) << 8;
        if (zip.mid(at + 46, nameLength) != name)
            continue;
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = char(size >> (8 * i));
    }
    return file.seek(0) && file.write(zip) == zip.size();
}
