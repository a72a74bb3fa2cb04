/*
 * Serves paged, searchable lists and deletes by id for one table whose name, id column, listed
 * columns and searched columns the caller sets. pageList adds a key search to the caller's
 * condition, then counts and fetches one page under the same database lock, so the total and the
 * rows agree.
 */
#include "RecordTable.h"

#include "EndpointSupport.h"
#include "StandInDb.h"
#include "StandInServer.h"

StandInReply RecordTable::pageList(StandInServer &server, const StandInRequest &r, const QString &where,
                                   const QVariantList &values, const QString &order) const
{
    bool ok = false;
    const int page = r.field(QStringLiteral("page")).toInt(&ok);
    // Page and size fall back to 1 and 8 when missing or not positive, and size is capped at 100;
    // page 3 with size 10 reads rows 21 to 30 through OFFSET 20.
    const int first = ok && page > 1 ? page : 1;
    const int askedSize = r.field(QStringLiteral("size")).toInt(&ok);
    const int size = ok && askedSize > 0 ? qMin(askedSize, 100) : 8;
    QString condition = where;
    QVariantList bound = values;
    // instr() takes the key as plain text: no wildcard in it means anything.
    const QString key = r.field(QStringLiteral("key")).trimmed();
    if (!key.isEmpty()) {
        QStringList matches;
        // Each searched column adds one placeholder, so the key is bound once per column after the
        // caller's values, and LIMIT and OFFSET come last; the bound values must follow the order
        // of the marks in the text.
        for (const QString &column : searched) {
            matches << QStringLiteral("instr(%1, ?) > 0").arg(column);
            bound << key;
        }
        condition += QStringLiteral(" AND (%1)").arg(matches.join(QStringLiteral(" OR ")));
    }
    QMutexLocker guard(&server.db()->lock());
    const int total = EndpointSupport::countOf(
        server.db()->exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition), bound));
    QSqlQuery q = server.db()->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT ? OFFSET ?")
                                        .arg(listColumns.join(QStringLiteral(", ")), table, condition, order),
                                    bound + QVariantList{size, qint64(first - 1) * size});
    QJsonArray data;
    while (q.next())
        data.append(EndpointSupport::rowJson(q));
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"total", total}, {"data", data}});
}

StandInReply RecordTable::remove(StandInServer &server, const QList<int> &ids) const
{
    QVariantList values;
    QStringList marks;
    for (int id : ids) {
        values << id;
        marks << QStringLiteral("?");
    }
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(table, idColumn, marks.join(QLatin1Char(','))), values);
    // A delete that removes only some of the ids still succeeds; only one that removes nothing is
    // refused.
    if (q.numRowsAffected() <= 0)
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("删除成功"));
}

bool RecordTable::idsOf(const QString &text, QList<int> *ids, StandInReply *refusal)
{
    // "5,,12" gives 5 and 12 because empty parts are skipped, while a part like " " or "x" rejects
    // the whole list; a field with no ids at all gets its own refusal.
    if (!EndpointSupport::idList(text, ids)) {
        *refusal = StandInReply::failure(QStringLiteral("记录编号错误"));
        return false;
    }
    if (ids->isEmpty()) {
        *refusal = StandInReply::failure(QStringLiteral("请选择要删除的记录"));
        return false;
    }
    return true;
}
