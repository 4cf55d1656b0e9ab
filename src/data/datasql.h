#pragma once

#include <QString>

namespace mercanta::datasql {

// The data store's own SQL text: the statements that open and end database
// transactions, and the row statements of EditableRecord. Table and column
// names come from the program, never from the user; values are bound.

QString beginWrite();   // takes the write lock at once
QString commitWrite();
QString rollbackWrite();
QString savepoint(const QString &name);
QString releaseSavepoint(const QString &name);
QString rollbackToSavepoint(const QString &name);

// One "?" for the value of the column.
QString selectRowWhere(const QString &table, const QString &column);
QString insertDefaultRow(const QString &table);
QString insertRow(const QString &table, const QStringList &columns);
// One "?" per set column, then one for the key.
QString updateRow(const QString &table, const QStringList &columns, const QString &keyColumn);
QString highestKey(const QString &table, const QString &keyColumn);

} // namespace mercanta::datasql
