#pragma once

#include "HttpTypes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

// Small pieces the record endpoints share: the reply envelope, record ids,
// rows as JSON and checks on names that become parts of paths.
namespace EndpointSupport {

// {"status":"success","message":...} with the given keys besides.
inline StandInReply success(const QString &message, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("status"), QStringLiteral("success"));
    extra.insert(QStringLiteral("message"), message);
    return StandInReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

// A text value to store: SQLite takes a null QString for NULL, which the
// tables' NOT NULL columns refuse; a field that was not sent is empty text.
inline QVariant storable(const QVariant &value)
{
    return value.type() == QVariant::String && value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
}

// A record id from a field: a positive decimal number, else 0.
inline int positiveId(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

// The ids of a bulk delete ("5,12"); false when one of them is no id.
inline bool idList(const QString &text, QList<int> *ids)
{
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int id = positiveId(part);
        if (id == 0)
            return false;
        ids->append(id);
    }
    return true;
}

inline QVariantList storable(const QVariantList &values)
{
    QVariantList out;
    for (const QVariant &v : values)
        out << storable(v);
    return out;
}

// A record id as the client makes them: 32 lower-case hexadecimal digits.
inline QString makeNewId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

inline bool isNewId(const QString &id)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")));
    return pattern.match(id).hasMatch();
}

// The id the client sent, or a new one when it sent none or a malformed one.
inline QString newIdOrMade(const QString &given)
{
    return isNewId(given) ? given : makeNewId();
}

// The current row with its columns as JSON: integers as numbers, texts as strings.
inline QJsonObject rowJson(const QSqlQuery &q)
{
    QJsonObject o;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        o.insert(record.fieldName(i), QJsonValue::fromVariant(q.value(i)));
    return o;
}

// {"data": [...]} with every row the query gives.
inline StandInReply rowsReply(QSqlQuery q)
{
    QJsonArray data;
    while (q.next())
        data.append(rowJson(q));
    return success(QStringLiteral("获取成功"), {{"data", data}});
}

// The number a "SELECT COUNT(*) ..." query gives.
inline int countOf(QSqlQuery q)
{
    return q.next() ? q.value(0).toInt() : 0;
}

// A name from a request that becomes one component of a path under the data
// folder: nothing that can climb out of it or end the name early.
inline bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Where a record's recording lies: the upload keeps it under
// Attachment/<user>/<voice path>. Empty when a part of the path could leave
// the data folder.
inline QString recordingPath(const QString &dataDir, const QString &user, const QString &voicePath)
{
    if (!isPlainName(user) || voicePath.isEmpty())
        return QString();
    for (const QString &part : voicePath.split(QLatin1Char('/'))) {
        if (!isPlainName(part))
            return QString();
    }
    return dataDir + QStringLiteral("/Attachment/") + user + QLatin1Char('/') + voicePath;
}

// "yyyy-MM-dd hh:mm:ss" in local time, as the client's date pickers show it;
// -1 when the text is not such a date.
inline qint64 unixSecondsOf(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return t.isValid() ? t.toSecsSinceEpoch() : -1;
}

} // namespace EndpointSupport
