#pragma once

#include <QString>

class QJsonObject;

// Reads the fields of a record from one element of a list reply. A number
// must come as a JSON number and a text as a JSON string; a key that is
// missing or of another JSON type gives 0 or an empty text.
class RecordJson
{
public:
    // A number outside the range of int, or with a fraction, also gives 0.
    static int number(const QJsonObject &object, const QString &key);
    static QString text(const QJsonObject &object, const QString &key);
};
