// Documents as other tools or older files may have stored them: lines whose
// product is gone, a deleted recipient, values the grid never lets in, an
// unknown status, texts where numbers or dates belong.
#include "data/datasource.h"
#include "reports/reportdata.h"
#include "reports/reportsql.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/linechecks.h"
#include "transactions/lineitemsmodel.h"
#include "transactions/storedvalues.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

// The same name goes into SYSTEMINFO, the session, open() and the report arguments.
const QString Company = QStringLiteral("Stored Trading");

// Every row of the document and product tables, as text.
QString storedRows()
{
    // Tests take this text before an attempt to save and compare it afterwards, so a refused save
    // that had written a total, a line, a stock figure or a document counter would show up as a
    // difference.
    QString out;
    for (const char *table : {"TRANSACTIONS", "TRXITEMS", "PRODUCTS", "SYSTEMINFO"}) {
        QSqlQuery rows(DataSource::main());
        rows.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        while (rows.next()) {
            QStringList values;
            // NULL is spelled out so that a column changing from NULL to an empty text, or back,
            // still changes the result.
            for (int i = 0; i < rows.record().count(); ++i)
                values << (rows.value(i).isNull() ? QStringLiteral("NULL") : rows.value(i).toString());
            out += values.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

// The column name is put into the SQL text because a placeholder can stand for a value but not for
// a name; the code is bound as usual.
int productInt(const char *column, int code)
{
    return scalar(QStringLiteral("SELECT %1 FROM PRODUCTS WHERE Code = ?").arg(QLatin1String(column)), {code}).toInt();
}

// Runs statements as another tool would, with the database's references unchecked.
bool unchecked(const QStringList &statements)
{
    // The server checks references in system triggers, which a replica's
    // session leaves unfired.
    const bool server = TestEnv::isServer();
    bool ok = exec(server ? QStringLiteral("SET session_replication_role = replica")
                          : QStringLiteral("PRAGMA foreign_keys = OFF"));
    // exec() stands before ok, so the remaining statements run even after one has failed, while
    // the failure is still kept in the result.
    for (const QString &s : statements)
        ok = exec(s) && ok;
    // The checks are switched back on before ok is looked at. With the operands swapped, a failed
    // statement would leave the rest of the test running with references unchecked.
    return exec(server ? QStringLiteral("SET session_replication_role = DEFAULT")
                       : QStringLiteral("PRAGMA foreign_keys = ON")) && ok;
}

TrxLine lineOf(int code, int quantity, const char *discount)
{
    // Fills in just what the check before saving is tested on: code, quantity and discount. The
    // discount must be a text that Decimal4 can parse, since the result is dereferenced at once.
    TrxLine l;
    l.product.code = code;
    l.quantity = quantity;
    l.discount = *Decimal4::parse(QString::fromLatin1(discount));
    return l;
}

} // namespace

// The tests write documents with plain SQL, past the checks of the program, and then go through
// the ordinary routes: TrxDocument, the grid's model, the report data or the window. Three kinds
// of trouble are told apart. Values that can be read but are out of range, and a missing product
// or recipient, leave the document editable so that it can be corrected. An unknown status or an
// unreadable value opens it read-only. In the refused cases the stored rows are compared before
// and after.
class tst_StoredData : public QObject
{
    Q_OBJECT

    QString m_dir;
    // Handed to the windows under test; init() fills in the program directory and the company
    // name.
    Session m_session;
    // The code of 'Abbot Stores', the customer that storeInvoice() puts on the invoice.
    int m_customer = 0;

    QSqlDatabase db() const { return DataSource::main(); }

    // Invoice 1 (TrxID 1) for the customer, unprocessed, with lines
    // (code, cases?, quantity, discount, price) stored as given.
    void storeInvoice(const QStringList &lineValues, const QString &status = QStringLiteral("0"))
    {
        // The status is spliced into the statement rather than bound, so a test can pass any SQL
        // literal, such as 0.5 or 'posted' with its quotes. The product figures are not touched: a
        // test that needs units reserved for the invoice sets Reserved itself.
        QVERIFY(exec(QStringLiteral("INSERT INTO TRANSACTIONS (TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient, "
                                    "TrxTotal, TrxVat, TRXSTATUS) VALUES (1, 1, 1, '2026-03-02', ?, 0, 14, %1)")
                         .arg(status),
                     {m_customer}));
        // The values are spliced in as well, which lets a line hold a negative quantity or a price
        // given as text. The order of the list is the order in which the messages number the
        // lines, counted from 1.
        for (const QString &values : lineValues)
            QVERIFY(exec(QStringLiteral("INSERT INTO TRXITEMS (TrxID, Code, CaseQty, Quantity, Discount, Price) "
                                        "VALUES (1, %1)")
                             .arg(values)));
        // Number 1 is taken by the invoice just stored, so the counter moves on as if the program
        // had issued it.
        QVERIFY(exec("UPDATE SYSTEMINFO SET NEXTINVOICE = 2"));
    }

    TrxDocument opened()
    {
        // A failed open is logged with its result and error, and the document is returned all the
        // same; the checks of the calling test then report the failure.
        TrxDocument d;
        const auto r = d.open(db(), TrxType::Invoice, 1, Company);
        if (r != TrxDocument::OpenResult::Opened)
            qWarning() << "open" << int(r) << d.lastError();
        return d;
    }

private slots:
    // Expected texts such as 240.00 and 99,999,999,999.99 are written with a decimal point and
    // comma groups, so the locale is fixed instead of being taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        // QTest calls init() before every test function and every data row, so the damage one test
        // stores cannot reach the next.
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        m_session.programDir = m_dir;
        m_session.companyName = Company;
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxReg, TaxRate, TaxName, NEXTINVOICE, NEXTCREDIT, "
                     "NEXTORDER) VALUES (1, ?, 'VAT 1', 14, 'VAT', 1, 1, 1)",
                     {Company}));
        // The case lots matter for the sums further down: one case of product 100 is 6 units, one
        // of product 200 is 12. A stored line whose CaseQty is 1 counts cases at the case price;
        // with 0 it counts single units.
        const QString insert = QStringLiteral(
            "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, SRP, BV, PV, OnHand, Reserved) "
            "VALUES (?, 'AA', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        QVERIFY(exec(insert, {100, "Lotion", 6, "120", "60", "30", "20", "10", "5", 100, 0}));
        QVERIFY(exec(insert, {200, "Polish", 12, "96", "48", "24", "8.5", "4", "2", 50, 0}));
        // The second customer is the replacement chosen once the first has been deleted.
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores'), ('CB', 'Abel Traders')"));
        // The insert names no codes, so the one the database gave is read back.
        m_customer = scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Abbot Stores'").toInt();
    }

    // Closes the databases of this test before the next init() opens one in another directory.
    void cleanup() { DataSource::closeAll(); }

    // --- What a stored status means ---------------------------------------------

    void storedStatus_data()
    {
        // The column holds a QVariant because the same status may come back from a driver as a
        // number, a text or nothing, and the function has to judge each form.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("status");
        const int open = int(StoredStatus::Open), processed = int(StoredStatus::Processed),
                  unknown = int(StoredStatus::Unknown);
        QTest::newRow("empty: the default") << QVariant() << open;
        QTest::newRow("0") << QVariant(qlonglong(0)) << open;
        QTest::newRow("1") << QVariant(qlonglong(1)) << processed;
        QTest::newRow("1 as text") << QVariant(QStringLiteral("1")) << processed;
        // The value decides and not its type: 1, "1" and 1.0 mean the same.
        QTest::newRow("1.0") << QVariant(1.0) << processed;
        QTest::newRow("2") << QVariant(qlonglong(2)) << unknown;
        QTest::newRow("-1") << QVariant(qlonglong(-1)) << unknown;
        // A plain conversion to int could turn 0.5 into 0 or 1 and so pass an odd status off as
        // open or processed.
        QTest::newRow("0.5") << QVariant(0.5) << unknown;
        QTest::newRow("text") << QVariant(QStringLiteral("done")) << unknown;
        // A text without characters is still a stored value, unlike the valueless variant of the
        // first row, which gets the default.
        QTest::newRow("empty text") << QVariant(QString()) << unknown;
    }

    void storedStatus()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, status);
        QCOMPARE(int(storedStatusOf(stored)), status);
    }

    // --- The check before saving ------------------------------------------------

    void lineValuesProblem_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("problem"); // empty: the lines can be stored
        QTest::newRow("ordinary") << 3 << "10" << "";
        QTest::newRow("nothing yet") << 0 << "0" << "";
        // Both limits belong to the range: 0 is covered by the row before, 100 by this one.
        QTest::newRow("full discount") << 1 << "100" << "";
        QTest::newRow("negative quantity")
            << -5 << "0" << "Line 2 (product 200): the quantity is -5; a quantity cannot be below 0.";
        QTest::newRow("negative discount")
            << 1 << "-0.5" << "Line 2 (product 200): the discount is -0.5 %; a discount lies from 0 to 100 %.";
        // Amounts carry four decimals, so 100.0001 is the smallest step above the limit.
        QTest::newRow("discount above 100")
            << 1 << "100.0001" << "Line 2 (product 200): the discount is 100.0001 %; a discount lies from 0 to 100 %.";
    }

    void lineValuesProblem()
    {
        QFETCH(int, quantity);
        QFETCH(QString, discount);
        QFETCH(QString, problem);
        // The line at fault follows a good one, so the message must name the right line.
        const QList<TrxLine> lines = {lineOf(100, 2, "5"), lineOf(200, quantity, discount.toLatin1().constData())};
        // The namespace is needed: inside the class the plain name means this test function, which
        // hides the one being tested.
        const QString found = mercanta::lineValuesProblem(lines);
        // The rows give the part that names the fault; the closing advice is the same for each of
        // them and is added here.
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QCOMPARE(found, problem + QStringLiteral(" Correct or delete the line, then save again."));
    }

    void valuesTheGridRefusesAreRefusedOnSaving_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("process");
        QTest::addColumn<QString>("named");
        // The fields are code, cases, quantity, discount and price. Each fault is one that could
        // reach the stock or the total if saving let it through.
        QTest::newRow("-5 cases, processing") << "100, 1, -5, 0, 120" << true << "the quantity is -5";
        QTest::newRow("-5 cases, saving") << "100, 1, -5, 0, 120" << false << "the quantity is -5";
        QTest::newRow("discount 150, processing") << "100, 1, 2, 150, 120" << true << "the discount is 150 %";
        QTest::newRow("discount -10, saving") << "100, 1, 2, -10, 120" << false << "the discount is -10 %";
    }

    void valuesTheGridRefusesAreRefusedOnSaving()
    {
        QFETCH(QString, line);
        QFETCH(bool, process);
        QFETCH(QString, named);
        storeInvoice({QStringLiteral("200, 0, 1, 0, 8.5"), line});
        const QString before = storedRows();
        TrxDocument d = opened();
        // A value that is out of range can still be read, so the document opens for editing and
        // the refusal comes from save().
        QVERIFY(d.isEditable());
        // Gives save() a real change to write, so that a header stored ahead of the refusal would
        // show in the comparison.
        d.setRemark(QStringLiteral("changed"));
        d.setProcessTicked(process);
        const auto out = d.save(db());
        QVERIFY(!out.saved);
        // Compared by its beginning, as the row holds just the start of the fault and the rest of
        // the sentence follows it.
        QVERIFY2(out.message.startsWith(QStringLiteral("Line 2 (product 100): ") + named), qPrintable(out.message));
        // Nothing posted: -5 cases of 6 would have raised the stock on hand by 30.
        QCOMPARE(storedRows(), before);
        QCOMPARE(productInt("OnHand", 100), 100);
    }

    // --- A line whose product is gone -------------------------------------------

    void lineWithoutProductIsShownAndCanBeDeleted()
    {
        // The first line is 2 cases of 6, hence the 12 units set as reserved next; the second is 3
        // single units of the product about to disappear.
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120"), QStringLiteral("200, 0, 3, 0, 8.5")});
        QVERIFY(exec("UPDATE PRODUCTS SET Reserved = 12 WHERE Code = 100"));
        // The line still refers to product 200, so a normal delete would run into the reference
        // check.
        QVERIFY(unchecked({QStringLiteral("DELETE FROM PRODUCTS WHERE Code = 200")}));

        TrxDocument d = opened();
        QCOMPARE(d.lineCount(), 2);
        QVERIFY(d.isEditable());
        const TrxLine &gone = d.line(1);
        QCOMPARE(gone.product.code, 200);
        // Code, quantity and price are stored on the line itself and survive; what came from the
        // product row is lost, and this flag tells the two cases apart.
        QVERIFY(!gone.product.inCatalogue);
        QCOMPARE(gone.quantity, 3);
        QCOMPARE(gone.price.toSqlText(), QStringLiteral("8.5000"));
        LineItemsModel model(LineItemsModel::catalogueOf(db()));
        // The model works on d itself, so the row removed through it further down is also gone
        // from what d.save() stores.
        model.setDocument(&d);
        QCOMPARE(model.index(1, LineItemsModel::Description).data().toString(),
                 QStringLiteral("(no longer in the catalogue)"));
        QCOMPARE(model.index(1, LineItemsModel::Code).data().toString(), QStringLiteral("200"));

        // Processing with it is refused, naming the line.
        d.setProcessTicked(true);
        auto out = d.save(db());
        QVERIFY(!out.saved);
        QVERIFY2(out.message.startsWith(QStringLiteral("Line 2 (product 200): the product is no longer in the catalogue")),
                 qPrintable(out.message));

        // Deleted, the rest processes; the gone product's units move nothing.
        QVERIFY(model.removeRows(1, 1));
        // The tick set before the refused save is still on the document, so this save processes
        // without setting it again.
        out = d.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRXITEMS WHERE TrxID = 1").toInt(), 1);
        QCOMPARE(scalar("SELECT TRXSTATUS FROM TRANSACTIONS WHERE TrxID = 1").toInt(), 1);
        // The 2 cases of 6 leave the stock, 100 - 12 = 88, and the 12 units held for them are
        // released, so Reserved ends at 0.
        QCOMPARE(productInt("OnHand", 100), 100 - 12);
        QCOMPARE(productInt("Reserved", 100), 0);
    }

    void lineWithoutProductCanBeDeletedFromAnUnprocessedInvoice()
    {
        // The deleted line's units were held for a product that is gone:
        // there is nothing to give them back to, and the save must not fail on it.
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120"), QStringLiteral("200, 0, 3, 0, 8.5")});
        // These 12 units belong to the first line. Nothing is set for product 200, whose row is
        // deleted in the next step.
        QVERIFY(exec("UPDATE PRODUCTS SET Reserved = 12 WHERE Code = 100"));
        QVERIFY(unchecked({QStringLiteral("DELETE FROM PRODUCTS WHERE Code = 200")}));
        TrxDocument d = opened();
        d.removeLine(1);
        const auto out = d.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRXITEMS WHERE TrxID = 1").toInt(), 1);
        // The line of product 100 went from 12 units to 12, so its reservation stays as it was;
        // removing the other line must not disturb it.
        QCOMPARE(productInt("Reserved", 100), 12);
    }

    void lineWithoutProductIsPrinted()
    {
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120"), QStringLiteral("200, 0, 3, 0, 8.5")});
        QVERIFY(unchecked({QStringLiteral("DELETE FROM PRODUCTS WHERE Code = 200")}));
        ReportSql::Arguments a;
        a.companyName = Company;
        a.number = 1;
        a.type = TrxType::Invoice;
        ReportData data;
        QString error;
        QVERIFY2(ReportData::read(db(), ReportSql::forReport(ReportDef::Id::TransactionReport, a), &data, &error),
                 qPrintable(error));
        // Works on the rows just read and has to run before the total is looked up, since
        // DocumentTotal is checked among the figures of the document.
        addDocumentFigures(data);
        // The line has to come through although no product row matches it; a query that demanded a
        // match would return one row and print a total that is too low.
        QCOMPARE(data.rows.size(), 2);
        const int description = data.column(QStringLiteral("Products.Description"));
        const int code = data.column(QStringLiteral("TRXItems.Code"));
        // A column that is not found gives a negative index, so this is checked before the indexes
        // are used on the rows.
        QVERIFY(description >= 0 && code >= 0);
        QCOMPARE(data.rows[0][description].toString(), QStringLiteral("Lotion"));
        QCOMPARE(data.rows[1][code].toInt(), 200);
        QCOMPARE(data.rows[1][description].toString(), QStringLiteral("(no longer in the catalogue)"));
        // Both lines count in the printed total, as in the window: 240 + 25.50.
        QCOMPARE(data.rows[0][data.column(QStringLiteral("DocumentTotal"))].toString(), QStringLiteral("265.5000"));
    }

    // --- A recipient that is gone -----------------------------------------------

    void documentWhoseRecipientIsGoneIsPrinted()
    {
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120")});
        QVERIFY(unchecked({QStringLiteral("DELETE FROM RECIPIENTS WHERE Code = %1").arg(m_customer)}));
        ReportSql::Arguments a;
        a.companyName = Company;
        a.number = 1;
        a.type = TrxType::Invoice;
        ReportData data;
        QString error;
        QVERIFY2(ReportData::read(db(), ReportSql::forReport(ReportDef::Id::TransactionReport, a), &data, &error),
                 qPrintable(error));
        QCOMPARE(data.rows.size(), 1);
        // The missing recipient shows as a null company name, while the row and its product
        // description are still delivered.
        QVERIFY(data.rows[0][data.column(QStringLiteral("Recipients.Company"))].isNull());
        QCOMPARE(data.rows[0][data.column(QStringLiteral("Products.Description"))].toString(), QStringLiteral("Lotion"));
    }

    void documentWhoseRecipientIsGone_data()
    {
        QTest::addColumn<bool>("process");
        // Both ways of saving have to run into the same check; processing must not get past it by
        // taking another path.
        QTest::newRow("saving") << false;
        QTest::newRow("processing") << true;
    }

    void documentWhoseRecipientIsGone()
    {
        QFETCH(bool, process);
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120")});
        QVERIFY(unchecked({QStringLiteral("DELETE FROM RECIPIENTS WHERE Code = %1").arg(m_customer)}));
        const QString before = storedRows();
        TrxDocument d = opened();
        QCOMPARE(d.lineCount(), 1);
        // The document keeps the code it was stored with, although no recipient answers to it any
        // more. Opening does not fail on this; saving does.
        QCOMPARE(d.header().recipient, m_customer);
        d.setRemark(QStringLiteral("changed"));
        d.setProcessTicked(process);
        auto out = d.save(db());
        QVERIFY(!out.saved);
        QCOMPARE(out.message, QStringLiteral("The customer of this document is no longer stored; choose another."));
        QCOMPARE(storedRows(), before);

        // Another customer chosen, it is stored.
        d.setRecipient(scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Abel Traders'").toInt());
        // The same document is saved again after the refusal, with its remark and its tick intact,
        // so the user has nothing to enter twice.
        out = d.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        // The tick was set before the refused save, so the processing row ends with status 1 and
        // the other with 0.
        QCOMPARE(scalar("SELECT TRXSTATUS FROM TRANSACTIONS WHERE TrxID = 1").toInt(), process ? 1 : 0);
    }

    void orderWhoseSupplierIsGoneNamesTheSupplier()
    {
        // On a purchase order the recipient is a supplier, so the message must not speak of a
        // customer.
        QCOMPARE(recipientGoneMessage(TrxType::PurchaseOrder),
                 QStringLiteral("The supplier of this document is no longer stored; choose another."));
    }

    // --- A status this program does not write -----------------------------------

    void unknownStatusOpensReadOnly_data()
    {
        // One column is the SQL literal to store, with its own quotes for a text; the other is how
        // the note quotes the value.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2") << "2" << "\"2\"";
        QTest::newRow("-1") << "-1" << "\"-1\"";
        QTest::newRow("0.5") << "0.5" << "\"0.5\"";
        QTest::newRow("text") << "'posted'" << "\"posted\"";
    }

    void unknownStatusOpensReadOnly()
    {
        QFETCH(QString, status);
        QFETCH(QString, shown);
        // The rows 2 and -1 fit an integer column and run on both databases.
        if (TestEnv::isServer() && (status == "0.5" || status == "'posted'"))
            QSKIP("the server's integer column cannot hold such a status");
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120")}, status);
        const QString before = storedRows();
        TrxDocument d = opened();
        QVERIFY(!d.isEditable());
        QVERIFY(!d.isProcessed()); // whether it was posted is not known
        // Every value here is legible. It is the meaning of the status that is unknown, which is
        // kept apart from values that cannot be read.
        QVERIFY(!d.hasUnreadableValues());
        QVERIFY2(d.readOnlyNote().contains(QStringLiteral("Its status is stored as ") + shown), qPrintable(d.readOnlyNote()));
        QCOMPARE(d.lineCount(), 1);
        // Not even processing gets through.
        d.setProcessTicked(true);
        d.setRemark(QStringLiteral("changed"));
        const auto out = d.save(db());
        QVERIFY(!out.saved);
        // The refusal repeats the note the document was opened with, so the user reads the same
        // reason both times.
        QCOMPARE(out.message, d.readOnlyNote());
        QCOMPARE(storedRows(), before);
    }

    // --- Values that cannot be read ---------------------------------------------

    void unreadableValuesOpenReadOnly_data()
    {
        QTest::addColumn<QString>("change"); // applied to the stored invoice
        QTest::addColumn<QString>("named");
        QTest::newRow("date as text") << "UPDATE TRANSACTIONS SET TrxDate = 'yesterday'"
                                      << "Invoice 1: the date is stored as \"yesterday\", which is not a date.";
        // The form of this date is right, but February has no 30th day. A check of the pattern
        // alone would accept it.
        QTest::newRow("no such day") << "UPDATE TRANSACTIONS SET TrxDate = '2026-02-30'"
                                     << "Invoice 1: the date is stored as \"2026-02-30\", which is not a date.";
        // A comma is not taken as a decimal sign, since 240,00 could then be read as 240 or as
        // 24000.
        QTest::newRow("total as text") << "UPDATE TRANSACTIONS SET TrxTotal = '240,00'"
                                       << "Invoice 1: the total is stored as \"240,00\", which is not an amount.";
        QTest::newRow("discount as text") << "UPDATE TRANSACTIONS SET TrxDiscount = '5%'"
                                          << "Invoice 1: the discount is stored as \"5%\", which is not a number.";
        QTest::newRow("price with a comma")
            << "UPDATE TRXITEMS SET Price = '12,50'"
            << "Line 1 (product 100): the price is stored as \"12,50\", which is not an amount.";
        // This one is a number, so the message gives the limit it exceeds instead of calling it no
        // amount at all.
        QTest::newRow("price beyond any amount")
            << "UPDATE TRXITEMS SET Price = 1e300"
            << "Line 1 (product 100): the price is stored as \"1e+300\", which is not an amount of at most "
               "99,999,999,999.99.";
        QTest::newRow("quantity as text")
            << "UPDATE TRXITEMS SET Quantity = 'two'"
            << "Line 1 (product 100): the quantity is stored as \"two\", which is not a whole number.";
        // Rounding or cutting 2.5 to a whole quantity would quietly change the document, so it
        // counts as unreadable.
        QTest::newRow("fractional quantity")
            << "UPDATE TRXITEMS SET Quantity = 2.5"
            << "Line 1 (product 100): the quantity is stored as \"2.5\", which is not a whole number.";
        // The damage sits in the product and not in the invoice, yet it makes the invoice
        // read-only too.
        QTest::newRow("product's case price as text")
            << "UPDATE PRODUCTS SET CSRP = '12,50' WHERE Code = 100"
            << "Line 1 (product 100): the product's case retail price (CSRP) is stored as \"12,50\", which is not "
               "an amount.";
    }

    void unreadableValuesOpenReadOnly()
    {
        // SQLite keeps a text it cannot convert as it stands, even in a numeric column, so these
        // rows can be made there.
        if (TestEnv::isServer())
            QSKIP("the server's typed columns cannot hold such a value");
        QFETCH(QString, change);
        QFETCH(QString, named);
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120")});
        // The changes to the document tables carry no WHERE, which is enough because a single
        // invoice with a single line is stored.
        QVERIFY(exec(change));
        const QString before = storedRows();
        TrxDocument d = opened();
        QVERIFY(!d.isEditable());
        QVERIFY(d.hasUnreadableValues());
        // The note is split into lines and one of them must equal the expected sentence in full; a
        // match in the middle of a line would not do.
        QVERIFY2(d.readOnlyNote().split(QLatin1Char('\n')).contains(named), qPrintable(d.readOnlyNote()));
        QCOMPARE(d.lineCount(), 1);
        d.setRemark(QStringLiteral("changed"));
        d.setProcessTicked(true);
        QVERIFY(!d.save(db()).saved);
        QCOMPARE(storedRows(), before);
    }

    void readableValuesStayEditable()
    {
        // What the program and the driver themselves store, a time of day after the date included.
        storeInvoice({QStringLiteral("100, 1, 2, 12.5, '120.5'"), QStringLiteral("200, 0, 1, 0, 8.5")});
        // The total comes as text and the discount as a number; both forms have to be accepted.
        QVERIFY(exec("UPDATE TRANSACTIONS SET TrxDate = '2026-03-02 00:00:00', TrxDiscount = 2.5, TrxTotal = '219.56'"));
        TrxDocument d = opened();
        QVERIFY2(d.isEditable(), qPrintable(d.readOnlyNote()));
        // The time of day is dropped and the date kept.
        QCOMPARE(d.header().date, QDate(2026, 3, 2));
        QCOMPARE(d.header().discount.toText(), QStringLiteral("2.5"));
        QCOMPARE(d.header().total.toSqlText(), QStringLiteral("219.5600"));
        // Stored as the text 120.5 and read as the amount itself, which is written back with four
        // decimals.
        QCOMPARE(d.line(0).price.toSqlText(), QStringLiteral("120.5000"));
        QCOMPARE(d.line(0).discount.toText(), QStringLiteral("12.5"));
        // The retail price and the case lot are taken from the product's own row, not from the
        // line.
        QCOMPARE(d.line(1).product.srp.toSqlText(), QStringLiteral("8.5000"));
        QCOMPARE(d.line(1).product.caseLot, 12);
    }

    void productWithUnreadablePriceIsNotUsed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        QTest::newRow("comma") << "SRP = '12,50'"
                               << "Product 100: the product's retail price (SRP) is stored as \"12,50\", which is not an amount.";
        // The expected text stops after the value, as the check looks at the beginning of the
        // message and the limit follows it.
        QTest::newRow("too large") << "CBV = 1e300"
                                   << "Product 100: the product's case business volume (CBV) is stored as \"1e+300\"";
        QTest::newRow("case lot as text") << "CaseLot = 'six'"
                                          << "Product 100: the product's case lot is stored as \"six\", which is not a whole number.";
    }

    void productWithUnreadablePriceIsNotUsed()
    {
        if (TestEnv::isServer())
            QSKIP("the server's typed columns cannot hold such a value");
        QFETCH(QString, change);
        QFETCH(QString, named);
        QVERIFY(exec(QStringLiteral("UPDATE PRODUCTS SET %1 WHERE Code = 100").arg(change)));
        ProductFacts p;
        QString error;
        // The product exists but cannot be used, which is reported as a failure with its reason,
        // not as a product that is missing.
        QCOMPARE(trxsql::readProduct(db(), 100, &p, &error), trxsql::ReadStatus::Failed);
        QVERIFY2(error.startsWith(named), qPrintable(error));
        // Read among others in one go, it is judged the same; one not stored is absent.
        QList<int> codes{999, 100};
        // Fills the list with more than twice ProductsPerStatement codes, so that product 100 near
        // the front and product 200 at the very end fall into different statements. A result lost
        // between statements would show up.
        for (int code = 1000; code < 1000 + 2 * trxsql::ProductsPerStatement; ++code)
            codes.append(code);
        codes.append(200);
        QHash<int, trxsql::ProductRead> read;
        QString readError;
        // One unreadable product does not make the whole read fail; its failure stands in its own
        // entry, next to the products that were found.
        QVERIFY2(trxsql::readProducts(db(), codes, &read, &readError), qPrintable(readError));
        QCOMPARE(read.value(100).status, trxsql::ReadStatus::Failed);
        QCOMPARE(read.value(100).error, error);
        QCOMPARE(read.value(200).status, trxsql::ReadStatus::Found);
        QCOMPARE(read.value(200).product.code, 200);
        QVERIFY(!read.contains(999));
        // Typed into the grid, it is refused with that reason.
        TrxDocument d;
        // Number 0 opens a new document, which has no lines yet.
        QCOMPARE(d.open(db(), TrxType::Invoice, 0, Company), TrxDocument::OpenResult::Opened);
        LineItemsModel model(LineItemsModel::catalogueOf(db()));
        model.setDocument(&d);
        QStringList refusals;
        // The model reports a refusal by signal, so the messages are collected here. The
        // connection has to be made before the value is typed.
        connect(&model, &LineItemsModel::refused, this, [&refusals](const QString &m) { refusals << m; });
        // With no lines stored, row 0 is the empty row for a new line.
        QVERIFY(!model.setData(model.index(0, LineItemsModel::Code), QStringLiteral("100")));
        // The refused entry must not leave a half-filled line behind in the document.
        QCOMPARE(d.lineCount(), 0);
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals[0].startsWith(named));
    }

    // --- The window -------------------------------------------------------------

    void windowShowsAReadOnlyDocumentWithItsNote()
    {
        if (TestEnv::isServer())
            QSKIP("the server's typed columns cannot hold such a value");
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120")});
        QVERIFY(exec("UPDATE TRXITEMS SET Price = '12,50'"));
        frmTransactions w(m_session, nullptr);
        w.show();
        // Has to exist before the document is opened: it answers the message box, which would
        // otherwise wait for a user, and keeps the texts for the checks.
        ModalResponder answers;
        w.OpenTransaction(TrxType::Invoice, 1);
        // The note may come up after OpenTransaction() has returned, so the check waits for it
        // while events are handled.
        QTRY_COMPARE(answers.count(), 1);
        QVERIFY(answers.texts()[0].startsWith(QStringLiteral("This invoice is shown read-only")));
        QVERIFY(answers.texts()[0].contains(QStringLiteral("\"12,50\"")));
        // Looked up by object name, so renaming one of these fields in the window breaks this
        // loop.
        for (const char *name : {"cmbRecipient", "txtReference", "txtComment", "txtDiscount", "chkProcessed"})
            QVERIFY2(!w.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("chkProcessed"))->isChecked());
        QCOMPARE(w.lineModel()->rowCount(), 1); // no row for a new line
        // Locking the fields around the grid is not enough; the cells must refuse editing as well.
        QVERIFY(!(w.lineModel()->flags(w.lineModel()->index(0, LineItemsModel::Price)) & Qt::ItemIsEditable));
        // The value is shown as stored; totals made from it are not shown.
        QCOMPARE(w.lineModel()->index(0, LineItemsModel::Price).data().toString(), QStringLiteral("12,50"));
        QCOMPARE(w.lineModel()->index(0, LineItemsModel::Qty).data().toString(), QStringLiteral("2"));
        QCOMPARE(w.lineModel()->index(0, LineItemsModel::LineTotal).data().toString(), QString());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("TotalAmount"))->text(), QString());
        // Printing is off as long as a value cannot be read, because the totals to print are not
        // known.
        QVERIFY(!w.action(TrxCommand::Print)->isEnabled());
    }

    void windowShowsUnreadableHeaderValuesAsStored()
    {
        if (TestEnv::isServer())
            QSKIP("the server's typed columns cannot hold such a value");
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120")});
        QVERIFY(exec("UPDATE TRANSACTIONS SET TrxDate = 'yesterday', TrxDiscount = '5,5'"));
        const QString before = storedRows();
        frmTransactions w(m_session, nullptr);
        w.show();
        ModalResponder answers;
        w.OpenTransaction(TrxType::Invoice, 1);
        QTRY_COMPARE(answers.count(), 1);
        // The raw text stands in the field, so the user sees what is wrong and not a blank or a
        // made-up date.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtDate"))->text(), QStringLiteral("yesterday"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtDiscount"))->text(), QStringLiteral("5,5"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("TotalAmount"))->text(), QString());
        // Save can still be triggered on a read-only document. It brings up a second message and
        // stores nothing, which the count and the row comparison check together.
        w.action(TrxCommand::Save)->trigger();
        QTRY_COMPARE(answers.count(), 2);
        QCOMPARE(storedRows(), before);
    }

    void windowShowsADocumentOfUnknownStatusReadOnly()
    {
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120")}, QStringLiteral("2"));
        const QString before = storedRows();
        frmTransactions w(m_session, nullptr);
        w.show();
        ModalResponder answers;
        w.OpenTransaction(TrxType::Invoice, 1);
        QTRY_COMPARE(answers.count(), 1);
        QVERIFY(answers.texts()[0].contains(QStringLiteral("Its status is stored as \"2\"")));
        auto *processed = w.findChild<QCheckBox *>(QStringLiteral("chkProcessed"));
        QVERIFY(!processed->isEnabled());
        QVERIFY(!processed->isChecked());
        QVERIFY(!w.findChild<QLineEdit *>(QStringLiteral("txtComment"))->isEnabled());
        // The values are legible here, so unlike with an unreadable price the total is shown, 2
        // cases at 120.00, and printing stays possible.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("TotalAmount"))->text(), QStringLiteral("240.00"));
        QVERIFY(w.action(TrxCommand::Print)->isEnabled());
        w.action(TrxCommand::Save)->trigger(); // reloads, stores nothing
        QTRY_COMPARE(answers.count(), 2);
        QCOMPARE(storedRows(), before);
    }

    void wizardLeavesOutAProductThatCannotBeRead()
    {
        if (TestEnv::isServer())
            QSKIP("the server's typed columns cannot hold such a value");
        QVERIFY(exec("UPDATE PRODUCTS SET SRP = '8,50' WHERE Code = 200"));
        frmTransactions w(m_session, nullptr);
        w.show();
        ModalResponder answers;
        // Both products are asked for, and the document is built from what can be read instead of
        // being given up.
        w.WizardTransaction(TrxType::Invoice, m_customer, {"100", "200"});
        QCOMPARE(w.document().lineCount(), 1);
        QCOMPARE(w.document().line(0).product.code, 100);
        // Checked without waiting, so the message has to be answered by the time
        // WizardTransaction() returns.
        QCOMPARE(answers.count(), 1);
        QVERIFY2(answers.texts()[0].startsWith(QStringLiteral(
                     "These products were left out:\n\nProduct 200: the product's retail price (SRP) is stored as \"8,50\"")),
                 qPrintable(answers.texts()[0]));
    }

    void windowDeletesALineWithoutProduct()
    {
        storeInvoice({QStringLiteral("100, 1, 2, 0, 120"), QStringLiteral("200, 0, 3, 0, 8.5")});
        QVERIFY(unchecked({QStringLiteral("DELETE FROM PRODUCTS WHERE Code = 200")}));
        frmTransactions w(m_session, nullptr);
        w.show();
        QApplication::setActiveWindow(&w);
        // The key press below is meant for the grid, which needs the focus, and a widget gets that
        // in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.OpenTransaction(TrxType::Invoice, 1);
        auto *grid = w.findChild<QTableView *>(QStringLiteral("dbgLineItems"));
        QCOMPARE(grid->model()->index(1, LineItemsModel::Description).data().toString(),
                 QStringLiteral("(no longer in the catalogue)"));
        grid->setFocus();
        // Delete acts on the current row, so it is set to the line whose product is gone.
        grid->setCurrentIndex(grid->model()->index(1, LineItemsModel::Code));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(w.document().lineCount(), 1);
        // Created after the document was opened, so it counts what saving brings up. The count of
        // 0 shows that the missing product no longer stands in the way.
        ModalResponder answers;
        w.action(TrxCommand::Save)->trigger();
        QCOMPARE(answers.count(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRXITEMS WHERE TrxID = 1").toInt(), 1);
        // The line that remains has to be the one with a product; the count alone would also pass
        // if the wrong line had been deleted.
        QCOMPARE(scalar("SELECT Code FROM TRXITEMS WHERE TrxID = 1").toInt(), 100);
    }
};

MERCANTA_TEST_MAIN(tst_StoredData)
#include "tst_storeddata.moc"
