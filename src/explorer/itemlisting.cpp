/*
 * Reads the explorer's item lists from the database into packed columns, in the form ItemListModel
 * takes over. Two row readers do the work, one for the fixed four-column master query and one for
 * a category's own columns, and both append cells, key, picture and row count in step, so that an
 * index means the same row in each list. A full listing leaves its ListingSource behind, from
 * which rows() builds the same query narrowed to some codes. Errors travel as text: a reader
 * returns an empty string on success, and anything else becomes a listing without contents.
 */
#include "explorer/itemlisting.h"

#include "common/storedcolumns.h"
#include "explorer/categorynodes.h"
#include "explorer/explorersql.h"
#include "data/rowreader.h"
#include "reports/reportcatalogue.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace mercanta::ItemListings {

namespace {

// Builds a fresh listing that holds only the error, so rows read before a failure are dropped
// instead of passing for a complete list.
ItemListing failed(const QString &error)
{
    ItemListing out;
    out.error = error;
    return out;
}

// An empty result has two meanings: the statement failed, and *error is set, or the category has
// no row or no LISTVIEW. Success does not clear *error, so the caller must pass in an empty
// string.
QString readListView(const QSqlDatabase &db, const QString &id, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(ExplorerSql::categoryListView())) {
        *error = q.lastError().text();
        return {};
    }
    q.addBindValue(id);
    if (!q.exec()) {
        *error = q.lastError().text();
        return {};
    }
    return q.next() ? q.value(0).toString() : QString();
}

// A master's rows: code, description or company, category description,
// category ID; the ID is the row's picture.
QString readMasterRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values, ItemListContents &c)
{
    RowReader r(db);
    if (!r.execBound(sql, values))
        return r.error();
    // Checked before the loop, which addresses columns 0 to 3 by position.
    if (r.columnCount() < 4)
        return QStringLiteral("The query returned %1 columns instead of 4.").arg(r.columnCount());
    QString id, lastId, code;
    int picture = -1;
    while (r.next()) {
        // The code is read into a buffer of its own because it is used twice, as the text of list
        // column 1 and as the number that keys the row.
        code.clear();
        r.appendCell(0, code);
        c.cells[1].append(code);
        c.keys.append(code.toLongLong());
        // The query returns the code first, but the list shows the description or company first:
        // query column 1 goes to list column 0.
        r.appendCell(1, c.cells[0].buffer());
        c.cells[0].endCell();
        r.appendCell(2, c.cells[2].buffer());
        c.cells[2].endCell();
        id.clear();
        r.appendCell(3, id);
        // The picture is looked up only when the category changes from one row to the next; IDs
        // A1, A1, A2 cost two look-ups and give pictures 0, 0, 1. The test for a negative picture
        // forces the first look-up even when the first ID is empty and so equals lastId.
        if (picture < 0 || id != lastId) {
            picture = c.pictureIndex(id);
            lastId = id;
        }
        c.pictures.append(quint16(picture));
        ++c.rows;
    }
    // The loop may have stopped on an error with some rows already appended; the callers discard
    // them through failed().
    return r.hasError() ? r.error() : QString();
}

// A category's selected columns and the column that keys its rows: the
// code among them when it is listed, else the code selected after them.
struct KeyedColumns {
    QStringList select;
    // A position in select, not in the table.
    int key = 0;
};

// For example, {NAME, CODE, PRICE} stays as it is with key 1, while {NAME, PRICE} becomes {NAME,
// PRICE, CODE} with key 2. A key that is not below the number of listed columns tells
// readCategoryRows that the code is extra and must not become a cell.
KeyedColumns keyedColumns(const QStringList &selectList)
{
    for (int i = 0; i < selectList.size(); ++i) {
        if (selectList.at(i).compare(QLatin1String("CODE"), Qt::CaseInsensitive) == 0)
            return {selectList, i};
    }
    return {selectList + QStringList{QStringLiteral("CODE")}, int(selectList.size())};
}

// A category's rows: its columns, and the code, which keys the row.
QString readCategoryRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values, int columns,
                         int keyColumn, quint16 picture, ItemListContents &c)
{
    RowReader r(db);
    if (!r.execBound(sql, values))
        return r.error();
    // Two listed columns with the code added at position 2 need three result columns; with the
    // code listed at position 1, two are enough.
    const int needed = std::max(columns, keyColumn + 1);
    if (r.columnCount() < needed)
        return QStringLiteral("The query returned %1 columns instead of %2.").arg(r.columnCount()).arg(needed);
    QString code;
    while (r.next()) {
        for (int i = 0; i < columns; ++i) {
            r.appendCell(i, c.cells[i].buffer());
            c.cells[i].endCell();
        }
        if (keyColumn < columns) {
            // c.rows still counts the rows before this one, so it is the index of the cell just
            // closed. It must be incremented last, and it must match the cell count on entry, also
            // when rows() calls again for the next chunk.
            c.keys.append(c.cells[keyColumn].at(c.rows).toLongLong());
        } else {
            code.clear();
            r.appendCell(keyColumn, code);
            c.keys.append(code.toLongLong());
        }
        c.pictures.append(picture);
        ++c.rows;
    }
    return r.hasError() ? r.error() : QString();
}

} // namespace

ItemListing master(const QSqlDatabase &db, const QString &letter)
{
    if (!CategoryNodes::isCategoryMaster(letter))
        return failed(QStringLiteral("\"%1\" is not a master of categories.").arg(letter));
    const bool products = CategoryNodes::kindOfKey(letter) == QLatin1String("Products");
    ItemListing out;
    ItemListContents &c = out.contents;
    // The order must match the cells readMasterRows fills. This also creates the three empty
    // columns it writes to, so it has to come before the read.
    c.setColumns({
        {products ? QStringLiteral("Description") : QStringLiteral("Company"), 3000, Qt::AlignLeft, {}, CellKind::Plain},
        {QStringLiteral("Code"), 500, Qt::AlignRight, {}, CellKind::Plain},
        {QStringLiteral("Category"), 2000, Qt::AlignLeft, {}, CellKind::Plain},
    });
    // The select list stays empty: a master's columns are fixed, and its letter is enough to
    // repeat the query.
    out.source.key = letter;
    if (const QString error = readMasterRows(db, ExplorerSql::masterListing(letter),
                                             {ExplorerSql::masterPattern(letter)}, c);
        !error.isEmpty())
        return failed(error);
    return out;
}

ItemListing category(const QSqlDatabase &db, const QString &id, const std::optional<QString> &storedColumns)
{
    const QString table = CategoryNodes::kindOfKey(id);
    if (!CategoryNodes::isCategoryKey(id) || (table != QLatin1String("Products") && table != QLatin1String("Recipients")))
        return failed(QStringLiteral("\"%1\" is not a category.").arg(id));

    QString error;
    // Read even when a setting is stored, since it is the fallback if the stored letters yield no
    // column.
    const QString listView = readListView(db, id, &error);
    if (!error.isEmpty())
        return failed(error);
    const QString columnSpec = storedColumns.value_or(listView);
    const StoredColumns stored = StoredColumns::parse(columnSpec);

    const QList<ColumnInfo> definitions = Catalogue::columns(db, table, &error);
    if (definitions.isEmpty())
        return failed(error.isEmpty() ? QStringLiteral("The columns of %1 could not be read.").arg(table) : error);
    const QString condition = ExplorerSql::categoryCondition();
    const QString order = QStringLiteral("CODE");
    SelectStatement select = BuildSelect(definitions, stored.letters, table, condition, order);
    for (ListColumn &header : select.headers) {
        // Only a positive stored width replaces the computed one and marks the column as the
        // user's own.
        if (const int width = stored.widths.value(header.key.isEmpty() ? QChar() : header.key.front()); width > 0) {
            header.width = width;
            header.userWidth = true;
        }
    }
    // Both fallbacks come after the width loop, so their columns keep the widths BuildSelect
    // computed.
    if (select.headers.isEmpty())
        select = BuildSelect(definitions, listView, table, condition, order);
    if (select.headers.isEmpty())
        select = BuildSelect(definitions, QString(), table, condition, order);

    ItemListing out;
    out.columnSpec = columnSpec;
    // The select list is kept without an added code column; rows() calls keyedColumns on it again
    // and gets the same layout.
    out.source = {id, select.selectList};
    ItemListContents &c = out.contents;
    c.setColumns(select.headers);
    const KeyedColumns keyed = keyedColumns(select.selectList);
    // select.sql cannot be used here, because the keyed list may hold one column more than the
    // headers.
    const QString sql = ExplorerSql::select(keyed.select, table, condition, order);
    if (const QString error = readCategoryRows(db, sql, {id}, int(select.headers.size()), keyed.key,
                                               quint16(c.pictureIndex(id)), c);
        !error.isEmpty())
        return failed(error);
    return out;
}

ItemListing rows(const QSqlDatabase &db, const ListingSource &source, const QList<qint64> &codes)
{
    ItemListing out;
    out.source = source;
    ItemListContents &c = out.contents;
    const bool master = CategoryNodes::isCategoryMaster(source.key);
    if (!source.ok() || (!master && !CategoryNodes::isCategoryKey(source.key)))
        return failed(QStringLiteral("\"%1\" lists no items.").arg(source.key));
    const int columns = master ? 3 : int(source.selectList.size());
    // Only the cell columns are made, without headers: updateRows compares their number with the
    // list's own columns.
    c.cells = QList<PackedTexts>(columns);
    // readMasterRows finds a picture for each row itself, so a master's letter is not registered
    // as a picture key.
    const quint16 picture = master ? 0 : quint16(c.pictureIndex(source.key));
    const KeyedColumns keyed = keyedColumns(source.selectList);
    // With a limit of 3, seven codes would go out as 3, 3 and 1, all collected in the same
    // contents. No codes means no statement and an empty listing without error.
    for (qsizetype first = 0; first < codes.size(); first += ExplorerSql::CodesPerStatement) {
        const QList<qint64> chunk = codes.mid(first, ExplorerSql::CodesPerStatement);
        QVariantList values{master ? ExplorerSql::masterPattern(source.key) : source.key};
        for (qint64 code : chunk)
            values.append(code);
        const int n = int(chunk.size());
        const QString error =
            master ? readMasterRows(db, ExplorerSql::masterListingOf(source.key, n), values, c)
                   : readCategoryRows(db,
                                      ExplorerSql::select(keyed.select, CategoryNodes::kindOfKey(source.key),
                                                          ExplorerSql::categoryCondition() + QStringLiteral(" AND ")
                                                              + ExplorerSql::codeIn(QStringLiteral("CODE"), n),
                                                          QStringLiteral("CODE")),
                                      values, columns, keyed.key, picture, c);
        if (!error.isEmpty())
            return failed(error);
    }
    return out;
}

QStringList reportNames()
{
    return ReportCatalogue::listOrder();
}

// These rows get no keys and the listing no source, so they cannot be read again through rows().
ItemListing reports()
{
    ItemListing out;
    ItemListContents &c = out.contents;
    c.setColumns({{QStringLiteral("Report Type"), 2000, Qt::AlignLeft, {}, CellKind::Plain}});
    const quint16 picture = quint16(c.pictureIndex(QStringLiteral("Reports")));
    for (const QString &name : reportNames()) {
        c.cells[0].append(name);
        c.pictures.append(picture);
        ++c.rows;
    }
    return out;
}

} // namespace mercanta::ItemListings
