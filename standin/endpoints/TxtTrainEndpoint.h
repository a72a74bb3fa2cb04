#pragma once

#include <QString>

class StandInServer;

// The text training endpoint ("txttrain"): the user's training texts, of
// which those trained, deployed and enabled are the language models that the
// record forms offer ("getmodel"). Texts are listed with paging and search,
// created, given, deleted, trained and switched on or off. A training answers
// "Training" to a number of state polls and is then "Deployed"
// (`trainingPolls`, changed at run time through "/__control/training-polls"
// with {"polls": n}).
class TxtTrainEndpoint
{
public:
    static void install(StandInServer &server, int trainingPolls = 2);
    // Adds a training text; `state` 2 is trained and deployed, and only such
    // a text is enabled.
    static bool addText(StandInServer &server, const QString &user, const QString &name, int state);
    static int count(StandInServer &server, const QString &user);
};
