#include "item/RecordJson.h"

#include <QJsonObject>
#include <QJsonValue>

#include <limits>

int RecordJson::number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Converting a double that int cannot hold is undefined, so check first.
    if (!(number > double(std::numeric_limits<int>::min()) - 1.0
          && number < double(std::numeric_limits<int>::max()) + 1.0))
        return 0;
    return int(number);
}

QString RecordJson::text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}
