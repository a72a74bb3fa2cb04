/*
 * Posts the CheckLogin action and reads its reply. send puts the action, the machine's CPU serial
 * and the credentials into the query and posts them to the user endpoint. evaluate checks the
 * reply step by step and stores the data through LoginStore only when the status is success.
 */
#include "LoginRequest.h"

#include "CommonUtils.h"
#include "LoginStore.h"
#include "Public/TolvBase/TolvBase.h"

#include <QJsonDocument>
#include <QJsonObject>

QString LoginRequest::loginUrl()
{
    // No separator is added between the configured server address and "user".
    return QStringLiteral("%1user").arg(CommonUtils::getAppConfigSerUrl());
}

QByteArray LoginRequest::send(const QString &user, const QString &pass)
{
    const QString url = loginUrl();
    TolvBase request;
    request.initParam();
    request.addQueryParam(QStringLiteral("action"), QStringLiteral("CheckLogin"));
    request.addQueryParam(QStringLiteral("serial"), CommonUtils::getCpuSn());
    request.addQueryParam(QStringLiteral("user"), user);
    request.addQueryParam(QStringLiteral("pass"), pass);
    return request.postFastData(url);
}

LoginRequest::Outcome LoginRequest::evaluate(const QByteArray &reply, QString *serverMessage)
{
    if (reply.isEmpty())
        return NoReply;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return NotEnvelope;
    const QJsonObject envelope = doc.object();
    if (!envelope.contains(QLatin1String("status")) || !envelope.contains(QLatin1String("message")))
        return NotEnvelope;
    // The message is handed back whenever the envelope is whole, for an accepted login as well as
    // a refused one.
    if (serverMessage)
        *serverMessage = envelope.value(QLatin1String("message")).toString();
    if (envelope.value(QLatin1String("status")).toString() != QLatin1String("success"))
        return Refused;
    const QJsonValue data = envelope.value(QLatin1String("data"));
    if (!data.isObject() || data.toObject().isEmpty())
        return NoData;
    // When the check fails here, no write is tried at all; save checks again itself.
    if (!LoginStore::isWritable())
        return NotStored;
    return LoginStore::save(data.toObject()) ? Stored : NotStored;
}
