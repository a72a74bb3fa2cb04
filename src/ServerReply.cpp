/*
 * Sorts a raw server body into Empty, Unusable, Refused or Success and gives typed access to its
 * fields, with `data` lists cut to a bound.
 */
#include "ServerReply.h"

#include "CommonUtils.h"

#include <QJsonDocument>
#include <QJsonParseError>

ServerReply ServerReply::parse(const QByteArray &body)
{
    ServerReply reply;
    if (body.isEmpty())
        return reply;
    // From here on, every early return leaves Unusable, so only an empty body stays Empty and
    // callers can tell a transport failure from a bad reply.
    reply.m_kind = Unusable;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return reply;
    const QJsonObject object = doc.object();
    if (!object.contains(QStringLiteral("status")) || !object.contains(QStringLiteral("message")))
        return reply;
    reply.m_object = object;
    // Any other status counts as Refused, and so does a non-string one, which toString turns into
    // an empty string.
    reply.m_kind = object.value(QStringLiteral("status")).toString() == QLatin1String("success") ? Success : Refused;
    return reply;
}

QJsonObject ServerReply::dataObject() const
{
    return m_object.value(QStringLiteral("data")).toObject();
}

QJsonArray ServerReply::dataArray(int bound, const char *list) const
{
    const QJsonArray data = m_object.value(QStringLiteral("data")).toArray();
    // With a bound of 500 and 620 elements, elements 0 to 499 are kept and one warning names 500
    // and 620.
    if (data.size() <= bound)
        return data;
    qWarning("%s: the first %d of %d listed, the rest ignored", list, bound, int(data.size()));
    QJsonArray taken;
    for (int i = 0; i < bound; ++i)
        taken.append(data.at(i));
    return taken;
}

int ServerReply::intValue(const QString &key) const
{
    return toInt(m_object.value(key));
}

int ServerReply::toInt(const QJsonValue &value)
{
    return CommonUtils::jsonToInt(value);
}
