#pragma once

#include <QString>

class StandInServer;

// Records for trying the client: meetings, offline meetings and fast
// transcriptions in every state (finished ones with a recording and a
// transcript), language models, participants, replacement words and common
// words. Only what the user has none of is filled, so seeding at every start
// adds nothing twice.
class DemoRecords
{
public:
    // Running tasks answer "RUNNING" to `runningPolls` polls before they finish.
    static void seed(StandInServer &server, const QString &user, int runningPolls);
};
