#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <Qt>

#include "data/catalogue.h"

class QLocale;

namespace mercanta {

// How a list cell turns its stored text into what is shown.
enum class CellKind {
    Plain,     // as read: the item text and the master listing
    Text,      // text columns: the text, an empty value as an empty cell
    Money,     // "##,##0.00" when greater than zero
    Number,    // the plain number when greater than zero
    Date,      // the locale's short date
    Time,
    Timestamp,
};

CellKind cellKindForType(int odbcType);
// The cell's text; `raw` is the value as the database gave it as text
// (a null view for a null value).
QString formatCell(CellKind kind, QStringView raw, const QLocale &locale);

// A list column header. For category listings the key is the letter of the
// column columnSpec that produced it; the other listings leave it empty.
struct ListColumn {
    QString text;
    int width = 0; // twips
    Qt::Alignment alignment = Qt::AlignLeft;
    QString key;
    CellKind kind = CellKind::Plain;
    bool userWidth = false; // the width is one the user dragged the column to
};

// The widest value a column usually shows, as the list shows it: money up
// to 99,999.99, codes and numbers up to five digits, a date late in a year;
// empty for text, whose width comes from its size.
QString usualWidestValue(const ListColumn &column, const QLocale &locale);

// "Left|30", "Right|25", ...: alignment word, bar, width factor per unit of
// the column's size; "|0" for types the list does not know.
QString ColumnLayout(int odbcType);

struct SelectStatement {
    QString sql;
    QList<ListColumn> headers;
    QStringList selectList; // the column names the SQL selects, in order
};

// The SQL text and the headers for a column columnSpec over a table's
// column definitions (in definition order). An empty column columnSpec
// means every column. A letter that names no column, or repeats an earlier
// letter, is left out.
SelectStatement BuildSelect(const QList<ColumnInfo> &tableColumns, const QString &columnSpec, const QString &table,
                            const QString &condition, const QString &order);
// The same, with the column definitions from the data source's catalogue.
SelectStatement BuildSelect(const QSqlDatabase &db, const QString &columnSpec, const QString &table,
                            const QString &condition, const QString &order, QString *error = nullptr);

} // namespace mercanta
