/*
 * Takes audio uploads in numbered parts and serves the joined files back. Each part request stores
 * one part under uploads/<user> in the data folder. A final request with isUploaded "true" joins
 * parts 1..partCount into Attachment/<user>[/<path>]/<fileName> and deletes them, so all parts
 * must arrive before it. The GET route reads from that same Attachment folder. isSafeName guards
 * every name the client supplies, and kPartSize bounds each part both when it is stored and when
 * it is joined.
 */
#include "UploadEndpoint.h"

#include "StandInServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The most a part may hold, and the exact size of every part but the last when parts are joined.
// For example, a 1,200,000-byte file goes as parts of 512000, 512000 and 176000 bytes.
constexpr qint64 kPartSize = 512000;

// Names that come from the client become folder and file names here: allow
// nothing that could climb out of the stand-in's data folder.
bool isSafeName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

QString partFolder(const StandInServer &server, const QString &user)
{
    return server.dataDir() + QStringLiteral("/uploads/") + user;
}

// Stores one part as <fileName> in the user's upload folder. fileName already carries the part
// number: a file "rec.wav" arrives as "rec.wav.1", "rec.wav.2" and so on, each sent with partCount
// equal to its own number. If several "file" fields come, the last one is the content.
StandInReply receivePart(const StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field(QStringLiteral("userName"));
    const QString fileName = r.field(QStringLiteral("fileName"));
    const int partNumber = r.field(QStringLiteral("partCount")).toInt();
    QByteArray content;
    for (const auto &f : r.fields) {
        if (f.first == QLatin1String("file"))
            content = f.second;
    }
    if (!isSafeName(user) || !isSafeName(fileName))
        return StandInReply::failure(QStringLiteral("非法文件名"));
    // A part's file name ends with its number; the number must agree with partCount.
    static const QRegularExpression partSuffix(QStringLiteral("\\.(\\d+)\\z"));
    const auto m = partSuffix.match(fileName);
    if (!m.hasMatch() || m.captured(1).toInt() != partNumber || partNumber < 1)
        return StandInReply::failure(QStringLiteral("分片编号错误"));
    // An empty part passes here and is saved, but the join refuses any part of size zero.
    if (content.size() > kPartSize)
        return StandInReply::failure(QStringLiteral("分片过大"));
    QDir().mkpath(partFolder(server, user));
    QFile part(partFolder(server, user) + QLatin1Char('/') + fileName);
    if (!part.open(QIODevice::WriteOnly) || part.write(content) != content.size())
        return StandInReply::failure(QStringLiteral("无法保存分片"));
    return StandInReply::success(QStringLiteral("分片已接收"));
}

// Joins parts 1 to partCount, read from the upload folder as <fileName>.<n>, into the attachment
// folder in that order, deleting each part once it is appended. A missing or misfitting part
// removes the partly written target and names the part's number in the refusal. The answered path
// is what follows the user's folder in the download route.
StandInReply finishUpload(const StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field(QStringLiteral("username"));
    const QString fileName = r.field(QStringLiteral("fileName"));
    const QString path = r.field(QStringLiteral("path"));
    const int count = r.field(QStringLiteral("partCount")).toInt();
    // path must pass isSafeName, so it is a single folder name and at most one folder sits below
    // the user's.
    if (!isSafeName(user) || !isSafeName(fileName) || (!path.isEmpty() && !isSafeName(path)))
        return StandInReply::failure(QStringLiteral("非法文件名"));
    const QString targetDir = server.dataDir() + QStringLiteral("/Attachment/") + user
                              + (path.isEmpty() ? QString() : QLatin1Char('/') + path);
    QDir().mkpath(targetDir);
    QFile target(targetDir + QLatin1Char('/') + fileName);
    if (!target.open(QIODevice::WriteOnly))
        return StandInReply::failure(QStringLiteral("无法保存文件"));
    for (int i = 1; i <= count; ++i) {
        QFile part(QStringLiteral("%1/%2.%3").arg(partFolder(server, user), fileName).arg(i));
        // Every part but the last is a full part.
        if (!part.open(QIODevice::ReadOnly) || (i < count && part.size() != kPartSize)
            || part.size() > kPartSize || part.size() == 0) {
            target.remove();
            return StandInReply::failure(QStringLiteral("分片%1缺失或大小错误").arg(i));
        }
        target.write(part.readAll());
        part.remove();
    }
    const QString voicePath = path.isEmpty() ? fileName : path + QLatin1Char('/') + fileName;
    const QJsonObject reply{{"status", "success"},
                            {"message", "上传成功"},
                            {"data", QJsonObject{{"path", voicePath}, {"size", target.size()}}}};
    return StandInReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// Every segment after /Attachment/ must pass isSafeName, so an empty segment from a doubled or
// trailing slash also answers 404.
StandInReply download(const StandInServer &server, const StandInRequest &r)
{
    const QString relative = r.path.mid(QStringLiteral("/Attachment/").size());
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (!isSafeName(p)) {
            StandInReply reply = StandInReply::failure(QStringLiteral("not found"));
            reply.status = 404;
            return reply;
        }
    }
    QFile file(server.dataDir() + QStringLiteral("/Attachment/") + relative);
    if (!file.open(QIODevice::ReadOnly)) {
        StandInReply reply = StandInReply::failure(QStringLiteral("not found"));
        reply.status = 404;
        return reply;
    }
    // Given a partial-content status and the whole file, the server library
    // cuts the range and adds Content-Range itself (or answers 416).
    StandInReply reply;
    reply.contentType = "audio/wav";
    reply.body = file.readAll();
    if (!r.header(QStringLiteral("Range")).isEmpty())
        reply.status = 206;
    return reply;
}

} // namespace

void UploadEndpoint::install(StandInServer &server)
{
    server.addRoute(QStringLiteral("uploadvoice"), QStringLiteral("POST"), QStringLiteral("/uploadvoice"),
                    [&server](const StandInRequest &r) {
                        // Only the exact text "true" finishes an upload; a missing or other value
                        // treats the request as a part.
                        return r.field(QStringLiteral("isUploaded")) == QLatin1String("true")
                                   ? finishUpload(server, r)
                                   : receivePart(server, r);
                    });
    server.addRoute(QStringLiteral("attachment"), QStringLiteral("GET"), QStringLiteral("/Attachment/.+"),
                    [&server](const StandInRequest &r) { return download(server, r); });
}
