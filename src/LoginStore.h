#pragma once

#include <QJsonObject>
#include <QString>

// The stored login in "data/config.ini", group "userlogin". The password
// value logs a user in by itself, so it goes to the desktop's secret service
// when one answers, and only otherwise into the file; the file is kept
// readable and writable by its owner only.
class LoginStore
{
public:
    static QString configPath();
    // Whether the settings file can be written (a read-only file cannot,
    // even for a user whose rights would let it).
    static bool isWritable();
    // Stores `data` of a successful login reply; false when nothing could be stored.
    static bool save(const QJsonObject &data);
    static QString storedUserName();
    static QString storedUserPass();
    // The log-out: forgets user name and password value; the other keys stay.
    static bool clearCredentials();
    // Makes the settings file owner-only; called after every write to it.
    static void restrictToOwner();

private:
    static QString secretKey();
    static QString decode(const QString &stored);
};
