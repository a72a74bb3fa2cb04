#include "ExportTolviThread.h"

#include "CommonUtils.h"
#include "PartCutter.h"
#include "Public/TolvBase/TolvBase.h"
#include "public/OwnerOnlyFile.h"
#include "public/ZipArchiveWriter.h"
#include "public/ZipEntryReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

#include <unistd.h>

namespace {

const QString kRecordEntry = QStringLiteral("tolvicontent.json");
const QString kImportDone = QStringLiteral("ImportRecord");
const QString kExportFailed = QStringLiteral("导出失败！");
const QString kImportFailed = QStringLiteral("导入失败！");
const QString kInvalidArchive = QStringLiteral("无效的会议文件！");
const QString kBrokenArchive = QStringLiteral("文件解析失败！");
const QString kBadContent = QStringLiteral("内容不正确！");

// Entries are read into memory whole; an archive from outside must not be
// able to ask for more than a record or a long recording needs (and a
// QByteArray holds less than 2 GiB).
constexpr qint64 kMaxRecordBytes = 16 * 1024 * 1024;
constexpr qint64 kMaxRecordingBytes = qint64(1) << 30;

QString dataDir()
{
    return CommonUtils::getCurrentPath() + QStringLiteral("/data");
}

QString textField(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    return value.isString() ? value.toString() : QString();
}

// A file that starts as a WAV recording does: "RIFF", its length, "WAVE".
bool startsAsWav(const QString &path)
{
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(12) : QByteArray();
    return head.size() == 12 && head.startsWith("RIFF") && head.endsWith("WAVE");
}

// The record's local recording, data/<VoicePath>, when it is a WAV file
// inside the meetings' recordings folder (links resolved) and is to be
// stored under a plain name; else empty. Anything else under data/ (the
// stored login, another kind's files) is never the meeting's recording.
QString recordingSource(const QJsonObject &record)
{
    if (!record.contains(QStringLiteral("VoiceName")))
        return QString();
    const QString name = textField(record, QStringLiteral("VoiceName"));
    const QString voicePath = textField(record, QStringLiteral("VoicePath"));
    if (!CommonUtils::isPlainFileName(name) || name == kRecordEntry || voicePath.isEmpty())
        return QString();
    const QString recordings = QFileInfo(dataDir() + QStringLiteral("/realtimeconf")).canonicalFilePath();
    const QFileInfo source(dataDir() + QLatin1Char('/') + voicePath);
    const QString real = source.canonicalFilePath();
    if (recordings.isEmpty() || !source.isFile() || !real.startsWith(recordings + QLatin1Char('/'))
        || !startsAsWav(real))
        return QString();
    return real;
}

// Puts the recording into the staging folder. A hard link costs no copy of
// an hour of audio (and is the recording itself, owner-only as it is); a
// copy, owner-only from its creation, is the fallback where links cannot be
// made.
bool stageRecording(const QString &recording, const QString &staged)
{
    QFile::remove(staged);
    if (::link(QFile::encodeName(recording).constData(), QFile::encodeName(staged).constData()) == 0)
        return true;
    QFile source(recording);
    QFile copy(staged);
    return source.open(QIODevice::ReadOnly) && OwnerOnlyFile::open(copy, QIODevice::WriteOnly | QIODevice::Truncate)
           && PartCutter::copyRange(source, 0, copy, 0, source.size()) && copy.flush();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!OwnerOnlyFile::open(file, QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

enum class EntryRead { Missing, Broken, Read };

// Finds one root entry by its exact name. The archive comes from outside, so
// its names are never used as paths: only the fixed names asked for here are
// read. Links, folders and duplicates are broken.
EntryRead findEntry(const ZipEntryReader &reader, const QString &name, ZipEntryReader::Entry *entry)
{
    const QVector<ZipEntryReader::Entry> named = reader.entriesNamed(name.toUtf8());
    if (named.isEmpty())
        return EntryRead::Missing;
    *entry = named.first();
    return named.size() > 1 || entry->isDir || entry->isSymLink ? EntryRead::Broken : EntryRead::Read;
}

} // namespace

ExportTolviThread::ExportTolviThread(QObject *parent)
    : QObject(parent)
{
}

void ExportTolviThread::fail(const QString &msg)
{
    emit signal_export_result(TOLV_FAILED, msg, QString(), QString());
}

QFileInfoList ExportTolviThread::ergodic_compression_file(ZipArchiveWriter *writer, const QString &rootPath,
                                                          const QString &filePath)
{
    const QDir dir(filePath);
    const QDir::Filters fileFilter = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
    QFileInfoList found = dir.entryInfoList(fileFilter);
    // "tolvaro/sub/" -> "sub/": names are relative to the staging folder.
    const QString prefix = rootPath.section(QLatin1Char('/'), 1);
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        writer->addDirectory(prefix + folder.fileName());
        found += ergodic_compression_file(writer, rootPath + folder.fileName() + QLatin1Char('/'),
                                          folder.absoluteFilePath());
    }
    for (const QFileInfo &info : dir.entryInfoList(fileFilter, QDir::Name)) {
        if (!QFile(info.absoluteFilePath()).open(QIODevice::ReadOnly))
            continue;
        // Deflating an hour of audio takes seconds and saves little: the
        // recording is stored, the record compressed. Either is read from
        // disk as the archive is written.
        const bool audio = info.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
        writer->addFile(prefix + info.fileName(), info.absoluteFilePath(),
                        audio ? ZipArchiveWriter::Method::Store : ZipArchiveWriter::Method::Deflate);
    }
    return found;
}

void ExportTolviThread::slot_export_tolvi(QJsonObject dataJson, QString srcPath, QString destPath)
{
    if (srcPath.isEmpty() || destPath.isEmpty())
        return fail(QStringLiteral("参数错误或路径为空！"));
    if (!QFileInfo(srcPath).isDir())
        return fail(QStringLiteral("路径不存在！"));
    const QString error = writeArchive(dataJson, srcPath, destPath);
    CommonUtils::deleteDir(srcPath);
    if (!error.isEmpty())
        return fail(error);
    emit signal_export_result(TOLV_SUCCESS, QStringLiteral("导出成功！"), destPath, QString());
}

// Stages the record and its recording and zips them; the archive takes the
// target's place only once it is complete, so a failed export leaves an
// existing file as it was.
QString ExportTolviThread::writeArchive(const QJsonObject &record, const QString &staging, const QString &destPath)
{
    const QString recordFile = staging + QLatin1Char('/') + kRecordEntry;
    if (!writeWhole(recordFile, QJsonDocument(record).toJson(QJsonDocument::Compact)))
        return kExportFailed;
    const QString recording = recordingSource(record);
    if (!recording.isEmpty()
        && !stageRecording(recording, staging + QLatin1Char('/') + textField(record, QStringLiteral("VoiceName"))))
        return kExportFailed;
    ZipArchiveWriter writer(destPath);
    ergodic_compression_file(&writer, QFileInfo(staging).fileName() + QLatin1Char('/'), staging);
    return writer.commit() ? QString() : kExportFailed;
}

void ExportTolviThread::slot_import_tolvi(QString srcPath, QString loginUserName, int loginUserId)
{
    if (srcPath.isEmpty())
        return fail(QStringLiteral("请选择文件！"));
    if (!QFileInfo(srcPath).isFile())
        return fail(kInvalidArchive);
    // A previous import's leftovers must never pass for this archive's content.
    const QString cache = dataDir() + QStringLiteral("/tolvitemp/");
    if (!CommonUtils::deleteDir(cache) || !OwnerOnlyFile::makeFolder(cache))
        return fail(kImportFailed);
    QJsonObject record;
    QString cachedRecording;
    QString error = readRecord(srcPath, cache, &record, &cachedRecording);
    const QString newId = CommonUtils::makeNewId();
    const QString newName = newId + QStringLiteral(".wav");
    if (error.isEmpty())
        error = registerImport(record, newId, loginUserName, loginUserId);
    QString newPath;
    if (error.isEmpty() && !cachedRecording.isEmpty()) {
        const QString folder = dataDir() + QStringLiteral("/realtimeconf");
        newPath = folder + QLatin1Char('/') + newName;
        if (!OwnerOnlyFile::makeFolder(folder) || !QFile::rename(cachedRecording, newPath))
            error = kImportFailed;
    }
    CommonUtils::deleteDir(cache);
    if (!error.isEmpty())
        return fail(error);
    emit signal_export_result(TOLV_SUCCESS, kImportDone, newPath, newId);
}

// Takes the record and, when there is one, the recording "<NewId>.wav" out of
// the archive; the recording goes into the cache, `recording` names it. An
// archive holding a link or a name that climbs out of its folder was made to
// do harm and is refused whole.
QString ExportTolviThread::readRecord(const QString &archivePath, const QString &cache, QJsonObject *record,
                                      QString *recording)
{
    ZipEntryReader reader(archivePath);
    if (!reader.isValid() || reader.entries().isEmpty())
        return kInvalidArchive;
    const auto &entries = reader.entries();
    if (!std::all_of(entries.cbegin(), entries.cend(), [](const ZipEntryReader::Entry &e) { return e.isSafe(); }))
        return kBrokenArchive;
    ZipEntryReader::Entry entry;
    switch (findEntry(reader, kRecordEntry, &entry)) {
    case EntryRead::Missing:
        return kInvalidArchive;
    case EntryRead::Broken:
        return kBrokenArchive;
    case EntryRead::Read:
        break;
    }
    QByteArray text;
    if (reader.read(entry, kMaxRecordBytes, &text) != ZipEntryReader::Read::Ok)
        return kBrokenArchive;
    if (text.isEmpty())
        return QStringLiteral("文件内空为空！");
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    const QString oldId = textField(doc.object(), QStringLiteral("NewId"));
    if (!doc.isObject() || doc.object().isEmpty() || !CommonUtils::isNewId(oldId))
        return kBadContent;
    *record = doc.object();

    switch (findEntry(reader, oldId + QStringLiteral(".wav"), &entry)) {
    case EntryRead::Missing:
        return QString();
    case EntryRead::Broken:
        return kBrokenArchive;
    case EntryRead::Read:
        break;
    }
    // Inflated straight into the cache: a long recording never sits in memory.
    const QString cached = cache + oldId + QStringLiteral(".wav");
    QFile file(cached);
    if (!OwnerOnlyFile::open(file, QIODevice::WriteOnly | QIODevice::Truncate))
        return kImportFailed;
    const ZipEntryReader::Read read = reader.extract(entry, kMaxRecordingBytes, &file);
    const bool written = file.flush();
    file.close();
    if (read != ZipEntryReader::Read::Ok)
        return kBrokenArchive;
    if (!written || file.error() != QFileDevice::NoError)
        return kImportFailed;
    // Whatever else travels under the recording's name is neither kept nor
    // uploaded: the meeting is imported without a recording.
    if (!startsAsWav(cached))
        return QString();
    *recording = cached;
    return QString();
}

QString ExportTolviThread::registerImport(const QJsonObject &record, const QString &newId, const QString &userName,
                                          int userId)
{
    const QString newName = newId + QStringLiteral(".wav");
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("action"), kImportDone},
        {QStringLiteral("UserName"), userName},
        {QStringLiteral("UserId"), QString::number(userId)},
        {QStringLiteral("NewId"), newId},
        {QStringLiteral("TaskName"), textField(record, QStringLiteral("TaskName"))},
        {QStringLiteral("Speaker"), textField(record, QStringLiteral("Speaker"))},
        {QStringLiteral("CanHuiRen"), textField(record, QStringLiteral("CanHuiRen"))},
        {QStringLiteral("Address"), textField(record, QStringLiteral("Address"))},
        {QStringLiteral("TaskDate"), QString::number(CommonUtils::jsonToInt64(record.value(QStringLiteral("TaskDate"))))},
        {QStringLiteral("Content"), textField(record, QStringLiteral("Content"))},
        {QStringLiteral("OldNewId"), textField(record, QStringLiteral("NewId"))},
        {QStringLiteral("OldUserName"), textField(record, QStringLiteral("UserName"))},
        {QStringLiteral("VoiceName"), newName},
        {QStringLiteral("VoicePath"), QStringLiteral("realtimeconf/") + newName}};
    if (!m_TolvBase) {
        m_TolvBase = new TolvBase;
        m_TolvBase->setParent(this);
    }
    m_TolvBase->initParam();
    for (const auto &field : fields)
        m_TolvBase->addQueryParam(field.first, field.second);
    const QByteArray body = m_TolvBase->postData(CommonUtils::getAppConfigSerUrl() + QStringLiteral("realtimeconf"));
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    if (body.isEmpty() || !reply.contains(QStringLiteral("status")) || !reply.contains(QStringLiteral("message")))
        return QStringLiteral("服务端出错!");
    if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success"))
        return QStringLiteral("操作失败!");
    return QString();
}
