/*
 * Lookups on a recorded request and the reply builders that handlers share; success and failure
 * are compact JSON objects with "status" and "message", still sent with status 200.
 */
#include "HttpTypes.h"

#include <QJsonDocument>
#include <QJsonObject>

QString StandInRequest::field(const QString &name) const
{
    // The first match wins; field names match exactly, headers ignore case, and an absent name
    // gives an empty string.
    for (const auto &f : fields) {
        if (f.first == name)
            return QString::fromUtf8(f.second);
    }
    return QString();
}

QString StandInRequest::header(const QString &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QString();
}

StandInReply StandInReply::json(const QByteArray &body)
{
    StandInReply reply;
    reply.body = body;
    return reply;
}

StandInReply StandInReply::success(const QString &message)
{
    QJsonObject o{{"status", "success"}, {"message", message}};
    return json(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

StandInReply StandInReply::failure(const QString &message)
{
    QJsonObject o{{"status", "error"}, {"message", message}};
    return json(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
