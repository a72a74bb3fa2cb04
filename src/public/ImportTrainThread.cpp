/*
 * Turns a training file into plain text. slot_import_file rejects empty arguments, non-files and
 * oversized files, then hands off by docType. A DOCX is read as a ZIP: its single
 * "word/document.xml" is inflated up to a limit and its w:t texts are joined. RTF and text files
 * are first read through CommonUtils::IsUTF8File. RTF then goes through a parser that is made on
 * the first RTF request and kept until the worker is destroyed. Each path ends in either emit or
 * fail.
 */
#include "ImportTrainThread.h"

#include "CommonUtils.h"
#include "public/RtfParser.h"
#include "public/ZipEntryReader.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QXmlStreamReader>

#include <string>

// Imported training texts at debug level; off unless asked for, the texts
// may be long and private.
Q_LOGGING_CATEGORY(lcTrainText, "varnexa.train.text", QtInfoMsg)

namespace {

const QByteArray kDocumentEntry = QByteArrayLiteral("word/document.xml");
// Only "t" elements in this namespace count, so a "t" element from any other namespace in the part
// adds no text.
const QString kWordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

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
    // A part cut off mid-element ends with an error, so truncated XML is refused too, not taken as
    // partial text.
    return !reader.hasError();
}

bool readFileText(const QString &path, std::string &content)
{
    // A false return from IsUTF8File is all the callers see; both report it as an invalid file.
    return CommonUtils::IsUTF8File(QFile::encodeName(path).constData(), content);
}

} // namespace

ImportTrainThread::ImportTrainThread(QObject *parent)
    : QObject(parent)
{
}

ImportTrainThread::~ImportTrainThread()
{
    // m_RtfParser stays null unless an RTF was imported; deleting null does nothing.
    delete m_RtfParser;
}

void ImportTrainThread::slot_import_file(QString docType, QString srcPath)
{
    if (docType.isEmpty() || srcPath.isEmpty())
        return fail(QStringLiteral("参数错误或路径为空！"));
    const QFileInfo info(srcPath);
    if (!info.isFile())
        return fail(QStringLiteral("无效的文件！"));
    // The test is >=, so a file of exactly 52428800 bytes (50 MiB) is already refused.
    if (info.size() >= kMaxFileSize)
        return fail(QStringLiteral("文件过大，文件应小于50M！"));
    // Any other value, "DOCX" included, gets the parameter error.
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
    ZipEntryReader zip(&docx);
    const QVector<ZipEntryReader::Entry> named = zip.entriesNamed(kDocumentEntry);
    // A missing part, the same name twice or a folder under that name all count as not a Word
    // file.
    if (!zip.isValid() || named.size() != 1 || named.first().isDir)
        return WordRead::Invalid;
    QByteArray xml;
    const ZipEntryReader::Read read = zip.read(named.first(), kMaxDocumentXmlSize, &xml);
    // Size gets its own result so the user sees "too large", not "invalid".
    if (read == ZipEntryReader::Read::TooLarge)
        return WordRead::TooLarge;
    if (read != ZipEntryReader::Read::Ok || xml.isEmpty() || !wordText(xml, text))
        return WordRead::Invalid;
    return WordRead::Ok;
}

void ImportTrainThread::importDocx(const QString &srcPath)
{
    QFile file(srcPath);
    QString text;
    // A file that cannot be opened is reported like a damaged one.
    const WordRead read = file.open(QIODevice::ReadOnly) ? wordDocumentText(file, text) : WordRead::Invalid;
    if (read == WordRead::TooLarge)
        return fail(QStringLiteral("Word文件内容过大！"));
    if (read != WordRead::Ok)
        return fail(QStringLiteral("无效的Word文件！"));
    emit signal_import_result(TOLV_SUCCESS, text);
}

void ImportTrainThread::importRtf(const QString &srcPath)
{
    // Made on the worker's own thread and reused by every later RTF import.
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
    // Only CSV text is passed through GBK2UTF8; a .txt file is emitted as read.
    emit signal_import_result(TOLV_SUCCESS, csv ? CommonUtils::GBK2UTF8(text) : text);
}

void ImportTrainThread::fail(const QString &message)
{
    emit signal_import_result(TOLV_FAILED, message);
}
