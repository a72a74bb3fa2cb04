#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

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
