#pragma once

#include <QByteArray>
#include <QString>

// The `CheckLogin` exchange shared by the silent login at start-up and the
// login window's thread: send, check the reply envelope, store the login.
class LoginRequest
{
public:
    enum Outcome {
        NoReply,     // network error, HTTP error or time-out
        NotEnvelope, // not JSON, not an object, or no status/message
        Refused,     // status other than "success"
        NoData,      // success without a non-empty data object
        NotStored,   // accepted, but the settings file cannot be written
        Stored       // accepted and stored
    };

    static QString loginUrl();
    // Sends with the 10 s limit: a server that never answers cannot keep a
    // login waiting for ever.
    static QByteArray send(const QString &user, const QString &pass);
    static Outcome evaluate(const QByteArray &reply, QString *serverMessage);
};
