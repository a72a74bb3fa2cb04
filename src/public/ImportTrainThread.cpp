#include "ImportTrainThread.h"

#include "CommonUtils.h"
#include "public/RtfParser.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QXmlStreamReader>

#include <zlib.h>

#include <string>

// Imported training texts at debug level; off unless asked for, the texts
// may be long and private.
Q_LOGGING_CATEGORY(lcTrainText, "varnexa.train.text", QtInfoMsg)

namespace {

const QString kDocumentEntry = QStringLiteral("word/document.xml");
const QString kWordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

quint32 le16(const QByteArray &b, qint64 at)
{
    return quint32(uchar(b.at(int(at)))) | quint32(uchar(b.at(int(at + 1)))) << 8;
}

quint32 le32(const QByteArray &b, qint64 at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

enum class EntryRead { Ok, Invalid, TooLarge };

struct ZipEntry
{
    quint32 method = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 localHeader = 0;
};

// Finds `name` in the archive's central directory.
EntryRead findZipEntry(QIODevice &file, const QString &name, ZipEntry &entry)
{
    constexpr qint64 kEndRecord = 22;
    const qint64 fileSize = file.size();
    const qint64 tailSize = qMin<qint64>(fileSize, kEndRecord + 0xFFFF); // the record and its comment
    if (tailSize < kEndRecord || !file.seek(fileSize - tailSize))
        return EntryRead::Invalid;
    const QByteArray tail = file.read(tailSize);
    const int end = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + kEndRecord > tail.size())
        return EntryRead::Invalid;
    const qint64 dirSize = le32(tail, end + 12);
    const qint64 dirOffset = le32(tail, end + 16);
    if (dirOffset + dirSize > fileSize || !file.seek(dirOffset))
        return EntryRead::Invalid;
    const QByteArray dir = file.read(dirSize);
    if (dir.size() != dirSize)
        return EntryRead::Invalid;
    const QByteArray wanted = name.toUtf8();
    for (qint64 p = 0; p + 46 <= dir.size();) {
        if (le32(dir, p) != 0x02014b50)
            return EntryRead::Invalid;
        const qint64 nameLength = le16(dir, p + 28);
        if (p + 46 + nameLength > dir.size())
            return EntryRead::Invalid;
        if (dir.mid(int(p + 46), int(nameLength)) == wanted) {
            entry.method = le16(dir, p + 10);
            entry.compressedSize = le32(dir, p + 20);
            entry.size = le32(dir, p + 24);
            entry.localHeader = le32(dir, p + 42);
            return EntryRead::Ok;
        }
        p += 46 + nameLength + le16(dir, p + 30) + le16(dir, p + 32);
    }
    return EntryRead::Invalid;
}

// Inflates `compressedSize` bytes from the file's position in steps, giving
// up as soon as the output would pass `limit`: the sizes an archive declares
// may lie, and a few megabytes can inflate to gigabytes.
EntryRead inflateCapped(QIODevice &file, qint64 compressedSize, qint64 limit, QByteArray &data)
{
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return EntryRead::Invalid;
    QByteArray in;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 left = compressedSize;
    EntryRead result = EntryRead::Invalid;
    for (;;) {
        if (stream.avail_in == 0) {
            in = file.read(qMin<qint64>(left, 64 * 1024));
            if (in.isEmpty())
                break; // the data ends before the stream does
            left -= in.size();
            stream.next_in = reinterpret_cast<Bytef *>(in.data());
            stream.avail_in = uInt(in.size());
        }
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qint64 produced = chunk.size() - qint64(stream.avail_out);
        if (data.size() + produced > limit) {
            result = EntryRead::TooLarge;
            break;
        }
        data.append(chunk.constData(), int(produced));
        if (status == Z_STREAM_END) {
            result = EntryRead::Ok;
            break;
        }
    }
    inflateEnd(&stream);
    if (result != EntryRead::Ok)
        data.clear();
    return result;
}

// Reads one stored or deflated entry whole, at most `limit` bytes of it.
EntryRead readZipEntry(QIODevice &file, const QString &name, qint64 limit, QByteArray &data)
{
    ZipEntry entry;
    const EntryRead found = findZipEntry(file, name, entry);
    if (found != EntryRead::Ok)
        return found;
    if (entry.size > limit)
        return EntryRead::TooLarge;
    if (!file.seek(entry.localHeader))
        return EntryRead::Invalid;
    const QByteArray local = file.read(30);
    if (local.size() != 30 || le32(local, 0) != 0x04034b50)
        return EntryRead::Invalid;
    const qint64 dataStart = entry.localHeader + 30 + le16(local, 26) + le16(local, 28);
    if (dataStart + entry.compressedSize > file.size() || !file.seek(dataStart))
        return EntryRead::Invalid;
    if (entry.method == 8)
        return inflateCapped(file, entry.compressedSize, limit, data);
    if (entry.method != 0)
        return EntryRead::Invalid;
    if (entry.compressedSize > limit)
        return EntryRead::TooLarge;
    data = file.read(entry.compressedSize);
    return data.size() == entry.compressedSize ? EntryRead::Ok : EntryRead::Invalid;
}

// The text of every w:t element of a Word document part, entities decoded,
// joined with nothing between. False for malformed XML or one with a DTD
// (Word never writes one; entity definitions have no business here).
bool wordText(const QByteArray &xml, QString &text)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::DTD)
            return false;
        if (reader.isStartElement() && reader.name() == QLatin1String("t")
            && reader.namespaceUri() == kWordNamespace)
            text += reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return !reader.hasError();
}

bool readFileText(const QString &path, std::string &content)
{
    return CommonUtils::IsUTF8File(QFile::encodeName(path).constData(), content);
}

} // namespace

ImportTrainThread::ImportTrainThread(QObject *parent)
    : QObject(parent)
{
}

ImportTrainThread::~ImportTrainThread()
{
    delete m_RtfParser;
}

void ImportTrainThread::slot_import_file(QString docType, QString srcPath)
{
    if (docType.isEmpty() || srcPath.isEmpty())
        return fail(QStringLiteral("参数错误或路径为空！"));
    const QFileInfo info(srcPath);
    if (!info.isFile())
        return fail(QStringLiteral("无效的文件！"));
    if (info.size() >= kMaxFileSize)
        return fail(QStringLiteral("文件过大，文件应小于50M！"));
    if (docType == QLatin1String("docx"))
        importDocx(srcPath);
    else if (docType == QLatin1String("rtf"))
        importRtf(srcPath);
    else if (docType == QLatin1String("csv"))
        importText(srcPath, true);
    else if (docType == QLatin1String("txt"))
        importText(srcPath, false);
    else
        fail(QStringLiteral("参数错误或路径为空！"));
}

ImportTrainThread::WordRead ImportTrainThread::wordDocumentText(QIODevice &docx, QString &text)
{
    QByteArray xml;
    const EntryRead read = readZipEntry(docx, kDocumentEntry, kMaxDocumentXmlSize, xml);
    if (read == EntryRead::TooLarge)
        return WordRead::TooLarge;
    if (read != EntryRead::Ok || xml.isEmpty() || !wordText(xml, text))
        return WordRead::Invalid;
    return WordRead::Ok;
}

void ImportTrainThread::importDocx(const QString &srcPath)
{
    QFile file(srcPath);
    QString text;
    const WordRead read = file.open(QIODevice::ReadOnly) ? wordDocumentText(file, text) : WordRead::Invalid;
    if (read == WordRead::TooLarge)
        return fail(QStringLiteral("Word文件内容过大！"));
    if (read != WordRead::Ok)
        return fail(QStringLiteral("无效的Word文件！"));
    emit signal_import_result(TOLV_SUCCESS, text);
}

void ImportTrainThread::importRtf(const QString &srcPath)
{
    if (!m_RtfParser)
        m_RtfParser = new RtfParser;
    std::string content;
    if (!readFileText(srcPath, content))
        return fail(QStringLiteral("无效的文件！"));
    QString text;
    if (!m_RtfParser->RtfToText(QString::fromStdString(content), text))
        return fail(QStringLiteral("无效的RTF文件！"));
    qCDebug(lcTrainText) << "outContent:" << text;
    emit signal_import_result(TOLV_SUCCESS, text);
}

void ImportTrainThread::importText(const QString &srcPath, bool csv)
{
    std::string content;
    if (!readFileText(srcPath, content))
        return fail(QStringLiteral("无效的文件！"));
    // The file as it stands, separators and line breaks included.
    const QString text = QString::fromStdString(content);
    emit signal_import_result(TOLV_SUCCESS, csv ? CommonUtils::GBK2UTF8(text) : text);
}

void ImportTrainThread::fail(const QString &message)
{
    emit signal_import_result(TOLV_FAILED, message);
}
