#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class StandInDb;

// The rows of the three record kinds ("realtimeconf", "offlineconf",
// "voicefast") in one table whose columns carry the names of the server's
// reply keys. The caller holds the database lock around every call, so that
// a read and the write that follows it stay together.
class TaskStore
{
public:
    // Task states as the list cards read them.
    enum State { NotStarted = 0, Running = 1, Done = 2, Failed = 3 };

    explicit TaskStore(StandInDb *db);

    static QStringList schema();
    // Every key a record reply may carry, in the order of the client's record.
    static QStringList replyKeys();

    // Columns not named in `values` take their defaults; returns the new Task_Id, or 0.
    int insert(const QString &kind, const QVariantMap &values);
    bool update(int taskId, const QVariantMap &values);
    // The whole row, or an empty map when the kind has no such task.
    QVariantMap find(const QString &kind, int taskId);
    // The user's task of that kind with that NewId, or 0.
    int idOfNewId(const QString &kind, const QString &user, const QString &newId);
    int count(const QString &kind, const QString &user);
    // The user's rows, newest first, whose searched columns contain `key` as plain text.
    QList<QVariantMap> page(const QString &kind, const QString &user, const QString &key,
                            const QStringList &searched, int page, int size, int *total);
    // Removes those of the ids that are tasks of the kind; returns how many went.
    int remove(const QString &kind, const QList<int> &ids);

    // The row as a reply object with the given keys; the transcript and summary
    // go out as Base64 of their UTF-8 text, and only when there is one.
    static QJsonObject toJson(const QVariantMap &row, const QStringList &keys);

private:
    StandInDb *m_db;
};
