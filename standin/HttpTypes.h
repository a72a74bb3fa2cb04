#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// One request as the stand-in saw it, with its form fields already decoded.
struct StandInRequest
{
    QString method;
    QString path;           // the request target's path, repeated slashes collapsed
    QString rawTarget;      // the target exactly as sent
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    // URL-encoded or multipart fields in the order they were sent; for a
    // multipart file part the value is the part's content.
    QList<QPair<QString, QByteArray>> fields;
    QList<QPair<QString, QString>> fileNames; // multipart field name -> file name
    QStringList partContentTypes;              // multipart: each part's own content type, in order

    QString field(const QString &name) const;
    QString header(const QString &name) const;
};

struct StandInReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;

    static StandInReply json(const QByteArray &body);
    static StandInReply success(const QString &message = QStringLiteral("ok"));
    static StandInReply failure(const QString &message);
};

using StandInHandler = std::function<StandInReply(const StandInRequest &)>;
