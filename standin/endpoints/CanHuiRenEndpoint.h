#pragma once

#include <QString>

class StandInServer;

// The participants endpoint ("canhuiren"): the user's meeting participants,
// whose names the real-time meeting form offers ("getcombolist").
class CanHuiRenEndpoint
{
public:
    static void install(StandInServer &server);
    // Adds a participant; `trainState` 1 has a registered voiceprint, -1 failed, else waiting.
    static bool addParticipant(StandInServer &server, const QString &user, const QString &trueName, int trainState);
    static int count(StandInServer &server, const QString &user);
};
