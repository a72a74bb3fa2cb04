/*
 * Reads single fields of a reply element: numbers through CommonUtils::jsonToInt, and texts only
 * when the value is a JSON string.
 */
#include "item/RecordJson.h"

#include "CommonUtils.h"

#include <QJsonObject>
#include <QJsonValue>

int RecordJson::number(const QJsonObject &object, const QString &key)
{
    return CommonUtils::jsonToInt(object.value(key));
}

QString RecordJson::text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}
