#pragma once

#include <QString>

class StandInServer;

// The "user" endpoint: accounts and the login check.
class UserEndpoint
{
public:
    static void install(StandInServer &server);
    // Creates the account, or gives it the new password when it exists.
    static bool ensureAccount(StandInServer &server, const QString &user, const QString &password,
                              int level);
    static bool accountExists(StandInServer &server, const QString &user);
};
