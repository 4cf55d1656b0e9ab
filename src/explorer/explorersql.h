#pragma once

#include <QString>
#include <QStringList>

namespace mercanta::ExplorerSql {

// The explorer's SQL text, all of it. Every value is bound to a "?"; only
// table and column names of the program's own go into the text.

// A LIKE pattern for the IDs that start with this master letter.
QString masterPattern(const QString &masterLetter);

// The categories whose ID matches the bound pattern, in ID order.
QString categoryNodes();
// A category's LISTVIEW; the ID is bound.
QString categoryListView();
// The condition that picks one category's items; the ID is bound.
QString categoryCondition();
// Every item of a master's categories: code, description or company,
// category description, category ID. The master's pattern is bound.
QString masterListing(const QString &masterLetter);
// The same rows limited to some codes: the pattern, then `codes` codes bound.
QString masterListingOf(const QString &masterLetter, int codes);
// "CODE IN (?, ?, ...)" with one placeholder per code, for the given column.
QString codeIn(const QString &column, int codes);
// How many codes one statement binds at most: drivers limit the placeholders.
constexpr int CodesPerStatement = 500;
// A select list over one table, with optional condition and order.
QString select(const QStringList &columns, const QString &table, const QString &condition, const QString &order);

// The row an information page is built from: table is "Products" or
// "Recipients"; the code is bound to the one placeholder.
QString itemRow(const QString &table);

// Item commands. The table is "Products" or "Recipients" (the kind of the
// listed items). The code is bound.
QString deleteItem(const QString &table);
// The category's items go with it (the schema cascades) unless one is in
// use; the ID is bound.
QString deleteCategory();
// Counts the categories of an ID (0 or 1); the ID is bound.
QString categoryExists();
// Moves one item to another category: the category, then the code, bound.
QString moveItem(const QString &table);

} // namespace mercanta::ExplorerSql
