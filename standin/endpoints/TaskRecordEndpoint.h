#pragma once

#include <QString>
#include <QVariantMap>

#include <atomic>

class StandInServer;
struct StandInRequest;
struct StandInReply;

// The three record endpoints: real-time meetings ("realtimeconf"), offline
// meetings ("offlineconf") and fast transcriptions ("voicefast"). Lists with
// paging and search, saves, deletes, record details, the registration of an
// uploaded recording as a transcription task and the task's poll, and the
// import of a meeting archive ("ImportRecord", real-time meetings only).
//
// A registered task answers "RUNNING" to a number of polls, then finishes
// with a transcript made from its recording; the control command
// "running-polls" ({"polls": n}) changes that number.
class TaskRecordEndpoint
{
public:
    TaskRecordEndpoint(StandInServer &server, int runningPolls);

    // Registers the actions and the control command; the object must outlive the server's serving.
    void install();
    int runningPolls() const { return m_runningPolls; }

private:
    StandInReply pageList(const QString &kind, const StandInRequest &r);
    StandInReply deleteMany(const QString &kind, const StandInRequest &r);
    StandInReply deleteOne(const QString &kind, const StandInRequest &r);
    StandInReply info(const QString &kind, const StandInRequest &r);
    StandInReply save(const QString &kind, const StandInRequest &r);
    StandInReply registerUpload(const QString &kind, const StandInRequest &r);
    StandInReply pollResult(const QString &kind, const StandInRequest &r);
    StandInReply importRecord(const StandInRequest &r);
    StandInReply saveContent(const QString &kind, const StandInRequest &r);
    StandInReply saveTitle(const QString &kind, const StandInRequest &r);
    // Updates the caller's record of this kind named by its NewId.
    StandInReply updateByNewId(const QString &kind, const StandInRequest &r, const QVariantMap &values);

    StandInServer &m_server;
    std::atomic<int> m_runningPolls;
};
