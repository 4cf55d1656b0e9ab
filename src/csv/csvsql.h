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
// Rows of values, one "?" per column in each: many rows per statement, so a
// long import makes few round trips.
QString insertRows(const QString &table, const QStringList &columns, int rows);

// The changes of one set of columns wait in a temporary table of the
// code and those columns (each given with its SQL type), and one statement
// moves them into their rows.
inline constexpr const char *ChangesTable = "CSV_CHANGES";
QString createChanges(const QStringList &columnsWithTypes);
QString updateFromChanges(const QString &table, const QStringList &columns);
QString dropChanges();

} // namespace mercanta::csvsql
