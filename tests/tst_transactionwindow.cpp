// The transaction window and its line grid, driven headless against the real driver.
#include "data/dataevents.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "editors/ui/frmclients.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/programfiles.h"
#include "support/testenv.h"
#include "transactions/lineitemsmodel.h"
#include "transactions/productsearchmodel.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"
#include "transactions/ui/productcodeedit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <optional>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

const QString Company = QStringLiteral("Window Trading");

// Reads the first value of a query as an integer, so it serves for single columns such as Reserved
// as well as for COUNT(*). A NULL value reads as 0.
int count(const char *sql)
{
    return scalar(QString::fromLatin1(sql)).toInt();
}

// Every row of every table, the key counters included, as text.
QString databaseContent()
{
    // A snapshot taken before and after an action shows whether anything at all was stored,
    // without naming the tables that might be affected. The table names come from the schema
    // itself, so a table added later is covered too.
    QSqlDatabase db = DataSource::main();
    QStringList tables;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (q.next())
        tables << q.value(0).toString();
    QString out;
    for (const QString &table : tables) {
        out += QStringLiteral("[%1]\n").arg(table);
        QSqlQuery rows(db);
        // Sorting by the first column keeps two snapshots of the same content comparable. The
        // table name cannot be bound as a parameter, so it goes into the statement in quotes.
        rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table));
        while (rows.next()) {
            QStringList values;
            // NULL gets a text of its own, because toString would turn it into the same empty
            // string as an empty value and hide a change from one to the other.
            for (int i = 0; i < rows.record().count(); ++i)
                values << (rows.value(i).isNull() ? QStringLiteral("NULL") : rows.value(i).toString());
            out += values.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace

// Each test gets a new program directory with its own database, filled by init with two products
// and three recipients. The helpers then act on the window that open created: cells are set
// through the line model or through real editors, and commands are triggered through their
// actions. Results are read back from the document, the widgets and the database. ModalResponder
// answers the message boxes, so it has to exist before the step that raises one, with its buttons
// queued in the order of the questions.
class tst_TransactionWindow : public QObject
{
    Q_OBJECT

    QString m_dir;
    // Shared with the window: a save is announced through its events object, which tests can
    // listen to. It is declared before m_window, so the window is destroyed first.
    Session m_session;
    // Replaced by each call of open, so widget pointers and document references taken from the
    // earlier window must not be used after that.
    std::unique_ptr<frmTransactions> m_window;

    // Number 0 opens a new document and a positive number a stored one; a number that is not found
    // ends in a new document after a message. The returned pointer stays owned by m_window.
    frmTransactions *open(int type, int number)
    {
        m_window = std::make_unique<frmTransactions>(m_session, nullptr);
        m_window->show(); // shown already: OpenTransaction reloads in place
        // Focus and typed keys need an active window. Failing to become active only gives a
        // warning here, since many tests work through the model and do not depend on focus.
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("the window did not become active");
        m_window->OpenTransaction(type, number);
        return m_window.get();
    }
    // An action's object name is the same text as its toolbar caption, such as "Save" or
    // "Credit...". The result is null for an unknown name and the tests use it unchecked, so a
    // renamed action crashes them instead of failing softly.
    QAction *action(const char *key) { return m_window->findChild<QAction *>(QString::fromLatin1(key)); }
    // Looks through the whole widget tree under the window, so it also finds widgets nested in the
    // toolbar or in containers. W must match the class as well as the name.
    template <class W>
    W *child(const char *name) { return m_window->findChild<W *>(QString::fromLatin1(name)); }
    QString panel(const char *key) { return child<QLabel>(key)->text(); }

    // What a user types into a cell of the grid.
    bool typeCell(int row, int column, const QString &text)
    {
        // Writes through the model's setData, which checks and stores the value without an open
        // editor, and returns false when the model refuses it. The row after the last line takes
        // only a code, and a valid one turns it into a line. So the code must be typed before the
        // other cells of a row: Code "200" in row 1 adds the second line, and Qty in row 1 works
        // after that.
        LineItemsModel *m = m_window->lineModel();
        return m->setData(m->index(row, column), text);
    }
    // The first line's code cell, being typed into.
    ProductCodeEdit *editFirstCodeCell()
    {
        // Opens a real editor, for tests about keys, focus and the drop-down list. The result is
        // null if the grid did not open one, so callers check it first. In a new document row 0 is
        // the row for a new line.
        auto *grid = child<QTableView>("dbgLineItems");
        grid->setFocus();
        const QModelIndex cell = m_window->lineModel()->index(0, LineItemsModel::Code);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        return grid->findChild<ProductCodeEdit *>();
    }
    // Typing alone does not choose a recipient; the document takes it when the focus leaves the
    // box. The box is cleared first so that the new name replaces the old one, and the focus then
    // moves to the reference field to start that handling. A name that is not in the list raises
    // the question whether to add it, so such a test needs a ModalResponder in place.
    void chooseRecipient(const QString &name)
    {
        auto *box = child<QComboBox>("cmbRecipient");
        box->setFocus();
        box->lineEdit()->clear();
        QTest::keyClicks(box, name);
        child<QLineEdit>("txtReference")->setFocus();
        QTest::qWait(20); // the box's leave handling runs after the focus moved
    }

private slots:
    // The date box is compared with QLocale's long format and amounts with literals such as
    // "307.80", so the default locale is fixed before the first window is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The order matters: the database must be open before the rows can be inserted, and the
    // session must know the directory and the company before open hands it to a window.
    void init()
    {
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        m_session.programDir = m_dir;
        m_session.companyName = Company;
        // The 14 percent rate and the name GST return in the tests of the tax amount and the tax
        // label.
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxReg, TaxRate, TaxName) VALUES (1, ?, 'T1', 14, 'GST')",
                     {Company}));
        const QString insert = QStringLiteral(
            "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, SRP, BV, PV, OnHand) "
            "VALUES (?, 'AA', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Sold in cases of 6, at 120 a case or 20 a piece, with 100 pieces on hand, which is
        // enough for the quantities these tests process.
        QVERIFY(exec(insert, {100, "Lotion", 6, "120", "60", "30", "20", "10", "5", 100}));
        // Sold in cases of 12 with only 5 pieces on hand, so a single case already exceeds the
        // stock. The stock warning tests depend on that.
        QVERIFY(exec(insert, {200, "Polish", 12, "96", "48", "24", "8.5", "4", "2", 5}));
        // Categories CA and CB appear in the customer list and SA in the supplier list. The two
        // customers share their first two letters, which gives the completion test more than one
        // candidate.
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores'), ('CB', 'Abel Traders'), "
                     "('SA', 'Supply Centre')"));
    }

    void cleanup()
    {
        // The window goes before the connections are closed, because it still works on the main
        // database while it exists.
        m_window.reset();
        DataSource::closeAll();
    }

    // The model tester watches the model's signals and indexes during the edits below, so a row
    // that is added or removed without the matching notification fails the test even when the
    // displayed values are right.
    void lineModelPassesTheModelTester()
    {
        TrxDocument doc;
        QCOMPARE(doc.open(DataSource::main(), TrxType::Invoice, 0, Company), TrxDocument::OpenResult::Opened);
        LineItemsModel model(LineItemsModel::catalogueOf(DataSource::main()));
        // Attached before the document is set, so the change from an empty model to a filled one
        // is checked too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDocument(&doc);
        QCOMPARE(model.rowCount(), 1); // the row for a new line
        QVERIFY(model.setData(model.index(0, LineItemsModel::Code), "100"));
        // Giving the empty row a valid code makes it a line, and a fresh empty row appears below
        // it.
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.setData(model.index(1, LineItemsModel::Code), "200"));
        QVERIFY(model.setData(model.index(0, LineItemsModel::Qty), "3"));
        QVERIFY(model.setData(model.index(0, LineItemsModel::Disc), "10"));
        // 3 cases at 120 make 360, less 10 percent is 324.
        QCOMPARE(model.index(0, LineItemsModel::LineTotal).data().toString(), QStringLiteral("324.00"));
        QCOMPARE(model.index(0, LineItemsModel::Description).data().toString(), QStringLiteral("Lotion"));
        QCOMPARE(model.index(0, LineItemsModel::CaseQty).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A new line starts as a case line at 120. Switching to single pieces also replaces the
        // price with the single retail price of 20.
        QVERIFY(model.toggleCase(0));
        QCOMPARE(model.index(0, LineItemsModel::Price).data().toString(), QStringLiteral("20.00"));
        // Two lines and the empty row were three rows. After the removal product 200 moves up to
        // row 0 and the empty row to row 1.
        QVERIFY(model.removeRows(0, 1));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, LineItemsModel::Code).data().toString(), QStringLiteral("200"));
        // Only the code can be typed into the new-line row.
        QVERIFY(!(model.flags(model.index(1, LineItemsModel::Qty)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(1, LineItemsModel::Qty), "4"));
    }

    // Texts that are not a number and codes that do not exist share one message. 1000 is the first
    // whole number above the allowed 999, and a lone point looks like the start of a price but
    // holds no digit.
    void refusedCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown code") << int(LineItemsModel::Code) << "999" << "The product code you entered could not be found. Please check.";
        QTest::newRow("code letters") << int(LineItemsModel::Code) << "abc" << "The product code you entered could not be found. Please check.";
        QTest::newRow("qty too large") << int(LineItemsModel::Qty) << "1000" << "The quantity must be a whole number from 0 to 999.";
        QTest::newRow("lone point") << int(LineItemsModel::Price) << "." << "The price must be a number, such as 12.50.";
        QTest::newRow("disc letters") << int(LineItemsModel::Disc) << "x" << "The discount must be a number of percent from 0 to 100.";
    }

    // A refused value must do three things: make setData return false, send exactly one message,
    // and leave the cell and its line as they were.
    void refusedCells()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TrxDocument doc;
        doc.open(DataSource::main(), TrxType::Invoice, 0, Company);
        LineItemsModel model(LineItemsModel::catalogueOf(DataSource::main()));
        model.setDocument(&doc);
        // The line must exist before the other columns can be tried, because the empty row refuses
        // them for a different reason.
        QVERIFY(model.setData(model.index(0, LineItemsModel::Code), "100"));
        QStringList said;
        connect(&model, &LineItemsModel::refused, this, [&](const QString &m) { said << m; });
        const QString before = model.index(0, column).data().toString();
        QVERIFY(!model.setData(model.index(0, column), text));
        QCOMPARE(said, QStringList{message});
        QCOMPARE(model.index(0, column).data().toString(), before);
        // Matters most for the two code rows: a failed lookup must not clear the product that the
        // line already has.
        QCOMPARE(doc.line(0).product.code, 100);
    }

    void newDocumentShowsItsState_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("recipients");
        QTest::newRow("invoice") << TrxType::Invoice << "Invoice" << "Customer:" << QStringList{"Abbot Stores", "Abel Traders"};
        QTest::newRow("credit") << TrxType::CreditNote << "Credit Note" << "Customer:" << QStringList{"Abbot Stores", "Abel Traders"};
        QTest::newRow("order") << TrxType::PurchaseOrder << "Purchase Order" << "Supplier:" << QStringList{"Supply Centre"};
    }

    // Checks what a document without a number offers. It cannot be printed before it is stored,
    // and there is nothing to go forward to. The number box shows a placeholder and is disabled,
    // so the number cannot be typed.
    void newDocumentShowsItsState()
    {
        QFETCH(int, type);
        QFETCH(QString, caption);
        QFETCH(QString, label);
        QFETCH(QStringList, recipients);
        open(type, 0);
        QCOMPARE(m_window->windowTitle(), caption);
        QCOMPARE(child<QLabel>("lblRecipient")->text(), label);
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("(Autonumber)"));
        QVERIFY(!child<QLineEdit>("txtNumber")->isEnabled());
        QCOMPARE(child<QLineEdit>("txtDate")->text(), QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
        QVERIFY(!action("Print")->isEnabled());
        QVERIFY(!action("Wizard")->isEnabled());
        QVERIFY(!action("Search")->isEnabled());
        QVERIFY(!action("Forward")->isEnabled());
        QVERIFY(!action("End")->isEnabled());
        QVERIFY(!action("Begin")->isEnabled()); // the new number is 1
        QStringList listed;
        auto *box = child<QComboBox>("cmbRecipient");
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        QCOMPARE(listed, recipients);
        // The label of the tax panel is the TaxName stored in SYSTEMINFO, not a fixed word.
        QCOMPARE(panel("VAT"), QStringLiteral("GST"));
        QCOMPARE(child<QLabel>("lblLineItems")->text(), QStringLiteral("Transaction Items"));
    }

    // The box completes inside its own text. The added part is selected, so further typing
    // replaces it and Backspace removes just that part: "ab" becomes "Abel Traders" with "el
    // Traders" selected, and Backspace leaves "Ab". The document's recipient stays 0 through all
    // of this, and changes only when the full name is typed and the box is left.
    void typedRecipientIsCompletedAndTaken()
    {
        open(TrxType::Invoice, 0);
        auto *box = child<QComboBox>("cmbRecipient");
        box->setFocus();
        QTest::keyClicks(box, "ab");
        QCOMPARE(box->currentText(), QStringLiteral("Abel Traders"));
        QCOMPARE(box->lineEdit()->selectedText(), QStringLiteral("el Traders"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->currentText(), QStringLiteral("Ab"));
        QCOMPARE(m_window->document().header().recipient, 0);
        chooseRecipient("Abbot Stores");
        QCOMPARE(m_window->document().header().recipient,
                 scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Abbot Stores'").toInt());
    }

    // Follows one invoice from typing through saving and printing to navigating back to it, with
    // amounts, stock figures and number counter checked along the way.
    void invoiceIsSavedNumberedAndReopened()
    {
        open(TrxType::Invoice, 0);
        chooseRecipient("Abbot Stores");
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "3"));
        QVERIFY(typeCell(0, LineItemsModel::Disc, "10"));
        // The line makes 3 x 120 less 10 percent, which is 324, and the document discount of 5
        // percent brings that to 307.80. The total already includes the 14 percent tax, so the tax
        // part is 307.80 x 14 / 114 = 37.80.
        child<QLineEdit>("txtDiscount")->setText("5");
        QCOMPARE(panel("TotalAmount"), QStringLiteral("307.80"));
        QCOMPARE(panel("VATAmount"), QStringLiteral("37.80"));
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0); // nothing before Save
        QList<DataChanges> told;
        QObject listening; // the connection ends with this test
        connect(&m_session.events, &DataEvents::changed, &listening, [&](const DataChanges &c) { told << c; });
        action("Save")->trigger();
        QCOMPARE(told.size(), 1); // once, after the commit, for the other windows
        QVERIFY(touchesTable(told.at(0), "TRANSACTIONS"));
        QVERIFY(touchesTable(told.at(0), "PRODUCTS"));
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 1);
        QCOMPARE(scalar("SELECT TrxTotal FROM TRANSACTIONS").toDouble(), 307.8);
        // The counter holds the next free number. The invoice took 1, so 2 is next.
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO").toInt(), 2);
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("1"));
        QVERIFY(action("Print")->isEnabled()); // a stored document can be printed
        {
            ModalResponder answers; // anything the report asks is answered
            // The program directory is new for each test, so the report definition is copied from
            // the build directory before printing.
            QDir().mkpath(m_dir + "/Reports");
            QVERIFY(QFile::copy(TestEnv::buildAppDir() + "/Reports/TRX.rpt", m_dir + "/Reports/TRX.rpt"));
            action("Print")->trigger();
            QWidget *preview = nullptr;
            // The preview is a window of its own and is found by its title among the visible
            // top-level windows.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QLatin1String("Transaction Report"))
                    preview = w;
            QVERIFY2(preview, qPrintable(answers.texts().join(" | ")));
            // Deleted while the responder still exists, so nothing of the report stays open during
            // the following steps.
            delete preview;
        }
        // The window stays on the stored document: its one line, the empty row for the next, and
        // no pending changes.
        QCOMPARE(m_window->lineModel()->rowCount(), 2);
        QVERIFY(!m_window->document().isChanged());
        // Saving an unprocessed invoice reserves its units, here 3 cases of 6. The stock on hand
        // changes only with processing.
        QCOMPARE(scalar("SELECT Reserved FROM PRODUCTS WHERE Code = 100").toInt(), 18);
        // The last one: no further; a new one, and back again.
        QVERIFY(!action("Forward")->isEnabled());
        QVERIFY(!action("End")->isEnabled());
        action("New")->trigger();
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("(Autonumber)"));
        // The number is shown again because Back from a new document leads to the last stored one.
        action("Back")->trigger();
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>("cmbRecipient")->currentText(), QStringLiteral("Abbot Stores"));
    }

    // Processing an invoice takes units out of stock, while a credit note and a purchase order
    // bring units in, hence the signs. Before processing, an invoice holds its units in Reserved
    // and an order in OnOrder. A credit note holds none, which the empty column name stands for.
    void everyTypeGoesThroughItsLife_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("onHandMove");  // of product 100 when document 1 (2 cases of 6) is processed
        QTest::addColumn<QString>("holding"); // the column that holds unprocessed lines' units, if any
        QTest::newRow("invoice") << TrxType::Invoice << "Abbot Stores" << "NEXTINVOICE" << -12 << "Reserved";
        QTest::newRow("credit note") << TrxType::CreditNote << "Abel Traders" << "NEXTCREDIT" << 12 << "";
        QTest::newRow("purchase order") << TrxType::PurchaseOrder << "Supply Centre" << "NEXTORDER" << 12 << "OnOrder";
    }

    void everyTypeGoesThroughItsLife()
    {
        // Create, save, reopen, navigate, abandon and process, each checked
        // in the database.
        QFETCH(int, type);
        QFETCH(QString, recipient);
        QFETCH(QString, counter);
        QFETCH(int, onHandMove);
        QFETCH(QString, holding);
        auto number = [this] { return child<QLineEdit>("txtNumber")->text(); };
        auto stored = [](const QString &sql, int trxNumber, int trxType) {
            return scalar(sql, {trxNumber, trxType});
        };
        // Each document in this test has a single line, so the join gives one quantity.
        const QString quantityOf = QStringLiteral(
            "SELECT i.Quantity FROM TRXITEMS i INNER JOIN TRANSACTIONS t ON t.TrxID = i.TrxID "
            "WHERE t.TrxNumber = ? AND t.TrxType = ?");
        // The column name is part of the statement because it cannot be bound. With no holding
        // column the answer is 0, which lets the same checks run for credit notes.
        auto held = [&](int code) {
            return holding.isEmpty() ? 0
                                     : scalar(QStringLiteral("SELECT %1 FROM PRODUCTS WHERE Code = ?").arg(holding), {code})
                                           .toInt();
        };
        // Taken before anything is saved, so the later difference is the effect of processing
        // alone.
        const int onHand = scalar("SELECT OnHand FROM PRODUCTS WHERE Code = 100").toInt();

        open(type, 0);
        chooseRecipient(recipient);
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "2"));
        action("Save")->trigger();
        QCOMPARE(number(), QStringLiteral("1"));
        QCOMPARE(stored("SELECT TrxRecipient FROM TRANSACTIONS WHERE TrxNumber = ? AND TrxType = ?", 1, type).toInt(),
                 scalar("SELECT Code FROM RECIPIENTS WHERE Company = ?", {recipient}).toInt());
        QCOMPARE(stored(quantityOf, 1, type).toInt(), 2);
        // 2 cases of 6 pieces.
        QCOMPARE(held(100), holding.isEmpty() ? 0 : 12);

        action("New")->trigger();
        QCOMPARE(number(), QStringLiteral("(Autonumber)"));
        chooseRecipient(recipient);
        QVERIFY(typeCell(0, LineItemsModel::Code, "200"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "1"));
        action("Save")->trigger();
        QCOMPARE(number(), QStringLiteral("2"));
        // Documents 1 and 2 have been numbered, so the counter of this type stands at 3. It is
        // checked again at the end, because processing a stored document must not use up another
        // number.
        QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM SYSTEMINFO").arg(counter)).toInt(), 3);

        // Through the documents by number.
        action("Begin")->trigger();
        QCOMPARE(number(), QStringLiteral("1"));
        QCOMPARE(m_window->document().line(0).product.code, 100);
        action("Forward")->trigger();
        QCOMPARE(number(), QStringLiteral("2"));
        QVERIFY(!action("Forward")->isEnabled());
        // Back to document 1 first, so that End has somewhere to go.
        action("Back")->trigger();
        action("End")->trigger();
        QCOMPARE(number(), QStringLiteral("2"));
        action("Back")->trigger();
        QCOMPARE(number(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>("cmbRecipient")->currentText(), recipient);

        // An edit abandoned.
        QVERIFY(typeCell(0, LineItemsModel::Qty, "5"));
        // Refresh reads the document again and drops the typed 5 without asking. Both the table
        // and the document must show 2 afterwards.
        action("Refresh")->trigger();
        QCOMPARE(stored(quantityOf, 1, type).toInt(), 2);
        QCOMPARE(m_window->document().line(0).quantity, 2);

        // Processed once, then read-only.
        child<QCheckBox>("chkProcessed")->click();
        // This save stores the status and posts the stock together. The units move into OnHand or
        // out of it, and the amount held for document 1 drops back to 0.
        action("Save")->trigger();
        QCOMPARE(stored("SELECT TRXSTATUS FROM TRANSACTIONS WHERE TrxNumber = ? AND TrxType = ?", 1, type).toInt(), 1);
        QCOMPARE(scalar("SELECT OnHand FROM PRODUCTS WHERE Code = 100").toInt() - onHand, onHandMove);
        QCOMPARE(held(100), 0);
        QCOMPARE(held(200), holding.isEmpty() ? 0 : 12); // document 2 still holds its case
        QVERIFY(!m_window->document().isEditable());
        QVERIFY(!child<QCheckBox>("chkProcessed")->isEnabled());
        QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM SYSTEMINFO").arg(counter)).toInt(), 3);
    }

    // Five ways of leaving, each tried with a new document and with a stored one that was edited,
    // because a stored one has more that could be touched by mistake: its rows, its reservations
    // and its header.
    void abandoningStoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stored"); // a stored document edited, or a new one
        for (bool stored : {false, true}) {
            const char *what = stored ? "stored, " : "new, ";
            QTest::newRow(qPrintable(what + QString("Cancel"))) << "Cancel" << stored;
            QTest::newRow(qPrintable(what + QString("Refresh"))) << "Refresh" << stored;
            QTest::newRow(qPrintable(what + QString("close box"))) << "close" << stored;
            QTest::newRow(qPrintable(what + QString("Esc"))) << "Esc" << stored;
            QTest::newRow(qPrintable(what + QString("No to the question"))) << "No" << stored;
        }
    }

    // Compares the whole database before and after. A check of the transaction tables alone would
    // miss a changed reservation in PRODUCTS or a number counter that moved on.
    void abandoningStoresNothing()
    {
        QFETCH(QString, how);
        QFETCH(bool, stored);
        if (stored) {
            open(TrxType::Invoice, 0);
            chooseRecipient("Abbot Stores");
            QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
            QVERIFY(typeCell(0, LineItemsModel::Qty, "2"));
            QVERIFY(typeCell(1, LineItemsModel::Code, "200"));
            QVERIFY(typeCell(1, LineItemsModel::Qty, "1"));
            action("Save")->trigger();
            QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), 2);
        }
        // Taken after the first save, so that a stored document counts as the state to be kept.
        const QString before = databaseContent();
        if (stored) {
            // Every kind of edit: header, a line's product, quantity and
            // unit, a deleted line and a new one.
            chooseRecipient("Abel Traders");
            child<QLineEdit>("txtDiscount")->setText("5");
            QVERIFY(typeCell(0, LineItemsModel::Code, "200"));
            QVERIFY(typeCell(0, LineItemsModel::Qty, "7"));
            QVERIFY(m_window->lineModel()->toggleCase(0));
            QVERIFY(m_window->lineModel()->removeRows(1, 1));
            QVERIFY(typeCell(1, LineItemsModel::Code, "100"));
            QVERIFY(typeCell(1, LineItemsModel::Qty, "3"));
            QVERIFY(m_window->document().isChanged());
        } else {
            open(TrxType::Invoice, 0);
            chooseRecipient("Abel Traders");
            QVERIFY(typeCell(0, LineItemsModel::Code, "200"));
            QVERIFY(typeCell(0, LineItemsModel::Qty, "2"));
        }
        ModalResponder answers;
        // Used up by the two ways that ask, Esc and leaving through New. The other three raise no
        // question, which the empty list of texts confirms.
        answers.queueButton(QMessageBox::No);
        if (how == "close")
            m_window->close();
        else if (how == "Esc")
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else if (how == "No")
            action("New")->trigger();
        else
            action(qPrintable(how))->trigger();
        // Escape asks, as leaving by a command does; "No" discards.
        QCOMPARE(answers.texts(),
                 how == "No" || how == "Esc" ? QStringList{"Do you wish to save your changes?"} : QStringList{});
        // New and Refresh go on working in the same window, while the remaining ways close it.
        QCOMPARE(m_window->isVisible(), how == "No" || how == "Refresh");
        QCOMPARE(databaseContent(), before);
        if (!stored) {
            QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
            QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), 0);
            QCOMPARE(count("SELECT Reserved FROM PRODUCTS WHERE Code = 200"), 0);
            // A number is taken when a document is saved and not when it is opened, so an
            // abandoned invoice leaves no gap.
            QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO").toInt(), 1);
        }
    }

    // Four causes of a failed save: a clash of numbers, a quantity that cannot be posted, a row
    // the database refuses to update, and a lock held by another connection. Only the beginning of
    // each message is compared.
    void refusedSaveKeepsTheDocument_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // how the message begins
        QTest::newRow("number taken") << "number" << "There is already a stored invoice with the number 1";
        // 33 cases of 1000 are 33,000 pieces, just over the limit of 32,767 named in the message;
        // 32 cases would still fit.
        QTest::newRow("too many units to post")
            << "units" << "Line 1 (product 500): 33 cases of 1000 make more than 32,767 single items";
        QTest::newRow("product row refused") << "refused" << "Line 1 (product 100): the product's stock figures";
        QTest::newRow("database busy") << "busy" << "The changes were not stored: the database is busy, another program is writing to it.";
    }

    void refusedSaveKeepsTheDocument()
    {
        // A save the database or the postings refuse names the reason; the
        // window keeps every typed value, unprocessed and editable.
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP) VALUES (500, 'AA', 'Pallet', "
                     "1000, 1000)"));
        // The two stock faults use a credit note because it holds no units while unprocessed. Its
        // first save therefore passes, and the fault appears only when processing posts the units.
        // The other two faults already stop the first save of an invoice.
        const int type = fault == "number" || fault == "busy" ? TrxType::Invoice : TrxType::CreditNote;
        open(type, 0);
        chooseRecipient("Abbot Stores");
        QVERIFY(typeCell(0, LineItemsModel::Code, fault == "units" ? "500" : "100"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, fault == "units" ? "33" : "2"));
        QSqlDatabase other; // another program's connection, holding the write lock
        if (fault == "number") {
            // Inserted directly, so the counter in SYSTEMINFO still offers 1 although an invoice
            // with that number is now stored. The document's save then runs into it.
            QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (1, 1, 1)"));
        } else if (fault == "busy") {
            QSqlError error;
            // A separate connection behaves like a second program. It starts a write transaction
            // and leaves it open, which keeps the window's save from writing.
            other = DataSource::openPrivateConnection(m_dir, &error);
            QVERIFY2(other.isOpen(), qPrintable(error.text()));
            for (const QString &statement : mercanta::datasql::beginWrite())
                QVERIFY(mercanta::test::exec(other, statement));
        } else {
            action("Save")->trigger(); // stored unprocessed, then processed below
            QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), 1);
            // The trigger is added after the first save and reacts only to updates of OnHand for
            // product 100, so it hits the posting of stock and nothing earlier.
            if (fault == "refused") {
                QVERIFY(mercanta::test::addRefusingTrigger("refuse_100", "BEFORE UPDATE OF OnHand ON PRODUCTS",
                                                           "NEW.Code = 100", "stock figures locked"));
            }
            child<QCheckBox>("chkProcessed")->click();
        }
        // Taken once the fault is in place, so the comparison after the failed save sees only what
        // that save left behind.
        const QString before = databaseContent();
        ModalResponder answers;
        action("Save")->trigger();
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY2(answers.texts().value(0).startsWith(message), qPrintable(answers.texts().value(0)));
        QCOMPARE(databaseContent(), before);
        const TrxDocument &d = m_window->document();
        QVERIFY(d.isEditable());
        QVERIFY(d.isChanged());
        QCOMPARE(d.lineCount(), 1);
        QCOMPARE(d.line(0).quantity, fault == "units" ? 33 : 2);
        // The tick belongs to what the user entered and survives the refusal, but the document
        // itself stays unprocessed. In the number and busy cases the box was not ticked at all.
        QCOMPARE(child<QCheckBox>("chkProcessed")->isChecked(), fault != "number" && fault != "busy");
        QVERIFY(child<QCheckBox>("chkProcessed")->isEnabled());
        QVERIFY(m_window->isVisible());
        if (fault == "busy") {
            // Once the other program is done, the same document is stored.
            QVERIFY(mercanta::test::exec(other, "ROLLBACK"));
            // The name is kept because the handle is about to go. Qt wants the QSqlDatabase copies
            // released before removeDatabase, or it warns that the connection is still in use.
            const QString name = other.connectionName();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            action("Save")->trigger();
            // The refused save did not use up the number, so the invoice still becomes 1, and its
            // 2 cases of 6 reserve 12 pieces.
            QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("1"));
            QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), 1);
            QCOMPARE(count("SELECT Reserved FROM PRODUCTS WHERE Code = 100"), 12);
        }
    }

    // Another copy of the program saved the shown invoice meanwhile: the
    // save stores nothing, says so and offers to reload; No keeps what was typed.
    void staleSaveOffersReload_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("reload");
        QTest::newRow("save, reload") << "Save" << true;
        QTest::newRow("save, keep typing") << "Save" << false;
        QTest::newRow("leaving, keep typing") << "New" << false;
        QTest::newRow("leaving, reload") << "New" << true;
    }

    void staleSaveOffersReload()
    {
        QFETCH(QString, command);
        QFETCH(bool, reload);
        open(TrxType::Invoice, 0);
        chooseRecipient("Abbot Stores");
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "2"));
        QVERIFY(typeCell(1, LineItemsModel::Code, "200"));
        QVERIFY(typeCell(1, LineItemsModel::Qty, "3"));
        action("Save")->trigger();
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("1"));

        // The other copy changes the first line and saves.
        QSqlError error;
        // A private connection stands for the other copy of the program. Its document loads the
        // stored invoice, changes it and saves it independently of the window.
        QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &error);
        QVERIFY2(other.isOpen(), qPrintable(error.text()));
        {
            TrxDocument a;
            QCOMPARE(a.open(other, TrxType::Invoice, 1, Company), TrxDocument::OpenResult::Opened);
            a.setLineQuantity(0, 5);
            QVERIFY(a.save(other).saved);
        }
        // Taken after the other copy's save, so that change belongs to the state which must
        // survive.
        const QString before = databaseContent();

        QVERIFY(typeCell(1, LineItemsModel::Qty, "7"));
        ModalResponder answers;
        // Buttons are handed out in the order they were queued, so the Yes to saving comes before
        // the answer about reloading.
        if (command != "Save")
            answers.queueButton(QMessageBox::Yes); // "Do you wish to save your changes?"
        answers.queueButton(reload ? QMessageBox::Yes : QMessageBox::No);
        action(command.toLatin1().constData())->trigger();
        QCOMPARE(answers.count(), command == "Save" ? 1 : 2);
        const QString told = answers.texts().last();
        QVERIFY2(told.startsWith("Line 1 (product 100) of this invoice was changed meanwhile (by another copy of the "
                                 "program), so nothing was saved.\n\nDo you want to reload it?"),
                 qPrintable(told));
        QCOMPARE(answers.buttons().last(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(databaseContent(), before);
        QVERIFY(m_window->isVisible());
        const TrxDocument &d = m_window->document();
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("1"));
        QCOMPARE(d.lineCount(), 2);
        if (reload) {
            // The other copy's 5 replaces the 2 shown so far, and the typed 7 on the second line
            // falls back to the stored 3.
            QCOMPARE(d.line(0).quantity, 5);
            QCOMPARE(d.line(1).quantity, 3);
            QVERIFY(!d.isChanged());
            // The change made again now saves.
            QVERIFY(typeCell(1, LineItemsModel::Qty, "7"));
            // After reloading, the document matches the database again, so the same edit is stored
            // without a further question.
            action("Save")->trigger();
            QCOMPARE(answers.count(), command == "Save" ? 1 : 2);
            QCOMPARE(count("SELECT Quantity FROM TRXITEMS WHERE Code = 200"), 7);
            // The 7 cases of 12 hold 84 pieces. The first line holds the other copy's 5 cases of
            // 6, which is 30.
            QCOMPARE(count("SELECT Reserved FROM PRODUCTS WHERE Code = 200"), 7 * 12); // by the case
            QCOMPARE(count("SELECT Reserved FROM PRODUCTS WHERE Code = 100"), 30);
        } else {
            // Without reloading, the window keeps its own view: the old 2 on the first line, the
            // typed 7 on the second, still marked as changed.
            QCOMPARE(d.line(0).quantity, 2);
            QCOMPARE(d.line(1).quantity, 7);
            QVERIFY(d.isChanged());
        }
    }

    // An unknown name normally leads to the offer to add it when the box loses the focus. A window
    // that is closing loses the focus as well, and there the offer must not appear.
    void closingWithAnUnknownNameTypedAsksNothing()
    {
        open(TrxType::Invoice, 0);
        auto *box = child<QComboBox>("cmbRecipient");
        box->setFocus();
        QTest::keyClicks(box, "Nobody Known");
        ModalResponder answers;
        m_window->close();
        m_window.reset(); // the focus leaves the box as the widgets go
        // The box handles the loss of focus with a delay, so the event loop runs for a moment to
        // let a late question show itself.
        QTest::qWait(20);
        QCOMPARE(answers.texts(), QStringList{});
        // The three recipients from init, so no "Nobody Known" was added.
        QCOMPARE(count("SELECT COUNT(*) FROM RECIPIENTS"), 3);
    }

    void leavingWithoutRecipientAsksForIt_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("invoice, New") << TrxType::Invoice << "New" << "You need to enter a Customer.";
        QTest::newRow("order, Save") << TrxType::PurchaseOrder << "Save" << "You need to enter a Supplier.";
    }

    // The missing recipient is reported before any question about saving. Nothing is stored, the
    // typed line stays, and the focus moves to the box that has to be filled.
    void leavingWithoutRecipientAsksForIt()
    {
        QFETCH(int, type);
        QFETCH(QString, command);
        QFETCH(QString, message);
        open(type, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        ModalResponder answers;
        action(qPrintable(command))->trigger();
        QCOMPARE(answers.texts(), QStringList{message});
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        QCOMPARE(m_window->document().lineCount(), 1); // the typed line is kept
        QCOMPARE(m_window->focusWidget(), child<QComboBox>("cmbRecipient"));
    }

    // Walks through adding a customer from inside an open invoice. The customer is stored at once
    // and independently of the invoice, so it stays when the invoice is abandoned.
    void unknownRecipientIsAddedAtOnce()
    {
        open(TrxType::Invoice, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        ModalResponder answers;
        answers.queueButton(QMessageBox::Yes);
        // Serves as a flag as well as a clock: it is invalid until the handler starts it, and the
        // wait below uses that to see that the customer sheet really appeared.
        QElapsedTimer stored;
        // Called for windows that are not message boxes, so the handler first checks that it was
        // given the customer sheet.
        answers.setOtherHandler([&](QWidget *w) {
            auto *sheet = qobject_cast<frmClients *>(w);
            if (!sheet)
                return;
            QCOMPARE(sheet->findChild<QLineEdit *>("txtCompany")->text(), QStringLiteral("Zenith Ltd"));
            sheet->findChild<QComboBox *>("cmbCategory")->setCurrentIndex(0);
            QTest::keyClicks(sheet->findChild<QLineEdit *>("txtContact"), "Zed");
            stored.start();
            // The click is put off to the next turn of the event loop, so the handler returns
            // before the sheet closes. With the sheet as context object the call is dropped if the
            // sheet is gone by then.
            QTimer::singleShot(0, sheet, [sheet] { sheet->findChild<QPushButton *>("cmdOK")->click(); });
        });
        chooseRecipient("Zenith Ltd");
        // The question and the sheet appear after the focus change, possibly later than the short
        // wait in chooseRecipient, so this polls instead of checking once.
        QTRY_VERIFY2(stored.isValid(), qPrintable(answers.texts().join(" | ")));
        QVERIFY(stored.elapsed() < 1000);
        QCOMPARE(answers.texts().value(0), QStringLiteral("This Customer does not exist. Would you like to add details now?"));
        const int code = scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Zenith Ltd'").toInt();
        QVERIFY(code > 0);
        // Only OK was pressed in the sheet, and the new customer is already the document's
        // recipient without being picked from the list.
        QCOMPARE(m_window->document().header().recipient, code);
        QVERIFY(child<QComboBox>("cmbRecipient")->findText("Zenith Ltd") >= 0);
        // Committed: another connection sees it while the document is open.
        {
            QSqlError error;
            // A second connection sees only committed rows, so this fails if the customer is still
            // part of an open transaction of the window.
            QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &error);
            QVERIFY2(other.isOpen(), qPrintable(error.text()));
            QCOMPARE(mercanta::test::scalar(other, "SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Zenith Ltd'").toInt(), 1);
            const QString name = other.connectionName();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        QCOMPARE(m_window->document().lineCount(), 1);
        // The customer stays when the document is abandoned.
        action("Cancel")->trigger();
        QCOMPARE(count("SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Zenith Ltd'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
    }

    // The name typed into the box and the name finally stored differ here. Looking the recipient
    // up again by the typed "Zenith Ltd" would find nothing, so the document has to take the
    // stored row.
    void addedRecipientIsChosenUnderItsStoredName()
    {
        // The name is corrected in the sheet before OK: the recipient as
        // stored is the document's, and leaving asks only whether to save.
        open(TrxType::Invoice, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        ModalResponder answers;
        answers.queueButton(QMessageBox::Yes); // add details now
        answers.setOtherHandler([&](QWidget *w) {
            auto *sheet = qobject_cast<frmClients *>(w);
            if (!sheet)
                return;
            sheet->findChild<QComboBox *>("cmbCategory")->setCurrentIndex(0);
            QTest::keyClicks(sheet->findChild<QLineEdit *>("txtContact"), "Zed");
            auto *company = sheet->findChild<QLineEdit *>("txtCompany");
            company->setFocus();
            // Selecting the whole text lets the typed name replace the one the sheet was opened
            // with.
            company->selectAll();
            QTest::keyClicks(company, "Zenith Limited");
            QTimer::singleShot(0, sheet, [sheet] { sheet->findChild<QPushButton *>("cmdOK")->click(); });
        });
        chooseRecipient("Zenith Ltd");
        QTRY_VERIFY(scalar("SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Zenith Limited'").toInt() == 1);
        const int code = scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Zenith Limited'").toInt();
        // Waited for separately, because the row appears in the table before the sheet closes and
        // the window takes over its code.
        QTRY_COMPARE(m_window->document().header().recipient, code);
        QCOMPARE(child<QComboBox>("cmbRecipient")->currentText(), QStringLiteral("Zenith Limited"));
        // Queued only now, after the first Yes was used for adding the details, so it answers the
        // question raised by New.
        answers.queueButton(QMessageBox::Yes); // save the changes
        action("New")->trigger();
        QVERIFY2(!answers.texts().contains("You need to enter a Customer."), qPrintable(answers.texts().join(" | ")));
        QCOMPARE(answers.texts().last(), QStringLiteral("Do you wish to save your changes?"));
        QCOMPARE(scalar("SELECT TrxRecipient FROM TRANSACTIONS").toInt(), code);
    }

    // In contrast to the customer tests, the category is not set by the handler but read from the
    // sheet as it opens. With a customer category the new company would be missing from the list
    // of this order.
    void unknownSupplierIsAddedAsSupplier()
    {
        // The sheet starts in the supply centres' category, so the new
        // supplier is in the order's list and chosen for it.
        open(TrxType::PurchaseOrder, 0);
        ModalResponder answers;
        answers.queueButton(QMessageBox::Yes);
        QString category;
        answers.setOtherHandler([&](QWidget *w) {
            auto *sheet = qobject_cast<frmClients *>(w);
            if (!sheet)
                return;
            category = sheet->findChild<QComboBox *>("cmbCategory")->currentData().toString();
            QTest::keyClicks(sheet->findChild<QLineEdit *>("txtContact"), "Nell");
            QTimer::singleShot(0, sheet, [sheet] { sheet->findChild<QPushButton *>("cmdOK")->click(); });
        });
        chooseRecipient("Northern Supplies");
        QTRY_COMPARE(category, QStringLiteral("SA"));
        QCOMPARE(answers.texts().value(0), QStringLiteral("This Supplier does not exist. Would you like to add details now?"));
        const int code = scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Northern Supplies' AND Category = 'SA'").toInt();
        QVERIFY(code > 0);
        QCOMPARE(m_window->document().header().recipient, code);
        QVERIFY(child<QComboBox>("cmbRecipient")->findText("Northern Supplies") >= 0);
    }

    void remarkIsSelectedWhenEntered()
    {
        open(TrxType::Invoice, 0);
        auto *remark = child<QLineEdit>("txtComment");
        QCOMPARE(remark->placeholderText(), QStringLiteral("<Enter remarks here.>"));
        QTest::keyClicks(remark, "Deliver Friday");
        // The focus has to leave the remark first, so that the click counts as entering it.
        child<QLineEdit>("txtReference")->setFocus();
        QTest::mouseClick(remark, Qt::LeftButton, {}, QPoint(5, remark->height() / 2));
        // A plain click would set the cursor into the text and leave nothing selected, so the
        // selection is awaited after the click.
        QTRY_COMPARE(remark->selectedText(), QStringLiteral("Deliver Friday"));
        QCOMPARE(m_window->document().header().remark, QStringLiteral("Deliver Friday"));
    }

    void calendarPicksTheDate()
    {
        open(TrxType::Invoice, 0);
        auto *cal = child<QCalendarWidget>("calDate");
        QVERIFY(!cal->isVisible());
        child<QToolButton>("cmdDate")->click();
        QVERIFY(cal->isVisible());
        const QDate day(2026, 3, 17);
        cal->setSelectedDate(day);
        // setSelectedDate does not send clicked, so the signal that a mouse click on a day would
        // cause is sent by hand.
        emit cal->clicked(day);
        QVERIFY(!cal->isVisible());
        QCOMPARE(child<QLineEdit>("txtDate")->text(), QLocale().toString(day, QLocale::LongFormat));
        QCOMPARE(m_window->document().header().date, day);
        // Picking a date alone makes the document worth saving, even without any lines.
        QVERIFY(m_window->document().headerChanged());
    }

    // Uses the cell editor itself. After "20" the list has been narrowed to one product, yet the
    // line is added only when Enter confirms the full code.
    void typingACodeAndEnterAddsTheLine()
    {
        open(TrxType::Invoice, 0);
        auto *grid = child<QTableView>("dbgLineItems");
        auto *editor = editFirstCodeCell();
        QVERIFY(editor);
        QTest::keyClicks(editor, "20");
        QCOMPARE(editor->searchModel()->rowCount(), 1); // the drop-down lists product 200
        QTest::keyClicks(editor, "0");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(m_window->document().lineCount(), 1);
        QCOMPARE(m_window->document().line(0).product.code, 200);
        QCOMPARE(m_window->lineModel()->rowCount(), 2);
        // Ctrl+S asks for the customer first; the line stays.
        ModalResponder answers;
        // Sent to the grid to show that the shortcut also works while the lines have the focus.
        QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(answers.texts(), QStringList{"You need to enter a Customer."});
        QCOMPARE(m_window->document().lineCount(), 1);
    }

    void theOpenListTakesEnterAndShowsItsRows_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("Enter") << false;
        QTest::newRow("click") << true;
    }
    // An open completer popup takes the keys itself, so Enter arrives at the list and not at the
    // cell's editor. Both ways of picking must still add the line and close the editor.
    void theOpenListTakesEnterAndShowsItsRows()
    {
        QFETCH(bool, byMouse);
        // Together with product 200 these give three matches for "20", enough to notice a list
        // that is too low.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (201, 'AA', 'Cream'), "
                     "(202, 'AA', 'Soap')"));
        open(TrxType::Invoice, 0);
        auto *grid = child<QTableView>("dbgLineItems");
        auto *editor = editFirstCodeCell();
        QVERIFY(editor);
        QTest::keyClicks(editor, "20");
        auto *list = qobject_cast<QTreeView *>(editor->productCompleter()->popup());
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        // Every row listed fits below the column headings.
        QCOMPARE(editor->searchModel()->rowCount(), 3);
        const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
        QVERIFY(rowHeight > 0);
        // The viewport does not include the column headings, so three full rows must fit into it.
        // The height is awaited because the popup may still be laid out after it becomes visible.
        QTRY_VERIFY2(list->viewport()->height() >= 3 * rowHeight, qPrintable(QString::number(list->viewport()->height())));
        // With the list open the keys reach the list, not the editor: Enter
        // (or a click) on a listed product adds the line at once.
        const QModelIndex second = list->model()->index(2, 0);
        // Row 2 counted from 0 is the third match, product 202, so picking just the first entry
        // would not pass.
        list->setCurrentIndex(second);
        if (byMouse)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        else
            QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(m_window->document().lineCount(), 1);
        QCOMPARE(m_window->document().line(0).product.code, 202);
        // An editor left open would write its text into the cell again later.
        QTRY_VERIFY(!grid->findChild<ProductCodeEdit *>());
    }

    // NoButton means that no answer is queued, either because nothing is asked or because the
    // message about the missing customer needs no choice.
    void escapeAsksBeforeLosingTheDocument_data()
    {
        QTest::addColumn<bool>("typed");       // a line typed, so the document is changed
        QTest::addColumn<bool>("recipient");   // a customer chosen
        QTest::addColumn<int>("answer");       // to "Do you wish to save your changes?"
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("storedLines");
        QTest::newRow("nothing typed closes") << false << false << int(QMessageBox::NoButton) << true << 0;
        QTest::newRow("Cancel keeps the document") << true << true << int(QMessageBox::Cancel) << false << 0;
        QTest::newRow("Yes saves, then closes") << true << true << int(QMessageBox::Yes) << true << 1;
        QTest::newRow("without a customer asks for one first") << true << false << int(QMessageBox::NoButton) << false << 0;
    }
    // Escape closes an unchanged window at once. With changes it asks first, and the window stays
    // open on Cancel or while a customer is missing.
    void escapeAsksBeforeLosingTheDocument()
    {
        QFETCH(bool, typed);
        QFETCH(bool, recipient);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, storedLines);
        open(TrxType::Invoice, 0);
        if (recipient)
            chooseRecipient("Abbot Stores");
        if (typed) {
            QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
            QVERIFY(typeCell(0, LineItemsModel::Qty, "2"));
        }
        ModalResponder answers;
        if (answer != int(QMessageBox::NoButton))
            answers.queueButton(QMessageBox::StandardButton(answer));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(m_window->isVisible(), !closed);
        QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), storedLines);
        // Both cases that stay open have one typed line, so a count of 1 shows that it was kept.
        if (!closed)
            QCOMPARE(m_window->document().lineCount(), 1); // nothing typed is lost
        if (typed && !recipient) // and asks nothing more
            QCOMPARE(answers.texts(), QStringList{"You need to enter a Customer."});
    }

    void keyboardReachesTheFieldsInReadingOrder()
    {
        // A new document starts in the recipient box, Tab then follows the header.
        open(TrxType::Invoice, 0);
        QCOMPARE(QApplication::focusWidget(), child<QComboBox>("cmbRecipient"));
        QStringList reached;
        for (int i = 0; i < 5; ++i) {
            // Each Tab goes to the widget that has the focus at that moment, so the test follows
            // the real chain and does not assume it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(reached, QStringList({"txtReference", "txtComment", "txtDiscount", "cmdDetails", "dbgLineItems"}));

        // With a customer chosen and saved, the lines have the keys.
        auto *grid = child<QTableView>("dbgLineItems");
        chooseRecipient("Abbot Stores");
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        action("Save")->trigger();
        QCOMPARE(QApplication::focusWidget(), grid);

        // F4 in the code cell opens the product list without typing first.
        grid->setCurrentIndex(m_window->lineModel()->index(1, LineItemsModel::Code));
        // Row 1 is the empty row below the saved line. F4 has to open the editor and its list in
        // one step, although no prefix has been typed.
        QTest::keyClick(grid, Qt::Key_F4);
        auto *editor = grid->findChild<ProductCodeEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->productCompleter()->popup()->isVisible());
    }

    void codeEnterQuantityEnterIsTheFastPath_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::newRow("code typed, Enter") << false;
        QTest::newRow("picked in the drop-down") << true;
    }
    // A clerk types code, Enter, quantity, Enter and then the next code, without touching the
    // mouse. Each Enter has to close its editor and place the cursor before the next key arrives.
    void codeEnterQuantityEnterIsTheFastPath()
    {
        // 403 then 3: the 3 is the quantity, not the start of product 310.
        QFETCH(bool, fromList);
        // Product 310 begins with the digit that is typed as the quantity. If the cursor stayed in
        // a code cell, the 3 would start a product search.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot) VALUES (403, 'AA', 'Cream', 6), "
                     "(310, 'AA', 'Soap', 6)"));
        open(TrxType::Invoice, 0);
        auto *grid = child<QTableView>("dbgLineItems");
        auto *editor = editFirstCodeCell();
        QVERIFY(editor);
        QTest::keyClicks(editor, "403");
        if (fromList) {
            auto *list = editor->productCompleter()->popup();
            QTRY_VERIFY(list->isVisible());
            list->setCurrentIndex(list->model()->index(0, 0));
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QTRY_COMPARE(m_window->document().lineCount(), 1);
        // The editor must be gone before the next key, or the 3 would still go into the code.
        QTRY_VERIFY(!grid->findChild<ProductCodeEdit *>());
        QCOMPARE(grid->currentIndex(), m_window->lineModel()->index(0, LineItemsModel::Qty));
        QTest::keyClicks(grid, "3");
        // The key sent to the grid opened the quantity editor and was kept as its first character
        // instead of being lost.
        auto *qty = grid->findChild<QLineEdit *>("txtQty");
        QVERIFY(qty);
        QCOMPARE(qty->text(), QStringLiteral("3"));
        QTest::keyClick(qty, Qt::Key_Return);
        QTRY_COMPARE(m_window->document().line(0).quantity, 3);
        QCOMPARE(m_window->document().line(0).product.code, 403);
        // Then the next line's code.
        QTRY_VERIFY(!grid->findChild<QLineEdit *>("txtQty"));
        QCOMPARE(grid->currentIndex(), m_window->lineModel()->index(1, LineItemsModel::Code));
        QTest::keyClicks(grid, "3"); // the first key opens the cell, the others go to it
        auto *next = grid->findChild<ProductCodeEdit *>();
        QVERIFY(next);
        // With the 3 that opened the cell this makes 310, so none of the three digits was dropped.
        QTest::keyClicks(next, "10");
        QCOMPARE(next->text(), QStringLiteral("310"));
        QTest::keyClick(next, Qt::Key_Return);
        QTRY_COMPARE(m_window->document().lineCount(), 2);
        QCOMPARE(m_window->document().line(1).product.code, 310);
        QTRY_COMPARE(grid->currentIndex(), m_window->lineModel()->index(1, LineItemsModel::Qty));
    }

    // A code leads on to the quantity and a quantity to the code of the next row. Price and
    // discount stay, and so does the empty row, where no code has been accepted yet.
    void enterMovesOnOnlyFromTakenCodesAndQuantities_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("nextRow"); // -1: the cursor stays
        QTest::addColumn<int>("nextColumn");
        QTest::newRow("code to quantity") << 0 << int(LineItemsModel::Code) << 0 << int(LineItemsModel::Qty);
        QTest::newRow("quantity to the new line") << 0 << int(LineItemsModel::Qty) << 1 << int(LineItemsModel::Code);
        QTest::newRow("price stays") << 0 << int(LineItemsModel::Price) << -1 << 0;
        QTest::newRow("discount stays") << 0 << int(LineItemsModel::Disc) << -1 << 0;
        QTest::newRow("new line's code stays") << 1 << int(LineItemsModel::Code) << -1 << 0;
    }
    // Tests the rule in the model alone, with a small catalogue given as a function, so no grid or
    // editor takes part.
    void enterMovesOnOnlyFromTakenCodesAndQuantities()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, nextRow);
        QFETCH(int, nextColumn);
        // The catalogue is whatever the model is given: no database behind it.
        ProductFacts lotion;
        lotion.code = 100;
        lotion.caseLot = 6;
        // The function reports whether a code exists and fills in the product only when it does.
        // It uses lotion by reference, which works because lotion is declared first and outlives
        // the model.
        LineItemsModel model([&](int code, ProductFacts *p, QString *) {
            if (code != 100)
                return trxsql::ReadStatus::Missing;
            *p = lotion;
            return trxsql::ReadStatus::Found;
        });
        TrxDocument doc;
        QCOMPARE(doc.open(DataSource::main(), TrxType::Invoice, 0, Company), TrxDocument::OpenResult::Opened);
        model.setDocument(&doc);
        QVERIFY(model.setData(model.index(0, LineItemsModel::Code), "100"));
        // 200 is in the database, but not in the catalogue the model was given.
        QStringList said;
        connect(&model, &LineItemsModel::refused, this, [&](const QString &m) { said << m; });
        // Shows that the model asks the given catalogue and does not look into the database. The
        // refused code adds no line, so row 1 stays the empty row.
        QVERIFY(!model.setData(model.index(1, LineItemsModel::Code), "200"));
        QCOMPARE(said, QStringList{"The product code you entered could not be found. Please check."});
        QCOMPARE(model.rowCount(), 2);
        // An invalid index means that the cursor stays where it is; a negative nextRow in the data
        // stands for that.
        const QModelIndex next = model.cellAfterEnter(model.index(row, column));
        if (nextRow < 0)
            QVERIFY(!next.isValid());
        else
            QCOMPARE(next, model.index(nextRow, nextColumn));
    }

    // Prices come back with four decimals in the edit role, so "1.5" is stored as "1.5000".
    void keysTypedRightAfterAClickEditTheCell_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("quantity 25") << int(LineItemsModel::Qty) << "25" << "25";
        QTest::newRow("price 1.5") << int(LineItemsModel::Price) << "1.5" << "1.5000";
        QTest::newRow("price 99999") << int(LineItemsModel::Price) << "99999" << "99999.0000";
    }
    // A click into a cell that is already current may open its editor with a delay of about the
    // double click time. Keys typed during that delay open the editor themselves, and its late
    // opening must not wipe or select what has been typed.
    void keysTypedRightAfterAClickEditTheCell()
    {
        // A click into the current cell, then typing at once: every key counts.
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        open(TrxType::Invoice, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "1"));
        auto *grid = child<QTableView>("dbgLineItems");
        grid->setFocus();
        const QModelIndex cell = m_window->lineModel()->index(0, column);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(grid->currentIndex(), cell);
        // Waits longer than the double click interval, so the next click counts as a second single
        // click.
        QTest::qWait(QApplication::doubleClickInterval() + 50); // no double click
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        // Each key to the widget with the focus, as the keyboard sends it.
        for (const QChar c : typed)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
        QVERIFY(editor);
        QCOMPARE(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(m_window->lineModel()->index(0, column).data(Qt::EditRole).toString(), stored);
        // Nothing opens later over what was typed.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!grid->indexWidget(cell));
    }

    // The case box decides both the unit and the price of a line, so a stray key must not switch
    // it. A click switches it back and forth, and each time the matching price is put in again: 20
    // for a piece, 120 for a case.
    void caseBoxChangesByTheMouseOnly()
    {
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, SRP) VALUES (300, 'AA', 'Sponge', "
                     "1, 5, 5)"));
        open(TrxType::Invoice, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "100")); // cases of 6
        QVERIFY(typeCell(1, LineItemsModel::Code, "300")); // cases of 1
        auto *grid = child<QTableView>("dbgLineItems");
        // Clicks the middle of the cell through the viewport, since that is the widget which
        // receives the mouse in an item view.
        auto click = [&](int row) {
            const QModelIndex box = m_window->lineModel()->index(row, LineItemsModel::CaseQty);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(box).center());
        };
        const TrxDocument &d = m_window->document();
        click(0);
        QVERIFY(!d.line(0).caseQty);
        QCOMPARE(d.line(0).price, *Money::parse("20")); // the single retail price
        click(0);
        QVERIFY(d.line(0).caseQty);
        QCOMPARE(d.line(0).price, *Money::parse("120"));
        // Keys never change it.
        grid->setFocus();
        grid->setCurrentIndex(m_window->lineModel()->index(0, LineItemsModel::CaseQty));
        // Space is the key that item views commonly use to switch a check box, so it is tried as
        // well as a letter.
        QTest::keyClick(grid, Qt::Key_Space);
        QTest::keyClick(grid, Qt::Key_X);
        QVERIFY(d.line(0).caseQty);
        // A case of one stays a case.
        click(1);
        QVERIFY(d.line(1).caseQty);
    }

    // Saving with an open cell first hands the cell's text to the model. When the model refuses it
    // the save has to stop, or the document would be stored with the old price while the user
    // believes the new one was taken.
    void refusedCellStopsTheSave()
    {
        open(TrxType::Invoice, 0);
        chooseRecipient("Abbot Stores");
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "1"));
        auto *grid = child<QTableView>("dbgLineItems");
        const QModelIndex price = m_window->lineModel()->index(0, LineItemsModel::Price);
        grid->setFocus();
        grid->setCurrentIndex(price);
        grid->edit(price);
        auto *editor = grid->findChild<QLineEdit *>("txtPrice");
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Backspace); // the selected price goes
        QTest::keyClicks(editor, ".");
        // The editor lets a lone point through, since it can be the start of ".5". The refusal
        // comes later, from the model.
        QCOMPARE(editor->text(), QStringLiteral("."));
        ModalResponder answers;
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(answers.texts(), QStringList{"The price must be a number, such as 12.50."});
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        QCOMPARE(m_window->document().line(0).price, *Money::parse("120"));
        // Corrected, it is stored.
        action("Save")->trigger();
        // The line kept its price of 120 after the refusal, so it holds a valid value and the
        // second save goes through.
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 1);
    }

    void deleteKeyRemovesTheLine()
    {
        open(TrxType::Invoice, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(1, LineItemsModel::Code, "200"));
        QVERIFY(typeCell(1, LineItemsModel::Qty, "1"));
        auto *grid = child<QTableView>("dbgLineItems");
        grid->setFocus();
        // The current cell is in the description, which shows that Delete removes the line from a
        // column that is not meant for typing too.
        grid->setCurrentIndex(m_window->lineModel()->index(0, LineItemsModel::Description));
        ModalResponder answers;
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(answers.texts(), QStringList{}); // one line goes without a question
        QCOMPARE(m_window->document().lineCount(), 1);
        QCOMPARE(m_window->document().line(0).product.code, 200);
        // Only the one case of product 200 at 96 is left. Product 100 had no quantity typed, so
        // the line that stays has to be the second one.
        QCOMPARE(panel("TotalAmount"), QStringLiteral("96.00")); // the totals follow at once
    }

    void deletingSeveralLinesAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("No keeps them") << int(QMessageBox::No) << 2;
        QTest::newRow("Yes deletes them") << int(QMessageBox::Yes) << 0;
    }
    // Ctrl+A also reaches the empty row, but the question counts just the two real lines. After
    // Yes the empty row remains, hence linesLeft + 1 rows.
    void deletingSeveralLinesAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, linesLeft);
        open(TrxType::Invoice, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(1, LineItemsModel::Code, "200"));
        auto *grid = child<QTableView>("dbgLineItems");
        grid->setFocus();
        grid->setCurrentIndex(m_window->lineModel()->index(0, LineItemsModel::Code));
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        ModalResponder answers;
        answers.queueButton(QMessageBox::StandardButton(answer));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(answers.texts(), QStringList{"Do you wish to delete the 2 selected lines?"});
        QCOMPARE(answers.buttons().value(0), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m_window->document().lineCount(), linesLeft);
        QCOMPARE(m_window->lineModel()->rowCount(), linesLeft + 1);
    }

    // Numbers above 100 are cut to 100 and an emptied box becomes 0. The corrected 100 is
    // selected, so the next key replaces it and is not added to it.
    void discountBoxKeepsToItsRange()
    {
        open(TrxType::Invoice, 0);
        auto *box = child<QLineEdit>("txtDiscount");
        box->setText("250");
        QCOMPARE(box->text(), QStringLiteral("100"));
        QCOMPARE(box->selectedText(), QStringLiteral("100"));
        box->setText("");
        QCOMPARE(box->text(), QStringLiteral("0"));
        box->setText(".");
        QCOMPARE(m_window->document().header().discount, Decimal4());
        // A lone point counts as 0, as the total shows.
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "1"));
        // Sets a real discount first, so the lone point after it has to bring the total from 114
        // back to 120. A point that merely left the old value alone would keep 114.
        box->setText("5");
        QCOMPARE(panel("TotalAmount"), QStringLiteral("114.00"));
        box->setText(".");
        QCOMPARE(m_window->document().header().discount, Decimal4());
        QCOMPARE(panel("TotalAmount"), QStringLiteral("120.00"));
        box->setText(".5");
        // Half a percent of 120 is 0.60, so 119.40 remains.
        QCOMPARE(panel("TotalAmount"), QStringLiteral("119.40"));
    }

    // Processing posts the stock, so a later change to the document would no longer match what was
    // posted. Header fields are disabled, while the grid stays enabled so that its lines can still
    // be read.
    void processedDocumentIsReadOnly()
    {
        open(TrxType::Invoice, 0);
        chooseRecipient("Abbot Stores");
        QVERIFY(typeCell(0, LineItemsModel::Code, "100"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "1"));
        child<QCheckBox>("chkProcessed")->click();
        action("Save")->trigger();
        QCOMPARE(scalar("SELECT TRXSTATUS FROM TRANSACTIONS").toInt(), 1);
        // One case of 6 taken from the 100 on hand.
        QCOMPARE(scalar("SELECT OnHand FROM PRODUCTS WHERE Code = 100").toInt(), 94);
        QVERIFY(child<QCheckBox>("chkProcessed")->isChecked());
        for (const char *name : {"chkProcessed", "cmbRecipient", "txtReference", "txtDiscount", "txtComment", "cmdDate"})
            QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
        // The lines can be read and scrolled, not changed.
        LineItemsModel *lines = m_window->lineModel();
        QCOMPARE(lines->rowCount(), 1); // no row for a new line
        QVERIFY(child<QTableView>("dbgLineItems")->isEnabled());
        QCOMPARE(child<QTableView>("dbgLineItems")->editTriggers(), QAbstractItemView::NoEditTriggers);
        for (int c = 0; c < LineItemsModel::ColumnCount; ++c)
            QVERIFY(!(lines->flags(lines->index(0, c)) & Qt::ItemIsEditable));
        // The model refuses changes itself, so a call that does not come through the grid cannot
        // alter the lines either.
        QVERIFY(!lines->setData(lines->index(0, LineItemsModel::Qty), "5"));
        QVERIFY(!lines->toggleCase(0));
        QVERIFY(!lines->removeRows(0, 1));
        action("Save")->trigger(); // nothing to store, no second posting
        QCOMPARE(scalar("SELECT OnHand FROM PRODUCTS WHERE Code = 100").toInt(), 94);
    }

    // The warning belongs to the current line and compares its pieces with the stock. One case of
    // product 200 is 12 pieces against 5 and warns, while a single piece does not.
    void stockWarningOnInvoices()
    {
        open(TrxType::Invoice, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "200")); // 5 on hand, 12 a case
        QVERIFY(typeCell(0, LineItemsModel::Qty, "1"));
        QCOMPARE(panel("Placeholder"), QStringLiteral("Warning! There is insufficient stock of this item."));
        QVERIFY(m_window->lineModel()->toggleCase(0));
        QCOMPARE(panel("Placeholder"), QString());
        // Moving between a short line and a covered one shows and clears it.
        QVERIFY(typeCell(1, LineItemsModel::Code, "200"));
        QVERIFY(typeCell(1, LineItemsModel::Qty, "2")); // 24 items
        auto *grid = child<QTableView>("dbgLineItems");
        grid->setCurrentIndex(m_window->lineModel()->index(0, LineItemsModel::Qty));
        QCOMPARE(panel("Placeholder"), QString());
        grid->setCurrentIndex(m_window->lineModel()->index(1, LineItemsModel::Qty));
        QCOMPARE(panel("Placeholder"), QStringLiteral("Warning! There is insufficient stock of this item."));
        grid->setCurrentIndex(m_window->lineModel()->index(0, LineItemsModel::Code));
        QCOMPARE(panel("Placeholder"), QString());
        // A credit note brings goods back, so even 9 cases raise no warning.
        open(TrxType::CreditNote, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "200"));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "9"));
        QCOMPARE(panel("Placeholder"), QString());
    }

    // The warning compares with the stock still free: another saved invoice
    // holds its units, an order on the way adds to them, and an invoice's
    // own stored lines are not counted against it.
    void stockWarningCountsWhatOtherInvoicesHold()
    {
        const QString warning = QStringLiteral("Warning! There is insufficient stock of this item.");
        open(TrxType::Invoice, 0); // first invoice: 4 of the 5 on hand
        chooseRecipient("Abbot Stores");
        QVERIFY(typeCell(0, LineItemsModel::Code, "200"));
        QVERIFY(m_window->lineModel()->toggleCase(0));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "4"));
        QCOMPARE(panel("Placeholder"), QString());
        action("Save")->trigger();
        // Four single pieces are reserved, which leaves 5 - 4 = 1 free for other invoices.
        QCOMPARE(scalar("SELECT Reserved FROM PRODUCTS WHERE Code = 200").toInt(), 4);

        open(TrxType::Invoice, 0); // a second one cannot promise 2 more
        QVERIFY(typeCell(0, LineItemsModel::Code, "200"));
        QVERIFY(m_window->lineModel()->toggleCase(0));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "1"));
        QCOMPARE(panel("Placeholder"), QString());
        QVERIFY(typeCell(0, LineItemsModel::Qty, "2"));
        QCOMPARE(panel("Placeholder"), warning);
        // Stock on order covers it.
        QVERIFY(exec("UPDATE PRODUCTS SET OnOrder = 1 WHERE Code = 200"));
        open(TrxType::Invoice, 0);
        QVERIFY(typeCell(0, LineItemsModel::Code, "200"));
        QVERIFY(m_window->lineModel()->toggleCase(0));
        QVERIFY(typeCell(0, LineItemsModel::Qty, "2"));
        QCOMPARE(panel("Placeholder"), QString());
        QVERIFY(exec("UPDATE PRODUCTS SET OnOrder = 0 WHERE Code = 200"));

        open(TrxType::Invoice, 1); // the first again: its own 4 are no other's promise
        QCOMPARE(m_window->document().lineCount(), 1);
        // The invoice's own 4 reserved pieces are added back, so the 5 on hand are free to it: 5
        // fits and 6 does not.
        QVERIFY(typeCell(0, LineItemsModel::Qty, "5"));
        QCOMPARE(panel("Placeholder"), QString());
        QVERIFY(typeCell(0, LineItemsModel::Qty, "6"));
        QCOMPARE(panel("Placeholder"), warning);
    }

    // The button in the window and the Info action on the toolbar switch the same state, so each
    // has to follow the other. Both columns start hidden.
    void detailsShowPointsAndBusinessValue()
    {
        open(TrxType::Invoice, 0);
        auto *grid = child<QTableView>("dbgLineItems");
        QVERIFY(grid->isColumnHidden(LineItemsModel::Points));
        child<QPushButton>("cmdDetails")->click();
        QCOMPARE(child<QPushButton>("cmdDetails")->text(), QStringLiteral("<< Hide"));
        QVERIFY(!grid->isColumnHidden(LineItemsModel::Points));
        QVERIFY(!grid->isColumnHidden(LineItemsModel::BusValue));
        QVERIFY(action("Info")->isChecked());
        action("New")->trigger(); // kept across reloads
        QVERIFY(!grid->isColumnHidden(LineItemsModel::Points));
        action("Info")->trigger();
        QVERIFY(grid->isColumnHidden(LineItemsModel::BusValue));
        // Enter in a field is not a click on the details button.
        child<QLineEdit>("txtReference")->setFocus();
        // In a dialog Return can press a push button that counts as the default. Here it must
        // neither switch the columns nor close the window.
        QTest::keyClick(child<QLineEdit>("txtReference"), Qt::Key_Return);
        QVERIFY(grid->isColumnHidden(LineItemsModel::BusValue));
        QVERIFY(m_window->isVisible());
    }

    // Each command is one action, shown by the toolbar in its groups and
    // reached by its shortcut.
    void toolbarCommandsAndShortcuts()
    {
        open(TrxType::Invoice, 0);
        // One entry describes a toolbar button completely: its caption, which is also the object
        // name, the command behind it, the tooltip and the shortcut, which may be empty.
        struct Expected {
            const char *name; // nullptr: a separator
            TrxCommand command;
            const char *tip;
            QKeySequence shortcut;
        };
        using C = TrxCommand;
        // An empty optional marks a separator, so the table below reads in the same order as the
        // toolbar.
        const std::optional<Expected> separator;
        const std::optional<Expected> expected[] = {
            separator,
            Expected{"Wizard", C::Wizard, "Wizard", {}},
            Expected{"New", C::New, "New", QKeySequence::New},
            Expected{"Save", C::Save, "Save", QKeySequence::Save},
            Expected{"Cancel", C::Cancel, "Cancel", {}},
            separator,
            Expected{"Print", C::Print, "Print", {}},
            Expected{"Search", C::Search, "Search", {}},
            Expected{"Credit...", C::Credit, "Credit this invoice: a new credit note with its lines", {}},
            separator,
            Expected{"Begin", C::Begin, "First Transaction", {}},
            Expected{"Back", C::Back, "Previous Transaction", {}},
            Expected{"Forward", C::Forward, "Next Transaction", {}},
            Expected{"End", C::End, "Last Transaction", {}},
            separator,
            Expected{"Refresh", C::Refresh, "Refresh", QKeySequence(Qt::Key_F5)},
            separator,
            Expected{"Info", C::Info, "Information", {}},
        };
        auto *bar = child<QToolBar>("tlbTransaction");
        const QList<QAction *> shown = bar->actions();
        // The toolbar holds one more entry than the table, the date box at its end, which the loop
        // does not visit.
        QCOMPARE(shown.size(), qsizetype(std::size(expected)) + 1); // and the date box
        std::size_t commands = 0;
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            QAction *a = shown.at(qsizetype(i));
            if (!expected[i]) {
                QVERIFY2(a->isSeparator(), qPrintable(QString::number(i)));
                continue;
            }
            const Expected &e = *expected[i];
            ++commands;
            QCOMPARE(a->objectName(), QString::fromLatin1(e.name));
            // The action found by command and the one found by name must be the same object as the
            // one on the toolbar; a copy could be enabled or disabled separately.
            QCOMPARE(a, m_window->action(e.command));
            QCOMPARE(a, action(e.name));
            QCOMPARE(a->text(), QString::fromLatin1(e.name));
            QCOMPARE(a->toolTip(), QString::fromLatin1(e.tip));
            QCOMPARE(a->shortcut(), e.shortcut);
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
            QVERIFY(button);
            QCOMPARE(button->defaultAction(), a);
        }
        // The count of entries in the table has to match the number of commands, so a command that
        // is added later without a place on the toolbar fails here.
        QCOMPARE(commands, TrxCommandCount); // every command is on the toolbar once
        QVERIFY(action("Info")->isCheckable());

        // Ctrl+S stores the document; Ctrl+N then opens a new one.
        chooseRecipient("Abbot Stores");
        child<QLineEdit>("txtReference")->setFocus();
        QTest::keyClicks(child<QLineEdit>("txtReference"), "R1");
        // Sent to the window while the reference field was last in use, to show that the shortcuts
        // do not depend on the grid. The invoice has a customer but no lines and is stored all the
        // same.
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), 1);
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("1"));
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("(Autonumber)"));
        QVERIFY(action("Begin")->isEnabled());
    }

    void f1OpensTheWindowsHelpPage()
    {
        // The help book is looked for in the program directory, which is new and needs its own
        // copy before F1 is pressed.
        QVERIFY(test::copyHelpBook(m_dir));
        open(TrxType::Invoice, 0);
        QTest::keyClick(child<QLineEdit>("txtReference"), Qt::Key_F1);
        // The help window is a child of the transaction window, so it is found there and goes away
        // together with it in cleanup.
        auto *help = m_window->findChild<frmHelp *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentTopic(), QString::fromLatin1(HelpTopic::Transactions));
    }

    void notFoundOpensNew()
    {
        // Created before open, because the message already appears while the document is being
        // loaded.
        ModalResponder answers;
        open(TrxType::CreditNote, 5);
        QCOMPARE(answers.texts(), QStringList{"Unable to find the transaction. A new one will be opened instead."});
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("(Autonumber)"));
    }

    void wizardDocumentHasOneLinePerProduct()
    {
        // The window is built by hand here, because open would load a document of its own before
        // the wizard's is handed over.
        m_window = std::make_unique<frmTransactions>(m_session, nullptr);
        m_window->show();
        const int abel = scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Abel Traders'").toInt();
        ModalResponder answers;
        m_window->WizardTransaction(TrxType::CreditNote, abel, {"200", "100", "777"});
        QCOMPARE(answers.texts(), QStringList{"These products are no longer in the catalogue and were left out: 777."});
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Credit Note"));
        QCOMPARE(child<QLineEdit>("txtNumber")->text(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>("cmbRecipient")->currentText(), QStringLiteral("Abel Traders"));
        const TrxDocument &d = m_window->document();
        QCOMPARE(d.lineCount(), 2);
        QCOMPARE(d.line(0).product.code, 200);
        // Wizard lines start as single pieces with quantity and price at 0, unlike a typed code,
        // which starts as a case with the catalogue price.
        QVERIFY(!d.line(0).caseQty);
        QCOMPARE(d.line(0).quantity, 0);
        QVERIFY(d.line(0).price.isZero());
        // Counts as changed from the start, so leaving offers to save it although the user has
        // typed nothing.
        QVERIFY(d.isChanged());
        // Leaving asks to save it; Yes stores it with both lines.
        answers.queueButton(QMessageBox::Yes);
        action("New")->trigger();
        QCOMPARE(answers.texts().value(1), QStringLiteral("Do you wish to save your changes?"));
        QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), 2);
        QCOMPARE(scalar("SELECT TrxRecipient FROM TRANSACTIONS WHERE TrxType = -1").toInt(), abel);
    }

    // Tries the code editor without a window or grid. The search matches the beginning of the
    // code: "100" finds 100, 1001 and 1002, and "1002" just one of them.
    void productDropDownFollowsTyping()
    {
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1001, 'AA', 'Cream'), "
                     "(1002, 'AA', 'Soap')"));
        ProductCodeEdit edit(DataSource::main());
        edit.show();
        QTest::keyClicks(&edit, "100");
        ProductSearchModel *m = edit.searchModel();
        QCOMPARE(m->prefix(), QStringLiteral("100"));
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->index(1, ProductSearchModel::Description).data().toString(), QStringLiteral("Cream"));
        QTest::keyClick(&edit, '2');
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->index(0, ProductSearchModel::Code).data().toString(), QStringLiteral("1002"));
        QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // An empty prefix lists the whole catalogue, the two products from init and the two added
        // here.
        m->setPrefix("");
        QCOMPARE(m->rowCount(), 4);
        // Beside the case lot, the stock still free: 5 on hand, 3 reserved, 4 on order.
        QVERIFY(exec("UPDATE PRODUCTS SET Reserved = 3, OnOrder = 4 WHERE Code = 200"));
        // Setting a new prefix reads the products again, so the figures updated above are used: 5
        // on hand, less 3 reserved, plus 4 on order gives 6.
        m->setPrefix("20");
        QCOMPARE(m->headerData(ProductSearchModel::Available, Qt::Horizontal).toString(), QStringLiteral("Available"));
        QCOMPARE(m->index(0, ProductSearchModel::Code).data().toString(), QStringLiteral("200"));
        QCOMPARE(m->index(0, ProductSearchModel::Available).data().toString(), QStringLiteral("6"));
    }
};

MERCANTA_TEST_MAIN(tst_TransactionWindow)
#include "tst_transactionwindow.moc"
