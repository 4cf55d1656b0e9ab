#pragma once

#include <QString>
#include <QStringList>

namespace mercanta::csvsql {

// The CSV import's and export's SQL text. Table and column names come from
// the program's own lists, never from a file; values are bound.

// Every row of the table with these columns, by code.
QString selectAll(const QString &table, const QStringList &columns);
// The rows of one category (its ID bound), by code.
QString selectCategory(const QString &table, const QStringList &columns);
// Products with cases on documents not yet processed: their Reserved and
// OnOrder count those cases in single items of the current case lot.
QString productsHeldInCases();
QString insertRow(const QString &table, const QStringList &columns);
// One "?" per column, then one for the code.
QString updateRow(const QString &table, const QStringList &columns);

} // namespace mercanta::csvsql
