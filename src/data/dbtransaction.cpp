#include "data/dbtransaction.h"

#include "data/datasource.h"
#include "data/datasql.h"
#include "data/dialect.h"
#include "data/sqlrefusal.h"

#include <QHash>
#include <QSqlQuery>

namespace mercanta {

namespace {

// The innermost open transaction of each connection, by connection name.
// The program has one thread; a transaction lives on the stack of the
// command that writes.
QHash<QString, DbTransaction *> &openTransactions()
{
    static QHash<QString, DbTransaction *> open;
    return open;
}

int nextSavepoint()
{
    static int counter = 0;
    return ++counter;
}

// A server's failure in words the user can act on, keeping the server's
// state as its code; other failures as they came.
QSqlError explained(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    QString text;
    if (dialect::isLostRace(state))
        text = QStringLiteral("Another seat changed the same data at the same moment, so the server refused this "
                              "change; nothing of it was stored. Please try again.");
    else if (dialect::isConnectionLost(state))
        text = DataSource::connectionLostMessage();
    if (text.isEmpty())
        return error;
    return QSqlError(QString(), text, error.type(), state);
}

} // namespace

DbTransaction::DbTransaction(const QSqlDatabase &db, DataEvents *events)
    : m_db(db), m_events(events), m_backend(DataSource::backendOf(db))
{
    if (!m_db.isOpen()) {
        m_error = QSqlError(QStringLiteral("The database is not open."), QString(), QSqlError::ConnectionError);
        return;
    }
    // Refused here in words the user can act on; the engine would only say
    // that the database is read-only.
    if (DataSource::isViewOnly()) {
        m_error = QSqlError(DataSource::viewOnlyRefusal(), QString(), QSqlError::TransactionError);
        return;
    }
    m_outer = openTransactions().value(m_db.connectionName(), nullptr);
    if (m_outer) {
        m_savepoint = QStringLiteral("mercanta_sp%1").arg(nextSavepoint());
        if (!run(datasql::savepoint(m_savepoint), &m_error))
            return;
    } else {
        const QStringList begin = datasql::beginWrite(m_backend);
        for (qsizetype i = 0; i < begin.size(); ++i) {
            if (!run(begin.at(i), &m_error)) {
                // The lock not had: the transaction begun before it ends.
                if (i > 0)
                    run(datasql::rollbackWrite(), nullptr);
                return;
            }
        }
    }
    m_active = true;
    openTransactions().insert(m_db.connectionName(), this);
}

DbTransaction::~DbTransaction()
{
    if (m_active)
        rollback();
}

bool DbTransaction::isBusy() const
{
    return sql::isBusy(m_error);
}

void DbTransaction::changed(const QString &table, DataChange::Kind kind, const QVariantList &keys)
{
    changed(DataChange{table, kind, keys});
}

void DbTransaction::changed(const DataChange &change)
{
    m_changes.append(change);
}

bool DbTransaction::run(const QString &statement, QSqlError *error)
{
    QSqlQuery q(m_db);
    if (q.exec(statement))
        return true;
    if (error)
        *error = m_backend == Backend::Server ? explained(dialect::errorOf(q)) : q.lastError();
    return false;
}

void DbTransaction::leave()
{
    m_active = false;
    auto &open = openTransactions();
    const QString name = m_db.connectionName();
    if (open.value(name) == this) {
        if (m_outer)
            open.insert(name, m_outer);
        else
            open.remove(name);
    }
}

bool DbTransaction::commit()
{
    if (!m_active) {
        if (!m_error.isValid())
            m_error = QSqlError(QStringLiteral("No database transaction is open."), QString(),
                                QSqlError::TransactionError);
        return false;
    }
    if (m_outer) {
        if (!run(datasql::releaseSavepoint(m_savepoint), &m_error)) {
            rollback();
            return false;
        }
        leave();
        for (const DataChange &c : std::as_const(m_changes))
            m_outer->changed(c);
        m_changes.clear();
        return true;
    }
    if (!run(datasql::commitWrite(), &m_error)) {
        // A failed COMMIT may leave the transaction open (a lock) or may have
        // ended it already (an I/O error rolls back by itself); either way
        // the connection must leave it, or the next save would run inside it.
        rollback();
        return false;
    }
    leave();
    const DataChanges done = std::exchange(m_changes, {});
    if (m_events)
        m_events->announce(done);
    return true;
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    if (m_outer) {
        // Undoes this part only; the outer transaction goes on.
        run(datasql::rollbackToSavepoint(m_savepoint), nullptr);
        run(datasql::releaseSavepoint(m_savepoint), nullptr);
    } else {
        // "no transaction is active" when the database ended it already.
        run(datasql::rollbackWrite(), nullptr);
    }
    m_changes.clear();
    leave();
}

} // namespace mercanta
