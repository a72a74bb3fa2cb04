/*
 * Keeps test scripts keyed by target behind a mutex, so control requests can add or clear them
 * while serving threads take them. add checks the target and mode, then fills a behaviour from the
 * JSON with defaults; a later script for the same target replaces the earlier one. take copies the
 * behaviour and counts one use.
 */
#include "ScriptBook.h"

#include <QJsonArray>
#include <QJsonDocument>

bool ScriptBook::add(const QJsonObject &script, QString *error)
{
    const QString target = script.value("target").toString();
    if (target.isEmpty()) {
        *error = QStringLiteral("script needs a target");
        return false;
    }
    static const QHash<QString, ScriptedBehaviour::Mode> modes{
        {"reply", ScriptedBehaviour::Reply},
        {"delay", ScriptedBehaviour::Delay},
        {"noanswer", ScriptedBehaviour::NoAnswer},
        {"httperror", ScriptedBehaviour::HttpError},
        {"malformed", ScriptedBehaviour::Malformed},
        {"huge", ScriptedBehaviour::Huge}};
    // A missing mode means "reply"; mode names match exactly.
    const QString modeName = script.value("mode").toString("reply");
    if (!modes.contains(modeName)) {
        *error = QStringLiteral("unknown mode ") + modeName;
        return false;
    }
    ScriptedBehaviour b;
    b.mode = modes.value(modeName);
    // The status defaults to 500 for httperror and to 200 otherwise.
    b.status = script.value("status").toInt(b.mode == ScriptedBehaviour::HttpError ? 500 : 200);
    const QJsonValue body = script.value("body");
    // A string body is kept as its UTF-8 bytes, an object or array is serialised compactly; any
    // other value leaves hasBody false.
    if (body.isString()) {
        b.body = body.toString().toUtf8();
        b.hasBody = true;
    } else if (body.isObject() || body.isArray()) {
        b.body = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
        b.hasBody = true;
    }
    b.delayMs = script.value("delayMs").toInt(0);
    b.times = script.value("times").toInt(-1);
    // Read as doubles so sizes beyond the int range survive.
    b.size = qint64(script.value("size").toDouble(0));
    b.declaredSize = qint64(script.value("declaredSize").toDouble(-1));
    b.chunked = script.value("chunked").toBool();
    QMutexLocker lock(&m_mutex);
    m_scripts.insert(target, b);
    return true;
}

void ScriptBook::clear()
{
    QMutexLocker lock(&m_mutex);
    m_scripts.clear();
}

bool ScriptBook::take(const QString &target, ScriptedBehaviour *out)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_scripts.find(target);
    if (it == m_scripts.end())
        return false;
    *out = it.value();
    // With times 2 the first take leaves 1 and the second erases the script; times of 0 or less is
    // never counted down, so that script stays.
    if (it->times > 0 && --it->times == 0)
        m_scripts.erase(it);
    return true;
}
