#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>

#include "data/dataevents.h"

namespace mercanta {

class DbTransaction;

// One row that a window edits while it shows it. The row read at fetch time
// is kept; saving checks, inside one database transaction that holds the
// write lock from its start, that the stored row still equals it, so a change
// made meanwhile by another connection is refused rather than overwritten.
// A failed save leaves nothing stored and the connection clean, so trying
// again stores the row once.
class EditableRecord
{
public:
    enum class SaveResult {
        Saved,
        Changed,  // another connection changed the row since it was read
        Deleted,  // the row is gone
        Refused,  // the database refused the change (constraint, I/O error)
        Busy,     // another program held the write lock longer than the connection waits
    };

    // keyIsAutomatic: the database numbers new rows (read back after insert).
    EditableRecord(const QSqlDatabase &db, const QString &table, const QString &keyColumn, bool keyIsAutomatic);

    // Where a stored row is announced; none by default.
    void announceTo(DataEvents *events) { m_events = events; }

    // Work that belongs to every update of a held row, run inside the save's
    // transaction once the stored row is found as it was read (so stored is
    // what is in the database now). It may set further columns of row, the
    // values about to be written. An error it returns refuses the save
    // (Busy when it is the lock) and nothing is stored.
    using UpdateStep = std::function<QSqlError(const QSqlRecord &stored, QSqlRecord &row)>;
    void setUpdateStep(UpdateStep step) { m_updateStep = std::move(step); }

    // Reads the row with this key; false when there is none or the read failed.
    bool fetch(const QVariant &key);
    // Reads the rows matching a text column (first one kept), e.g. SYSTEMINFO by CompanyName.
    bool fetchWhere(const QString &column, const QVariant &value);
    // Starts a new row; nothing is stored until save().
    void startNew();
    void release();

    bool isHeld() const { return m_held; }
    bool isNew() const { return m_new; }
    QVariant key() const;
    QVariant value(const QString &column) const;
    QVariant originalValue(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    bool isModified() const;
    const QSqlRecord &record() const { return m_current; }

    SaveResult save();
    // What the user is told after Busy: nothing was stored, the entries stay.
    static QString busyMessage();
    // Its reason and advice, which start-up gives for the same lock.
    static QString busyReason();
    static QString busyAdvice();
    QSqlError lastError() const { return m_error; }
    QString table() const { return m_table; }

private:
    bool readRow(const QString &where, const QVariant &bound, QSqlRecord *into);
    SaveResult insertRow(DbTransaction &transaction);
    SaveResult updateRow(DbTransaction &transaction);
    SaveResult fail(const QSqlError &error, SaveResult result);

    QSqlDatabase m_db;
    DataEvents *m_events = nullptr;
    UpdateStep m_updateStep;
    QString m_table;
    QString m_keyColumn;
    bool m_keyIsAutomatic = false;
    QSqlRecord m_original; // as read; compared at save time
    QSqlRecord m_current;  // as edited
    bool m_held = false;
    bool m_new = false;
    QSqlError m_error;
};

} // namespace mercanta
