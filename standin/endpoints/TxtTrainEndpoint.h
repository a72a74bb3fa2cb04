#pragma once

#include <QString>

class StandInServer;

// The text training endpoint ("txttrain"): the user's training texts, of
// which those trained, deployed and enabled are the language models that the
// record forms offer ("getmodel").
class TxtTrainEndpoint
{
public:
    static void install(StandInServer &server);
    // Adds a training text; `state` 2 is trained and deployed.
    static bool addText(StandInServer &server, const QString &user, const QString &name, int state);
    static int count(StandInServer &server, const QString &user);
};
