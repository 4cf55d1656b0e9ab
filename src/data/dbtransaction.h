#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "data/dataevents.h"
#include "data/dialect.h"

namespace mercanta {

// One database transaction on a connection, for the lifetime of the object.
// It takes the write lock when it begins, before anything is read and
// compared, so a save never finds the row changed under it between its check
// and its write. It is rolled back when the object goes without commit(), and
// the connection is left outside any transaction whatever failed, so the next
// save starts clean. After a successful commit the changes recorded with
// changed() are announced to the data events.
//
// On a server the write lock is the one every writer takes first; a change
// the server refuses because another seat raced it, or a lost connection,
// comes back as a clear refusal and nothing of it is stored.
//
// A transaction begun while another is open on the same connection becomes a
// savepoint inside it: its commit keeps its work for the outer one, which
// announces everything when it commits itself.
class DbTransaction
{
public:
    DbTransaction(const QSqlDatabase &db, DataEvents *events);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    // Begun and neither committed nor rolled back yet.
    bool isActive() const { return m_active; }
    bool isNested() const { return m_outer != nullptr; }
    // Why it could not begin or commit; no error otherwise.
    QSqlError lastError() const { return m_error; }
    // The failure was another program holding the database's write lock
    // longer than the connection waits for it.
    bool isBusy() const;

    void changed(const QString &table, DataChange::Kind kind, const QVariantList &keys);
    void changed(const DataChange &change);

    bool commit();
    void rollback();

    // What was recorded so far (for the outer transaction to take over).
    const DataChanges &changes() const { return m_changes; }

private:
    bool run(const QString &statement, QSqlError *error);
    void leave();

    QSqlDatabase m_db;
    DataEvents *m_events = nullptr;
    Backend m_backend = Backend::File;
    DbTransaction *m_outer = nullptr;
    QString m_savepoint;
    bool m_active = false;
    QSqlError m_error;
    DataChanges m_changes;
};

} // namespace mercanta
