// libFuzzer target: the training import's Word text reader. An input that
// starts like an archive ("PK") is read as the Word file itself (central
// directory, local header, inflation under its cap, then the XML); any other
// input is taken as the document part and read from a stored archive built
// around it, so that the XML side gets its share of the run.
#include "public/ImportTrainThread.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

#include <zlib.h>

namespace {

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The fields local header and directory record share: flags, method
// (stored), time and date, CRC, both sizes and the name's length. The CRC
// is the data's own: the reader refuses an entry whose data does not match.
void putEntryFields(QByteArray &out, quint32 crc, quint32 size, quint16 nameLength)
{
    put32(out, 0);
    put32(out, 0);
    put32(out, crc);
    put32(out, size);
    put32(out, size);
    put16(out, nameLength);
}

// One stored entry "word/document.xml".
QByteArray storedDocx(const QByteArray &xml)
{
    const QByteArray name = "word/document.xml";
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(xml.constData()), uInt(xml.size())));
    QByteArray zip;
    put32(zip, 0x04034b50);
    put16(zip, 20);
    putEntryFields(zip, crc, quint32(xml.size()), quint16(name.size()));
    put16(zip, 0);
    zip += name + xml;
    const quint32 directory = quint32(zip.size());
    put32(zip, 0x02014b50);
    put32(zip, 20 | 20 << 16); // made by, needed
    putEntryFields(zip, crc, quint32(xml.size()), quint16(name.size()));
    put32(zip, 0); // extra and comment lengths
    put32(zip, 0); // disk, internal attributes
    put32(zip, 0); // external attributes
    put32(zip, 0); // local header offset
    zip += name;
    const quint32 directorySize = quint32(zip.size()) - directory;
    put32(zip, 0x06054b50);
    put32(zip, 0);
    put32(zip, 1 | 1 << 16); // entries on this disk, in all
    put32(zip, directorySize);
    put32(zip, directory);
    put16(zip, 0);
    return zip;
}

} // namespace

// The reader's log lines would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QByteArray bytes = input.startsWith("PK") ? input : storedDocx(input);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QString text;
    ImportTrainThread::wordDocumentText(device, text);
    return 0;
}
