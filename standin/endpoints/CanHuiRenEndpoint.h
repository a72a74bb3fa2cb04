#pragma once

#include <QByteArray>
#include <QString>

class StandInServer;

// The participants endpoint ("canhuiren"): the user's meeting participants
// with their list, deletes, details and saves, the names the real-time
// meeting form offers ("getcombolist"), the registration of an uploaded
// voice sample ("uploadtranstask") and the voiceprint enrolment
// ("getenrollvector"). An enrolment stays "waiting" for a delay that tests
// set through the control "enroll-delay" ({"ms": N}), then succeeds.
// In a live meeting: the participants its text names ("getseledlist") and
// the voice check-in of one of them ("uploadqiandao"), scored as the control
// "qiandao-score" ({"scores": [...]}, one per sample in turn) says, else 0.9.
class CanHuiRenEndpoint
{
public:
    static void install(StandInServer &server);
    // Adds a participant; `trainState` 1 has a registered voiceprint, -1
    // failed, else waiting. A non-empty `sampleWav` becomes its registered
    // sample under the user's attachments.
    static bool addParticipant(StandInServer &server, const QString &user, const QString &trueName, int trainState,
                               const QByteArray &sampleWav = QByteArray());
    static int count(StandInServer &server, const QString &user);
};
