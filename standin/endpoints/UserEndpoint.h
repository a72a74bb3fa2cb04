#pragma once

#include <QString>

class StandInServer;

// The "user" endpoint: accounts, the login check and the user's own record
// ("getinfo", "ModifyUser").
class UserEndpoint
{
public:
    static void install(StandInServer &server);
    // Creates the account, or gives it the new password when it exists.
    static bool ensureAccount(StandInServer &server, const QString &user, const QString &password,
                              int level);
    static bool accountExists(StandInServer &server, const QString &user);
    // The account's id, or 0 when there is none.
    static int idOf(StandInServer &server, const QString &user);
};
