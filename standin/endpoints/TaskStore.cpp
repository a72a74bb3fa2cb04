/*
 * Keeps the three record kinds in one table, "tasks", and builds every statement from the single
 * column list below, so that the schema, inserts, updates, searches and reply objects all agree on
 * names and types. Writes pass through areColumns first, which admits only listed names and never
 * Task_Id, so a caller's map keys can become column names while every value travels as a bound
 * parameter. Reads, counts and deletes filter by Kind as well as by id or user, which keeps one
 * kind's rows out of another's replies.
 */
#include "TaskStore.h"

#include "EndpointSupport.h"
#include "StandInDb.h"

#include <QSqlRecord>

namespace {

// One table column: number picks INTEGER with default 0 over TEXT with default '', and inReply
// says whether replyKeys offers it to the client.
struct Column
{
    QString name;
    bool number;
    bool inReply;
};

// The client's record fields first, in their order, then the stand-in's own
// bookkeeping: the poll count left, when the task was asked for, and why it failed.
const QList<Column> &columns()
{
    // Built once on first call and then shared; its order sets the column order of the CREATE
    // TABLE and of replyKeys.
    static const QList<Column> list{
        {"Task_Id", true, true},        {"NewId", false, true},        {"TaskName", false, true},
        {"VoiceTaskId", false, true},   {"Content", false, true},      {"VoiceName", false, true},
        {"VoicePath", false, true},     {"ModelName", false, true},    {"ModelNewId", false, true},
        {"UserName", false, true},      {"UserId", true, true},        {"ZhaiYao", false, true},
        {"Speaker", false, true},       {"Address", false, true},      {"CanHuiRen", false, true},
        {"TaskState", true, true},      {"VoicePos", true, true},      {"TaskDate", true, true},
        {"ModifyDate", true, true},     {"ManualSpeaker", true, true}, {"CanHuiQiandao", false, true},
        {"Kind", false, false},         {"DurationMs", true, false},   {"RequestTime", true, false},
        {"PollsLeft", true, false},     {"FailReason", false, false}};
    return list;
}

const Column *columnNamed(const QString &name)
{
    // A linear scan of the 26 entries; the returned pointer points into the static list, so it
    // stays valid for the program's lifetime.
    for (const Column &c : columns()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// Only known column names are ever written into a statement.
bool areColumns(const QStringList &names)
{
    for (const QString &n : names) {
        // Task_Id is refused because the table assigns it and it is only matched in WHERE clauses;
        // one bad name rejects the whole set, and an empty list passes.
        if (!columnNamed(n) || n == QLatin1String("Task_Id"))
            return false;
    }
    return true;
}

QVariantMap rowOf(const QSqlQuery &q)
{
    QVariantMap row;
    const QSqlRecord record = q.record();
    // Keys are the result's field names, so a SELECT * row carries every column, the bookkeeping
    // ones included.
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), q.value(i));
    return row;
}

QString likePattern(const QString &key)
{
    // The backslash is escaped first so that the escapes added for % and _ are not doubled; with
    // ESCAPE '\' the key matches literally, e.g. "5%_x" becomes "%5\%\_x%".
    QString escaped = key;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("%"), QLatin1String("\\%"));
    escaped.replace(QLatin1String("_"), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString placeholders(int n)
{
    QStringList marks;
    // For n = 3 this yields "?,?,?"; n = 0 gives an empty string.
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

TaskStore::TaskStore(StandInDb *db)
    : m_db(db)
{
}

QStringList TaskStore::schema()
{
    // Task_Id is spelled out here with AUTOINCREMENT, so the loop skips its list entry.
    QStringList defs{QStringLiteral("Task_Id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const Column &c : columns()) {
        if (c.name != QLatin1String("Task_Id"))
            defs << c.name + (c.number ? QStringLiteral(" INTEGER NOT NULL DEFAULT 0")
                                       : QStringLiteral(" TEXT NOT NULL DEFAULT ''"));
    }
    // The index's column order matches the Kind and UserName filters of count and page and their
    // ordering by Task_Id.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS tasks (%1)").arg(defs.join(QStringLiteral(", "))),
            QStringLiteral("CREATE INDEX IF NOT EXISTS tasks_by_user ON tasks (Kind, UserName, Task_Id)")};
}

QStringList TaskStore::replyKeys()
{
    QStringList keys;
    for (const Column &c : columns()) {
        if (c.inReply)
            keys << c.name;
    }
    return keys;
}

int TaskStore::insert(const QString &kind, const QVariantMap &values)
{
    // Rejected keys mean nothing is written and 0 comes back, the same as a failed statement.
    if (!areColumns(values.keys()))
        return 0;
    // QVariantMap's keys() and values() come out in the same sorted key order, so column names and
    // bound values line up once Kind is put in front of both.
    const QStringList names = QStringList{QStringLiteral("Kind")} + values.keys();
    QSqlQuery q = m_db->exec(QStringLiteral("INSERT INTO tasks (%1) VALUES (%2)")
                                 .arg(names.join(QLatin1Char(',')), placeholders(names.size())),
                             EndpointSupport::storable(QVariantList{kind} + values.values()));
    return q.isActive() ? q.lastInsertId().toInt() : 0;
}

bool TaskStore::update(int taskId, const QVariantMap &values)
{
    // An empty map is refused because it would leave the SET clause with no assignments.
    if (values.isEmpty() || !areColumns(values.keys()))
        return false;
    QStringList sets;
    for (const QString &name : values.keys())
        sets << name + QStringLiteral(" = ?");
    // The taskId is appended last so that it binds to the WHERE placeholder after the SET values;
    // the row's Kind is not checked here.
    return m_db->exec(QStringLiteral("UPDATE tasks SET %1 WHERE Task_Id = ?").arg(sets.join(QLatin1Char(','))),
                      EndpointSupport::storable(values.values() + QVariantList{taskId}))
        .isActive();
}

QVariantMap TaskStore::find(const QString &kind, int taskId)
{
    QSqlQuery q = m_db->exec(QStringLiteral("SELECT * FROM tasks WHERE Kind = ? AND Task_Id = ?"), {kind, taskId});
    return q.next() ? rowOf(q) : QVariantMap();
}

int TaskStore::idOfNewId(const QString &kind, const QString &user, const QString &newId)
{
    // When several of the user's rows share a NewId, the ordering makes the oldest one win.
    QSqlQuery q = m_db->exec(
        QStringLiteral("SELECT Task_Id FROM tasks WHERE Kind = ? AND UserName = ? AND NewId = ? ORDER BY Task_Id"),
        {kind, user, newId});
    return q.next() ? q.value(0).toInt() : 0;
}

int TaskStore::count(const QString &kind, const QString &user)
{
    return EndpointSupport::countOf(
        m_db->exec(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE Kind = ? AND UserName = ?"), {kind, user}));
}

QList<QVariantMap> TaskStore::page(const QString &kind, const QString &user, const QString &key,
                                   const QStringList &searched, int page, int size, int *total)
{
    QString where = QStringLiteral("Kind = ? AND UserName = ?");
    QVariantList values{kind, user};
    // With an empty key, or with a searched list naming an unknown column or Task_Id, the search
    // is dropped and all of the user's rows of the kind are counted and paged.
    if (!key.isEmpty() && areColumns(searched)) {
        QStringList likes;
        for (const QString &column : searched) {
            // Each searched column is ORed in with its own copy of the same pattern, so values
            // grows by one per column.
            likes << column + QStringLiteral(" LIKE ? ESCAPE '\\'");
            values << likePattern(key);
        }
        where += QStringLiteral(" AND (%1)").arg(likes.join(QStringLiteral(" OR ")));
    }
    *total = EndpointSupport::countOf(m_db->exec(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE ") + where, values));
    // The total counts the filtered rows before paging, so it can exceed the page's length. Pages
    // start at 1: page 3 of size 20 gives OFFSET 40, computed in 64 bits.
    QSqlQuery q = m_db->exec(QStringLiteral("SELECT * FROM tasks WHERE %1 ORDER BY Task_Id DESC LIMIT ? OFFSET ?")
                                 .arg(where),
                             values + QVariantList{size, qint64(page - 1) * size});
    QList<QVariantMap> rows;
    while (q.next())
        rows << rowOf(q);
    return rows;
}

int TaskStore::remove(const QString &kind, const QList<int> &ids)
{
    // An empty list would produce "IN ()", so the method returns before any statement runs.
    if (ids.isEmpty())
        return 0;
    QVariantList values{kind};
    for (int id : ids)
        values << id;
    // Kind is bound first, then the ids in order; ids belonging to other kinds match nothing and
    // are not counted.
    QSqlQuery q = m_db->exec(
        QStringLiteral("DELETE FROM tasks WHERE Kind = ? AND Task_Id IN (%1)").arg(placeholders(ids.size())), values);
    return q.isActive() ? q.numRowsAffected() : 0;
}

QJsonObject TaskStore::toJson(const QVariantMap &row, const QStringList &keys)
{
    QJsonObject o;
    for (const QString &key : keys) {
        const Column *c = columnNamed(key);
        // Keys outside the column list are left out of the object rather than sent as null.
        if (!c)
            continue;
        const QVariant value = row.value(key);
        // A reader must treat a missing Content or ZhaiYao key as no text.
        if (key == QLatin1String("Content") || key == QLatin1String("ZhaiYao")) {
            if (!value.toString().isEmpty())
                o.insert(key, QString::fromLatin1(value.toString().toUtf8().toBase64()));
        } else if (c->number) {
            // Numbers go out as 64-bit integers, whatever the stored variant's type.
            o.insert(key, value.toLongLong());
        } else {
            o.insert(key, value.toString());
        }
    }
    return o;
}
