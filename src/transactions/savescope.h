#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace mercanta {

// One immediate database transaction: the write lock is taken at the start,
// so a save either waits for it up front or fails before writing anything;
// rolled back on destruction unless committed.
class SaveScope
{
public:
    explicit SaveScope(QSqlDatabase db) : m_db(db)
    {
        QSqlQuery q(m_db);
        m_open = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_open)
            m_error = q.lastError();
    }
    ~SaveScope()
    {
        if (m_open) {
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
    }
    SaveScope(const SaveScope &) = delete;
    SaveScope &operator=(const SaveScope &) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            m_error = q.lastError();
            return false;
        }
        m_open = false;
        return true;
    }
    QSqlError lastError() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_open = false;
    QSqlError m_error;
};

} // namespace mercanta
