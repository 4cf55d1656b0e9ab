/*
 * Supplies the SQL that the record editors and the options dialog run, and carries out the shorter
 * look-ups itself. Values are bound by position, so the order of the question marks in a statement
 * is a contract with whoever binds them. readCategories() takes its statement from the caller,
 * while categoryId(), productCodeExists() and readHeldCases() prepare their own. The functions
 * keep no state; the look-ups run on the connection passed in.
 */
#include "editors/editorsql.h"

#include "common/documentcodes.h"
#include "data/datasql.h"

#include <QSqlQuery>
#include <QVariant>

namespace mercanta::editorsql {


// A line with a non-zero CaseQty counts cases, so its quantity is multiplied by the product's
// CaseLot; a missing lot or one below 1 counts as 1. With a lot of 12, an invoice line of 2 cases
// adds 24 and a credit note line of 5 single items takes off 5, which leaves 19 for the month. The
// LEFT JOIN keeps lines whose code has no product row.
QString monthlyUnits()
{
    return QStringLiteral("SELECT %1, SUM((CASE WHEN TRANSACTIONS.TrxType = ? THEN 1 ELSE -1 END) * "
                          "(CASE WHEN TRXITEMS.CaseQty <> 0 THEN COALESCE(TRXITEMS.Quantity, 0) * "
                          "(CASE WHEN PRODUCTS.CaseLot >= 1 THEN PRODUCTS.CaseLot ELSE 1 END) "
                          "ELSE COALESCE(TRXITEMS.Quantity, 0) END)) "
                          "FROM TRXITEMS JOIN TRANSACTIONS ON TRANSACTIONS.TrxID = TRXITEMS.TrxID "
                          "LEFT JOIN PRODUCTS ON PRODUCTS.Code = TRXITEMS.Code "
                          "WHERE TRANSACTIONS.TRXSTATUS = ? AND TRANSACTIONS.TrxType IN (?, ?) "
                          "AND TRANSACTIONS.TrxDate >= ? AND TRANSACTIONS.TrxDate < ? AND TRXITEMS.Code = ? "
                          "GROUP BY 1")
        .arg(datasql::monthOfDate(QStringLiteral("TRANSACTIONS.TrxDate")));
}

QString sheetProductCategories()
{
    return QStringLiteral("SELECT DESCRIPTION, ID FROM CATEGORIES WHERE ID LIKE 'A%' OR ID LIKE 'B%' ORDER BY ID;");
}

QString sheetRecipientCategories()
{
    return QStringLiteral(
        "SELECT DESCRIPTION, ID FROM CATEGORIES WHERE ID LIKE 'C%' OR ID LIKE 'D%' OR ID LIKE 'S%' ORDER BY ID;");
}

QString categoryIdByDescription()
{
    return QStringLiteral("SELECT ID FROM CATEGORIES WHERE Description = ?");
}

QString productCodeCount()
{
    return QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE Code = ?");
}

QList<CategoryEntry> readCategories(const QSqlDatabase &db, const QString &query)
{
    QList<CategoryEntry> result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(query))
        return result;
    // The statements list DESCRIPTION before ID, the reverse of CategoryEntry, so the two values
    // change places here.
    while (q.next())
        result.append({q.value(1).toString(), q.value(0).toString()});
    return result;
}

std::optional<QString> categoryId(const QSqlDatabase &db, const QString &description)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(categoryIdByDescription()))
        return std::nullopt;
    q.addBindValue(description);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool productCodeExists(const QSqlDatabase &db, int code)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(productCodeCount()))
        return false;
    q.addBindValue(code);
    // A failed query gives the same answer as an unused code.
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

QString heldCasesOfProduct()
{
    // Bound in order: the invoice and the order type, the code, the open
    // status, then the invoice and the order type again.
    return QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN t.TrxType = ? THEN i.Quantity ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN t.TrxType = ? THEN i.Quantity ELSE 0 END), 0) "
        "FROM TRXITEMS i INNER JOIN TRANSACTIONS t ON t.TrxID = i.TrxID "
        "WHERE i.Code = ? AND i.CaseQty <> 0 AND t.TRXSTATUS = ? AND t.TrxType IN (?, ?)");
}

QSqlError readHeldCases(const QSqlDatabase &db, const QVariant &code, HeldCases *into)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(heldCasesOfProduct()))
        return q.lastError();
    for (const QVariant &v : {QVariant(TrxType::Invoice), QVariant(TrxType::PurchaseOrder), code,
                              QVariant(TrxStatus::Open), QVariant(TrxType::Invoice), QVariant(TrxType::PurchaseOrder)})
        q.addBindValue(v);
    if (!q.exec())
        return q.lastError();
    // Two sums without a GROUP BY yield one row even when no line matches, so a missing row is an
    // error; the one made up here keeps the caller from reading it as success.
    if (!q.next())
        return q.lastError().isValid() ? q.lastError()
                                       : QSqlError(QStringLiteral("The product's open documents could not be read."),
                                                   QString(), QSqlError::StatementError);
    // Written only after the row was read, so a failed call leaves the caller's values untouched.
    into->onInvoices = q.value(0).toLongLong();
    into->onOrders = q.value(1).toLongLong();
    return QSqlError();
}

QString optionsProductCategories()
{
    return QStringLiteral(
        "SELECT DESCRIPTION, ID FROM CATEGORIES WHERE ID LIKE 'A%' OR ID LIKE 'B%' ORDER BY DESCRIPTION;");
}

QString categoryListViewByDescription()
{
    return QStringLiteral("SELECT LISTVIEW FROM CATEGORIES WHERE DESCRIPTION = ?;");
}

} // namespace mercanta::editorsql
