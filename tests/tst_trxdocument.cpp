// Documents without a window: line arithmetic, numbering, saving, the stock
// reservations and postings, all against the real driver.
#include "data/dataevents.h"
#include "data/datasource.h"
#include "editors/productrecord.h"
#include "reports/reportdata.h"
#include "reports/reportrunner.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/lineediting.h"
#include "transactions/linemath.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QApplication>
#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::storedState;
using mercanta::test::exec;
using mercanta::test::scalar;

Q_DECLARE_METATYPE(mercanta::Money)

namespace {

// The name ties the tests to their own SYSTEMINFO row: init() stores it there and opened() hands
// it to open(). Where that row is renamed, as in missingCounterRowIsReported(), the save finds no
// counters.
const QString Company = QStringLiteral("Test Trading");

// The parse result is dereferenced unchecked, so the text must be a literal known to be a valid
// amount. The same holds for dec().
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

Decimal4 dec(const char *text)
{
    return *Decimal4::parse(QString::fromLatin1(text));
}

// Formats in the C locale, so expected texts such as "307.80" do not depend on the machine's
// regional settings. Use it where two decimals matter; toSqlText() shows all four.
QString cents(Money m)
{
    return m.format(QLocale::c());
}

// The column name is put into the SQL text because a placeholder can stand for a value but not for
// a name, so pass a column literal here. A NULL figure comes back as 0.
int productInt(const char *column, int code)
{
    return scalar(QStringLiteral("SELECT %1 FROM PRODUCTS WHERE Code = ?").arg(QLatin1String(column)), {code}).toInt();
}

int count(const QString &sql, const QVariantList &values = {})
{
    return scalar(sql, values).toInt();
}

// Reserved and OnOrder as the stored unprocessed lines say they should be
// (a case lot missing or below one counts as one).
QString invariantBreach()
{
    // Recomputes both figures from the lines and compares them with what the postings left in
    // PRODUCTS. Type 1 is the invoice and feeds Reserved, type 0 the purchase order and feeds
    // OnOrder; credit notes appear in neither sum because they hold nothing. For a lot of 6, an
    // open invoice with 2 cases and 3 single items must give Reserved = 2 * 6 + 3 = 15.
    QSqlQuery q(DataSource::main());
    q.exec(QStringLiteral(
        "SELECT p.Code, p.Reserved, p.OnOrder, "
        " (SELECT COALESCE(SUM(CASE WHEN i.CaseQty <> 0 THEN i.Quantity * MAX(COALESCE(p.CaseLot, 1), 1) ELSE i.Quantity END), 0) "
        "    FROM TRXITEMS i INNER JOIN TRANSACTIONS t ON t.TrxID = i.TrxID "
        "   WHERE i.Code = p.Code AND t.TrxType = 1 AND t.TRXSTATUS = 0), "
        " (SELECT COALESCE(SUM(CASE WHEN i.CaseQty <> 0 THEN i.Quantity * MAX(COALESCE(p.CaseLot, 1), 1) ELSE i.Quantity END), 0) "
        "    FROM TRXITEMS i INNER JOIN TRANSACTIONS t ON t.TrxID = i.TrxID "
        "   WHERE i.Code = p.Code AND t.TrxType = 0 AND t.TRXSTATUS = 0) "
        "FROM PRODUCTS p"));
    // Columns 1 and 2 are the stored figures, 3 and 4 the sums in the same order. The first
    // product that disagrees ends the search, and its text becomes the failure message of the
    // QCOMPARE that called this.
    while (q.next()) {
        if (q.value(1).toInt() != q.value(3).toInt() || q.value(2).toInt() != q.value(4).toInt())
            return QStringLiteral("product %1: Reserved %2 (lines %3), OnOrder %4 (lines %5)")
                .arg(q.value(0).toInt())
                .arg(q.value(1).toInt())
                .arg(q.value(3).toInt())
                .arg(q.value(2).toInt())
                .arg(q.value(4).toInt());
    }
    // An empty result means that stored figures and lines agree, which is why callers compare with
    // QString().
    return QString();
}

} // namespace

// QtTest runs init() before and cleanup() after each test function, and for each row of its _data
// function. No test sees what another one stored, so the literal numbers and stock figures below
// can be worked out from init() alone.
class tst_TrxDocument : public QObject
{
    Q_OBJECT

    QString m_dir;

    // Copies of a QSqlDatabase share one connection, so returning it by value is cheap and the
    // tests work on the same connection as exec() and scalar().
    QSqlDatabase db() const { return DataSource::main(); }

    // Reads the product's facts fresh from the database, so an appended line carries the figures
    // of that moment. A failed read gives a warning and default facts instead of a test failure,
    // because the QtTest macros end a function with a plain return and cannot be used where a
    // value is returned.
    ProductFacts product(int code)
    {
        ProductFacts p;
        QString error;
        const auto status = trxsql::readProduct(db(), code, &p, &error);
        if (status != trxsql::ReadStatus::Found)
            qWarning() << "no product" << code << error;
        return p;
    }

    // Number 0 asks for a new document, another number for a stored one. A result other than
    // Opened is written to the log and the document is returned as open() left it; tests that
    // expect such a result call open() themselves.
    TrxDocument opened(int type, int number)
    {
        TrxDocument d;
        const auto r = d.open(db(), type, number, Company);
        if (r != TrxDocument::OpenResult::Opened)
            qWarning() << "open" << type << number << int(r) << d.lastError();
        return d;
    }

    // The recipients are inserted without a code, so the database gives the number and it has to
    // be looked up by name.
    int customer() const { return scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Abbot Stores'").toInt(); }
    int supplier() const { return scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Supply Centre'").toInt(); }

    // A saved document of that type with lines (code, cases?, quantity).
    int saveNew(int type, const QList<std::tuple<int, bool, int>> &lines, bool process = false)
    {
        // Goes the way the window does: open a new document, choose the recipient that suits its
        // type, add the lines, tick, save. The lines are stored in the order of the list, so the
        // first entry is row 0 when the document is opened again.
        TrxDocument d = opened(type, 0);
        d.setRecipient(type == TrxType::PurchaseOrder ? supplier() : customer());
        for (const auto &[code, byCase, qty] : lines) {
            d.appendLine(product(code));
            const int row = d.lineCount() - 1;
            // A new line starts by the case, so the box is clicked only where the caller wants the
            // other unit. For product 300, with a case lot of one, the click has no effect and the
            // line stays by the case, but the units come to the same number.
            if (d.line(row).caseQty != byCase)
                d.toggleLineCase(row);
            d.setLineQuantity(row, qty);
        }
        d.setProcessTicked(process);
        const auto out = d.save(db());
        if (!out.saved)
            qWarning() << out.message;
        // Counters start at 1 here, so 0 cannot be mistaken for a document number; callers compare
        // with the number they expect and so notice a refused save.
        return out.saved ? out.number : 0;
    }

private slots:
    void init()
    {
        // A new program directory for each run gives an empty database; reusing one would carry
        // over counters, reservations and documents.
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        // One company row with the three counters at 1 and a tax rate of 14. Many tests rely on
        // the first document of a type getting number 1.
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxReg, TaxRate, TaxName, NEXTINVOICE, NEXTCREDIT, "
                     "NEXTORDER) VALUES (1, ?, 'VAT 123', 14, 'VAT', 1, 1, 1)",
                     {Company}));
        // Code, Description, CaseLot, CSRP, CBV, CPV, SRP, BV, PV, OnHand
        const QString insert = QStringLiteral(
            "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, SRP, BV, PV, OnHand) "
            "VALUES (?, 'AA', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The values follow the column order named above. The prices are 120 by the case and 20 by
        // the item, with a lot of 6.
        QVERIFY(exec(insert, {100, "Lotion", 6, "120", "60", "30", "20", "10", "5", 100}));
        // The single price of 8.5 is not the case price divided by the lot (96 / 12 = 8), so a
        // test can tell a swap of retail prices from a conversion.
        QVERIFY(exec(insert, {200, "Polish", 12, "96", "48", "24", "8.5", "4", "2", 50}));
        // With a case lot of one, units equal the quantity whichever way the line is counted.
        // Tests that probe a stock limit use this product for that reason.
        QVERIFY(exec(insert, {300, "Sponge", 1, "5", "1", "0.5", "5", "1", "0.5", 10}));
        QVERIFY(exec(insert, {400, "Brush", 10, "100", "20", "10", "12", "2", "1", 0}));
        // A lot of 1000 lets a quantity of two digits pass the sixteen-bit limit: 33 cases are
        // 33,000 items, above 32,767.
        QVERIFY(exec(insert, {500, "Pallet", 1000, "1000", "0", "0", "1", "0", "0", 0}));
        // Two recipients in different categories: the list for invoices shows the first and not
        // the second, the list for purchase orders holds one entry.
        // mainConnectionStaysFreeWhileEditing() depends on both.
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores')"));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('SA', 'Supply Centre')"));
    }

    // The main connection has to be closed before the next init() opens it on another directory.
    void cleanup() { DataSource::closeAll(); }

    // --- Arithmetic --------------------------------------------------------------

    void lineAndDocumentTotals_data()
    {
        // The discounts and the rate are percentages. "line" is the amount after the line discount
        // alone, "total" also takes the document discount off, and "tax" is the part of the total
        // that is tax. All three are texts with four decimals, so a difference of one
        // ten-thousandth fails.
        QTest::addColumn<int>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("lineDisc");
        QTest::addColumn<QString>("docDisc");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("tax");
        // 3 * 120 = 360, less 10 % is 324, less 5 % is 307.80. Prices include the tax, so it is
        // 307.80 * 14 / 114 = 37.80 and not 14 % on top.
        QTest::newRow("three cases, both discounts") << 3 << "120" << "10" << "5" << "14" << "324.0000" << "307.8000" << "37.8000";
        QTest::newRow("no discounts") << 2 << "57" << "0" << "0" << "14" << "114.0000" << "114.0000" << "14.0000";
        QTest::newRow("no tax") << 1 << "99.99" << "0" << "0" << "0" << "99.9900" << "99.9900" << "0.0000";
        QTest::newRow("full discount") << 5 << "10" << "100" << "0" << "14" << "0.0000" << "0.0000" << "0.0000";
        // 0.0001 × 50 % = 0.00005: halves go to the even ten-thousandth. The
        // line total rounds the discount amount; the document total rounds
        // the line's discounted amount once.
        QTest::newRow("half to even, down") << 1 << "0.0001" << "50" << "0" << "0" << "0.0001" << "0.0000" << "0.0000";
        // Half of 0.0003 is 0.00015. The line total rounds the discount to 0.0002 and keeps
        // 0.0001; the document total rounds the remaining 0.00015 to 0.0002. The two figures may
        // therefore differ by one unit, and that is expected.
        QTest::newRow("half to even, up") << 1 << "0.0003" << "50" << "0" << "0" << "0.0001" << "0.0002" << "0.0000";
        // 10.0945 - 1.0094(5) = 9.0851 on the line; 9.0850(5) in the total.
        QTest::newRow("discount amount on a half, even") << 1 << "10.0945" << "10" << "0" << "14" << "9.0851" << "9.0850" << "1.1157";
        // 10 % of 10.0955 is 1.00955, which goes to the even 1.0096 and leaves 9.0859 on the line.
        // In the total the remaining 9.08595 goes to the even 9.0860.
        QTest::newRow("discount amount on a half, odd") << 1 << "10.0955" << "10" << "0" << "14" << "9.0859" << "9.0860" << "1.1158";
        // 9.0049 and 9.0050: the shown cents differ (9.00 and 9.01).
        QTest::newRow("tie across the cent") << 1 << "10.0055" << "10" << "0" << "14" << "9.0049" << "9.0050" << "1.1059";
        // 2 * 10.0945 = 20.1890 and 10 % of it is exactly 2.0189, so nothing is rounded and both
        // figures agree.
        QTest::newRow("no tie in the total") << 2 << "10.0945" << "10" << "0" << "0" << "18.1701" << "18.1701" << "0.0000";
        // 999 * 999,999.99 = 998,999,990.01, less 99,899,999.001. Counted in ten-thousandths the
        // result is about nine million million, far beyond 32 bits, and it must still be exact to
        // the last digit.
        QTest::newRow("largest line, exact") << 999 << "999999.99" << "10" << "0" << "0" << "899099991.0090" << "899099991.0090" << "0.0000";
        // 7 * 13.33 = 93.31, less 12.5 % is 81.64625, which is rounded to 81.6462 before the
        // document discount; 97.5 % of that is 79.605045, stored as 79.6050. Without the rounding
        // in between, the result would be 79.6051, so this row fixes the order of the two steps.
        QTest::newRow("fractional percent") << 7 << "13.33" << "12.5" << "2.5" << "15" << "81.6462" << "79.6050" << "10.3833";
    }

    void lineAndDocumentTotals()
    {
        QFETCH(int, qty);
        QFETCH(QString, price);
        QFETCH(QString, lineDisc);
        QFETCH(QString, docDisc);
        QFETCH(QString, rate);
        QFETCH(QString, line);
        QFETCH(QString, total);
        QFETCH(QString, tax);
        const Money p = *Money::parse(price);
        const Decimal4 d = *Decimal4::parse(lineDisc);
        // The line total and the document total come from separate functions with different
        // rounding, so each is checked against its own column.
        QCOMPARE(lineTotal(qty, p, d).toSqlText(), line);
        const auto t = computeTotals({{qty, p, d}}, *Decimal4::parse(docDisc), *Decimal4::parse(rate));
        QCOMPARE(t.total.toSqlText(), total);
        QCOMPARE(t.tax.toSqlText(), tax);
    }

    void documentTotalIsTheSumOfItsLines()
    {
        // Each line is rounded on its own, the total is their sum.
        const QList<TotalsLine> lines = {{3, money("0.3333"), dec("10")}, {1, money("0.0005"), dec("0")},
                                         {2, money("19.99"), dec("33.3333")}, {1, money("10.0945"), dec("10")}};
        // Line by line: 0.9999 less 10 % is 0.8999 and less 7 % 0.8369; 0.0005 stays 0.0005; 39.98
        // less 33.3333 % is 26.6533, then 24.7876; 10.0945 less 10 % is 9.0850, then 8.4490.
        // Together they make 34.0740.
        const auto t = computeTotals(lines, dec("7"), dec("14"));
        Money sum;
        for (const auto &l : lines)
            sum += afterDocumentDiscount(lineAmount(l.quantity, l.price, l.discount), dec("7"));
        // The sum built from the same helper functions shows that the total is additive; the fixed
        // text below also catches a change in the helpers themselves, which would move both sides
        // of this comparison.
        QCOMPARE(t.total, sum);
        QCOMPARE(t.total.toSqlText(), QStringLiteral("34.0740"));
        QCOMPARE(cents(t.total), QStringLiteral("34.07"));
    }

    void windowAndPrintedDocumentAgree()
    {
        // The report reads the stored percentages as the driver gives them
        // (binary floating point, or single precision); its figures must
        // still be the window's to the ten-thousandth.
        QRandomGenerator rng(42);
        // The seed is fixed, so a failing round comes back on the next run. Adding, removing or
        // reordering a draw changes the values of those that follow.
        for (int round = 0; round < 200; ++round) {
            // One unit is a ten-thousandth, so steps of 100 units give percentages with two
            // decimals: up to 20.00 here, 30.00 for the tax rate.
            const Decimal4 doc = Decimal4::fromUnits(rng.bounded(2001) * 100);
            const Decimal4 rate = Decimal4::fromUnits(rng.bounded(3001) * 100);
            // Odd rounds pass the percentages through a float, even rounds through a double. A
            // float keeps about seven significant digits, enough to round a percentage of two
            // decimals back to the value it came from.
            const bool single = round % 2 == 1;
            const auto stored = [single](Decimal4 d) {
                return single ? QVariant(float(d.toDouble())) : QVariant(d.toDouble());
            };
            QList<TotalsLine> window;
            ReportData printed;
            printed.columns = {"TRXItems.Quantity", "TRXItems.Price", "TRXItems.Discount", "Transactions.TrxDiscount",
                               "Transactions.TrxVat"};
            // The number of lines is drawn once, in the loop's first part. Drawn in the condition
            // it would change on each pass. The quantity, price and discount of a line are drawn
            // in a fixed order too, since a braced list is evaluated from left to right.
            for (int i = 0, n = 1 + rng.bounded(8); i < n; ++i) {
                const TotalsLine l{int(rng.bounded(1000)), Money::fromUnits(rng.bounded(100000000)),
                                   Decimal4::fromUnits(rng.bounded(10001) * 100)};
                window << l;
                printed.rows << QVariantList{l.quantity, l.price.toDouble(), stored(l.discount), stored(doc), stored(rate)};
            }
            // Extends the report data in place: the rows gain LineTotal, DocumentTotal and
            // DocumentTax, which are then found by name. It takes its input from the five columns
            // named above, so their names and the order of the row values must match.
            addDocumentFigures(printed);
            const auto w = computeTotals(window, doc, rate);
            for (int i = 0; i < window.size(); ++i) {
                const QVariantList &row = printed.rows[i];
                QCOMPARE(row[printed.column("LineTotal")].toString(),
                         lineTotal(window[i].quantity, window[i].price, window[i].discount).toSqlText());
                // The document's figures are repeated on each printed row, so each one is
                // compared, as text, to rule out any tolerance.
                QCOMPARE(row[printed.column("DocumentTotal")].toString(), w.total.toSqlText());
                QCOMPARE(row[printed.column("DocumentTax")].toString(), w.tax.toSqlText());
            }
        }
    }

    // Stock figures are sixteen-bit numbers, so a line's units must not pass 32,767. The rows
    // stand on both sides of that limit: 32767 * 1 still fits, 16384 * 2 = 32,768 is one too many.
    void unitsFitSixteenBits_data()
    {
        QTest::addColumn<bool>("byCase");
        QTest::addColumn<int>("lot");
        QTest::addColumn<int>("qty");
        QTest::addColumn<int>("units"); // -1: does not fit
        // By the item the lot of 6 plays no part: 7 items are 7 units.
        QTest::newRow("single") << false << 6 << 7 << 7;
        QTest::newRow("cases") << true << 6 << 3 << 18;
        QTest::newRow("largest") << true << 32767 << 1 << 32767;
        QTest::newRow("one beyond") << true << 16384 << 2 << -1;
        QTest::newRow("999 cases of 1000") << true << 1000 << 999 << -1;
    }

    void unitsFitSixteenBits()
    {
        QFETCH(bool, byCase);
        QFETCH(int, lot);
        QFETCH(int, qty);
        QFETCH(int, units);
        const auto u = lineUnits(byCase, lot, qty);
        // lineUnits() gives no value instead of a wrapped number when the units do not fit, so
        // that is checked before the value is read.
        QCOMPARE(u.has_value(), units >= 0);
        if (u)
            QCOMPARE(int(*u), units);
    }

    // --- Line rules --------------------------------------------------------------

    void newLineTakesTheCasePriceAndValues()
    {
        TrxDocument d = opened(TrxType::Invoice, 0);
        // By the case, product 200 costs 96 and carries 48 business value and 24 points. The price
        // is for one case, while points and value cover the whole line: with 2 cases 48 points and
        // a value of 96.
        d.appendLine(product(200));
        QVERIFY(d.line(0).caseQty);
        QCOMPARE(d.line(0).price, money("96"));
        d.setLineQuantity(0, 2);
        QCOMPARE(d.line(0).points, dec("48"));
        QCOMPARE(d.line(0).busValue, money("96"));
        // The click happens inside the check. Afterwards the line counts 2 single items: price
        // 8.50, points 2 * 2 = 4 and value 2 * 4 = 8.
        QVERIFY(!d.toggleLineCase(0) || !d.line(0).caseQty);
        QCOMPARE(d.line(0).price, money("8.5"));
        QCOMPARE(d.line(0).points, dec("4"));
        QCOMPARE(d.line(0).busValue, money("8"));
    }

    // A case of one is one item: without a case price it costs what the item
    // costs. A case lot missing or below one counts as one.
    void caseLotAndPrices_data()
    {
        QTest::addColumn<QVariant>("lot");
        QTest::addColumn<QVariant>("casePrice");
        QTest::addColumn<QVariant>("singlePrice");
        QTest::addColumn<QString>("byCase");   // price of the new line, by the case
        QTest::addColumn<QString>("bySingle"); // after a click on the case box; empty: the box stays ticked
        // A QVariant without a value is bound as NULL, which keeps a price that is missing apart
        // from one that is 0. Both must lead to the same result in the rows below.
        const QVariant null;
        const QVariant zero(0);
        const QVariant nine(QStringLiteral("9"));
        const QVariant single(QStringLiteral("2.5"));
        const struct {
            const char *name;
            QVariant lot;
        } lots[] = {{"no lot", null}, {"lot 0", zero}, {"lot 1", QVariant(1)}};
        // Crosses three ways of storing a lot that counts as one with five price combinations,
        // fifteen rows in all. The fourth text is the expected case price; the empty last one says
        // that the box cannot be cleared, as case and item are the same thing.
        for (const auto &l : lots) {
            QTest::addRow("%s, no case price", l.name) << l.lot << null << single << "2.5000" << "";
            QTest::addRow("%s, case price 0", l.name) << l.lot << zero << single << "2.5000" << "";
            QTest::addRow("%s, case price", l.name) << l.lot << nine << single << "9.0000" << "";
            QTest::addRow("%s, no prices", l.name) << l.lot << null << null << "0.0000" << "";
            QTest::addRow("%s, single price 0", l.name) << l.lot << zero << zero << "0.0000" << "";
        }
        // A case of six is not an item: it keeps its own (missing) price.
        QTest::newRow("lot 6, no case price") << QVariant(6) << null << single << "0.0000" << "2.5000";
        QTest::newRow("lot 6, case price 0") << QVariant(6) << zero << single << "0.0000" << "2.5000";
        QTest::newRow("lot 6, case price") << QVariant(6) << nine << single << "9.0000" << "2.5000";
        // After the click the line counts single items, and a missing single price gives 0 instead
        // of a share of the case price: 9 / 6 = 1.50 is not expected here.
        QTest::newRow("lot 6, no single price") << QVariant(6) << nine << null << "9.0000" << "0.0000";
    }

    void caseLotAndPrices()
    {
        QFETCH(QVariant, lot);
        QFETCH(QVariant, casePrice);
        QFETCH(QVariant, singlePrice);
        QFETCH(QString, byCase);
        QFETCH(QString, bySingle);
        // The product must be stored before product(700) reads it, because the line takes lot and
        // prices from the facts it is given.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, SRP, OnHand) "
                     "VALUES (700, 'AA', 'Trial', ?, ?, ?, 100)",
                     {lot, casePrice, singlePrice}));
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.appendLine(product(700));
        QVERIFY(d.line(0).caseQty);
        QCOMPARE(d.line(0).price.toSqlText(), byCase);
        // Changing the quantity must leave the price alone, including one borrowed from the single
        // item.
        d.setLineQuantity(0, 3);
        QCOMPARE(d.line(0).price.toSqlText(), byCase);
        d.toggleLineCase(0);
        QCOMPARE(d.line(0).caseQty, bySingle.isEmpty());
        QCOMPARE(d.line(0).price.toSqlText(), bySingle.isEmpty() ? byCase : bySingle);
    }

    void caseBoxConvertsThePrice_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("typed"); // empty: keep the retail price
        QTest::addColumn<QStringList>("prices"); // after each click
        // An untouched price is the retail price, so a click swaps it for the other stored one:
        // 120, 20, 120, 20.
        QTest::newRow("retail prices swap") << 100 << "" << QStringList{"20.0000", "120.0000", "20.0000"};
        // A price typed by hand has no stored counterpart and is converted by the lot: 10 / 6 =
        // 1.6667, times 6 = 10.0002, then 1.6667 again. The two ten-thousandths come from rounding
        // to four decimals and are expected.
        QTest::newRow("hand price scales") << 100 << "10" << QStringList{"1.6667", "10.0002", "1.6667"};
        QTest::newRow("case of one stays") << 300 << "" << QStringList{"5.0000", "5.0000"};
    }

    void caseBoxConvertsThePrice()
    {
        QFETCH(int, code);
        QFETCH(QString, typed);
        QFETCH(QStringList, prices);
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.appendLine(product(code));
        // The price is typed while the line still counts cases, so 10 is a price per case and the
        // first click divides it.
        if (!typed.isEmpty())
            d.setLinePrice(0, *Money::parse(typed));
        for (const QString &expected : prices) {
            d.toggleLineCase(0);
            QCOMPARE(d.line(0).price.toSqlText(), expected);
        }
        if (code == 300)
            QVERIFY(d.line(0).caseQty);
    }

    void handPriceByTheItemBecomesCasePrice()
    {
        // 10.00 a single item, case lot 6: 60.00 by the case, 10.00 again.
        TrxDocument d = opened(TrxType::Invoice, 0);
        // A new line counts cases, so the first click is needed to reach the single item before
        // the price is typed. The next one multiplies 10 by 6. This direction comes back exactly,
        // as 60 / 6 needs no rounding.
        d.appendLine(product(100));
        d.toggleLineCase(0);
        d.setLinePrice(0, money("10"));
        d.toggleLineCase(0);
        QCOMPARE(d.line(0).price, money("60"));
        d.toggleLineCase(0);
        QCOMPARE(d.line(0).price, money("10"));
    }

    void typedValuesFollowTheRules()
    {
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.appendLine(product(100));
        // A discount above 100 is cut to 100 rather than refused; a higher one would make the line
        // negative.
        d.setLineDiscount(0, dec("150"));
        QCOMPARE(d.line(0).discount, dec("100"));
        // The order matters to callers: setting the price clears the line's discount, so a
        // discount that should stay has to be set after the price.
        d.setLinePrice(0, money("99"));
        QCOMPARE(d.line(0).discount, Decimal4()); // a typed price replaces the discount
        d.setLinePrice(0, Money());
        QCOMPARE(d.line(0).price, money("120")); // a price of 0 takes the retail price
    }

    void cellTexts_data()
    {
        // "field" chooses the parser. An empty text is a valid 0 for quantity and price, which is
        // why the empty expected value can stand for a refusal.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // empty: refused
        QTest::newRow("qty empty") << "qty" << "" << "0";
        QTest::newRow("qty three digits") << "qty" << "999" << "999";
        QTest::newRow("qty four digits") << "qty" << "1000" << "";
        QTest::newRow("qty letters") << "qty" << "1a" << "";
        QTest::newRow("qty fraction") << "qty" << "1.5" << "";
        QTest::newRow("disc lone point") << "disc" << "." << "";
        // Too high a discount is corrected to 100, while too large a price or quantity is refused
        // with a message.
        QTest::newRow("disc over 100") << "disc" << "250" << "100";
        QTest::newRow("disc fraction") << "disc" << "12.5" << "12.5";
        QTest::newRow("disc two points") << "disc" << "1.2.3" << "";
        QTest::newRow("price lone point") << "price" << "." << "";
        QTest::newRow("price plain") << "price" << "12.50" << "12.5000";
        QTest::newRow("price leading point") << "price" << ".5" << "0.5000";
        QTest::newRow("price too large") << "price" << "1000000" << "";
        QTest::newRow("price largest shown") << "price" << "999999.99" << "999999.9900";
        // 999999.995 lies above the largest price that can be shown with two decimals, so it is
        // refused instead of being rounded to one that does not fit.
        QTest::newRow("price beyond what is shown") << "price" << "999999.995" << "";
        QTest::newRow("price negative") << "price" << "-3" << "";
        QTest::newRow("price empty") << "price" << "" << "0.0000";
    }

    void cellTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, value);
        // The three parsers share one result type with a separate slot for each kind of value:
        // whole for a quantity, number for a discount, money for a price.
        const CellValue v = field == "qty" ? parseQuantity(text) : field == "disc" ? parseDiscount(text) : parsePrice(text);
        QCOMPARE(v.ok(), !value.isEmpty());
        if (!v.ok()) {
            // A refusal must carry a text, as the user has nothing else to go by.
            QVERIFY(!v.error.isEmpty());
            return;
        }
        // Picks the slot that is filled. A discount prints without trailing zeros ("12.5"), a
        // price with four decimals ("12.5000").
        const QString got = v.whole ? QString::number(*v.whole) : v.number ? v.number->toText() : v.money->toSqlText();
        QCOMPARE(got, value);
    }

    void stockWarningCountsSingleItems()
    {
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.appendLine(product(200)); // 50 on hand, 12 a case
        d.setLineQuantity(0, 4);    // 48
        QVERIFY(hasEnoughStock(d.line(0)));
        d.setLineQuantity(0, 5);    // 60
        QVERIFY(!hasEnoughStock(d.line(0)));
        // The quantity stays 5 but now means items, so 5 of the 50 on hand are needed instead of
        // 60.
        d.toggleLineCase(0);        // 5 single items
        QVERIFY(hasEnoughStock(d.line(0)));
    }

    // What is free: on hand, less what other invoices reserve (the product's
    // Reserved less this document's own stored lines), plus what is on order.
    void stockWarningComparesWithAvailable_data()
    {
        // The figures go through onHand - (reserved - own) + onOrder, and the line is covered when
        // the result is at least its units. "own" is what this document has already reserved and
        // must not count against itself.
        QTest::addColumn<int>("onHand");
        QTest::addColumn<int>("reserved");
        QTest::addColumn<int>("onOrder");
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("units");
        QTest::addColumn<bool>("enough");
        QTest::newRow("on hand covers it") << 10 << 0 << 0 << 0 << 10 << true;
        // 10 on hand less 4 reserved elsewhere leaves 6, one short of the 7 wanted; the next row
        // asks for exactly 6.
        QTest::newRow("another invoice holds some") << 10 << 4 << 0 << 0 << 7 << false;
        QTest::newRow("what is left") << 10 << 4 << 0 << 0 << 6 << true;
        // The 4 reserved are the document's own, so 10 - (4 - 4) = 10 items are free and the line
        // is covered.
        QTest::newRow("its own reservation") << 10 << 4 << 0 << 4 << 10 << true;
        QTest::newRow("on order counts") << 2 << 0 << 5 << 0 << 7 << true;
        QTest::newRow("beyond on order") << 2 << 0 << 5 << 0 << 8 << false;
        // 32767 + 32768 + 32767 = 98,302 does not fit in sixteen bits; the sum has to be made in a
        // wider type or it would wrap.
        QTest::newRow("largest figures do not wrap") << 32767 << -32768 << 32767 << 0 << 999 << true;
        // -32768 - 32767 = -65,535 is below zero, so even a line of 0 units is not covered.
        QTest::newRow("oversold") << -32768 << 32767 << 0 << 0 << 0 << false;
    }
    void stockWarningComparesWithAvailable()
    {
        QFETCH(int, onHand);
        QFETCH(int, reserved);
        QFETCH(int, onOrder);
        QFETCH(int, own);
        QFETCH(int, units);
        QFETCH(bool, enough);
        // The line is put together by hand without a database. With caseQty off, its units equal
        // its quantity and the lot plays no part.
        TrxLine line;
        line.product.code = 5;
        line.product.onHand = onHand;
        line.product.reserved = reserved;
        line.product.onOrder = onOrder;
        line.caseQty = false;
        line.quantity = units;
        QCOMPARE(hasEnoughStock(line, own), enough);
    }

    void ownReservationCountsItsStoredLines()
    {
        TrxLine single, cases, other;
        // "cases" leaves caseQty untouched and relies on a new TrxLine counting by the case. The
        // sum for product 5 is 3 + 2 * 12 = 27; the 9 of product 6 must not be added.
        single.product.code = cases.product.code = 5;
        other.product.code = 6;
        single.caseQty = false;
        single.quantity = 3;
        cases.product.caseLot = 12;
        cases.quantity = 2;
        other.quantity = 9;
        QCOMPARE(reservedBy({single, cases, other}, 5), 27);
        QCOMPARE(reservedBy({other}, 5), 0);
    }

    // --- Numbering and the unit of work -------------------------------------------

    void savingNumbersAndAdvancesOnlyItsCounter()
    {
        // Three different start values, so that a document using or advancing another type's
        // counter would show.
        QVERIFY(exec("UPDATE SYSTEMINFO SET NEXTINVOICE = 7, NEXTCREDIT = 3, NEXTORDER = 5"));
        TrxDocument d = opened(TrxType::Invoice, 0);
        QVERIFY(d.isNew());
        // The number is shown before saving but not yet taken: the counter moves from 7 to 8 in
        // the save itself.
        QCOMPARE(d.header().number, 7);
        d.setRecipient(customer());
        d.appendLine(product(100));
        d.setLineQuantity(0, 3);
        const auto out = d.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(out.number, 7);
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO").toInt(), 8);
        QCOMPARE(scalar("SELECT NEXTCREDIT FROM SYSTEMINFO").toInt(), 3);
        QCOMPARE(scalar("SELECT NEXTORDER FROM SYSTEMINFO").toInt(), 5);

        TrxDocument again = opened(TrxType::Invoice, 7);
        QVERIFY(!again.isNew());
        QCOMPARE(again.lineCount(), 1);
        QCOMPARE(again.line(0).quantity, 3);
        QCOMPARE(again.header().recipient, customer());
        QCOMPARE(again.header().date, QDate::currentDate());
        // 3 cases at 120 each.
        QCOMPARE(again.header().total, money("360"));
        QVERIFY(!again.isChanged());
        // A second save changes nothing and numbers nothing.
        QVERIFY(again.save(db()).saved);
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO").toInt(), 8);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 1);
    }

    void abandoningLeavesNothing()
    {
        {
            // The inner block destroys the document without saving it. Edits live in the object
            // until save(), so neither the tables nor the reservation change and the number 1 is
            // offered again.
            TrxDocument d = opened(TrxType::Invoice, 0);
            d.setRecipient(customer());
            d.appendLine(product(100));
            d.setLineQuantity(0, 2);
            QVERIFY(d.isChanged());
        }
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), 0);
        QCOMPARE(productInt("Reserved", 100), 0);
        QCOMPARE(opened(TrxType::Invoice, 0).header().number, 1);
    }

    void missingNumberOpensNew()
    {
        TrxDocument d;
        // open() is called directly since NotFound is the expected result. The document is still
        // usable afterwards: a new one of the same type, numbered from the counter (1) and not
        // with the 4 that was asked for.
        QCOMPARE(d.open(db(), TrxType::CreditNote, 4, Company), TrxDocument::OpenResult::NotFound);
        QVERIFY(d.isNew());
        QCOMPARE(d.header().number, 1);
        QCOMPARE(d.type(), TrxType::CreditNote);
    }

    void duplicateNumberIsRefused()
    {
        QCOMPARE(saveNew(TrxType::Invoice, {{100, false, 1}}), 1);
        // The counter now points at a number that is already stored. The next save has to refuse
        // it whole: no header, no line, no reservation for product 200, and the counter left at 1.
        QVERIFY(exec("UPDATE SYSTEMINFO SET NEXTINVOICE = 1")); // set back by hand
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.setRecipient(customer());
        d.appendLine(product(200));
        d.setLineQuantity(0, 1);
        const auto out = d.save(db());
        QVERIFY(!out.saved);
        QVERIFY2(out.message.contains("already a stored invoice with the number 1"), qPrintable(out.message));
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), 1);
        QCOMPARE(productInt("Reserved", 200), 0);
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO").toInt(), 1);
        // The database itself refuses a second header of one type and number.
        QVERIFY(!exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType) VALUES (1, 1)"));
        // Type -1 is the credit note. The same number is free for another type, so uniqueness
        // covers number and type together.
        QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType) VALUES (1, -1)"));
    }

    // The counters are the company's own row's, wherever it stands.
    void countersOfTheCompanysOwnRow()
    {
        // The company's row moves to ID 2 and another company takes ID 1. Code that read the first
        // row or a fixed ID would give 50 instead of 7.
        QVERIFY(exec("UPDATE SYSTEMINFO SET ID = 2, NEXTINVOICE = 7"));
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                     "VALUES (1, 'Another Company', 50, 60, 70)"));
        TrxDocument d = opened(TrxType::Invoice, 0);
        QCOMPARE(d.nextNumber(), 7);
        d.setRecipient(customer());
        // The document has no lines; a recipient is enough for it to be stored and numbered.
        const auto out = d.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(out.number, 7);
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO WHERE ID = 2").toInt(), 8);
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO WHERE ID = 1").toInt(), 50);
        QCOMPARE(scalar("SELECT NEXTCREDIT FROM SYSTEMINFO WHERE ID = 1").toInt(), 60);
    }

    // A new document's save names the row whose counter moved, so a window
    // showing that company's details refreshes, and no other company's does.
    void counterChangeNamesTheCompanysRow()
    {
        // The ID of 3 differs from the other company's, so the key in the announcement shows which
        // row was meant, and NULL makes the credit note's counter an empty one.
        QVERIFY(exec("UPDATE SYSTEMINFO SET ID = 3, NEXTINVOICE = 7, NEXTCREDIT = NULL"));
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                     "VALUES (1, 'Another Company', 50, 60, 70)"));
        DataEvents events;
        DataChanges told;
        // Sender and receiver live in the same thread, so the slot runs directly and "told" is
        // complete when save() returns. Several announcements from one save are added up.
        QObject::connect(&events, &DataEvents::changed, &events, [&told](const DataChanges &c) { told += c; });
        // An empty counter starts at 1.
        const QList<QPair<int, int>> cases = {{TrxType::Invoice, 7}, {TrxType::CreditNote, 1}};
        for (const auto &[type, next] : cases) {
            // Cleared before each save, otherwise the second case would also find the key
            // announced by the first.
            told.clear();
            TrxDocument d = opened(type, 0);
            QCOMPARE(d.nextNumber(), next);
            d.setRecipient(customer());
            const auto out = d.save(db(), &events);
            QVERIFY2(out.saved, qPrintable(out.message));
            QVariantList keys;
            for (const DataChange &c : std::as_const(told)) {
                if (c.table.compare(QLatin1String("SYSTEMINFO"), Qt::CaseInsensitive) == 0)
                    keys += c.keys;
            }
            // Exactly one key is expected, the company's own row. A second entry would make
            // windows of another company refresh for nothing.
            QCOMPARE(keys, QVariantList({qlonglong(3)}));
        }
        // The empty counter gave out 1 and now stands at 2; the other company's 60 is untouched.
        QCOMPARE(scalar("SELECT NEXTCREDIT FROM SYSTEMINFO WHERE ID = 3").toInt(), 2);
        QCOMPARE(scalar("SELECT NEXTCREDIT FROM SYSTEMINFO WHERE ID = 1").toInt(), 60);
    }

    void missingCounterRowIsReported()
    {
        // Only another company's row: this company has no counters yet.
        QVERIFY(exec("UPDATE SYSTEMINFO SET CompanyName = 'Another Company'"));
        // Opening works without a counter row. The missing row stops the save, which must say so
        // and leave no header behind.
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.setRecipient(customer());
        const auto out = d.save(db());
        QVERIFY(!out.saved);
        QVERIFY(out.message.contains("document counters"));
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
    }

    void deletingAllLinesStoresTotalZero()
    {
        QCOMPARE(saveNew(TrxType::Invoice, {{100, true, 2}, {200, false, 3}}), 1);
        // 2 cases at 120 plus 3 items at 8.50 make 265.50.
        QCOMPARE(Money::fromVariant(scalar("SELECT TrxTotal FROM TRANSACTIONS")), money("265.5"));
        TrxDocument d = opened(TrxType::Invoice, 1);
        // Removed from the end, since taking row 0 first would turn row 1 into row 0.
        d.removeLine(1);
        d.removeLine(0);
        QVERIFY(d.isChanged());
        QVERIFY(d.save(db()).saved);
        // With no lines left the header stays stored, and its total must be rewritten to 0 rather
        // than keep the old 265.50; the reservation goes back to 0 with the lines.
        QCOMPARE(Money::fromVariant(scalar("SELECT TrxTotal FROM TRANSACTIONS")), Money());
        QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), 0);
        QCOMPARE(productInt("Reserved", 100), 0);
    }

    void storedValuesRoundTrip()
    {
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.setRecipient(customer());
        d.setDate(QDate(2026, 2, 28));
        // The quotes in the text must come back unchanged, which they would not if the text were
        // pasted into the SQL.
        d.setReference("Order 'A' 7");
        d.setRemark("Deliver Friday");
        d.setDiscount(dec("5"));
        d.appendLine(product(100));
        d.setLineQuantity(0, 3);
        d.setLineDiscount(0, dec("10"));
        // 3 * 120 = 360, less 10 % is 324, less 5 % is 307.80, of which 14 / 114 is 37.80 tax.
        QCOMPARE(cents(d.totals().total), QStringLiteral("307.80"));
        QCOMPARE(cents(d.totals().tax), QStringLiteral("37.80"));
        QVERIFY(d.save(db()).saved);
        const TrxDocument r = opened(TrxType::Invoice, 1);
        QCOMPARE(r.header().date, QDate(2026, 2, 28));
        QCOMPARE(r.header().reference, QStringLiteral("Order 'A' 7"));
        QCOMPARE(r.header().remark, QStringLiteral("Deliver Friday"));
        QCOMPARE(r.header().discount, dec("5"));
        QCOMPARE(r.header().taxRate, dec("14"));
        QCOMPARE(cents(r.header().total), QStringLiteral("307.80"));
        QCOMPARE(r.line(0).discount, dec("10"));
        QCOMPARE(r.line(0).price, money("120"));
        // 3 cases at 30 points and a value of 60 each. The discounts reduce the money but not the
        // points or the business value.
        QCOMPARE(r.line(0).points, dec("90"));
        QCOMPARE(r.line(0).busValue, money("180"));
        QVERIFY(!r.isChanged());
    }

    void changedTaxRateIsAChangeUntilSaved()
    {
        QCOMPARE(saveNew(TrxType::Invoice, {{100, true, 1}}), 1);
        // The credit note is processed at once and has to keep its 14 %, while the open invoice
        // follows the new rate.
        QCOMPARE(saveNew(TrxType::CreditNote, {{100, true, 1}}, true), 1);
        QVERIFY(exec("UPDATE SYSTEMINFO SET TaxRate = 15"));
        TrxDocument d = opened(TrxType::Invoice, 1);
        // Stored at 14 %, it would be saved (and then printed) at 15 %.
        QVERIFY(d.isChanged());
        // 120 * 15 / 115 = 15.652: the price includes the tax, so a new rate changes the tax share
        // and not the total.
        QCOMPARE(cents(d.totals().tax), QStringLiteral("15.65"));
        QVERIFY(d.save(db()).saved);
        QCOMPARE(scalar("SELECT TrxVat FROM TRANSACTIONS WHERE TrxType = 1").toDouble(), 15.0);
        QVERIFY(!opened(TrxType::Invoice, 1).isChanged());
        // A processed document keeps the rate it was billed at.
        const TrxDocument done = opened(TrxType::CreditNote, 1);
        QVERIFY(!done.isChanged());
        QCOMPARE(done.header().taxRate, dec("14"));
    }

    void storedAndPrintedTotalsAreTheShownOnes()
    {
        // Documents as the window makes and saves them, then read the way
        // the transaction report reads them: the stored total, the printed
        // total and tax and each printed line total are the shown ones.
        QDir().mkpath(m_dir + "/Reports");
        // The report is prepared from the program directory, so its layout is copied there.
        // QFile::copy() refuses to overwrite, so the target must not exist yet.
        QVERIFY(QFile::copy(TestEnv::buildAppDir() + "/Reports/TRX.rpt", m_dir + "/Reports/TRX.rpt"));
        QRandomGenerator rng(5302);
        const int codes[] = {100, 200, 300, 400};
        const char *rates[] = {"14", "15.5", "7.75", "0", "16.6667"};
        for (int round = 0; round < 30; ++round) {
            // Set before the document is opened, as an open document takes its tax rate from here.
            // Five rates and three types give fifteen combinations, so thirty rounds meet each one
            // twice.
            QVERIFY(exec("UPDATE SYSTEMINFO SET TaxRate = ?", {dec(rates[round % 5]).toDouble()}));
            // Thirty documents of large quantities would hold more units than
            // a stock figure can; only the money matters here.
            QVERIFY(exec("UPDATE PRODUCTS SET Reserved = 0, OnOrder = 0"));
            const int type = std::array{TrxType::Invoice, TrxType::CreditNote, TrxType::PurchaseOrder}[round % 3];
            TrxDocument d = opened(type, 0);
            d.setRecipient(type == TrxType::PurchaseOrder ? supplier() : customer());
            d.setDiscount(Decimal4::fromUnits(rng.bounded(200001))); // up to 20 %, four decimals
            for (int i = 0, n = 1 + rng.bounded(6); i < n; ++i) {
                // One line is added on each pass, so the new line has the index i.
                d.appendLine(product(codes[rng.bounded(4)]));
                // The steps of a line come in this order for a reason: a click after typing would
                // convert the price, and a typed price clears the discount, so the discount has to
                // be set last.
                if (rng.bounded(2))
                    d.toggleLineCase(i);
                d.setLineQuantity(i, rng.bounded(1000));
                if (rng.bounded(2))
                    d.setLinePrice(i, Money::fromUnits(rng.bounded(100000000)));
                if (rng.bounded(2))
                    d.setLineDiscount(i, Decimal4::fromUnits(rng.bounded(1000001)));
            }
            // Taken before the save, so what is stored and printed is compared with what the user
            // saw.
            const DocumentTotals shown = d.totals();
            const auto out = d.save(db());
            QVERIFY2(out.saved, qPrintable(out.message));
            QCOMPARE(Money::fromVariant(scalar("SELECT TrxTotal FROM TRANSACTIONS WHERE TrxID = ?", {qlonglong(out.trxId)})),
                     std::optional<Money>(shown.total));

            QString error;
            // The report is asked for by document number and type, as numbers repeat between
            // types. It reads the stored rows again and computes its figures from them.
            const auto printed = prepareReport(db(), m_dir, Company,
                                               {QStringLiteral("Transaction Report"), std::nullopt, std::nullopt,
                                                out.number, QString::number(type)},
                                               &error);
            QVERIFY2(printed, qPrintable(error));
            const ReportData &rows = printed->data;
            QCOMPARE(rows.rows.size(), d.lineCount());
            for (int i = 0; i < d.lineCount(); ++i) {
                const TrxLine &l = d.line(i);
                QCOMPARE(rows.rows[i][rows.column("LineTotal")].toString(),
                         lineTotal(l.quantity, l.price, l.discount).toSqlText());
                QCOMPARE(rows.rows[i][rows.column("DocumentTotal")].toString(), shown.total.toSqlText());
                QCOMPARE(rows.rows[i][rows.column("DocumentTax")].toString(), shown.tax.toSqlText());
            }
        }
    }

    void mainConnectionStaysFreeWhileEditing()
    {
        // A customer added while a document holds unsaved changes is stored
        // at once: the document holds no lock.
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.appendLine(product(100));
        d.setLineQuantity(0, 2);
        // If the open document held a write lock, the insert would have to wait for it or fail;
        // the time limit of one second turns such a wait into a failure.
        QElapsedTimer t;
        t.start();
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CB', 'Abel Traders')"));
        QVERIFY(t.elapsed() < 1000);
        const auto list = trxsql::listRecipients(db(), TrxType::Invoice);
        QStringList names;
        for (const auto &r : list)
            names << r.company;
        QCOMPARE(names, (QStringList{"Abbot Stores", "Abel Traders"}));
        // The recipient added a moment ago can be used at once. The index 1 is backed by the
        // comparison of names just before it.
        const int abel = list.at(1).code;
        d.setRecipient(abel);
        QVERIFY(d.save(db()).saved);
        QCOMPARE(scalar("SELECT TrxRecipient FROM TRANSACTIONS").toInt(), abel);
        // The customer added above must not show up among the suppliers.
        QCOMPARE(trxsql::listRecipients(db(), TrxType::PurchaseOrder).size(), 1);
    }

    // --- Reservations and postings ------------------------------------------------

    void reservationsFollowEdits()
    {
        // 2 cases of 6 reserve 12; 3 cases 18; 3 single items 3.
        QCOMPARE(saveNew(TrxType::Invoice, {{100, true, 2}}), 1);
        QCOMPARE(productInt("Reserved", 100), 12);
        // Opened again after each save, so the edits start from the stored lines. A save moves the
        // reservation by the difference between old and new lines: from 12 to 18 it adds 6.
        TrxDocument d = opened(TrxType::Invoice, 1);
        d.setLineQuantity(0, 3);
        QVERIFY(d.save(db()).saved);
        QCOMPARE(productInt("Reserved", 100), 18);
        d = opened(TrxType::Invoice, 1);
        d.toggleLineCase(0);
        QVERIFY(d.save(db()).saved);
        QCOMPARE(productInt("Reserved", 100), 3);
        // Another product on the line moves its units there.
        d = opened(TrxType::Invoice, 1);
        // The line was counted by the item and keeps that unit with the new product. One click
        // then makes it 1 case of 12, so product 100 gives up its 3 and product 200 gets 12.
        d.setLineProduct(0, product(200));
        d.setLineQuantity(0, 1);
        QVERIFY(!d.line(0).caseQty); // the unit stays as it was
        d.toggleLineCase(0);
        QVERIFY(d.save(db()).saved);
        QCOMPARE(productInt("Reserved", 100), 0);
        QCOMPARE(productInt("Reserved", 200), 12);
        // Processing: 12 out of stock and reservation, into the statistics.
        d = opened(TrxType::Invoice, 1);
        d.setProcessTicked(true);
        QVERIFY(d.save(db()).saved);
        QCOMPARE(productInt("Reserved", 200), 0);
        // 50 on hand less 1 case of 12 is 38.
        QCOMPARE(productInt("OnHand", 200), 38);
        for (const char *c : {"HTD", "YTD", "MTD"})
            QCOMPARE(productInt(c, 200), 12);
        QVERIFY(opened(TrxType::Invoice, 1).isProcessed());
        QCOMPARE(invariantBreach(), QString());
    }

    void postingsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("byCase");
        QTest::addColumn<int>("qty");
        // Changes of OnHand, Reserved, OnOrder, HTD (= YTD = MTD) on processing.
        QTest::addColumn<QList<int>>("moves");
        // Processing an invoice takes the 3 items out of stock, frees their reservation and counts
        // them as sold. The second and third figures are expected end values, 0 because nothing is
        // held any longer.
        QTest::newRow("invoice 3 items") << TrxType::Invoice << 100 << false << 3 << QList<int>{-3, 0, 0, 3};
        // A credit note is the reverse: 4 items come back into stock and are taken off the sales
        // figures.
        QTest::newRow("credit 4 items") << TrxType::CreditNote << 100 << false << 4 << QList<int>{4, 0, 0, -4};
        // An order brings in 5 * 10 = 50 items and ends their OnOrder figure. It is a purchase, so
        // the sales figures stay at 0.
        QTest::newRow("order 5 cases of 10") << TrxType::PurchaseOrder << 400 << true << 5 << QList<int>{50, 0, 0, 0};
    }

    void postingsByType()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(bool, byCase);
        QFETCH(int, qty);
        QFETCH(QList<int>, moves);
        // Read before the first save. The products start with different stock, so the change is
        // compared instead of the figure itself.
        const int onHand = productInt("OnHand", code);
        QCOMPARE(saveNew(type, {{code, byCase, qty}}), 1);
        const int units = byCase ? qty * productInt("CaseLot", code) : qty;
        // Before processing only invoices and orders hold the units.
        QCOMPARE(productInt("Reserved", code), type == TrxType::Invoice ? units : 0);
        QCOMPARE(productInt("OnOrder", code), type == TrxType::PurchaseOrder ? units : 0);
        QCOMPARE(productInt("OnHand", code), onHand);
        TrxDocument d = opened(type, 1);
        d.setProcessTicked(true);
        const auto out = d.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(productInt("OnHand", code) - onHand, moves.at(0));
        QCOMPARE(productInt("Reserved", code), moves.at(1));
        QCOMPARE(productInt("OnOrder", code), moves.at(2));
        for (const char *c : {"HTD", "YTD", "MTD"})
            QCOMPARE(productInt(c, code), moves.at(3));
        QCOMPARE(scalar("SELECT TRXSTATUS FROM TRANSACTIONS").toInt(), 1);
        // A processed document is never posted twice.
        TrxDocument again = opened(type, 1);
        // A processed document ignores the tick and refuses the save, so the stock figure checked
        // at the end must still show a single posting.
        QVERIFY(!again.isEditable());
        again.setProcessTicked(true);
        QVERIFY(!again.processTicked());
        QVERIFY(!again.save(db()).saved);
        QCOMPARE(productInt("OnHand", code) - onHand, moves.at(0));
    }

    void processingIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("too many units") << "units" << "Line 2 (product 500)";
        QTest::newRow("product gone") << "product" << "Line 2 (product 300)";
        QTest::newRow("row refused") << "refused" << "Line 2 (product 300): the product's stock figures could not be changed.";
        // 32,767 on hand plus the returned item would be 32,768. The expected text stops after
        // "32", ahead of any thousands separator.
        QTest::newRow("on hand past its limit")
            << "onhand" << "Line 2 (product 300): its On Hand figure would become 32";
    }

    void processingIsAllOrNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QCOMPARE(saveNew(TrxType::CreditNote, {{100, false, 2}, {fault == "units" ? 500 : 300, true, 1}}), 1);
        TrxDocument d = opened(TrxType::CreditNote, 1);
        if (fault == "units") {
            d.setLineQuantity(1, 33); // 33,000 items
        } else if (fault == "onhand") {
            // Changed after the document was opened: the limit has to be checked against the
            // figure in the database, not the one the line was opened with.
            QVERIFY(exec("UPDATE PRODUCTS SET OnHand = 32767 WHERE Code = 300"));
        } else if (fault == "refused") {
            // The database refuses to store the second line's product row.
            QVERIFY(mercanta::test::addRefusingTrigger("refuse_300", "BEFORE UPDATE OF OnHand ON PRODUCTS",
                                                       "NEW.Code = 300", "stock figures locked"));
        } else {
            // Gone meanwhile: the line is taken off the stored document by
            // hand and the product deleted, while the window still shows it.
            QVERIFY(exec("DELETE FROM TRXITEMS WHERE Code = 300"));
            QVERIFY(exec("DELETE FROM PRODUCTS WHERE Code = 300"));
        }
        d.setProcessTicked(true);
        const QString before = QString::number(productInt("OnHand", 100));
        const auto out = d.save(db());
        QVERIFY(!out.saved);
        QVERIFY2(out.message.startsWith(message), qPrintable(out.message));
        QCOMPARE(QString::number(productInt("OnHand", 100)), before);
        QCOMPARE(productInt("HTD", 100), 0);
        QCOMPARE(scalar("SELECT TRXSTATUS FROM TRANSACTIONS").toInt(), 0);
        // After a refused save the document is still open for editing with its tick set, so the
        // user can correct the line and save again.
        QVERIFY(d.isEditable());
        QVERIFY(d.processTicked()); // what the user asked stays shown
    }

    void heldUnitsStayInSixteenBits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("message");
        QTest::newRow("invoice reserves") << TrxType::Invoice << "Reserved" << "its Reserved figure would become";
        QTest::newRow("order is on order") << TrxType::PurchaseOrder << "OnOrder" << "its On Order figure would become";
    }

    void heldUnitsStayInSixteenBits()
    {
        QFETCH(int, type);
        QFETCH(QString, figure);
        QFETCH(QString, message);
        // 32,760 is already held. With a case lot of one, 8 more make 32,768, one too many, and 7
        // more reach exactly 32,767. This tests both sides of the limit.
        QVERIFY(exec(QStringLiteral("UPDATE PRODUCTS SET %1 = 32760 WHERE Code = 300").arg(figure)));
        TrxDocument d = opened(type, 0);
        d.setRecipient(type == TrxType::PurchaseOrder ? supplier() : customer());
        d.appendLine(product(300));
        d.setLineQuantity(0, 8);
        const auto out = d.save(db());
        QVERIFY(!out.saved);
        QVERIFY2(out.message.startsWith(QStringLiteral("Line 1 (product 300): ") + message), qPrintable(out.message));
        // Nothing of the document is stored and its number is not used up.
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(productInt(figure.toLatin1().constData(), 300), 32760);
        d.setLineQuantity(0, 7);
        // The same object is saved again after the refusal, so a failed save must not leave it
        // half marked as stored. It gets number 1, as the first try did not use it up.
        const auto retry = d.save(db());
        QVERIFY2(retry.saved, qPrintable(retry.message));
        QCOMPARE(retry.number, 1);
        QCOMPARE(productInt(figure.toLatin1().constData(), 300), 32767);
    }

    void totalBeyondTheStoredLimitIsRefused()
    {
        // Four lines at the largest price and quantity add up to more than
        // the file keeps exactly; the document is refused whole.
        TrxDocument d = opened(TrxType::CreditNote, 0);
        d.setRecipient(customer());
        for (int i = 0; i < 4; ++i) {
            d.appendLine(product(300));
            // A quantity typed into a cell is limited to three digits by parseQuantity();
            // setLineQuantity() itself takes the full 32,767. One line comes to 32,766,999,672.33
            // and four to about 131 thousand million. An open credit note reserves nothing, so the
            // stock limits do not interfere.
            d.setLineQuantity(i, 32767);
            d.setLinePrice(i, Money::fromUnits(9'999'999'900)); // 999,999.99
        }
        QVERIFY(!d.totals().total.isStorable());
        const auto out = d.save(db());
        QVERIFY(!out.saved);
        QVERIFY2(out.message.startsWith(QStringLiteral("The document's total of ")), qPrintable(out.message));
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(scalar("SELECT NEXTCREDIT FROM SYSTEMINFO").toInt(), 1);
        // The three lines left make about 98 thousand million, which can be stored, so the limit
        // lies between the two totals. The row removed is the last one, so the others keep their
        // places.
        d.removeLine(3);
        const auto retry = d.save(db());
        QVERIFY2(retry.saved, qPrintable(retry.message));
        QCOMPARE(Money::fromVariant(scalar("SELECT TrxTotal FROM TRANSACTIONS")), std::optional<Money>(d.totals().total));
    }

    void caseLotChangeMovesHeldUnits_data()
    {
        QTest::addColumn<QString>("lot");      // typed into the product sheet
        QTest::addColumn<QString>("reserved"); // typed too; empty keeps what is shown
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("wantReserved");
        QTest::addColumn<int>("wantOnOrder");
        // Open lines of product 100 (6 a case): invoice 2 cases + 3 items,
        // order 1 case; a processed invoice and a credit note hold nothing.
        QTest::newRow("smaller lot") << "4" << "" << true << 2 * 4 + 3 << 4;
        QTest::newRow("larger lot") << "10" << "" << true << 2 * 10 + 3 << 10;
        QTest::newRow("lot emptied counts as one") << "" << "" << true << 2 + 3 << 1;
        QTest::newRow("same lot") << "6" << "" << true << 15 << 6;
        // 2 * 20000 + 3 = 40,003 does not fit, so the whole sheet is refused and the lot and both
        // held figures stay as they were.
        QTest::newRow("beyond a stock figure") << "20000" << "" << false << 15 << 6;
        // A figure the user typed in the same save wins over the recomputed 23, while the
        // untouched OnOrder still follows the lot.
        QTest::newRow("typed figure is kept as typed") << "10" << "7" << true << 7 << 10;
    }

    void caseLotChangeMovesHeldUnits()
    {
        QFETCH(QString, lot);
        QFETCH(QString, reserved);
        QFETCH(bool, stored);
        QFETCH(int, wantReserved);
        QFETCH(int, wantOnOrder);
        // Row 0 holds 2 cases and row 1 holds 3 items of the same product, so cases and single
        // items are revalued side by side.
        const int invoice = saveNew(TrxType::Invoice, {{100, true, 2}, {100, false, 3}});
        QVERIFY(invoice > 0);
        QVERIFY(saveNew(TrxType::PurchaseOrder, {{100, true, 1}}) > 0);
        QVERIFY(saveNew(TrxType::Invoice, {{100, true, 1}}, true) > 0);
        QVERIFY(saveNew(TrxType::CreditNote, {{100, true, 1}}) > 0);
        QCOMPARE(productInt("Reserved", 100), 15);
        QCOMPARE(productInt("OnOrder", 100), 6);
        // Read after the processed invoice has taken its 6 items out, so that the later difference
        // belongs to the open invoice alone.
        const int onHand = productInt("OnHand", 100);

        ProductRecord sheet(db());
        QVERIFY(sheet.load("100"));
        // Starts from the texts the sheet shows and changes one or two of them. A field left as
        // shown counts as not typed, which lets Reserved follow the lot.
        FieldTexts texts = sheet.texts();
        texts.insert("CaseLot", lot);
        if (!reserved.isEmpty())
            texts.insert("Reserved", reserved);
        const QString category = scalar("SELECT Description FROM CATEGORIES WHERE ID = 'AA'").toString();
        const SheetOutcome out = sheet.save(texts, category);
        QCOMPARE(out.saved(), stored);
        QCOMPARE(productInt("Reserved", 100), wantReserved);
        QCOMPARE(productInt("OnOrder", 100), wantOnOrder);
        if (!stored) {
            // The message is about Reserved, but the field named as wrong is CaseLot, the one the
            // user has to correct.
            QCOMPARE(out.kind, SheetOutcome::Kind::BadField);
            QCOMPARE(out.column, QStringLiteral("CaseLot"));
            QVERIFY2(out.message.startsWith("\"Reserved\" on the Inventory tab would become 40,003"), qPrintable(out.message));
            QCOMPARE(productInt("CaseLot", 100), 6);
            return;
        }
        // The sheet shows what was stored, so a later save keeps it.
        QCOMPARE(sheet.shownTexts().value("Reserved"), QString::number(wantReserved));
        // With a typed Reserved the figure no longer matches the lines on purpose, so the
        // invariant is checked only where nothing was typed.
        if (reserved.isEmpty())
            QCOMPARE(invariantBreach(), QString());

        // Processing the invoice afterwards releases exactly what it held.
        TrxDocument d = opened(TrxType::Invoice, invoice);
        d.setProcessTicked(true);
        const auto posted = d.save(db());
        QVERIFY2(posted.saved, qPrintable(posted.message));
        // Computed with the new lot, as the stored line now counts by it: for a lot of 4 that is
        // 11. In the row with the typed 7 the release is 23, and Reserved goes to -16.
        const int units = 2 * (lot.isEmpty() ? 1 : lot.toInt()) + 3;
        QCOMPARE(productInt("Reserved", 100), wantReserved - units);
        QCOMPARE(productInt("OnHand", 100), onHand - units);
    }

    void reservationInvariantOverRandomEdits()
    {
        // Edits, saves, abandons and processing in a fixed random order.
        QRandomGenerator rng(20261222);
        const int codes[] = {100, 200, 300, 400};
        for (int step = 0; step < 60; ++step) {
            const int type = std::array{TrxType::Invoice, TrxType::PurchaseOrder, TrxType::CreditNote}[rng.bounded(3)];
            // Opening a new document shows the next number without using it, so the numbers below
            // it are the stored ones: saves alone advance the counter and nothing is deleted here.
            const int next = opened(type, 0).nextNumber();
            // Where something is stored, two draws in three reopen a number from 1 to next - 1;
            // otherwise 0 makes a new document. The test for next > 1 comes first because there is
            // no range to draw from before the first save.
            const int number = next > 1 && rng.bounded(3) > 0 ? 1 + rng.bounded(next - 1) : 0;
            TrxDocument d = opened(type, number);
            if (!d.isEditable())
                continue;
            // A new document has no recipient yet, and the code 0 stands for that.
            if (d.header().recipient == 0)
                d.setRecipient(type == TrxType::PurchaseOrder ? supplier() : customer());
            for (int e = 0, n = 1 + rng.bounded(5); e < n; ++e) {
                const int op = rng.bounded(5);
                // With no lines there is no row to edit, so the first edit of an empty document
                // adds one whatever was drawn. That also keeps the draw of a row below away from
                // an empty range.
                if (op == 0 || d.lineCount() == 0) {
                    d.appendLine(product(codes[rng.bounded(4)]));
                    d.setLineQuantity(d.lineCount() - 1, rng.bounded(20));
                } else {
                    const int row = rng.bounded(d.lineCount());
                    switch (op) {
                    case 1: d.setLineQuantity(row, rng.bounded(30)); break;
                    case 2: d.toggleLineCase(row); break;
                    case 3: d.setLineProduct(row, product(codes[rng.bounded(4)])); break;
                    default: d.removeLine(row); break;
                    }
                }
            }
            // One draw in six abandons the edits, one in six saves with processing, and the other
            // four save without it.
            const int fate = rng.bounded(6);
            if (fate == 0)
                continue; // abandoned
            d.setProcessTicked(fate == 1);
            const auto out = d.save(db());
            QVERIFY2(out.saved, qPrintable(out.message));
            // Checked after each save instead of at the end, so the failure points to the step
            // that broke the figures. Abandoned documents need no check of their own; a trace left
            // by one would show after the next save.
            QCOMPARE(invariantBreach(), QString());
        }
        // Guards against a sequence that does too little: without processed documents and a fair
        // number of lines the checks above would prove nothing.
        QVERIFY(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRXSTATUS = 1") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM TRXITEMS") > 10);
    }

    // --- Two copies on one document ------------------------------------------------

    // Copy B shows invoice 1 while copy A (another connection) changes and
    // saves it; B's save must then store nothing and keep what B typed.
    void staleSaveIsRefused_data()
    {
        QTest::addColumn<QString>("other"); // what copy A did
        QTest::addColumn<bool>("process");  // B ticks Processed instead of editing a line
        QTest::addColumn<QString>("message");
        QTest::newRow("other line changed")
            << "line" << false << "Line 1 (product 100) of this invoice was changed meanwhile (by another copy";
        QTest::newRow("other line changed, B processes")
            << "line" << true << "Line 1 (product 100) of this invoice was changed meanwhile";
        QTest::newRow("line removed") << "remove" << false << "Line 1 (product 100) of this invoice was removed meanwhile";
        QTest::newRow("line added") << "add" << false << "This invoice was changed meanwhile";
        QTest::newRow("header changed") << "reference" << false << "This invoice was changed meanwhile";
        QTest::newRow("processed") << "process" << false << "This invoice was changed and processed meanwhile";
        QTest::newRow("processed, B processes") << "process" << true << "This invoice was changed and processed meanwhile";
        QTest::newRow("deleted") << "delete" << false << "This invoice was deleted meanwhile";
    }

    void staleSaveIsRefused()
    {
        QFETCH(QString, other);
        QFETCH(bool, process);
        QFETCH(QString, message);
        QCOMPARE(saveNew(TrxType::Invoice, {{100, true, 2}, {200, false, 3}, {300, false, 4}}), 1);
        // B has to be opened before A saves, since the conflict is found by comparing what B
        // loaded with what is stored at the time of its save.
        TrxDocument b = opened(TrxType::Invoice, 1);

        QSqlError err;
        // A second connection to the same database plays the other copy of the program; through
        // the main one, A and B would share a connection.
        QSqlDatabase otherDb = DataSource::openPrivateConnection(m_dir, &err);
        QVERIFY2(otherDb.isOpen(), qPrintable(err.text()));
        // The deletion is done by hand in SQL, so the reservations must be cleared here too or
        // invariantBreach() would report a difference later.
        if (other == "delete") {
            QVERIFY(exec(otherDb, "DELETE FROM TRXITEMS"));
            QVERIFY(exec(otherDb, "DELETE FROM TRANSACTIONS"));
            QVERIFY(exec(otherDb, "UPDATE PRODUCTS SET Reserved = 0"));
        } else {
            TrxDocument a;
            QCOMPARE(a.open(otherDb, TrxType::Invoice, 1, Company), TrxDocument::OpenResult::Opened);
            if (other == "line")
                a.setLineQuantity(0, 5);
            else if (other == "remove")
                a.removeLine(0);
            else if (other == "add")
                a.appendLine(product(400));
            else if (other == "reference")
                a.setReference("Changed by A");
            else
                a.setProcessTicked(true);
            const auto saved = a.save(otherDb);
            QVERIFY2(saved.saved, qPrintable(saved.message));
        }
        // Taken after A's save and before B's, so the comparison below shows that B's refused save
        // left the stored data as A made it.
        const QString before = storedState();

        // B, still showing the old lines, edits another line (or processes).
        if (process)
            b.setProcessTicked(true);
        else
            b.setLineQuantity(1, 9);
        const auto out = b.save(db());
        QVERIFY(!out.saved);
        // This flag sets a conflict apart from other refusals, such as a stock limit, without
        // reading the message.
        QVERIFY(out.changedMeanwhile);
        QVERIFY2(out.message.startsWith(message), qPrintable(out.message));
        QVERIFY2(out.message.endsWith("so nothing was saved."), qPrintable(out.message));
        QCOMPARE(storedState(), before);
        QCOMPARE(invariantBreach(), QString());
        // What B typed is still there.
        QCOMPARE(b.line(1).quantity, process ? 3 : 9);
        QCOMPARE(b.processTicked(), process);
        QVERIFY(b.isChanged());

        // Reloaded, B's change is made to what is stored now and saves whole.
        TrxDocument again;
        const auto reopened = again.open(db(), TrxType::Invoice, 1, Company);
        if (other == "delete") {
            QCOMPARE(reopened, TrxDocument::OpenResult::NotFound);
            return;
        }
        QCOMPARE(reopened, TrxDocument::OpenResult::Opened);
        if (!again.isEditable())
            return; // processed by A: nothing more to do
        if (process)
            again.setProcessTicked(true);
        else
            again.setLineQuantity(1, 9);
        const auto resaved = again.save(db());
        QVERIFY2(resaved.saved, qPrintable(resaved.message));
        QCOMPARE(invariantBreach(), QString());
        // The stored total is the total of the stored lines.
        TrxDocument check = opened(TrxType::Invoice, 1);
        // The first figure is the one stored in the header, the second is computed from the loaded
        // lines; after two copies have worked on the document they must still agree.
        QCOMPARE(cents(check.header().total), cents(check.totals().total));
        QVERIFY(!check.isChanged());
    }

    // Only the document's own header and lines count: other documents moving
    // its products' figures, or the product's own details, make no conflict.
    void otherChangesLeaveTheDocumentCurrent()
    {
        QCOMPARE(saveNew(TrxType::Invoice, {{100, true, 2}, {200, false, 3}}), 1);
        TrxDocument b = opened(TrxType::Invoice, 1);
        // B was opened before this second invoice raised the reservations of both products, and
        // before the product's own details are changed.
        QCOMPARE(saveNew(TrxType::Invoice, {{100, true, 1}, {200, false, 1}}), 2);
        QVERIFY(exec("UPDATE PRODUCTS SET Description = 'Lotion, new', OnHand = 90 WHERE Code = 100"));
        b.setLineQuantity(1, 5);
        const auto out = b.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        // B's lines hold 12 and 5, the other invoice 6 and 1. Writing back the figures known when
        // B was opened would lose the other invoice's share, so the save has to change the figures
        // as they stand now.
        QCOMPARE(productInt("Reserved", 100), 12 + 6);
        QCOMPARE(productInt("Reserved", 200), 5 + 1);
        QCOMPARE(invariantBreach(), QString());
    }

    // A save that stores the document as it was leaves the other copy current.
    void unchangedSaveOfAnotherCopyIsNoConflict()
    {
        QCOMPARE(saveNew(TrxType::Invoice, {{100, false, 1}}), 1);
        TrxDocument a = opened(TrxType::Invoice, 1);
        TrxDocument b = opened(TrxType::Invoice, 1);
        // B saves without a change, so the stored document is the same as before. A check that
        // counted saves instead of comparing content would refuse A here.
        QVERIFY(b.save(db()).saved);
        a.setLineQuantity(0, 4);
        const auto out = a.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(productInt("Reserved", 100), 4);
    }

    // --- Counters -----------------------------------------------------------------

    void counterValues_data()
    {
        // The literal is put into the statement as it stands, so the quotes decide whether the
        // column receives text, a number or NULL.
        QTest::addColumn<QString>("stored");    // SQL literal put into NEXTINVOICE
        QTest::addColumn<bool>("firstStored");  // invoice 1 exists already
        QTest::addColumn<int>("number");        // the number given; 0: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("1") << "1" << false << 1 << "";
        // The highest number that can be given: the counter moves on to 2147483647. Once it stands
        // there the save is refused, as it could not move on again.
        QTest::newRow("one below the last") << "2147483646" << false << 2147483646 << "";
        QTest::newRow("text of a number") << "'12'" << false << 12 << "";
        // An empty counter starts at 1 as long as no invoice is stored. With one stored, as in a
        // later row, its value would be a guess and the save is refused.
        QTest::newRow("empty, nothing stored yet") << "NULL" << false << 1 << "";
        // Formatted with the default locale, because the message shows the number with that
        // locale's separators.
        const QString last = QLocale().toString(2147483647);
        QTest::newRow("the last number") << "2147483647" << false << 0
                                         << "stands at " + last + ", the last number a document can have";
        QTest::newRow("0") << "0" << false << 0 << "holds \"0\", which is not a number from 1 to " + last;
        QTest::newRow("negative") << "-5" << false << 0 << "holds \"-5\", which is not a number from 1 to";
        QTest::newRow("empty with invoices stored") << "NULL" << true << 0 << "is empty, which is not a number";
        QTest::newRow("empty text") << "''" << false << 0 << "is empty, which is not a number";
        QTest::newRow("text") << "'abc'" << false << 0 << "holds \"abc\", which is not a number";
        QTest::newRow("too large") << "1e10" << false << 0 << "which is not a number from 1 to";
        QTest::newRow("fraction") << "2.5" << false << 0 << "holds \"2.5\", which is not a number";
    }

    void counterValues()
    {
        QFETCH(QString, stored);
        QFETCH(bool, firstStored);
        QFETCH(int, number);
        QFETCH(QString, message);
        // A strict integer column would refuse the UPDATE itself and the row would fail before
        // reaching the save. The text '12' is not skipped, since it converts to a number.
        if (TestEnv::isServer() && (stored == "''" || stored == "'abc'" || stored == "1e10" || stored == "2.5"))
            QSKIP("the server's integer column cannot hold this value");
        if (firstStored)
            QCOMPARE(saveNew(TrxType::Invoice, {{300, false, 1}}), 1);
        // Set after the first invoice is stored, because that save needs a working counter.
        QVERIFY(exec(QStringLiteral("UPDATE SYSTEMINFO SET NEXTINVOICE = %1").arg(stored)));
        const QString before = storedState();
        TrxDocument d = opened(TrxType::Invoice, 0);
        d.setRecipient(customer());
        d.appendLine(product(100));
        d.setLineQuantity(0, 2);
        const auto out = d.save(db());
        if (number == 0) {
            QVERIFY(!out.saved);
            QVERIFY2(out.message.contains(message), qPrintable(out.message));
            // The message must also tell the user where to correct the counter and that the
            // invoice was not stored.
            QVERIFY2(out.message.contains("\"Next Invoice:\" under Setup, Transactions"), qPrintable(out.message));
            QVERIFY2(out.message.contains("this invoice was not stored"), qPrintable(out.message));
            QCOMPARE(storedState(), before);
            return;
        }
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(out.number, number);
        // Compared in 64 bits, so that adding 1 to a number near the limit cannot overflow.
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO").toLongLong(), qlonglong(number) + 1);
        // 2 cases of 6: the lines are posted as usual whatever form the counter was stored in.
        QCOMPARE(productInt("Reserved", 100), 12);
        QCOMPARE(opened(TrxType::Invoice, number).lineCount(), 1);
    }

    void productSearchByCodePrefix()
    {
        // Adds codes that share their first digits with those of init(), such as 1, 10 and 1000
        // next to 100, so that a prefix match differs from an exact one.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'One'), "
                     "(10, 'AA', 'Ten'), (1000, 'AA', 'Thousand'), (2, 'AA', 'Two'), (4000, 'AA', 'Other')"));
        auto codes = [this](const QString &typed, int limit) {
            QList<int> out;
            for (const auto &p : trxsql::searchProducts(db(), typed, limit))
                out << p.code;
            return out;
        };
        QCOMPARE(codes("1", 50), (QList<int>{1, 10, 100, 1000}));
        QCOMPARE(codes("10", 50), (QList<int>{10, 100, 1000}));
        // The limit cuts the list after sorting and so keeps the lowest codes.
        QCOMPARE(codes("1", 2), (QList<int>{1, 10}));
        QCOMPARE(codes("4", 50), (QList<int>{400, 4000}));
        QCOMPARE(codes("9", 50), QList<int>{});
        // An empty text matches everything. The order is by number: sorted as text, 10 and 100
        // would come before 2.
        QCOMPARE(codes("", 3), (QList<int>{1, 2, 10}));
        // "Sponge" contains the same letters and is not found, so a description is matched from
        // its beginning.
        QCOMPARE(codes("po", 50), (QList<int>{200})); // description, any case
        QCOMPARE(codes("%", 50), QList<int>{});       // no wildcards from the keyboard
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the code moc generates for it has to be
// included after the class, at the end.
MERCANTA_TEST_MAIN(tst_TrxDocument)
#include "tst_trxdocument.moc"
