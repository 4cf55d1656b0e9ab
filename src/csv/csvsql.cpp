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
    // Type 1 is an invoice, 0 a purchase order; status 0 not yet processed.
    return QStringLiteral("SELECT DISTINCT i.Code FROM TRXITEMS i INNER JOIN TRANSACTIONS t ON t.TrxID = i.TrxID "
                          "WHERE i.CaseQty <> 0 AND t.TRXSTATUS = 0 AND t.TrxType IN (0, 1)");
}

QString insertRow(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString updateRow(const QString &table, const QStringList &columns)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE Code = ?").arg(table, sets.join(QStringLiteral(", ")));
}

} // namespace mercanta::csvsql
