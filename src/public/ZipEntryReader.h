#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

class QIODevice;
struct zip;

// Reads single entries of a ZIP archive that comes from outside (an archive
// to import, a template the user may have replaced), through libzip. Names
// are taken exactly as stored, never cleaned up, so that a hostile name shows
// rather than hides. Data is read in steps and given up as soon as it passes
// the entry's stated size or the caller's cap: the sizes an archive states
// may lie, and a few megabytes can inflate to gigabytes. An entry whose data
// does not match its stated size and checksum is broken.
class ZipEntryReader
{
public:
    struct Entry
    {
        QByteArray name; // as stored
        bool isDir = false;
        bool isSymLink = false;
        bool isEncrypted = false;
        quint16 method = 0;
        quint32 crc = 0;
        qint64 compressedSize = 0;
        qint64 size = 0; // as stated
        quint64 index = 0;

        // A plain relative path that cannot leave the folder it is put in:
        // no link, no absolute name, no "..", "\\", ":" or NUL.
        bool isSafe() const;
    };
    enum class Read { Ok, Broken, TooLarge };

    explicit ZipEntryReader(const QString &path);
    // Reads an archive already open for reading; the device stays the caller's.
    explicit ZipEntryReader(QIODevice *device);
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader &) = delete;
    ZipEntryReader &operator=(const ZipEntryReader &) = delete;

    // False when the file is not a ZIP archive whose directory can be read.
    bool isValid() const { return m_zip != nullptr; }
    const QVector<Entry> &entries() const { return m_entries; }
    // The entries stored under this name (a folder's trailing "/" aside).
    QVector<Entry> entriesNamed(const QByteArray &name) const;

    // Writes the entry's data to `out`; TooLarge past `cap` bytes.
    Read extract(const Entry &entry, qint64 cap, QIODevice *out);
    Read read(const Entry &entry, qint64 cap, QByteArray *data);

private:
    void open(QIODevice *device);
    bool readDirectory();

    QFile m_file;
    QIODevice *m_device = &m_file;
    struct zip *m_zip = nullptr;
    QVector<Entry> m_entries;
};
