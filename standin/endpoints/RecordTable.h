#pragma once

#include "HttpTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class StandInServer;

// One table of records as the list pages use it: a page of rows with a key
// word looked for in some columns, and the deletion of rows by id. The
// names given are the code's own, never request text.
struct RecordTable
{
    QString table;
    QString idColumn;
    QStringList listColumns; // what a list row carries
    QStringList searched;    // columns the list's key is looked for in

    // {"total": n, "data": [...]} for the request's `page`, `size` and `key`,
    // among the rows that `where` (with its values) selects.
    StandInReply pageList(StandInServer &server, const StandInRequest &r, const QString &where,
                          const QVariantList &values, const QString &order) const;
    // The rows of these ids; refused when none of them exists.
    StandInReply remove(StandInServer &server, const QList<int> &ids) const;
    // The ids of a bulk delete field ("5,12") or a single one; false with a
    // refusal when the field holds something that is no id.
    static bool idsOf(const QString &text, QList<int> *ids, StandInReply *refusal);
};
