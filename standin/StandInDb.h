#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The stand-in's records, in one SQLite file. HTTP handlers run on the
// server's worker threads and a Qt SQL connection belongs to the thread that
// opened it, so each thread gets its own connection; one lock keeps writes in
// order.
class StandInDb
{
public:
    explicit StandInDb(const QString &path);

    // Runs each statement once (CREATE TABLE IF NOT EXISTS ...).
    bool ensureSchema(const QStringList &statements);
    // Runs a statement with positional values; the query is returned for reading.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    QMutex &lock() { return m_lock; }

private:
    QSqlDatabase connection();

    QString m_path;
    QMutex m_lock;
};
