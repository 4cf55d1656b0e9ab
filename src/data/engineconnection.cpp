/*
 * Wraps one SQLite handle, which is opened, runs statements and is closed by hand or by the
 * destructor. Statements that return rows share one loop that prepares, binds, steps and
 * finalizes, while a callback picks what to keep from the current row. When opening or running
 * fails, the result is false and the message stays in the object; a later success does not clear
 * it.
 */
#include "data/engineconnection.h"

#include <QByteArray>

#include <sqlite3.h>

#include <vector>

namespace mercanta {

namespace {

// The lock wait of the driver's connections (its Timeout), so an outside
// lock is reported busy after the same few seconds.
constexpr int LockWaitMs = 2000;

} // namespace

void EngineConnection::prepareProcess()
{
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

EngineConnection::~EngineConnection()
{
    close();
}

void EngineConnection::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool EngineConnection::open(const QString &uri, Access access, const char *vfs)
{
    const int flags = (access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI
                      | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &db, flags, vfs);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; without one, the text comes from the code alone.
        m_error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        m_busy = (rc & 0xff) == SQLITE_BUSY;
        if (db)
            sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, LockWaitMs);
    sqlite3_extended_result_codes(m_db, 0);
    return true;
}

void EngineConnection::takeError(int code)
{
    m_error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
    // The low byte is the primary result code, so an extended one such as 517 (5 + 2 × 256) still
    // counts as busy.
    m_busy = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

bool EngineConnection::run(const QString &statement, const QString &bound,
                           const std::function<void(sqlite3_stmt *)> &eachRow)
{
    if (!m_db) {
        m_error = QStringLiteral("not open");
        return false;
    }
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, statement.toUtf8().constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        takeError(rc);
        return false;
    }
    // SQLITE_STATIC makes the engine keep this pointer without copying, so the bytes must live
    // until the stepping is over.
    const QByteArray value = bound.toUtf8();
    if (sqlite3_bind_parameter_count(st) > 0)
        sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        eachRow(st);
    if (rc != SQLITE_DONE)
        takeError(rc);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool EngineConnection::exec(const QString &statement, QStringList *rows, const QString &bound)
{
    return run(statement, bound, [rows](sqlite3_stmt *st) {
        if (rows) {
            // A NULL column gives a null pointer and becomes a null string, so the list still gets
            // one entry per row.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            rows->append(text ? QString::fromUtf8(text) : QString());
        }
    });
}

bool EngineConnection::prepares(const QString &statement)
{
    sqlite3_stmt *st = nullptr;
    const bool ok = m_db && sqlite3_prepare_v2(m_db, statement.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
    // st stays null when preparing failed, and finalizing null does nothing.
    sqlite3_finalize(st);
    return ok;
}

bool EngineConnection::numbers(const QString &statement, std::vector<qint64> *values)
{
    return run(statement, QString(), [values](sqlite3_stmt *st) { values->push_back(sqlite3_column_int64(st, 0)); });
}

} // namespace mercanta
