#pragma once

#include <QString>

class StandInServer;

// The "user" endpoint: accounts, the login check, the user's own record and
// the management of all accounts ("pagelist", "getinfo", "CreateUser",
// "ModifyUser", "DelUsers", "DelUser"). The requests name no requester, so
// the rules follow the accounts concerned: an administrator's account is
// never deleted, and an ordinary account's role and state stay as they are.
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
    // Demo accounts besides the demo user, one of them an administrator;
    // those that exist are left alone.
    static void seedDemo(StandInServer &server);
};
