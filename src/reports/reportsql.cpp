/*
 * Builds the statements of the reports, the inventory window, the re-order and the supplier list,
 * each with the values for its question marks, and reads column names back out of a select list.
 * The values must stand in the order the marks have in the finished text; where a text is joined
 * from pieces, that is the order of the pieces. selectedColumns relies on the shape of these
 * texts: a plain list between SELECT and the first FROM, with no comma inside an expression and an
 * alias on each expression.
 */
#include "reports/reportsql.h"

#include "common/documentcodes.h"
#include "data/missingproduct.h"

#include <QRegularExpression>

namespace mercanta::ReportSql {

namespace {

// The stored date is compared as it is, so the index on it serves the
// period: from the first day up to, not including, the day after the last,
// so a date stored with a time of day still counts on its own day. The
// bounds are ISO day texts, which sort like the stored texts.
QVariantList periodBounds(const QDate &from, const QDate &to)
{
    // A period of 1 to 31 March gives the texts of 1 March and 1 April; a row stored on 31 March
    // with a time sorts below the second one and is kept.
    return {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)};
}

// The prefix SystemInfo is the alias CompanyRow gives its derived table, so a statement that uses
// these columns must join CompanyRow too. The list ends in a space and without a comma because
// FROM follows it directly.
const char *const SystemInfoColumns =
    "SystemInfo.CompanyName, SystemInfo.CompanyReg, SystemInfo.Address1, SystemInfo.Address2, "
    "SystemInfo.Address3, SystemInfo.AddressCode, SystemInfo.Phone, SystemInfo.Facsimile ";

// The details of the company name in use, joined to every row: one row at
// most, so a second row of the same name cannot print each line twice, and
// the rows are printed even when the company has no details yet. The name
// is the one in use, details or not, as the other reports print it.
const char *const CompanyRow =
    "CROSS JOIN (SELECT ? AS CompanyName, Info.CompanyReg, Info.Address1, Info.Address2, Info.Address3, "
    "Info.AddressCode, Info.Phone, Info.Facsimile, Info.TaxReg, Info.TaxRate, Info.TaxName "
    "FROM (SELECT 1 AS One) AS Anchor "
    "LEFT JOIN (SELECT * FROM SystemInfo WHERE CompanyName = ? ORDER BY ID LIMIT 1) AS Info ON 1 = 1) AS SystemInfo ";

} // namespace

// The switch has no default: an id without a case of its own would come back with an empty text.
BoundQuery forReport(ReportDef::Id report, const Arguments &a)
{
    using I = ReportDef::Id;
    BoundQuery q;
    switch (report) {
    case I::TransactionReport:
        // Lines in the order they were entered; a line whose product or
        // recipient another tool deleted is still printed, marked as such.
        q.text = QStringLiteral(
                     "SELECT TRXItems.Code, TRXItems.CaseQty, TRXItems.Quantity, TRXItems.Discount, TRXItems.Price, "
                     "CASE WHEN Products.Code IS NULL THEN ? ELSE Products.Description END "
                     "AS \"Products.Description\", Products.CaseLot, "
                     "Transactions.TrxNumber, Transactions.TrxType, Transactions.TrxDate, Transactions.TrxRef, "
                     "Transactions.TrxNote, Transactions.TrxVat, Transactions.TrxTotal, Transactions.TrxDiscount, "
                     "Transactions.TRXSTATUS, "
                     "Recipients.Company, Recipients.Address1, Recipients.Address2, Recipients.Address3, "
                     "Recipients.AddressCode, "
                     "SystemInfo.TaxReg, SystemInfo.TaxRate, SystemInfo.TaxName, ")
                 + QLatin1String(SystemInfoColumns)
                 + QStringLiteral("FROM (((TRXItems INNER JOIN Transactions "
                                  "ON TRXItems.TrxID = Transactions.TrxID) "
                                  "LEFT JOIN Products ON TRXItems.Code = Products.Code) "
                                  "LEFT JOIN Recipients ON Transactions.TrxRecipient = Recipients.Code) ")
                 + QLatin1String(CompanyRow)
                 + QStringLiteral("WHERE Transactions.TrxNumber = ? AND Transactions.TrxType = ? "
                                  "ORDER BY TRXItems.ID;");
        // In the order of the marks: the text for a deleted product in the CASE, then the company
        // name twice for CompanyRow (once to print, once to look up the details), then the
        // document's number and type.
        q.values = {productGoneDescription(), a.companyName, a.companyName, a.number, a.type};
        break;
    case I::DistributorPriceList:
        // Ordering by category first keeps the rows of one category together, which a template
        // that groups by category needs. The inner join leaves out a product whose category has no
        // row in Categories.
        q.text = QStringLiteral(
            "SELECT Products.Code, Categories.Description, Products.Description, Products.CaseLot, Products.CSRP, "
            "Products.CBV, Products.CPV, Products.CDP, Products.CMP, Products.SRP, Products.BV, Products.PV, "
            "Products.DP, Products.MP "
            "FROM Categories INNER JOIN Products ON Categories.ID = Products.Category "
            "ORDER BY Categories.ID, Products.Code;");
        break;
    case I::CustomerPriceList:
        // Only products whose category begins with A are listed. Both values go to the two marks
        // in CompanyRow; the rest of the text has none.
        q.text = QStringLiteral("SELECT Products.Code, Categories.Description, Products.Description, "
                                "Products.CaseLot, Products.CSRP, Products.SRP, ")
                 + QLatin1String(SystemInfoColumns)
                 + QStringLiteral("FROM Categories INNER JOIN Products ON Categories.ID = Products.Category ")
                 + QLatin1String(CompanyRow)
                 + QStringLiteral("WHERE Products.Category LIKE 'A%' "
                                  "ORDER BY Products.Category, Products.Code;");
        q.values = {a.companyName, a.companyName};
        break;
    case I::Inventory:
        q.text = QStringLiteral(
            "SELECT Products.Code, Products.Description, Products.CaseLot, Products.OnHand, Products.ReOrderLvl, "
            "Products.ReOrderQty, Products.Maximum, Products.OnOrder, Products.Reserved, Products.HTD, "
            "Products.YTD, Products.MTD, Categories.Description "
            "FROM Products INNER JOIN Categories ON Products.Category = Categories.ID "
            "ORDER BY Categories.ID, Products.Code;");
        break;
    case I::PointsAndBusinessValue:
        // One row per item line, so TrxTotal repeats on each line of the same transaction and a
        // plain sum over it would count it once per line.
        q.text = QStringLiteral(
            "SELECT Transactions.TrxNumber, Transactions.TrxDate, Transactions.TrxTotal, Recipients.Company, "
            "TRXItems.Points, TRXItems.Busvalue "
            "FROM ((Transactions INNER JOIN TrxItems ON Transactions.TrxID = TrxItems.TrxID) "
            "INNER JOIN Recipients ON Transactions.TrxRecipient = Recipients.Code) "
            "WHERE Transactions.TrxType = ? AND Transactions.TrxDate >= ? "
            "AND Transactions.TrxDate < ? "
            "ORDER BY Transactions.TrxID, TrxItems.ID;");
        q.values = periodBounds(a.from, a.to);
        // The mark for the type stands before those of the two dates, so its value goes in front.
        q.values.prepend(TrxType::PurchaseOrder);
        break;
    case I::Sales:
    case I::TransactionSummary:
        // The two reports differ only in the condition on the type. Its text here and its value
        // below are added under the same test and must stay in step: three marks and three values
        // for Sales, two of each for the summary. Descending type puts invoices (1) first, then
        // purchase orders (0), then credit notes (-1).
        q.text = QStringLiteral(
                     "SELECT Transactions.TrxNumber, Transactions.TrxType, Transactions.TrxDate, "
                     "Transactions.TrxTotal, Recipients.Company "
                     "FROM Transactions INNER JOIN Recipients ON Transactions.TrxRecipient = Recipients.Code WHERE ")
                 + (report == I::Sales ? QStringLiteral("Transactions.TrxType <> ? AND ") : QString())
                 + QStringLiteral("Transactions.TrxDate >= ? AND Transactions.TrxDate < ? "
                                  "ORDER BY Transactions.TrxType DESC, Transactions.TrxID;");
        q.values = periodBounds(a.from, a.to);
        if (report == I::Sales)
            q.values.prepend(TrxType::PurchaseOrder); // sales leave out the purchase orders
        break;
    case I::CustomerListing:
        // No filter on the category: a recipient of any category found in Categories is listed.
        q.text = QStringLiteral(
            "SELECT Recipients.Code, Recipients.Company, Recipients.Contact, Categories.Description, "
            "Recipients.Telephone, Recipients.Facsimile "
            "FROM Recipients INNER JOIN Categories ON Recipients.Category = Categories.ID "
            "ORDER BY Categories.ID, Recipients.Code;");
        break;
    }
    return q;
}

BoundQuery inventoryWindow()
{
    // A product whose six tested figures are all 0 is left out. A NULL figure does not count as
    // different from 0 either. Status is read but plays no part in the choice.
    return {QStringLiteral("SELECT Categories.Description, Products.Code, Products.Description, Products.OnHand, "
                           "Products.ReOrderLvl, Products.ReOrderQty, Products.Maximum, Products.OnOrder, "
                           "Products.Reserved, Products.Status "
                           "FROM CATEGORIES INNER JOIN PRODUCTS ON PRODUCTS.CATEGORY = CATEGORIES.ID "
                           "WHERE ONHAND <> 0 OR REORDERLVL <> 0 OR REORDERQTY <> 0 OR MAXIMUM <> 0 OR "
                           "ONORDER <> 0 OR RESERVED <> 0 ORDER BY CATEGORY, CODE;"),
            {}};
}

BoundQuery reorderCandidates()
{
    // The condition repeats the one in inventoryWindow; a change to one belongs in the other, or
    // the two lists drift apart.
    return {QStringLiteral("SELECT Code, Description, OnHand, Reserved, OnOrder, ReOrderLvl, ReOrderQty, Maximum "
                           "FROM PRODUCTS "
                           "WHERE ONHAND <> 0 OR REORDERLVL <> 0 OR REORDERQTY <> 0 OR MAXIMUM <> 0 OR "
                           "ONORDER <> 0 OR RESERVED <> 0 ORDER BY CATEGORY, CODE"),
            {}};
}

BoundQuery suppliers()
{
    // The code breaks ties between suppliers of the same company name, so the order stays the same
    // from one read to the next.
    return {QStringLiteral("SELECT Code, Company FROM RECIPIENTS WHERE Category = ? ORDER BY Company, Code"),
            {QStringLiteral("SA")}};
}

QStringList selectedColumns(const QString &sqlText)
{
    // The lazy group stops at the first FROM that has white space on both sides, so the inner
    // selects of CompanyRow are not reached. The dot also matches line breaks, so a list may run
    // over several lines.
    static const QRegularExpression list(QStringLiteral("^\\s*SELECT\\s+(.*?)\\s+FROM\\s"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = list.match(sqlText);
    QStringList out;
    // A text that does not begin with SELECT gives an empty list.
    if (!m.hasMatch())
        return out;
    // An expression is named by its alias ("... AS \"Products.Description\"").
    static const QRegularExpression alias(QStringLiteral("\\s+AS\\s+\"?([^\"\\s]+)\"?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Each comma separates two columns, even one inside parentheses, so a function with two
    // arguments would come out as two names. The CASE expression of the transaction report gives
    // Products.Description from its alias, while a plain Products.CaseLot is kept as written.
    for (const QString &item : m.captured(1).split(QLatin1Char(','))) {
        const QString column = item.trimmed();
        const QRegularExpressionMatch named = alias.match(column);
        out << (named.hasMatch() ? named.captured(1) : column);
    }
    return out;
}

} // namespace mercanta::ReportSql
