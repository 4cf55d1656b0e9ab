#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "explorer/itemlistmodel.h"

namespace mercanta {

// How a listing was read, so that some of its rows can be read again the
// same way: a master's or a category's, in the columns it was listed with.
struct ListingSource {
    QString key;            // the master letter or category ID; empty: not from the database
    QStringList selectList; // a category's selected columns
    bool ok() const { return !key.isEmpty(); }
};

// The contents of the item list for a tree node, read from the database.
struct ItemListing {
    ItemListContents contents;
    QString error; // the database's complaint; empty when the list was read
    // A category's column specification in use: the stored one, else the
    // category's LISTVIEW. The caller keeps it in the settings.
    QString columnSpec;
    ListingSource source;
    bool ok() const { return error.isEmpty(); }
};

namespace ItemListings {

// Every item of a master's categories ("A", "B", "C", "D" or "S"), each
// with its own category's picture.
ItemListing master(const QSqlDatabase &db, const QString &letter);

// The items of one category, in the columns of its column specification: the
// stored one (the user's "Columns" setting), by default the category's
// LISTVIEW. A column specification that yields no column falls back to
// LISTVIEW, then to every column.
ItemListing category(const QSqlDatabase &db, const QString &id, const std::optional<QString> &storedColumns);

// The rows of these codes as the listing `source` shows them, those still
// among its items; read in statements of at most ExplorerSql::CodesPerStatement codes.
ItemListing rows(const QSqlDatabase &db, const ListingSource &source, const QList<qint64> &codes);

// The eight reports, in the order the Reports node lists them.
QStringList reportNames();
ItemListing reports();

} // namespace ItemListings

} // namespace mercanta
