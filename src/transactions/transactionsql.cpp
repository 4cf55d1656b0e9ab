/*
 * Reads and stores documents, their lines and the products behind them through Qt's SQL classes.
 * Reads of headers, lines and chosen products go through StoredValues, so a value that does not
 * fit its column is reported instead of computed with; lists and searches convert leniently.
 * storeDocument is the write path: it opens one DbTransaction and drives a DocumentWrite through
 * header, stored units, lines, credit check and stock moves, stopping at the first refusal. Those
 * steps share maps keyed by product code that earlier steps fill, so their order matters.
 */
#include "transactions/transactionsql.h"

#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "data/editablerecord.h"
#include "common/companyrow.h"
#include "data/rowreader.h"
#include "transactions/linechecks.h"
#include "transactions/linemath.h"
#include "transactions/stockposting.h"
#include "transactions/storedvalues.h"
#include "transactions/trxtypes.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <limits>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace mercanta::trxsql {

namespace {

QString errorText(const QSqlQuery &q)
{
    const QString t = q.lastError().text().trimmed();
    return t.isEmpty() ? QStringLiteral("The database gave no reason.") : t;
}

// Binds by position, so values must come in the order of the question marks in sql. On success the
// query stands before its first row and the caller still has to call next(); on failure the reason
// is in q.lastError().
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

// The lenient conversion: NULL and anything toInt() refuses give the fallback, and no problem is
// noted. Where a wrong value must not pass for 0, StoredValues::whole is used instead.
int intOf(const QVariant &v, int fallback = 0)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isNull() || !ok ? fallback : n;
}

Money moneyOf(const QVariant &v)
{
    return Money::fromVariant(v).value_or(Money());
}

Decimal4 decimalOf(const QVariant &v)
{
    return Decimal4::fromVariant(v).value_or(Decimal4());
}

QVariant moneyValue(Money m)
{
    return m.toSqlText();
}

QVariant decimalValue(Decimal4 d)
{
    return d.toDouble();
}

// The order is a contract: productAt and storedProduct fetch these columns by offset, from Code at
// 0 to Reserved at 11. A column added or moved here must be followed in both.
const QString ProductColumns = QStringLiteral(
    "PRODUCTS.Code, PRODUCTS.Description, PRODUCTS.CaseLot, PRODUCTS.CSRP, PRODUCTS.SRP, PRODUCTS.CPV, "
    "PRODUCTS.PV, PRODUCTS.CBV, PRODUCTS.BV, PRODUCTS.OnHand, PRODUCTS.OnOrder, PRODUCTS.Reserved");

// Reads the twelve product columns starting at column first.
ProductFacts productAt(const QSqlQuery &q, int first)
{
    // Numbers and amounts that cannot be converted become 0 here without a word, unlike in
    // storedProduct.
    ProductFacts p;
    p.code = intOf(q.value(first));
    p.description = q.value(first + 1).toString();
    p.caseLot = documentmath::caseLotOf(q.value(first + 2));
    p.csrp = moneyOf(q.value(first + 3));
    p.srp = moneyOf(q.value(first + 4));
    p.cpv = decimalOf(q.value(first + 5));
    p.pv = decimalOf(q.value(first + 6));
    p.cbv = moneyOf(q.value(first + 7));
    p.bv = moneyOf(q.value(first + 8));
    p.onHand = intOf(q.value(first + 9));
    p.onOrder = intOf(q.value(first + 10));
    p.reserved = intOf(q.value(first + 11));
    return p;
}

QString lineName(int index, int code)
{
    return QStringLiteral("Line %1 (product %2)").arg(index + 1).arg(code);
}

// A stored line's single items, by the product's case lot now.
const char *const LineUnitsSql =
    "CASE WHEN TRXITEMS.CaseQty <> 0 THEN COALESCE(TRXITEMS.Quantity, 0) * "
    "(CASE WHEN PRODUCTS.CaseLot >= 1 THEN PRODUCTS.CaseLot ELSE 1 END) "
    "ELSE COALESCE(TRXITEMS.Quantity, 0) END";

} // namespace

// One grouped query makes two sums per product: the units on the invoice, and the units on other
// credit notes made from it. If the invoice has 10 of a product and other notes took 4, the entry
// is {10, 4}. exceptTrxId leaves out the credit note being saved, whose own lines would otherwise
// count against it.
bool readCreditable(const QSqlDatabase &db, std::int64_t invoiceTrxId, std::int64_t exceptTrxId,
                    CreditableByProduct *out, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Three cases of a product with a case lot of 12 count as 36 units, three single items as 3. A
    // missing product or an empty case lot fails the test for at least 1 and counts as a lot of 1.
    const QString units = QLatin1String(LineUnitsSql);
    if (!run(q,
             QStringLiteral("SELECT TRXITEMS.Code, SUM(CASE WHEN TRANSACTIONS.TrxID = ? THEN %1 ELSE 0 END), "
                            "SUM(CASE WHEN TRANSACTIONS.TrxID = ? THEN 0 ELSE %1 END) "
                            "FROM TRXITEMS JOIN TRANSACTIONS ON TRANSACTIONS.TrxID = TRXITEMS.TrxID "
                            "LEFT JOIN PRODUCTS ON PRODUCTS.Code = TRXITEMS.Code "
                            "WHERE (TRANSACTIONS.TrxID = ? AND TRANSACTIONS.TrxType = ?) "
                            "OR (TRANSACTIONS.CreditFor = ? AND TRANSACTIONS.TrxType = ? AND TRANSACTIONS.TrxID <> ?) "
                            "GROUP BY TRXITEMS.Code")
                 .arg(units),
             {qlonglong(invoiceTrxId), qlonglong(invoiceTrxId), qlonglong(invoiceTrxId), TrxType::Invoice,
              qlonglong(invoiceTrxId), TrxType::CreditNote, qlonglong(exceptTrxId)})) {
        *error = errorText(q);
        return false;
    }
    CreditableByProduct result;
    while (q.next())
        result.insert(intOf(q.value(0)), {q.value(1).toLongLong(), q.value(2).toLongLong()});
    // next() returns false both at the end of the rows and on an error, so the error must be asked
    // for separately; otherwise a broken read would pass for a short result. *out is untouched
    // until the read is complete.
    if (q.lastError().isValid()) {
        *error = errorText(q);
        return false;
    }
    *out = result;
    return true;
}

// insertNewHeader does not take its number from here: it reads the counter itself inside the write
// transaction, so the number a document finally gets may differ from this one.
std::optional<int> readNextNumber(const QSqlDatabase &db, int type, const QString &companyName)
{
    return CompanyRow::nextNumber(db, companyName, type);
}

// Of two rows with the company's name, the first stored: the one the counters and the printed documents use.
std::optional<TaxSettings> readTaxSettings(const QSqlDatabase &db, const QString &companyName)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failed query and a company that has no row both give no value, so a caller cannot tell the
    // two apart.
    if (!run(q, QStringLiteral("SELECT TaxReg, TaxRate, TaxName FROM SYSTEMINFO WHERE CompanyName = ? ORDER BY ID"),
             {companyName})
        || !q.next())
        return std::nullopt;
    TaxSettings t;
    t.registration = q.value(0).toString();
    t.rate = decimalOf(q.value(1));
    t.name = q.value(2).toString();
    return t;
}

namespace {

// The product columns of readLines and readProduct, read strictly; the
// first, the code, already read (a cell is read once).
ProductFacts storedProduct(RowReader &r, int first, const QVariant &code, StoredValues &v)
{
    // Every number and amount goes through v, which records what is wrong and hands back a
    // default. The product may therefore be used for computing only after the caller has found
    // v.problems() empty.
    ProductFacts p;
    p.code = v.whole(code, QStringLiteral("product code"));
    p.description = r.cell(first + 1);
    // The 1 makes an empty or unreadable case lot count as single items rather than as a lot of 0.
    p.caseLot = documentmath::caseLotOf(v.whole(r.value(first + 2), QStringLiteral("product's case lot"), 1));
    p.csrp = v.money(r.value(first + 3), QStringLiteral("product's case retail price (CSRP)"));
    p.srp = v.money(r.value(first + 4), QStringLiteral("product's retail price (SRP)"));
    p.cpv = v.decimal(r.value(first + 5), QStringLiteral("product's case point value (CPV)"));
    p.pv = v.decimal(r.value(first + 6), QStringLiteral("product's point value (PV)"));
    p.cbv = v.money(r.value(first + 7), QStringLiteral("product's case business volume (CBV)"));
    p.bv = v.money(r.value(first + 8), QStringLiteral("product's business volume (BV)"));
    p.onHand = v.whole(r.value(first + 9), QStringLiteral("product's stock on hand"));
    p.onOrder = v.whole(r.value(first + 10), QStringLiteral("product's stock on order"));
    p.reserved = v.whole(r.value(first + 11), QStringLiteral("product's reserved stock"));
    return p;
}

QString readerError(const RowReader &r)
{
    return r.error().trimmed().isEmpty() ? QStringLiteral("The database gave no reason.") : r.error().trimmed();
}

} // namespace

// Finds a header by type and number. The unreadable list decides how strict the read is: without
// it, one bad value makes the read Failed and the problems become the error; with it, the problems
// are appended there and the header is still Found, with defaults in place of the bad values.
// *header is written on Found alone.
ReadStatus readHeader(const QSqlDatabase &db, int type, int number, TrxHeader *header, QString *error,
                      QStringList *unreadable)
{
    RowReader r(db);
    if (!r.execBound(QStringLiteral("SELECT TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient, TrxRef, TrxNote, "
                                    "TrxDiscount, TrxTotal, TrxVat, TRXSTATUS, CreditFor FROM TRANSACTIONS "
                                    "WHERE TrxNumber = ? AND TrxType = ?"),
                     {number, type})) {
        *error = readerError(r);
        return ReadStatus::Failed;
    }
    if (!r.next()) {
        // No row can mean that there is none or that the read broke off; the two must stay apart,
        // because Missing is later reported to the user as a deleted document.
        if (r.hasError()) {
            *error = readerError(r);
            return ReadStatus::Failed;
        }
        return ReadStatus::Missing;
    }
    StoredValues v(QStringLiteral("%1 %2").arg(trxCaption(type)).arg(number));
    TrxHeader h;
    h.trxId = r.value(0).toLongLong();
    h.number = number;
    h.type = type;
    const QVariant date = r.value(3);
    h.date = v.date(date, QStringLiteral("date"));
    // lastUnreadable() speaks of the latest read, so it must be asked before v reads another
    // column. The original text is kept because h.date is empty in this case.
    if (v.lastUnreadable())
        h.unreadableDate = StoredValues::text(date);
    h.recipient = v.whole(r.value(4), recipientWord(type) + QStringLiteral("'s code"));
    h.reference = r.cell(5);
    h.remark = r.cell(6);
    const QVariant discount = r.value(7);
    h.discount = v.decimal(discount, QStringLiteral("discount"));
    if (v.lastUnreadable())
        h.unreadableDiscount = StoredValues::text(discount);
    h.total = v.money(r.value(8), QStringLiteral("total"));
    h.taxRate = v.decimal(r.value(9), QStringLiteral("tax rate"));
    const QVariant status = r.value(10);
    h.creditFor = r.value(11).toLongLong();
    // An unknown status leaves processed false, but its text goes into unknownStatus, which sets
    // the document apart from an open one. It is not added to the problems, so it does not fail
    // the read even without an unreadable list.
    switch (storedStatusOf(status)) {
    case StoredStatus::Open: h.processed = false; break;
    case StoredStatus::Processed: h.processed = true; break;
    case StoredStatus::Unknown:
        h.processed = false;
        h.unknownStatus = status.typeId() == QMetaType::Double ? QString::number(status.toDouble(), 'g', 15)
                                                               : status.toString();
        break;
    }
    // Fetching a cell can fail after next() has succeeded. This is checked before the problems are
    // judged, since values fetched from a failing reader mean nothing.
    if (r.hasError()) {
        *error = readerError(r);
        return ReadStatus::Failed;
    }
    if (!v.problems().isEmpty()) {
        if (!unreadable) {
            *error = v.problems().join(QLatin1Char('\n'));
            return ReadStatus::Failed;
        }
        *unreadable << v.problems();
    }
    *header = h;
    return ReadStatus::Found;
}

// Reads a document's lines in ID order, the order in which changedMeanwhile pairs them by
// position. unreadable works as in readHeader: without it any problem fails the read, with it the
// lines are returned with defaults and the stored text beside them. *lines is replaced only when
// true is returned.
bool readLines(const QSqlDatabase &db, std::int64_t trxId, QList<TrxLine> *lines, QString *error,
               QStringList *unreadable)
{
    // A line whose product is gone is still read, so that it can be seen
    // and deleted: its product columns come back empty.
    RowReader r(db);
    if (!r.execBound(QStringLiteral("SELECT TRXITEMS.ID, TRXITEMS.Code, TRXITEMS.CaseQty, TRXITEMS.Quantity, "
                                    "TRXITEMS.Discount, TRXITEMS.Price, TRXITEMS.Points, TRXITEMS.BusValue, ")
                         + ProductColumns
                         + QStringLiteral(" FROM TRXITEMS LEFT JOIN PRODUCTS ON PRODUCTS.Code = TRXITEMS.Code "
                                          "WHERE TRXITEMS.TrxID = ? ORDER BY TRXITEMS.ID"),
                     {qlonglong(trxId)})) {
        *error = readerError(r);
        return false;
    }
    QList<TrxLine> out;
    QStringList problems;
    while (r.next()) {
        TrxLine l;
        l.id = r.value(0).toLongLong();
        const QVariant code = r.value(1);
        // The title needs a code before the strict read has judged it, so a plain toInt() serves
        // for the name alone. out.size() is the zero-based index of this line, as it has not been
        // appended yet.
        StoredValues v(lineTitle(int(out.size()), code.toInt()));
        const int lineCode = v.whole(code, QStringLiteral("product code"));
        l.caseQty = v.flag(r.value(2), QStringLiteral("case mark"));
        // What could not be read is kept as stored, to be shown as it is.
        auto keep = [&v](const QVariant &stored, QString *text) {
            // Must directly follow the read it belongs to, because the next read through v resets
            // the flag.
            if (v.lastUnreadable())
                *text = StoredValues::text(stored);
        };
        // Held in variables because each value is needed twice: once for the strict read and once
        // for the text kept when that read fails.
        const QVariant quantity = r.value(3), discount = r.value(4), price = r.value(5), points = r.value(6),
                       busValue = r.value(7);
        l.quantity = v.whole(quantity, QStringLiteral("quantity"));
        keep(quantity, &l.unreadable.quantity);
        l.discount = v.decimal(discount, QStringLiteral("discount"));
        keep(discount, &l.unreadable.discount);
        l.price = v.money(price, QStringLiteral("price"));
        keep(price, &l.unreadable.price);
        l.points = v.decimal(points, QStringLiteral("points"));
        keep(points, &l.unreadable.points);
        l.busValue = v.money(busValue, QStringLiteral("business value"));
        keep(busValue, &l.unreadable.busValue);
        const QVariant productCode = r.value(8);
        // PRODUCTS.Code is empty when the join found no product. The line keeps its own code, so
        // it can still be named, and inCatalogue tells it from a line with a real product.
        if (productCode.isNull()) {
            l.product.code = lineCode;
            l.product.description = productGoneDescription();
            l.product.inCatalogue = false;
        } else {
            l.product = storedProduct(r, 8, productCode, v);
        }
        // Gathered over the whole document, so the message names the problems of all its lines at
        // once instead of stopping at the first.
        problems << v.problems();
        out.append(l);
    }
    if (r.hasError()) {
        *error = readerError(r);
        return false;
    }
    if (!problems.isEmpty()) {
        if (!unreadable) {
            *error = problems.join(QLatin1Char('\n'));
            return false;
        }
        *unreadable << problems;
    }
    *lines = out;
    return true;
}

// Stricter than a lookup: a product that exists but holds an unreadable value is Failed, with the
// problems and a hint in *error. *product is written on Found alone, and Missing leaves *error as
// it was.
ReadStatus readProduct(const QSqlDatabase &db, int code, ProductFacts *product, QString *error)
{
    RowReader r(db);
    if (!r.execBound(QStringLiteral("SELECT ") + ProductColumns + QStringLiteral(" FROM PRODUCTS WHERE Code = ?"),
                     {code})) {
        *error = readerError(r);
        return ReadStatus::Failed;
    }
    if (!r.next()) {
        if (r.hasError()) {
            *error = readerError(r);
            return ReadStatus::Failed;
        }
        return ReadStatus::Missing;
    }
    // Prices and values that cannot be read are never used for a line.
    StoredValues v(QStringLiteral("Product %1").arg(code));
    const ProductFacts p = storedProduct(r, 0, r.value(0), v);
    if (r.hasError()) {
        *error = readerError(r);
        return ReadStatus::Failed;
    }
    if (!v.problems().isEmpty()) {
        *error = v.problems().join(QLatin1Char('\n'))
                 + QStringLiteral("\n\nCorrect the product on its property sheet, then choose it again.");
        return ReadStatus::Failed;
    }
    *product = p;
    return ReadStatus::Found;
}

// The result has an entry for each code found; a code without a row has none, and the caller must
// take that as missing. A product with unreadable values does not fail the call but carries its
// own Failed status and error. When false is returned, the map may already hold products from
// earlier chunks.
bool readProducts(const QSqlDatabase &db, const QList<int> &codes, QHash<int, ProductRead> *products,
                  QString *error)
{
    products->clear();
    // Split up to limit the number of bound values in one statement. With 5 codes and 2 to a
    // statement, the chunks would hold 2, 2 and 1.
    for (qsizetype first = 0; first < codes.size(); first += ProductsPerStatement) {
        const QList<int> chunk = codes.mid(first, ProductsPerStatement);
        QString marks;
        QVariantList values;
        for (int code : chunk) {
            // Builds one question mark per code, "?, ?, ?" for three, in step with the values
            // appended.
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            values.append(code);
        }
        RowReader r(db);
        if (!r.execBound(QStringLiteral("SELECT ") + ProductColumns + QStringLiteral(" FROM PRODUCTS WHERE Code IN (")
                             + marks + QLatin1Char(')'),
                         values)) {
            *error = readerError(r);
            return false;
        }
        while (r.next()) {
            const QVariant code = r.value(0);
            StoredValues v(QStringLiteral("Product %1").arg(code.toString()));
            ProductRead read;
            read.product = storedProduct(r, 0, code, v);
            // Leaves before the insert, so a half-read product does not get into the map; the
            // check after the loop turns the error into a failure.
            if (r.hasError())
                break;
            // Prices and values that cannot be read are never used for a line.
            if (v.problems().isEmpty()) {
                read.status = ReadStatus::Found;
            } else {
                read.status = ReadStatus::Failed;
                read.error = v.problems().join(QLatin1Char('\n'))
                             + QStringLiteral("\n\nCorrect the product on its property sheet, then choose it again.");
            }
            products->insert(code.toInt(), read);
        }
        if (r.hasError()) {
            *error = readerError(r);
            return false;
        }
    }
    return true;
}

ReadStatus readRecipient(const QSqlDatabase &db, int code, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT Code FROM RECIPIENTS WHERE Code = ?"), {code})) {
        *error = errorText(q);
        return ReadStatus::Failed;
    }
    return q.next() ? ReadStatus::Found : ReadStatus::Missing;
}

QList<RecipientEntry> listRecipients(const QSqlDatabase &db, int type)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Both statements take the same bound category and differ in the comparison alone, so a
    // recipient of that category appears for the types that address suppliers and not for the
    // others.
    const QString sql = addressesSuppliers(type)
                            ? QStringLiteral("SELECT Company, Code FROM RECIPIENTS WHERE Category = ? ORDER BY Company")
                            : QStringLiteral("SELECT Company, Code FROM RECIPIENTS WHERE Category <> ? ORDER BY Company");
    QList<RecipientEntry> out;
    // A failed query gives an empty list and no message.
    if (!run(q, sql, {QStringLiteral("SA")}))
        return out;
    while (q.next())
        out.append({q.value(0).toString(), intOf(q.value(1))});
    return out;
}

// Three searches in one: empty input lists products by code, up to ten digits search for codes
// beginning with them, and anything else searches descriptions by prefix. A query that fails ends
// the search with what was found so far.
QList<ProductFacts> searchProducts(const QSqlDatabase &db, const QString &input, int limit)
{
    QList<ProductFacts> out;
    const QString typed = input.trimmed();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The largest 32-bit code, 2147483647, has ten digits. A longer run of digits cannot begin a
    // code, so it is looked for in the descriptions.
    bool digits = !typed.isEmpty() && typed.size() <= 10;
    for (QChar c : typed)
        digits = digits && c.isDigit();
    if (typed.isEmpty()) {
        if (run(q, QStringLiteral("SELECT ") + ProductColumns + QStringLiteral(" FROM PRODUCTS ORDER BY Code LIMIT ?"),
                {limit}))
            while (q.next())
                out.append(productAt(q, 0));
        return out;
    }
    if (digits) {
        // The codes that begin with these digits: the number itself, then
        // each next decimal place's range, in increasing order.
        qint64 low = typed.toLongLong();
        qint64 high = low;
        const QString sql = QStringLiteral("SELECT ") + ProductColumns
                            + QStringLiteral(" FROM PRODUCTS WHERE Code BETWEEN ? AND ? ORDER BY Code LIMIT ?");
        // Typing 21 asks for 21 to 21, then 210 to 219, then 2100 to 2199 and so on. The last
        // range starts at 2100000000 and has its end cut from 2199999999 to 2147483647. Each query
        // asks only for as many rows as are still wanted.
        while (out.size() < limit && low <= std::numeric_limits<qint32>::max()) {
            if (!run(q, sql, {low, std::min<qint64>(high, std::numeric_limits<qint32>::max()), limit - int(out.size())}))
                break;
            while (q.next())
                out.append(productAt(q, 0));
            // Ten times 0 is still 0, so without this stop low would never pass its bound, and the
            // next range, 0 to 9, would bring in codes that do not begin with 0.
            if (low == 0)
                break; // no code begins with 0 but 0 itself
            low *= 10;
            high = high * 10 + 9;
        }
        return out;
    }
    // Makes typed wildcards stand for themselves: 50%_a becomes 50\%\_a. The backslash must be
    // doubled first, or the backslashes put before % and _ would be doubled as well.
    QString pattern = typed;
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    if (run(q,
            QStringLiteral("SELECT ") + ProductColumns
                + QStringLiteral(" FROM PRODUCTS WHERE %1 ORDER BY Description, Code LIMIT ?")
                      .arg(datasql::likeAnyCase(QStringLiteral("Description"))),
            {pattern + QLatin1Char('%'), limit}))
        while (q.next())
            out.append(productAt(q, 0));
    return out;
}

// Reads the document again and has changedMeanwhile compare it with what is shown. failed means
// that the comparison could not be made, changed that it found a difference. Both reads are made
// without an unreadable list, so a value that cannot be read stops the save rather than being
// compared as its default.
StaleCheck checkShownIsStored(const QSqlDatabase &db, const DocumentImage &shown)
{
    StaleCheck out;
    std::optional<DocumentImage> stored;
    DocumentImage now;
    switch (readHeader(db, shown.header.type, shown.header.number, &now.header, &out.error)) {
    case ReadStatus::Failed: out.failed = true; return out;
    // Leaves stored without a value, which changedMeanwhile words as a deletion.
    case ReadStatus::Missing: break;
    case ReadStatus::Found:
        if (!readLines(db, now.header.trxId, &now.lines, &out.error)) {
            out.failed = true;
            return out;
        }
        stored = now;
        break;
    }
    out.changed = changedMeanwhile(shown, stored);
    return out;
}

namespace {

QString counterCaption(int type)
{
    switch (type) {
    case TrxType::Invoice: return QStringLiteral("Next Invoice:");
    case TrxType::CreditNote: return QStringLiteral("Next Credit Note:");
    default: return QStringLiteral("Next Order:");
    }
}

QString invalidCounterMessage(int type, const QString &stored)
{
    // Blank text gets its own wording, so the message does not quote an empty pair of marks.
    // insertNewHeader relies on this when it passes an empty string for a counter that was lost.
    const QString held = stored.trimmed().isEmpty() ? QStringLiteral("is empty")
                                                    : QStringLiteral("holds \"%1\"").arg(stored);
    return QStringLiteral("The counter \"%1\" under Setup, Transactions, %2, which is not a number from 1 to %3, "
                          "so this %4 was not stored. Enter the number the next %4 is to have there, then save "
                          "again.")
        .arg(counterCaption(type), held, QLocale().toString(CompanyRow::LastNumber), trxCaption(type).toLower());
}

QString counterAtLimitMessage(int type)
{
    return QStringLiteral("The counter \"%1\" under Setup, Transactions, stands at %2, the last number a document "
                          "can have, so no number could follow it and this %3 was not stored.")
        .arg(counterCaption(type), QLocale().toString(CompanyRow::LastNumber), trxCaption(type).toLower());
}

QString errorOf(const QSqlError &e)
{
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("The database gave no reason.") : t;
}

} // namespace

namespace {

using Refusal = std::optional<QString>; // what the user is told; none: go on

// Call it before q is used again, since the reason is taken from the query's last error.
Refusal refusedBy(const QString &what, const QSqlQuery &q)
{
    return what + QStringLiteral("\n\n") + errorText(q);
}

// One save under way, inside its write transaction, step by step: the
// header (numbered when new, checked against what is shown when stored),
// the stored lines' units, the lines, and the stock moves the posting rule
// gives. Each step returns why the save stops, if it does.
class DocumentWrite
{
public:
    // Keeps references to the request, its header and the transaction, so these must outlive this
    // object. For a new document the number and id taken here are provisional until
    // insertNewHeader sets them.
    DocumentWrite(const QSqlDatabase &db, const SaveRequest &request, DbTransaction &scope)
        : m_db(db), m_request(request), m_h(request.header), m_scope(scope), m_q(db)
    {
        m_q.setForwardOnly(true);
        m_number = m_h.number;
        m_trxId = m_h.trxId;
    }

    int number() const { return m_number; }
    std::int64_t trxId() const { return m_trxId; }
    bool changedMeanwhile() const { return m_changedMeanwhile; }

    // One of the two header steps must come first: the insert supplies the id under which the
    // lines are stored, and the update refuses a document that has changed.
    Refusal insertNewHeader();
    Refusal updateStoredHeader();
    // Must run before writeLines, which overwrites the very lines whose units are counted here.
    // For a new document it is skipped and the map stays empty.
    Refusal readStoredUnits();
    Refusal writeLines();
    // Comes last, as it needs the units both before and after the save.
    Refusal moveStock();
    // A credit note made from an invoice credits no more than the invoice
    // left to credit, counted under the write lock with every other credit
    // note of it.
    Refusal checkCredit();

private:
    // A product's OnHand, Reserved and OnOrder as read inside this transaction.
    struct StockFigures {
        qint64 onHand = 0;
        qint64 reserved = 0;
        qint64 onOrder = 0;
    };

    QVariant recipient() const
    {
        // No recipient chosen is stored as NULL, not as code 0.
        return m_h.recipient > 0 ? QVariant(m_h.recipient) : QVariant(QMetaType(QMetaType::Int));
    }
    // A header already marked processed stays so, even when this save does not ask for processing.
    int status() const { return (m_h.processed || m_request.process) ? TrxStatus::Processed : TrxStatus::Open; }
    void keepFigures(int code, const QSqlQuery &row, int first)
    {
        // The row must hold OnHand, Reserved and OnOrder in this order from column first. An empty
        // figure becomes 0, matching the COALESCE in the UPDATE of moveStock.
        m_figuresBefore.insert(code, {row.value(first).toLongLong(), row.value(first + 1).toLongLong(),
                                      row.value(first + 2).toLongLong()});
    }
    QString who(int code) const
    {
        // A product that was on a removed line has no line now, so it is named by its code alone.
        const int line = m_firstLineOfCode.value(code, -1);
        return line >= 0 ? lineName(line, code) : QStringLiteral("Product %1").arg(code);
    }

    QSqlDatabase m_db;
    const SaveRequest &m_request;
    const TrxHeader &m_h;
    DbTransaction &m_scope;
    QSqlQuery m_q;
    int m_number = 0;
    std::int64_t m_trxId = 0;
    // Set when the refusal is a stale document, so that storeDocument can report this apart from
    // other failures.
    bool m_changedMeanwhile = false;
    QMap<int, qint64> m_storedUnits; // per product, what the stored lines held
    QMap<int, qint64> m_newUnits;    // per product, what the lines hold now
    // Per product code, as read in this transaction. readStoredUnits and writeLines fill it, and
    // checkCredit relies on it, so one save uses the same lot throughout.
    QHash<int, int> m_caseLots;
    // Known without reading them back, so the figures after the moves can be checked.
    QHash<int, StockFigures> m_figuresBefore;
    // Zero-based index of the first line naming a product, for messages and for the order of the
    // stock moves.
    QHash<int, int> m_firstLineOfCode;
};

// Numbers the document from the company's counter, advances the counter and stores the header.
// This happens inside the same transaction as the rest of the save, so the counter's step and the
// document are committed together or not at all.
Refusal DocumentWrite::insertNewHeader()
{
    QSqlError lookup;
    const std::optional<qint64> row = CompanyRow::find(m_db, m_request.companyName, &lookup);
    const std::optional<CompanyRow::Counter> counter =
        row ? CompanyRow::readCounter(m_db, *row, m_h.type, &lookup) : std::nullopt;
    // Tested before the missing counter, so that a failed lookup is not reported as company
    // details that were never entered.
    if (lookup.isValid())
        return QStringLiteral("The document number could not be read.\n\n") + lookup.text();
    if (!counter)
        return QStringLiteral("The document could not be numbered: the company's details, which hold the document "
                              "counters, have not been stored yet. Enter them under Setup and save again.");
    if (counter->state == CompanyRow::Counter::State::Invalid)
        return invalidCounterMessage(m_h.type, counter->storedText);
    m_number = counter->next;
    // The counter must move on past the number it gives.
    if (m_number >= CompanyRow::LastNumber)
        return counterAtLimitMessage(m_h.type);
    // The counter can be set by hand under Setup, so the number it gives may already be taken by a
    // document of this type.
    if (!run(m_q, QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = ? AND TrxNumber = ?"),
             {m_h.type, m_number}))
        return refusedBy(QStringLiteral("The document number could not be checked."), m_q);
    if (m_q.next() && m_q.value(0).toInt() > 0) {
        // An empty counter starts a fresh file at 1; with documents stored it is lost.
        if (counter->state == CompanyRow::Counter::State::Unset)
            return invalidCounterMessage(m_h.type, QString());
        return QStringLiteral("There is already a stored %1 with the number %2, so this one was not stored. "
                              "The next number under Setup, Transactions, must be above the last one used.")
            .arg(trxCaption(m_h.type).toLower())
            .arg(m_number);
    }
    // Ends the SELECT so that the query does not stay open on a row while the counter is written.
    m_q.finish();
    // Records the company's row as changed for this transaction to announce.
    QSqlError advance;
    if (!CompanyRow::storeNextNumber(m_db, *row, m_h.type, m_number + 1, &advance))
        return QStringLiteral("The document counter could not be advanced.\n\n") + errorOf(advance);
    // CreditFor is written here and not in updateStoredHeader, so the link to the invoice is fixed
    // when the credit note is first stored. A value of 0 or less is stored as NULL.
    if (!run(m_q,
             QStringLiteral("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxDate, TrxRecipient, TrxRef, TrxNote, "
                            "TrxDiscount, TrxTotal, TrxVat, TRXSTATUS, CreditFor) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {m_number, m_h.type, m_h.date, recipient(), m_h.reference, m_h.remark, decimalValue(m_h.discount),
              moneyValue(m_h.total), decimalValue(m_h.taxRate), status(),
              m_h.creditFor > 0 ? QVariant(qlonglong(m_h.creditFor)) : QVariant(QMetaType(QMetaType::LongLong))}))
        return refusedBy(QStringLiteral("The document's header could not be stored."), m_q);
    // Type and number identify the new row, because the count above found no other document with
    // them in this transaction.
    if (!run(m_q, QStringLiteral("SELECT TrxID FROM TRANSACTIONS WHERE TrxType = ? AND TrxNumber = ?"),
             {m_h.type, m_number})
        || !m_q.next())
        return refusedBy(QStringLiteral("The stored header could not be read back."), m_q);
    m_trxId = m_q.value(0).toLongLong();
    m_q.finish();
    m_scope.changed(QStringLiteral("TRANSACTIONS"), DataChange::Kind::Inserted, {qlonglong(m_trxId)});
    return std::nullopt;
}

// Refuses when the stored document is no longer the one shown, then rewrites the header. Number,
// type and CreditFor are not among the columns changed.
Refusal DocumentWrite::updateStoredHeader()
{
    // Under the write lock: what is stored now is what this save changes.
    const StaleCheck check = checkShownIsStored(m_db, m_request.shown);
    if (check.failed)
        return QStringLiteral("The stored document could not be read.\n\n") + check.error;
    if (check.changed) {
        m_changedMeanwhile = true;
        return check.changed;
    }
    // The status in the WHERE clause guards against more than a processed document: one with an
    // unknown status is read as unprocessed and passes the comparison, but it matches no row here.
    if (!run(m_q,
             QStringLiteral("UPDATE TRANSACTIONS SET TrxDate = ?, TrxRecipient = ?, TrxRef = ?, TrxNote = ?, "
                            "TrxDiscount = ?, TrxTotal = ?, TrxVat = ?, TRXSTATUS = ? WHERE TrxID = ? "
                            "AND TRXSTATUS = ?"),
             {m_h.date, recipient(), m_h.reference, m_h.remark, decimalValue(m_h.discount), moneyValue(m_h.total),
              decimalValue(m_h.taxRate), status(), qlonglong(m_trxId), TrxStatus::Open}))
        return refusedBy(QStringLiteral("The document's header could not be stored."), m_q);
    // No row changed means that the id is gone or its status is not the open one; either way
    // nothing more may be written.
    if (m_q.numRowsAffected() != 1)
        return QStringLiteral("This document is no longer stored as an unprocessed one, so the changes were not "
                              "saved.");
    m_scope.changed(QStringLiteral("TRANSACTIONS"), DataChange::Kind::Updated, {qlonglong(m_trxId)});
    return std::nullopt;
}

// Sums per product what the stored lines hold, in single items at the product's present case lot.
// It also fills m_caseLots and m_figuresBefore, which spares writeLines a query for these
// products.
Refusal DocumentWrite::readStoredUnits()
{
    if (!run(m_q,
             QStringLiteral("SELECT TRXITEMS.Code, TRXITEMS.CaseQty, TRXITEMS.Quantity, PRODUCTS.CaseLot, "
                            "PRODUCTS.Code, PRODUCTS.OnHand, PRODUCTS.Reserved, PRODUCTS.OnOrder "
                            "FROM TRXITEMS LEFT JOIN PRODUCTS ON PRODUCTS.Code = TRXITEMS.Code "
                            "WHERE TRXITEMS.TrxID = ?"),
             {qlonglong(m_trxId)}))
        return refusedBy(QStringLiteral("The stored lines could not be read."), m_q);
    while (m_q.next()) {
        // A product gone from the catalogue holds no stock to give back.
        if (m_q.isNull(4))
            continue;
        const int code = intOf(m_q.value(0));
        const int lot = documentmath::caseLotOf(m_q.value(3));
        m_caseLots.insert(code, lot);
        keepFigures(code, m_q, 5);
        const bool byCase = intOf(m_q.value(1)) != 0;
        // Lines of the same product add up: 2 cases of 12 and 5 single items make 29. The product
        // is formed in 64 bits, so a large lot and quantity cannot overflow.
        m_storedUnits[code] += byCase ? qint64(lot) * intOf(m_q.value(2)) : intOf(m_q.value(2));
    }
    m_q.finish();
    return std::nullopt;
}

// Deletes the removed lines, inserts those with id 0 and updates those marked dirty. Unchanged
// lines are not written but still pass through the loop, because m_newUnits must cover the whole
// document; counting just the edited ones would release stock the others hold.
Refusal DocumentWrite::writeLines()
{
    for (std::int64_t id : m_request.removed) {
        // TrxID in the condition keeps an id belonging to another document from being deleted.
        if (!run(m_q, QStringLiteral("DELETE FROM TRXITEMS WHERE ID = ? AND TrxID = ?"),
                 {qlonglong(id), qlonglong(m_trxId)}))
            return refusedBy(QStringLiteral("A deleted line could not be removed."), m_q);
    }
    const bool holdsStock = reservesStock(m_h.type);
    QSqlQuery update(m_db);
    QSqlQuery insert(m_db);
    if (!update.prepare(QStringLiteral("UPDATE TRXITEMS SET Code = ?, CaseQty = ?, Quantity = ?, Discount = ?, "
                                       "Price = ?, Points = ?, BusValue = ? WHERE ID = ? AND TrxID = ?"))
        || !insert.prepare(QStringLiteral("INSERT INTO TRXITEMS (TrxID, Code, CaseQty, Quantity, Discount, Price, "
                                          "Points, BusValue) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return refusedBy(QStringLiteral("The lines could not be stored."), update);
    QSqlQuery lot(m_db);
    lot.setForwardOnly(true);
    for (int i = 0; i < m_request.lines.size(); ++i) {
        const TrxLine &l = m_request.lines.at(i);
        const int code = l.product.code;
        // Runs once for a product not met among the stored lines. A line whose product is gone
        // always gets here, since readStoredUnits skips such products, so it stops the save even
        // when the line itself was not edited.
        if (!m_caseLots.contains(code)) {
            if (!run(lot, QStringLiteral("SELECT CaseLot, OnHand, Reserved, OnOrder FROM PRODUCTS WHERE Code = ?"),
                     {code}))
                return refusedBy(lineName(i, code) + QStringLiteral(": its product could not be read."), lot);
            if (!lot.next())
                return lineName(i, code)
                       + QStringLiteral(": the product is no longer in the catalogue. Choose another product or "
                                        "delete the line, then save again.");
            m_caseLots.insert(code, documentmath::caseLotOf(lot.value(0)));
            keepFigures(code, lot, 1);
            lot.finish();
        }
        const int caseLot = m_caseLots.value(code);
        const auto units = lineUnits(l.caseQty, caseLot, l.quantity);
        // Too many units matter where they go into a stock figure, that is when the type reserves
        // stock or the save processes the document. Otherwise the line is stored and counts as 0
        // units below, which moves nothing.
        if (!units && (holdsStock || m_request.process))
            return lineName(i, code)
                   + QStringLiteral(": %1 %2 make more than 32,767 single items, more than a stock figure can "
                                    "hold. Split it into several lines.")
                         .arg(l.quantity)
                         .arg(l.caseQty ? QStringLiteral("cases of %1").arg(caseLot) : QStringLiteral("items"));
        if (!m_firstLineOfCode.contains(code))
            m_firstLineOfCode.insert(code, i);
        m_newUnits[code] += units.value_or(0);

        // Shared by both statements, so the order must fit the column lists of both: the INSERT
        // binds TrxID before these values, the UPDATE binds ID and TrxID after them.
        const QVariantList values = {code,
                                     l.caseQty ? 1 : 0,
                                     l.quantity,
                                     decimalValue(l.discount),
                                     moneyValue(l.price),
                                     decimalValue(l.points),
                                     moneyValue(l.busValue)};
        if (l.id == 0) {
            insert.addBindValue(qlonglong(m_trxId));
            for (const QVariant &v : values)
                insert.addBindValue(v);
            if (!insert.exec())
                return refusedBy(lineName(i, code) + QStringLiteral(" could not be stored."), insert);
        } else if (l.dirty) {
            // Executing a statement starts its positional binding afresh, so the prepared UPDATE
            // can be filled again for the next dirty line.
            for (const QVariant &v : values)
                update.addBindValue(v);
            update.addBindValue(qlonglong(l.id));
            update.addBindValue(qlonglong(m_trxId));
            if (!update.exec())
                return refusedBy(lineName(i, code) + QStringLiteral(" could not be stored."), update);
            // No row changed means the line is no longer there. Going on would post stock for a
            // line that is not stored.
            if (update.numRowsAffected() != 1)
                return lineName(i, code) + QStringLiteral(" is no longer stored, so the changes were not saved.");
        }
    }
    m_scope.changed(QStringLiteral("TRXITEMS"), DataChange::Kind::Updated, {});
    return std::nullopt;
}

// Applies the differences worked out by stockMoves to the products. A refusal may come after some
// products have been updated; nothing of that lasts, because storeDocument then returns without
// committing.
Refusal DocumentWrite::moveStock()
{
    // The rule says what moves; here it is only applied, one change per
    // product, in the order the lines name the products (so a refusal names
    // the first line concerned).
    const QMap<int, StockMove> moves = stockMoves(m_h.type, m_request.process, m_storedUnits, m_newUnits);
    QList<int> codesInOrder = moves.keys();
    // keys() comes sorted by code. Products without a line now get the largest int and go last,
    // still in code order: with lines naming 300 then 100, and 200 removed, the order is 300, 100,
    // 200.
    std::stable_sort(codesInOrder.begin(), codesInOrder.end(), [this](int a, int b) {
        return m_firstLineOfCode.value(a, std::numeric_limits<int>::max())
               < m_firstLineOfCode.value(b, std::numeric_limits<int>::max());
    });
    QSqlQuery stock(m_db);
    // Adds differences instead of writing totals, and treats an empty figure as 0 so that NULL
    // does not swallow the sum.
    if (!stock.prepare(QStringLiteral(
            "UPDATE PRODUCTS SET OnHand = COALESCE(OnHand, 0) + ?, Reserved = COALESCE(Reserved, 0) + ?, "
            "OnOrder = COALESCE(OnOrder, 0) + ?, HTD = COALESCE(HTD, 0) + ?, YTD = COALESCE(YTD, 0) + ?, "
            "MTD = COALESCE(MTD, 0) + ? WHERE Code = ?")))
        return refusedBy(QStringLiteral("The stock figures could not be changed."), stock);
    QSqlQuery figures(m_db);
    figures.setForwardOnly(true);
    QVariantList movedProducts;
    for (int code : std::as_const(codesInOrder)) {
        const StockMove &m = moves[code];
        // The order must follow the SET clause, with the code last for the WHERE clause.
        for (const QVariant &v : QVariantList{m.onHand, m.reserved, m.onOrder, m.htd, m.ytd, m.mtd, code})
            stock.addBindValue(v);
        if (!stock.exec())
            return refusedBy(who(code) + QStringLiteral(": the product's stock figures could not be changed."), stock);
        if (stock.numRowsAffected() != 1)
            return who(code) + QStringLiteral(": the product is no longer in the catalogue, so nothing was posted.");
        // The figures are 16-bit everywhere else (the product sheet refuses
        // to store them otherwise), so a move past the limit is refused here.
        StockFigures moved;
        // The figures kept are from before the UPDATE, so the move is added to them. The other
        // branch reads them after the UPDATE, when the move is already in, and must not add it
        // again.
        if (const auto known = m_figuresBefore.constFind(code); known != m_figuresBefore.cend()) {
            moved = {known->onHand + m.onHand, known->reserved + m.reserved, known->onOrder + m.onOrder};
        } else {
            if (!run(figures, QStringLiteral("SELECT OnHand, Reserved, OnOrder FROM PRODUCTS WHERE Code = ?"), {code})
                || !figures.next())
                return refusedBy(who(code) + QStringLiteral(": the product's stock figures could not be read."),
                                 figures);
            moved = {figures.value(0).toLongLong(), figures.value(1).toLongLong(), figures.value(2).toLongLong()};
            figures.finish();
        }
        const std::pair<const char *, qint64> changes[] = {
            {"On Hand", m.onHand}, {"Reserved", m.reserved}, {"On Order", m.onOrder}};
        const qint64 after[] = {moved.onHand, moved.reserved, moved.onOrder};
        for (int f = 0; f < 3; ++f) {
            // A figure that does not move is let through even if it is already out of range, so an
            // old excess does not block unrelated saves. With -32760 on hand, processing an
            // invoice for 10 would give -32770 and is refused.
            if (changes[f].second != 0 && (after[f] < -32768 || after[f] > 32767))
                return who(code)
                       + QStringLiteral(": its %1 figure would become %2, outside what a stock figure can hold "
                                        "(-32,768 to 32,767). Nothing was saved.")
                             .arg(QLatin1String(changes[f].first), QLocale().toString(after[f]));
        }
        movedProducts.append(code);
    }
    if (!movedProducts.isEmpty())
        m_scope.changed(QStringLiteral("PRODUCTS"), DataChange::Kind::Updated, movedProducts);
    return std::nullopt;
}

} // namespace

// Must run after writeLines, which has put the case lot of each line's product into m_caseLots.
// Other document types and credit notes without an invoice pass unchecked.
Refusal DocumentWrite::checkCredit()
{
    if (m_h.type != TrxType::CreditNote || m_h.creditFor <= 0)
        return std::nullopt;
    CreditableByProduct creditable;
    QString error;
    // This note's own lines are already written at this point, so its id is passed as the
    // exception; otherwise its units would count twice, once as stored and once as asked for.
    if (!readCreditable(m_db, m_h.creditFor, m_trxId, &creditable, &error))
        return QStringLiteral("What the invoice left to credit could not be read.\n\n") + error;
    QList<CreditLineUnits> lines;
    for (const TrxLine &l : m_request.lines) {
        const int lot = m_caseLots.value(l.product.code, 1);
        // Converted to single items, the unit in which readCreditable counts, and multiplied in 64
        // bits.
        lines.append({l.product.code, l.caseQty ? qint64(lot) * l.quantity : qint64(l.quantity)});
    }
    const QString problem = creditExcessProblem(lines, creditable);
    if (!problem.isEmpty())
        return problem;
    return std::nullopt;
}

// Saves a document in one transaction. Each step runs only if the one before gave no refusal, and
// commit is reached when none did. The number and id are handed out after the commit, so a caller
// does not see a number that was never stored.
SaveOutcome storeDocument(const QSqlDatabase &db, const SaveRequest &request, DataEvents *events)
{
    SaveOutcome out;
    const TrxHeader &h = request.header;
    auto fail = [&out](const QString &message) {
        out.saved = false;
        out.message = message;
        return out;
    };

    // Beyond this the file's money column no longer keeps the total exactly.
    if (!h.total.isStorable())
        return fail(QStringLiteral("The document's total of %1 is more than a document can hold (at most %2). "
                                   "Split it into several documents.")
                        .arg(h.total.format(QLocale()), Money::largestStored().format(QLocale())));

    DbTransaction scope(db, events);
    // A database locked by another writer gets its own message, since trying again later can help
    // there.
    if (!scope.isActive())
        return fail(scope.isBusy() ? EditableRecord::busyMessage()
                                   : QStringLiteral("The document could not be saved: the database did not let it "
                                                    "start writing.\n\n")
                                         + scope.lastError().text());

    DocumentWrite write(db, request, scope);
    // An id of 0 marks a document not stored before.
    const bool isNew = h.trxId == 0;
    Refusal refusal = isNew ? write.insertNewHeader() : write.updateStoredHeader();
    if (!refusal && !isNew)
        refusal = write.readStoredUnits();
    if (!refusal)
        refusal = write.writeLines();
    if (!refusal)
        refusal = write.checkCredit();
    if (!refusal)
        refusal = write.moveStock();
    if (refusal) {
        // Must be set before fail() is called, because fail() returns a copy of out.
        out.changedMeanwhile = write.changedMeanwhile();
        return fail(*refusal);
    }
    if (!scope.commit())
        return fail(QStringLiteral("The document could not be saved: the database did not complete the save.\n\n")
                    + scope.lastError().text());
    out.saved = true;
    out.number = write.number();
    out.trxId = write.trxId();
    return out;
}

} // namespace mercanta::trxsql
