#pragma once

#include <QString>
#include <QStringList>

namespace mercanta::ExplorerSql {

// The explorer's SQL text, all of it. Outside values go in as quoted
// literals with apostrophes doubled, or bound.

// The categories under one master letter, in ID order.
QString categoryNodes(const QString &masterLetter);
// A category's LISTVIEW; the ID is bound.
QString categoryListView();
// The condition that picks one category's items.
QString categoryCondition(const QString &id);
// Every item of a master's categories: code, description or company,
// category description, category ID.
QString masterListing(const QString &masterLetter);
// A select list over one table, with optional condition and order.
QString select(const QStringList &columns, const QString &table, const QString &condition, const QString &order);

// The row an information page is built from: table is "Products" or
// "Recipients"; the code is bound to the one placeholder.
QString itemRow(const QString &table);

// Item commands. The table is "Products" or "Recipients" (the kind of the
// listed items); the code is a whole number written in decimal.
QString deleteItem(const QString &table, qint32 code);
// The category's items go with it (the schema cascades) unless one is in use.
QString deleteCategory(const QString &id);
// Moves one item to another category.
QString moveItem(const QString &table, const QString &targetCategory, qint32 code);

} // namespace mercanta::ExplorerSql
