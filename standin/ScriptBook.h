#pragma once

#include "HttpTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>

// What a test has asked the stand-in to do instead of its normal answer,
// keyed by "endpoint/action" (e.g. "user/CheckLogin") or by a route name
// (e.g. "uploadvoice").
struct ScriptedBehaviour
{
    // Huge: `size` bytes, the body first and blanks after it, sent in
    // pieces as the client reads; the length declared is `declaredSize`
    // when given, and a reply declared longer than it is then holds its
    // connection open like NoAnswer. `chunked` sends it without a length.
    enum Mode { Reply, Delay, NoAnswer, HttpError, Malformed, Huge };
    Mode mode = Reply;
    int status = 200;
    QByteArray body;
    bool hasBody = false;
    int delayMs = 0;
    int times = -1; // how many requests it applies to; -1 for all
    qint64 size = 0;
    qint64 declaredSize = -1;
    bool chunked = false;
};

class ScriptBook
{
public:
    // Takes {"target", "mode", "body", "status", "delayMs", "times", "size",
    // "declaredSize", "chunked"}.
    bool add(const QJsonObject &script, QString *error);
    void clear();
    // Takes the behaviour for the target, counting one use; false when none.
    bool take(const QString &target, ScriptedBehaviour *out);

private:
    QMutex m_mutex;
    QHash<QString, ScriptedBehaviour> m_scripts;
};
