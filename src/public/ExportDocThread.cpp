#include "ExportDocThread.h"

#include "CommonUtils.h"
#include "public/OwnerOnlyFile.h"
#include "public/ZipArchiveWriter.h"
#include "public/ZipEntryReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>

// Transcripts are meeting content: logged only when asked for.
Q_LOGGING_CATEGORY(lcExportText, "varnexa.export.text", QtInfoMsg)

namespace {

// A template is a few kilobytes; these bounds only keep a hostile file from
// exhausting memory or disk.
constexpr qint64 kMaxTemplateSize = 64 * 1024 * 1024;
constexpr qint64 kMaxEntrySize = 64 * 1024 * 1024;
constexpr qint64 kMaxUnpackedSize = 256 * 1024 * 1024;

const char kDocumentPart[] = "word/document.xml";

// Closes the placeholder's text, run and paragraph and opens a paragraph of
// its own in 宋体, whose text the rest of the template's run closes.
const char kBreakMarkup[] =
    "</w:t></w:r></w:p><w:p><w:r><w:rPr><w:rFonts w:hint=\"eastAsia\" w:ascii=\"宋体\" "
    "w:hAnsi=\"宋体\" w:eastAsia=\"宋体\" w:cs=\"宋体\"/><w:lang w:val=\"en-US\" "
    "w:eastAsia=\"zh-CN\"/></w:rPr><w:t>";

QString uiText(const char *text) { return QString::fromUtf8(text); }

QString stagingFolder() { return CommonUtils::getCurrentPath() + QStringLiteral("/data/doctemp/"); }

// ---- text -----------------------------------------------------------------

struct NamedEntity {
    const char *name;
    char32_t code;
};

// The entities an editor or the server may leave in a sentence.
const NamedEntity kEntities[] = {
    {"nbsp", U' '},     {"amp", U'&'},      {"lt", U'<'},       {"gt", U'>'},
    {"quot", U'"'},     {"apos", U'\''},    {"hellip", U'…'},   {"mdash", U'—'},
    {"ndash", U'–'},    {"lsquo", U'‘'},    {"rsquo", U'’'},    {"ldquo", U'“'},
    {"rdquo", U'”'},    {"middot", U'·'},   {"bull", U'•'},     {"copy", U'©'},
    {"reg", U'®'},      {"trade", U'™'},    {"times", U'×'},    {"divide", U'÷'},
    {"deg", U'°'},      {"plusmn", U'±'},   {"yen", U'¥'},      {"euro", U'€'},
    {"laquo", U'«'},    {"raquo", U'»'},    {"ensp", U'\u2002'}, {"emsp", U'\u2003'},
    {"thinsp", U'\u2009'}, {"zwsp", U'\u200B'},
};

bool decodeEntity(const QStringRef &body, QString *out)
{
    if (body.startsWith(QLatin1Char('#'))) {
        const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
        bool ok = false;
        const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code > 0x10FFFF)
            return false;
        // A reference to a character XML forbids stands for nothing.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
            out->clear();
            return true;
        }
        const char32_t ucs4 = code;
        *out = QString::fromUcs4(&ucs4, 1);
        return true;
    }
    for (const NamedEntity &entity : kEntities) {
        if (body == QLatin1String(entity.name)) {
            *out = QString::fromUcs4(&entity.code, 1);
            return true;
        }
    }
    return false;
}

// The longest entity read, "&" to ";" included: longer runs are text.
constexpr int kMaxEntityLength = 13;

// Where the ";" closing an entity that starts at `amp` stands, or -1: only
// the few characters an entity may span are looked at, so a sentence full of
// "&" is read in one pass.
int entityEnd(const QString &html, int amp)
{
    const int last = qMin(html.size(), amp + kMaxEntityLength);
    for (int i = amp + 1; i < last; ++i) {
        if (html.at(i) == QLatin1Char(';'))
            return i;
    }
    return -1;
}

// Sentence HTML reduced to its text: tags dropped, entities decoded.
// A "<" that opens no tag and an unknown entity stay as typed.
QString htmlToText(const QString &html)
{
    QString out;
    out.reserve(html.size());
    // The first ">" at or after the scan, found once for every "<" before it,
    // so a sentence of unclosed tags is not searched to its end again and again.
    int close = -1;
    for (int i = 0; i < html.size();) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<') && i + 1 < html.size()) {
            const QChar next = html.at(i + 1);
            if (close != html.size() && close <= i) {
                close = html.indexOf(QLatin1Char('>'), i + 1);
                if (close < 0)
                    close = html.size();
            }
            if (close < html.size() && (next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!')
                                        || next == QLatin1Char('?'))) {
                i = close + 1;
                continue;
            }
        } else if (c == QLatin1Char('&')) {
            const int semi = entityEnd(html, i);
            QString decoded;
            if (semi > i + 1 && decodeEntity(html.midRef(i + 1, semi - i - 1), &decoded)) {
                out += decoded;
                i = semi + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Text as XML character data: markup characters escaped, characters that
// XML forbids (controls, lone surrogates, U+FFFE/FFFF) left out, since any
// of them makes the whole document unreadable.
QByteArray xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate() || (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE
                   || u == 0xFFFF) {
            continue;
        } else if (c == QLatin1Char('&')) {
            out += QLatin1String("&amp;");
        } else if (c == QLatin1Char('<')) {
            out += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// One sentence as document text: every "<br>" starts a new paragraph.
QByteArray sentenceParagraphs(const QString &html)
{
    QByteArray out;
    const QStringList lines = html.split(QStringLiteral("<br>"));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += kBreakMarkup;
        out += xmlText(htmlToText(lines.at(i)));
    }
    return out;
}

// The record's Base64 field decoded; empty when it is missing or not Base64.
QByteArray decodedField(const QJsonObject &record, const QString &key)
{
    const auto decoded = QByteArray::fromBase64Encoding(record.value(key).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

QJsonArray jsonArray(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).array();
}

QString textField(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// ---- placeholders -------------------------------------------------------------

enum class ValueKind { Text, Date, Summary, Transcript };

struct Fill {
    const char *placeholder;
    const char *field;
    ValueKind kind;
};

const Fill kMeetingFills[] = {
    {"{{会议名称}}", "TaskName", ValueKind::Text},    {"{{主讲人}}", "Speaker", ValueKind::Text},
    {"{{参会人}}", "CanHuiRen", ValueKind::Text},     {"{{会议地址}}", "Address", ValueKind::Text},
    {"{{会议日期}}", "TaskDate", ValueKind::Date},    {"{{会议摘要}}", "ZhaiYao", ValueKind::Summary},
    {"{{会议内容}}", "Content", ValueKind::Transcript},
};

const Fill kVoiceFastFills[] = {
    {"{{标题}}", "TaskName", ValueKind::Text},
    {"{{内容}}", "Content", ValueKind::Transcript},
};

const Fill kPlanFills[] = {
    {"{{会议名称}}", "ConferencePlan_Name", ValueKind::Text},
    {"{{会议主题}}", "ConferencePlan_Topic", ValueKind::Text},
    {"{{会议规模}}", "ConferencePlan_Guimo", ValueKind::Text},
    {"{{会议会期}}", "ConferencePlan_Huiqi", ValueKind::Text},
    {"{{主办方}}", "ConferencePlan_Zhubanfang", ValueKind::Text},
    {"{{出席人员}}", "ConferencePlan_Chuxiren", ValueKind::Text},
    {"{{会场布置}}", "ConferencePlan_Buzhi", ValueKind::Text},
    {"{{会议议程}}", "ConferencePlan_YiCheng", ValueKind::Text},
    {"{{联系人}}", "ConferencePlan_Contact", ValueKind::Text},
    {"{{联系电话}}", "ConferencePlan_Telephone", ValueKind::Text},
};

QByteArray fillValue(const QJsonObject &record, const Fill &fill)
{
    const QString field = QLatin1String(fill.field);
    switch (fill.kind) {
    case ValueKind::Text:
        return xmlText(textField(record, field));
    case ValueKind::Date:
        return xmlText(CommonUtils::convertUtcTime(CommonUtils::jsonToInt(record.value(field))));
    case ValueKind::Summary:
        return ExportDocThread::summaryText(record);
    case ValueKind::Transcript:
        return ExportDocThread::transcriptText(record);
    }
    return QByteArray();
}

template <size_t N>
void fillAll(QByteArray &part, const QJsonObject &record, const Fill (&fills)[N])
{
    for (const Fill &fill : fills)
        part.replace(QByteArray(fill.placeholder), fillValue(record, fill));
}

void fillDocument(QByteArray &part, const QString &docType, const QJsonObject &record)
{
    if (docType == QLatin1String("realtimeconf") || docType == QLatin1String("offlineconf"))
        fillAll(part, record, kMeetingFills);
    else if (docType == QLatin1String("voicefast"))
        fillAll(part, record, kVoiceFastFills);
    else if (docType == QLatin1String("confplan"))
        fillAll(part, record, kPlanFills);
}

} // namespace

ExportDocThread::ExportDocThread(QObject *parent) : QObject(parent) {}

// Both members are null between exports.
ExportDocThread::~ExportDocThread() = default;

QByteArray ExportDocThread::transcriptText(const QJsonObject &record)
{
    QByteArray text;
    for (const QJsonValue &sentence : jsonArray(decodedField(record, QStringLiteral("Content"))))
        text += sentenceParagraphs(textField(sentence.toObject(), QStringLiteral("content")));
    return text;
}

QByteArray ExportDocThread::summaryText(const QJsonObject &record)
{
    QVector<QPair<int, QString>> sentences;
    for (const QJsonValue &value : jsonArray(decodedField(record, QStringLiteral("ZhaiYao")))) {
        const QJsonObject sentence = value.toObject();
        sentences.append({CommonUtils::jsonToInt(sentence.value(QStringLiteral("index")), true),
                          textField(sentence, QStringLiteral("content"))});
    }
    std::stable_sort(sentences.begin(), sentences.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray text;
    for (const auto &sentence : sentences) {
        if (!text.isEmpty())
            text += kBreakMarkup;
        text += sentenceParagraphs(sentence.second);
    }
    return text;
}

void ExportDocThread::slot_export_docx(QString docType, QString repJson, QString srcPath, QString destPath)
{
    const QString failure = exportDocument(docType, repJson, srcPath, destPath);
    delete m_ZipReader;
    m_ZipReader = nullptr;
    CommonUtils::deleteDir(stagingFolder());
    if (failure.isEmpty())
        emit signal_export_result(TOLV_SUCCESS, uiText("导出成功！"), destPath);
    else
        emit signal_export_result(TOLV_FAILED, failure, QString());
}

QString ExportDocThread::exportDocument(const QString &docType, const QString &repJson,
                                        const QString &srcPath, const QString &destPath)
{
    if (docType.isNull() || repJson.isNull() || srcPath.isNull() || destPath.isNull())
        return uiText("参数错误或路径为空！");
    if (!QFileInfo(srcPath).isFile())
        return uiText("无效的模版文件！");
    const QString staging = stagingFolder();
    const QString extractFailure = extractTemplate(srcPath, staging);
    if (!extractFailure.isEmpty())
        return extractFailure;

    QFile partFile(staging + QLatin1String(kDocumentPart));
    if (!partFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return uiText("模版出错！");
    QByteArray part = partFile.readAll();
    partFile.close();
    if (part.isEmpty())
        return uiText("模版文件不能为空！");

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(repJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return uiText("内容不正确！");
    const QJsonObject record = json.object();
    const bool meeting = docType == QLatin1String("realtimeconf");
    if (meeting)
        qCDebug(lcExportText) << "repJson:" << repJson;
    if (meeting || docType == QLatin1String("voicefast"))
        qCDebug(lcExportText) << "orgContent:" << decodedField(record, QStringLiteral("Content"));
    fillDocument(part, docType, record);
    if (meeting)
        qCDebug(lcExportText) << "content:" << transcriptText(record);

    if (!OwnerOnlyFile::open(partFile, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        || partFile.write(part) != part.size() || !partFile.flush())
        return uiText("无法写入新数据！");
    partFile.close();
    return packDocument(staging, destPath);
}

QString ExportDocThread::extractTemplate(const QString &srcPath, const QString &stagingPath)
{
    if (QFileInfo(srcPath).size() > kMaxTemplateSize)
        return uiText("无效的模版文件！");
    m_ZipReader = new ZipEntryReader(srcPath);
    const QVector<ZipEntryReader::Entry> &entries = m_ZipReader->entries();
    if (!m_ZipReader->isValid() || entries.isEmpty())
        return uiText("无效的模版文件！");

    // Stated sizes bound what is unpacked: an entry that inflates past its
    // own is refused as it goes.
    bool hasDocument = false;
    qint64 unpacked = 0;
    for (const ZipEntryReader::Entry &entry : entries) {
        unpacked += entry.size;
        if (!entry.isSafe() || entry.size > kMaxEntrySize || unpacked > kMaxUnpackedSize)
            return uiText("无效的模版文件！");
        hasDocument = hasDocument || entry.name.contains("document.xml");
    }
    if (!hasDocument)
        return uiText("无效的模版文件！");

    // A folder left by an export that never finished would leak its files
    // into this document.
    CommonUtils::deleteDir(stagingPath);
    if (!OwnerOnlyFile::makeFolder(stagingPath))
        return uiText("导出失败！");

    QDir staging(stagingPath);
    for (const ZipEntryReader::Entry &entry : entries) {
        const QString target = QDir::cleanPath(staging.absoluteFilePath(QString::fromUtf8(entry.name)));
        if (!target.startsWith(staging.absolutePath() + QLatin1Char('/')))
            return uiText("无效的模版文件！");
        if (entry.isDir) {
            if (!OwnerOnlyFile::makeFolder(target))
                return uiText("模版解压失败！");
            continue;
        }
        QFile file(target);
        if (!OwnerOnlyFile::makeFolder(QFileInfo(target).path())
            || !OwnerOnlyFile::open(file, QIODevice::WriteOnly | QIODevice::Truncate)
            || m_ZipReader->extract(entry, kMaxEntrySize, &file) != ZipEntryReader::Read::Ok || !file.flush())
            return uiText("模版解压失败！");
    }
    return QString();
}

QString ExportDocThread::packDocument(const QString &stagingPath, const QString &destPath)
{
    // The writer puts the document in the target's place only once it is
    // complete, so a failed export leaves an existing document as it was.
    m_ZipWriter = new ZipArchiveWriter(destPath);
    const bool written = ergodic_compression_file(m_ZipWriter, stagingPath, stagingPath) && m_ZipWriter->commit();
    delete m_ZipWriter;
    m_ZipWriter = nullptr;
    return written ? QString() : uiText("导出失败！");
}

bool ExportDocThread::ergodic_compression_file(ZipArchiveWriter *writer, const QString &rootPath,
                                               const QString &filePath)
{
    const QDir root(rootPath);
    const QDir folder(filePath);
    const QFileInfoList subFolders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &sub : subFolders) {
        if (!writer->addDirectory(root.relativeFilePath(sub.absoluteFilePath()))
            || !ergodic_compression_file(writer, rootPath, sub.absoluteFilePath()))
            return false;
    }
    const QFileInfoList files =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : files) {
        // A part that cannot be read would leave a broken document.
        if (!QFile(info.absoluteFilePath()).open(QIODevice::ReadOnly)
            || !writer->addFile(root.relativeFilePath(info.absoluteFilePath()), info.absoluteFilePath(),
                                ZipArchiveWriter::Method::Deflate))
            return false;
    }
    return true;
}
