#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace mercanta {

// One row that a window edits while it shows it. The row read at fetch time
// is kept; saving checks, inside one database transaction, that the stored
// row still equals it, so a change made meanwhile by another connection is
// refused rather than overwritten.
class EditableRecord
{
public:
    enum class SaveResult {
        Saved,
        Changed,  // another connection changed the row since it was read
        Deleted,  // the row is gone
        Refused,  // the database refused the change (constraint, lock)
    };

    // keyIsAutomatic: the database numbers new rows (read back after insert).
    EditableRecord(const QSqlDatabase &db, const QString &table, const QString &keyColumn, bool keyIsAutomatic);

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
    QSqlError lastError() const { return m_error; }
    QString table() const { return m_table; }

private:
    bool readRow(const QString &where, const QVariant &bound, QSqlRecord *into);
    SaveResult insertRow();
    SaveResult updateRow();
    SaveResult fail(const QSqlError &error, SaveResult result);

    QSqlDatabase m_db;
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
