/*
 * Holds one table row in two copies, the values as read and the values as edited, and writes the
 * difference back. fetchWhere() or startNew() fills both copies, setValue() touches only the
 * edited one, and save() inserts or updates inside a DbTransaction. An update first reads the row
 * again and compares it with the original copy, so another user's change is reported and not
 * overwritten. After a successful save the row is read once more and becomes the base for the next
 * one.
 */
#include "data/editablerecord.h"

#include "data/rowreader.h"

#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "data/sqlrefusal.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

namespace mercanta {

namespace {

// Two nulls are equal, and a null differs from every value that is not null.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

EditableRecord::EditableRecord(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                               bool keyIsAutomatic)
    : m_db(db), m_table(table), m_keyColumn(keyColumn), m_keyIsAutomatic(keyIsAutomatic)
{
}

bool EditableRecord::readRow(const QString &where, const QVariant &bound, QSqlRecord *into)
{
    // Our own reader: a long text costs it two driver calls, however long.
    RowReader q(m_db);
    if (!q.execBound(datasql::selectRowWhere(m_table, where), {bound})) {
        m_error = q.sqlError();
        return false;
    }
    if (!q.next()) {
        // A missing row returns false with no error set. updateRow() relies on that to tell a
        // deleted row from a failed read.
        m_error = q.hasError() ? q.sqlError() : QSqlError();
        return false;
    }
    QSqlRecord row = q.record();
    // Reading the fields can fail after the row was found, so the caller's record is filled only
    // once the whole row has been read.
    if (q.hasError()) {
        m_error = q.sqlError();
        return false;
    }
    *into = row;
    return true;
}

bool EditableRecord::fetch(const QVariant &key)
{
    return fetchWhere(m_keyColumn, key);
}

bool EditableRecord::fetchWhere(const QString &column, const QVariant &value)
{
    // Dropped before the read, so a failed fetch leaves no record held and save() cannot write the
    // previous one.
    release();
    QSqlRecord row;
    if (!readRow(column, value, &row))
        return false;
    m_original = row;
    m_current = row;
    m_held = true;
    m_new = false;
    return true;
}

void EditableRecord::startNew()
{
    release();
    m_current = m_db.record(m_table);
    // The table's record supplies the columns; each starts as null, which insertRow() takes as not
    // filled in.
    for (int i = 0; i < m_current.count(); ++i)
        m_current.setNull(i);
    m_original = m_current;
    m_held = true;
    m_new = true;
}

void EditableRecord::release()
{
    m_original.clear();
    m_current.clear();
    m_held = false;
    m_new = false;
}

QVariant EditableRecord::key() const
{
    return m_current.value(m_keyColumn);
}

QVariant EditableRecord::value(const QString &column) const
{
    return m_current.value(column);
}

QVariant EditableRecord::originalValue(const QString &column) const
{
    return m_original.value(column);
}

void EditableRecord::setValue(const QString &column, const QVariant &value)
{
    // A column the table does not have is ignored without an error.
    const int i = m_current.indexOf(column);
    if (i < 0)
        return;
    if (value.isValid() && !value.isNull())
        m_current.setValue(i, value);
    else
        m_current.setNull(i);
}

bool EditableRecord::isModified() const
{
    for (int i = 0; i < m_current.count(); ++i) {
        // Compared by position, since both copies come from the same record. Setting a field back
        // to its original value makes it unmodified again.
        if (!sameValue(m_current.value(i), m_original.value(i)))
            return true;
    }
    return false;
}

EditableRecord::SaveResult EditableRecord::fail(const QSqlError &error, SaveResult result)
{
    m_error = error;
    // Only a refusal can turn into Busy; Changed and Deleted keep their meaning whatever the error
    // says.
    if (result == SaveResult::Refused && sql::isBusy(error))
        return SaveResult::Busy;
    return result;
}

EditableRecord::SaveResult EditableRecord::save()
{
    m_error = QSqlError();
    if (!m_held)
        return SaveResult::Deleted;
    SaveResult r = SaveResult::Saved;
    const QSqlRecord edited = m_current; // what a failed save hands back
    {
        DbTransaction transaction(m_db, m_events);
        if (!transaction.isActive())
            return fail(transaction.lastError(), SaveResult::Refused);
        // Any result but Saved skips the commit.
        r = m_new ? insertRow(transaction) : updateRow(transaction);
        if (r == SaveResult::Saved && !transaction.commit())
            r = fail(transaction.lastError(), SaveResult::Refused);
        // Leaving the block rolls back whatever was not committed.
    }
    if (r != SaveResult::Saved) {
        // What the update step set was not stored, nor the number read back.
        m_current = edited;
        if (m_new && m_keyIsAutomatic)
            m_current.setNull(m_keyColumn);
        return r;
    }
    // What is stored now is the base for the next save.
    QSqlRecord stored;
    // Reads back what the database really holds, such as column defaults the insert left out. The
    // key comes from the edited copy, which by now has the new number or a changed key.
    if (readRow(m_keyColumn, key(), &stored)) {
        m_original = stored;
        m_current = stored;
    } else {
        // The save stands even when this read fails; the edited values then serve as the base.
        m_original = m_current;
    }
    m_new = false;
    return SaveResult::Saved;
}

QString EditableRecord::busyMessage()
{
    return QStringLiteral("The changes were not stored: ") + busyReason()
           + QStringLiteral("\n\nYour entries are kept. ") + busyAdvice();
}

QString EditableRecord::busyReason()
{
    return QStringLiteral("the database is busy, another program is writing to it.");
}

QString EditableRecord::busyAdvice()
{
    return QStringLiteral("Please try again in a moment.");
}

EditableRecord::SaveResult EditableRecord::insertRow(DbTransaction &transaction)
{
    QStringList names;
    QList<QVariant> values;
    for (int i = 0; i < m_current.count(); ++i) {
        const QString name = m_current.fieldName(i);
        // A server gives the names in its own case.
        const bool isKey = name.compare(m_keyColumn, Qt::CaseInsensitive) == 0;
        if (m_keyIsAutomatic && isKey)
            continue; // the database numbers it, also on a retry after a failed save
        // A null key that is not automatic is still named and bound as null, so the column's
        // default does not replace it.
        if (m_current.isNull(i) && !isKey)
            continue; // left to the column's default
        names << name;
        values << m_current.value(i);
    }
    QSqlQuery q(m_db);
    // With an automatic key and no field filled in there are no columns to name, which needs a
    // statement of its own.
    const QString text = names.isEmpty() ? datasql::insertDefaultRow(m_table) : datasql::insertRow(m_table, names);
    if (!q.prepare(text))
        return fail(q.lastError(), SaveResult::Refused);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return fail(q.lastError(), SaveResult::Refused);
    if (m_keyIsAutomatic) {
        // Inside the same transaction the highest number is the one just given.
        QSqlQuery k(m_db);
        k.setForwardOnly(true);
        if (!k.exec(datasql::highestKey(m_table, m_keyColumn)) || !k.next())
            return fail(k.lastError(), SaveResult::Refused);
        m_current.setValue(m_keyColumn, k.value(0));
    }
    transaction.changed(m_table, DataChange::Kind::Inserted, {m_current.value(m_keyColumn)});
    return SaveResult::Saved;
}

EditableRecord::SaveResult EditableRecord::updateRow(DbTransaction &transaction)
{
    // The row is found by the key it was read with, because the edited copy may already carry a
    // different one.
    const QVariant originalKey = m_original.value(m_keyColumn);
    QSqlRecord stored;
    // fail() gets the error readRow() left: a valid one means the read failed, none means the row
    // is gone.
    if (!readRow(m_keyColumn, originalKey, &stored))
        return fail(m_error, m_error.isValid() ? SaveResult::Refused : SaveResult::Deleted);
    // Every column is compared, not only the edited ones. If this user changed the price and
    // another the name, the save still ends as Changed.
    for (int i = 0; i < m_original.count(); ++i) {
        if (!sameValue(stored.value(m_original.fieldName(i)), m_original.value(i)))
            return fail(QSqlError(QStringLiteral("The record was changed by another user."), QString(),
                                  QSqlError::TransactionError),
                        SaveResult::Changed);
    }
    if (m_updateStep) {
        // Runs after the comparison and before the changed columns are gathered, so what it sets
        // in the edited copy goes into the same UPDATE. A valid error from it stops the save.
        const QSqlError stepError = m_updateStep(stored, m_current);
        if (stepError.isValid())
            return fail(stepError, SaveResult::Refused);
    }
    QStringList sets;
    QList<QVariant> values;
    for (int i = 0; i < m_current.count(); ++i) {
        // Only columns that differ are written. With just the price edited, the statement sets one
        // column and binds two values, the price and the key.
        if (sameValue(m_current.value(i), m_original.value(m_current.fieldName(i))))
            continue;
        sets << m_current.fieldName(i);
        values << m_current.value(i);
    }
    // Nothing differs, so no statement runs and no change is recorded for the data events.
    if (sets.isEmpty())
        return SaveResult::Saved;
    QSqlQuery q(m_db);
    if (!q.prepare(datasql::updateRow(m_table, sets, m_keyColumn)))
        return fail(q.lastError(), SaveResult::Refused);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // Bound last, after the values of the columns being set, because values are bound by position.
    q.addBindValue(originalKey);
    if (!q.exec())
        return fail(q.lastError(), SaveResult::Refused);
    // The statement ran but matched no row, which counts as deleted; the empty error marks that
    // nothing failed in the database.
    if (q.numRowsAffected() == 0)
        return fail(QSqlError(), SaveResult::Deleted);
    // A changed key is told as both: lists showing either row are affected.
    QVariantList keys{originalKey};
    if (!sameValue(m_current.value(m_keyColumn), originalKey))
        keys << m_current.value(m_keyColumn);
    transaction.changed(m_table, DataChange::Kind::Updated, keys);
    return SaveResult::Saved;
}

} // namespace mercanta
