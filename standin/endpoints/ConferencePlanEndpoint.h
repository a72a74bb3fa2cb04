#pragma once

#include <QString>

class StandInServer;

// The "conferenceplan" endpoint: the user's meeting plans, listed with
// paging and search, fetched whole, saved ("saverecord", whose id field is
// spelt "ConferecePlan_Id") and deleted one at a time or several at once.
class ConferencePlanEndpoint
{
public:
    static void install(StandInServer &server);
    // Demo plans for a user who has none.
    static void seedDemo(StandInServer &server, const QString &user);
};
