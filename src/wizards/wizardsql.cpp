/*
 * Builds the wizards' SELECT statements as text and runs them on a connection the caller supplies.
 * A look-up clears its output, has run prepare, bind and execute a statement, copies the rows into
 * plain structs, and ends with finished, which tells the end of the rows from a read that broke
 * off. Nothing is remembered between calls. Statement texts and look-ups agree only by position:
 * the columns and question marks of a text must keep the order of the value() indexes and bound
 * lists that go with it.
 */
#include "wizards/wizardsql.h"

#include "data/datasql.h"

#include "common/documentcodes.h"

#include <QSqlError>
#include <QSqlQuery>

namespace mercanta::wizardsql {

namespace {

bool isOrder(qint32 trxType)
{
    return trxType == TrxType::PurchaseOrder;
}

// The text holds no placeholder, so inserting it shifts no bound value. The parentheses matter:
// namesBeginning puts AND before it, which binds tighter than OR, so without them recipients in
// the D categories would match whatever name was typed.
QString recipientsWhereKind(SearchKind kind)
{
    return kind == SearchKind::Supplier ? QStringLiteral("CATEGORY LIKE 'S%'")
                                        : QStringLiteral("(CATEGORY LIKE 'C%' OR CATEGORY LIKE 'D%')");
}

// Runs a prepared statement with its values bound in order.
bool run(QSqlQuery &q, const QString &text, const QVariantList &values, QString *error)
{
    // Must be set before the statement executes. The look-ups read the rows once with next(), so
    // the driver need not cache them for moving back.
    q.setForwardOnly(true);
    if (!q.prepare(text)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // addBindValue fills the question marks from left to right, so the list must follow their
    // order in the text.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

// next() returns false both after the last row and when fetching fails; only the query's last
// error tells them apart. On failure the rows read so far stay in the caller's list.
bool finished(const QSqlQuery &q, QString *error)
{
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

QString monthlySales(int scope)
{
    // Scopes as in ChartScope: business, category, product, customer.
    static const char *const where[] = {"", " AND PRODUCTS.Category = ?", " AND TRXITEMS.Code = ?",
                                        " AND TRANSACTIONS.TrxRecipient = ?"};
    // Only the category condition names PRODUCTS. Joining it for the other scopes would drop lines
    // whose code has no product row.
    const bool byCategory = scope == 1;
    // The GROUP BY numbers are positions in the select list, so a column added before COUNT(*)
    // must be added there too. Three lines alike in all eight values come as one row with count 3.
    // The scope condition comes last, so its key is bound sixth; a scope outside 0 to 3 falls back
    // to the whole business and binds five values.
    return QStringLiteral("SELECT %1, TRANSACTIONS.TrxType, TRXITEMS.Quantity, TRXITEMS.Price, TRXITEMS.Discount, "
                          "TRANSACTIONS.TrxDiscount, TRXITEMS.Points, TRXITEMS.BusValue, COUNT(*) "
                          "FROM TRANSACTIONS JOIN TRXITEMS ON TRXITEMS.TrxID = TRANSACTIONS.TrxID%2 "
                          "WHERE TRANSACTIONS.TrxType IN (?, ?) AND TRANSACTIONS.TRXSTATUS = ? "
                          "AND TRANSACTIONS.TrxDate >= ? AND TRANSACTIONS.TrxDate < ?%3 "
                          "GROUP BY 1, 2, 3, 4, 5, 6, 7, 8")
        .arg(datasql::monthOfDate(QStringLiteral("TRANSACTIONS.TrxDate")),
             byCategory ? QStringLiteral(" JOIN PRODUCTS ON PRODUCTS.Code = TRXITEMS.Code") : QString(),
             QLatin1String(where[scope >= 0 && scope < 4 ? scope : 0]));
}

// Both forms take one placeholder, so recipients binds the same category either way: orders list
// that category, other types list the rest. A recipient whose category is NULL appears in neither.
QString recipientsForType(qint32 trxType)
{
    return isOrder(trxType) ? QStringLiteral("SELECT COMPANY, CODE, CONTACT FROM RECIPIENTS WHERE CATEGORY = ? ORDER BY CODE")
                            : QStringLiteral("SELECT COMPANY, CODE, CONTACT FROM RECIPIENTS WHERE CATEGORY <> ? ORDER BY CODE");
}

QString categoriesForType(qint32 trxType)
{
    return isOrder(trxType)
               ? QStringLiteral("SELECT ID, DESCRIPTION FROM CATEGORIES WHERE ID LIKE 'A%' OR ID LIKE 'B%' ORDER BY ID")
               : QStringLiteral("SELECT ID, DESCRIPTION FROM CATEGORIES WHERE ID LIKE 'A%' ORDER BY ID");
}

QString productsOfCategory()
{
    return QStringLiteral("SELECT CODE, DESCRIPTION FROM PRODUCTS WHERE CATEGORY = ? ORDER BY CODE");
}

QString productsLike()
{
    return QStringLiteral("SELECT CODE, DESCRIPTION FROM PRODUCTS WHERE CATEGORY LIKE ? ORDER BY CODE");
}

// A page of names, served by an index in the kind's order.
QString firstNames(SearchKind kind)
{
    if (kind == SearchKind::Product)
        return QStringLiteral("SELECT CODE, DESCRIPTION FROM PRODUCTS ORDER BY CATEGORY, CODE LIMIT ?");
    return QStringLiteral("SELECT CODE, COMPANY FROM RECIPIENTS WHERE %1 ORDER BY CODE LIMIT ?")
        .arg(recipientsWhereKind(kind));
}

// The names beginning with a text, in either case, which the description's
// index serves.
QString namesBeginning(SearchKind kind)
{
    if (kind == SearchKind::Product)
        return QStringLiteral("SELECT CODE, DESCRIPTION FROM PRODUCTS WHERE %1 ORDER BY CATEGORY, CODE LIMIT ?")
            .arg(datasql::likeAnyCase(QStringLiteral("DESCRIPTION")));
    // The pattern's condition stands before the limit, the order in which namesBeginningWith binds
    // the two values.
    return QStringLiteral("SELECT CODE, COMPANY FROM RECIPIENTS WHERE %1 AND %2 ORDER BY CODE LIMIT ?")
        .arg(datasql::likeAnyCase(QStringLiteral("COMPANY")), recipientsWhereKind(kind));
}

// Both forms bind one code and return type, number and date in that order, so transactions can run
// either without a further case.
QString transactionsOf(SearchKind kind)
{
    if (kind == SearchKind::Product)
        return QStringLiteral("SELECT TRANSACTIONS.TRXTYPE, TRANSACTIONS.TRXNUMBER, TRANSACTIONS.TRXDATE "
                              "FROM TRANSACTIONS INNER JOIN TRXITEMS ON TRANSACTIONS.TRXID = TRXITEMS.TRXID "
                              "WHERE TRXITEMS.CODE = ? ORDER BY TRANSACTIONS.TRXTYPE DESC, TRANSACTIONS.TRXNUMBER");
    return QStringLiteral("SELECT TRXTYPE, TRXNUMBER, TRXDATE FROM TRANSACTIONS WHERE TRXRECIPIENT = ? "
                          "ORDER BY TRXTYPE DESC, TRXNUMBER");
}

// Three codes give "IN (?, ?, ?)". The count must be at least 1, as standard SQL has no empty IN
// list; existingProducts keeps to this because its loop does not run for an empty list.
QString productsAmong(int codes)
{
    QString marks;
    for (int i = 0; i < codes; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return QStringLiteral("SELECT CODE FROM PRODUCTS WHERE CODE IN (") + marks + QStringLiteral(")");
}

QString recipientCategory()
{
    return QStringLiteral("SELECT CATEGORY FROM RECIPIENTS WHERE CODE = ?");
}

bool recipients(const QSqlDatabase &db, qint32 trxType, QList<RecipientChoice> *rows, QString *error)
{
    rows->clear();
    QSqlQuery q(db);
    if (!run(q, recipientsForType(trxType), {QString::fromLatin1(OrderSupplierCategory)}, error))
        return false;
    // The statement returns company, code, contact, while the struct takes code, contact, company;
    // hence the indexes 1, 2, 0.
    while (q.next())
        rows->append({q.value(1).toInt(), q.value(2).toString(), q.value(0).toString()});
    return finished(q, error);
}

bool categories(const QSqlDatabase &db, qint32 trxType, QList<CategoryChoice> *rows, QString *error)
{
    rows->clear();
    QSqlQuery q(db);
    if (!run(q, categoriesForType(trxType), {}, error))
        return false;
    while (q.next())
        rows->append({q.value(0).toString(), q.value(1).toString()});
    return finished(q, error);
}

bool products(const QSqlDatabase &db, qint32 trxType, const QString &categoryId, QList<ProductChoice> *rows,
              QString *error)
{
    rows->clear();
    QSqlQuery q(db);
    const bool ok = categoryId.isEmpty()
                        ? run(q, productsLike(), {isOrder(trxType) ? QStringLiteral("%") : QStringLiteral("A%")}, error)
                        : run(q, productsOfCategory(), {categoryId}, error);
    if (!ok)
        return false;
    while (q.next())
        rows->append({q.value(0).toInt(), q.value(1).toString()});
    return finished(q, error);
}

bool namesBeginningWith(const QSqlDatabase &db, SearchKind kind, const QString &typed, int limit,
                        QList<NameChoice> *rows, QString *error)
{
    rows->clear();
    // Searching for nothing is no failure: the list is left empty and the error text untouched.
    if (kind == SearchKind::None)
        return true;
    QSqlQuery q(db);
    bool ok = false;
    if (typed.isEmpty()) {
        ok = run(q, firstNames(kind), {limit}, error);
    } else {
        QString pattern = typed;
        // The backslash must be doubled first, or the ones added before "%" and "_" would be
        // doubled as well. Typed "50%" becomes "50\%", and the "%" appended below makes it
        // "50\%%": a literal percent sign, then anything. This relies on the condition from
        // likeAnyCase taking the backslash as its escape character.
        pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        ok = run(q, namesBeginning(kind), {pattern + QLatin1Char('%'), limit}, error);
    }
    if (!ok)
        return false;
    while (q.next())
        rows->append({q.value(0).toInt(), q.value(1).toString()});
    return finished(q, error);
}

bool transactions(const QSqlDatabase &db, SearchKind kind, qint32 code, QList<FoundTransaction> *rows, QString *error)
{
    rows->clear();
    if (kind == SearchKind::None)
        return true;
    QSqlQuery q(db);
    if (!run(q, transactionsOf(kind), {code}, error))
        return false;
    while (q.next())
        rows->append({q.value(0).toInt(), q.value(1).toInt(), q.value(2)});
    return finished(q, error);
}

bool existingProducts(const QSqlDatabase &db, const QList<qint32> &codes, QSet<qint32> *existing, QString *error)
{
    existing->clear();
    // 1200 codes run as statements of 500, 500 and 200, since mid() stops at the end of the list.
    // A code repeated in the list does no harm, because the results go into a set. If a later
    // statement fails, the set keeps what earlier ones found, so it is complete only when the
    // result is true.
    for (qsizetype first = 0; first < codes.size(); first += CodesPerStatement) {
        const QList<qint32> chunk = codes.mid(first, CodesPerStatement);
        QVariantList values;
        values.reserve(chunk.size());
        for (qint32 code : chunk)
            values.append(code);
        QSqlQuery q(db);
        if (!run(q, productsAmong(int(chunk.size())), values, error))
            return false;
        while (q.next())
            existing->insert(q.value(0).toInt());
        if (!finished(q, error))
            return false;
    }
    return true;
}

bool categoryOfRecipient(const QSqlDatabase &db, qint32 code, QString *category, QString *error)
{
    category->clear();
    QSqlQuery q(db);
    if (!run(q, recipientCategory(), {code}, error))
        return false;
    // No row leaves the category empty and still counts as success, so the caller has to check for
    // an empty text as well as for false.
    if (q.next())
        *category = q.value(0).toString();
    return finished(q, error);
}

} // namespace mercanta::wizardsql
