/*
 * Opens one SQLite connection per calling thread, named after the thread's id and reused on that
 * thread's later calls. ensureSchema holds the lock while it runs; exec does not take it, and
 * callers that need order take lock() themselves. Failures are written to stderr.
 */
#include "StandInDb.h"

#include <QSqlError>
#include <QTextStream>
#include <QThread>

StandInDb::StandInDb(const QString &path)
    : m_path(path)
{
}

QSqlDatabase StandInDb::connection()
{
    const QString name = QStringLiteral("standin-%1")
                             .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_path);
    // A locked database is waited on for up to 5000 ms rather than failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // A failed open is only reported; the unopened connection is still returned.
    if (!db.open())
        QTextStream(stderr) << "standin: cannot open " << m_path << ": " << db.lastError().text() << "\n";
    return db;
}

bool StandInDb::ensureSchema(const QStringList &statements)
{
    QMutexLocker guard(&m_lock);
    QSqlDatabase db = connection();
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        // Stops at the first failing statement; the ones before it stay applied.
        if (!q.exec(sql)) {
            QTextStream(stderr) << "standin: schema: " << q.lastError().text() << "\n";
            return false;
        }
    }
    return true;
}

QSqlQuery StandInDb::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(connection());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A failure is only logged; the caller sees it through the returned query.
    if (!q.exec())
        QTextStream(stderr) << "standin: " << sql << ": " << q.lastError().text() << "\n";
    return q;
}
