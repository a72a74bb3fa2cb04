#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One reply of the conference server, read the way every page reads it: an
// empty body is a transport failure; a body counts only when it is a JSON
// object holding both `status` and `message`; it succeeds when `status` is
// exactly "success".
class ServerReply
{
public:
    enum Kind { Empty, Unusable, Refused, Success };

    static ServerReply parse(const QByteArray &body);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Empty; }
    bool isUsable() const { return m_kind == Refused || m_kind == Success; }
    bool isSuccess() const { return m_kind == Success; }
    QString message() const { return m_object.value(QStringLiteral("message")).toString(); }
    const QJsonObject &object() const { return m_object; }
    // `data` as an object (empty when it is anything else).
    QJsonObject dataObject() const;
    // `data` as an array of at most its first `bound` elements (empty when it
    // is anything else); the rest is ignored, once logged under `list`.
    QJsonArray dataArray(int bound, const char *list) const;
    // A key that must be a JSON number within int range, else 0.
    int intValue(const QString &key) const;
    // A whole JSON number within int range, else 0.
    static int toInt(const QJsonValue &value);

private:
    Kind m_kind = Empty;
    QJsonObject m_object;
};
