/*
 * Builds SQL statements as text and leaves running them and binding their values to the caller. A
 * bulk change takes them in order: createChanges, insertRows to fill the table it made,
 * updateFromChanges, then dropChanges. They share the name ChangesTable and must run on one
 * connection, since a temporary table is seen by no other.
 */
#include "csv/csvsql.h"

namespace mercanta::csvsql {

QString selectAll(const QString &table, const QStringList &columns)
{
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY Code").arg(columns.join(QStringLiteral(", ")), table);
}

QString selectCategory(const QString &table, const QStringList &columns)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE Category = ? ORDER BY Code")
        .arg(columns.join(QStringLiteral(", ")), table);
}

QString productsHeldInCases()
{
    // Bound: the open status, then the invoice and purchase-order types.
    return QStringLiteral("SELECT DISTINCT i.Code FROM TRXITEMS i INNER JOIN TRANSACTIONS t ON t.TrxID = i.TrxID "
                          "WHERE i.CaseQty <> 0 AND t.TRXSTATUS = ? AND t.TrxType IN (?, ?)");
}

// Two columns and three rows give "VALUES (?, ?), (?, ?), (?, ?)", so the caller binds six values,
// row after row. Valid SQL needs at least one row and one column.
QString insertRows(const QString &table, const QStringList &columns, int rows)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList values;
    for (int r = 0; r < rows; ++r)
        values << row;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString createChanges(const QStringList &columnsWithTypes)
{
    return QStringLiteral("CREATE TEMPORARY TABLE %1 (Code INTEGER NOT NULL PRIMARY KEY, %2)")
        .arg(QLatin1String(ChangesTable), columnsWithTypes.join(QStringLiteral(", ")));
}

QString updateFromChanges(const QString &table, const QStringList &columns)
{
    QStringList sets;
    // Both places take the name, so Price becomes "Price = c.Price"; columns not listed keep their
    // values.
    for (const QString &c : columns)
        sets << QStringLiteral("%1 = c.%1").arg(c);
    return QStringLiteral("UPDATE %1 SET %2 FROM %3 c WHERE %1.Code = c.Code")
        .arg(table, sets.join(QStringLiteral(", ")), QLatin1String(ChangesTable));
}

QString dropChanges()
{
    return QStringLiteral("DROP TABLE %1").arg(QLatin1String(ChangesTable));
}

} // namespace mercanta::csvsql
