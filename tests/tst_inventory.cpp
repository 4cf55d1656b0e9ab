/*
 * Tests the stock list at two levels: the model loaded directly from the session's connection, and
 * the window that wraps it, driven through its toolbar buttons and the F1 key. One set of six
 * product rows is inserted before the first test and shared by the tests that follow, so the
 * expected codes, order and colours all trace back to that insert. A test that changes those rows
 * has to put them back. The failure case works on a program directory of its own, so its damaged
 * table does not reach the shared data.
 */
#include "common/session.h"
#include "common/twips.h"
#include "data/datasource.h"
#include "reports/inventorymodel.h"
#include "help/ui/frmhelp.h"
#include "reports/ui/frminventory.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/programfiles.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QFontMetrics>
#include <QTest>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;

namespace {

// Values are compared as display text, so numeric columns appear as strings such as "5" and the
// order of the list is the row order of the model.
QStringList column(const InventoryModel &m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, c).data().toString();
    return out;
}

// A row counts as highlighted when its first column supplies a background. Other columns are not
// looked at here, which is why the colour test reads a cell in Description as well.
QStringList highlighted(const InventoryModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        if (m.index(r, 0).data(Qt::BackgroundRole).isValid())
            out << m.index(r, InventoryModel::Code).data().toString();
    }
    return out;
}

} // namespace

class tst_Inventory : public QObject
{
    Q_OBJECT

    Session m_session;

private slots:
    // Qt Test runs this once, before the test slots. The directory must be set before openMain()
    // uses it, and the database must be open before the insert. The report templates are copied
    // for the preview that the "Print" step opens.
    void initTestCase()
    {
        m_session.programDir = TestEnv::newProgramDir();
        test::copyReportTemplates(m_session.programDir);
        m_session.companyName = QStringLiteral("Stock & Co");
        QCOMPARE(DataSource::openMain(m_session.programDir).status, DataSource::Status::Ok);
        // Code, category, on hand, re-order level, and one more figure.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, OnHand, ReOrderLvl, ReOrderQty, Maximum, "
                     "OnOrder, Reserved) VALUES "
                     "(30, 'BA', 'Leaflet', 0, 0, 0, 0, 0, 4),"      // reserved only; 0 and 0: highlighted
                     "(12, 'AB', 'Polish', 6, 5, 0, 0, 0, 0),"       // above its level
                     "(11, 'AB', 'Wax', 5, 5, 0, 0, 0, 0),"          // at its level
                     "(20, 'AA', 'Shampoo', 2, 10, 12, 50, 0, 0),"   // below its level
                     "(21, 'AA', 'Idle', 0, 0, 0, 0, 0, 0),"         // no stock figures at all
                     "(5, 'AC', 'Vitamins', 100, NULL, 0, 0, 0, 0)")); // an empty level counts as 0
    }

    // Sorting by category ID gives AA, AB, AC, BA, hence 20, then 11 before 12, then 5, then 30.
    // Code 21 has zero in each inserted figure and is dropped, while 30 stays because 4 are
    // reserved.
    void rowsAreOrderedAndIdleProductsLeftOut()
    {
        InventoryModel m;
        // Attached before load(), so the signals and row counts during loading are checked too; a
        // breach of the model contract fails the test.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QString error;
        QVERIFY2(m.load(m_session.db(), &error), qPrintable(error));
        // By category ID, then code; the category shows its description.
        QCOMPARE(column(m, InventoryModel::Code), QStringList({"20", "11", "12", "5", "30"}));
        QCOMPARE(column(m, InventoryModel::Category),
                 QStringList({"Personal Care", "Home Care", "Home Care", "Nutrition", "Product Brochures"}));
        QCOMPARE(column(m, InventoryModel::Reserved), QStringList({"0", "0", "0", "0", "4"}));
        QCOMPARE(m.rowOfCode("5"), 3);
        QCOMPARE(m.rowOfCode("21"), -1); // idle, not listed
        QStringList captions;
        for (int c = 0; c < m.columnCount(); ++c)
            captions << m.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"Category", "Code", "Description", "OnHand", "ReOrderLvl", "ReOrderQty", "Maximum",
                                        "OnOrder", "Reserved", "Available", "Status"}));
    }

    // Only with the highlight on: a level at or above the stock on hand.
    void highlightMarksProductsToReorder()
    {
        InventoryModel m;
        QString error;
        QVERIFY(m.load(m_session.db(), &error));
        QCOMPARE(highlighted(m), QStringList());
        m.setHighlight(true);
        // Levels against stock: 20 has 10 against 2, 11 has 5 against 5, 30 has 0 against 0. Code
        // 12 (5 against 6) and code 5 (empty level against 100) stay plain.
        QCOMPARE(highlighted(m), QStringList({"20", "11", "30"}));
        const QModelIndex wax = m.index(1, InventoryModel::Description);
        QCOMPARE(wax.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
        QCOMPARE(wax.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        // Row 2 is code 12, above its level, so it must leave the text colour to the view even
        // while highlighting is on.
        QVERIFY(!m.index(2, 0).data(Qt::ForegroundRole).isValid());
        m.setHighlight(false);
        QCOMPARE(highlighted(m), QStringList());
    }

    void windowButtons()
    {
        // Created on the heap because closing the window deletes it; the QPointer turns null at
        // that moment and is how the test sees it.
        auto *w = new frmInventory(m_session);
        QPointer<frmInventory> guard(w);
        QVERIFY(w->load());
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Inventory"));
        QCOMPARE(w->findChild<QLabel *>("lblCaption")->text(), QStringLiteral("Inventory Items"));
        auto *grid = w->findChild<QTableView *>("dbgInventory");
        QCOMPARE(grid->model(), w->model());
        QCOMPARE(grid->columnWidth(InventoryModel::Description), twipsToPixels(2300));
        QCOMPARE(grid->columnWidth(InventoryModel::Category), twipsToPixels(1750));
        QCOMPARE(grid->model()->rowCount(), 5);

        // "Info" switches the highlighting on, and off again.
        w->toolbarButton("Info")->trigger();
        QCOMPARE(highlighted(*w->model()), QStringList({"20", "11", "30"}));
        QVERIFY(w->toolbarButton("Info")->isChecked());
        // Reloading must not reset the highlight, so the same three codes are expected after it.
        w->toolbarButton("Refresh")->trigger();
        QCOMPARE(highlighted(*w->model()), QStringList({"20", "11", "30"}));
        w->toolbarButton("Info")->trigger();
        QCOMPARE(highlighted(*w->model()), QStringList());
        QVERIFY(!w->toolbarButton("Info")->isChecked());

        // "Print" opens the inventory report's preview; the window stays.
        ModalResponder responder;
        w->toolbarButton("Print")->trigger();
        // Opening the preview must not raise a modal message.
        QCOMPARE(responder.count(), 0);
        QWidget *preview = nullptr;
        // The preview is looked for among the top-level widgets, and hidden ones are skipped so
        // that only an open preview counts.
        for (QWidget *t : QApplication::topLevelWidgets()) {
            if (t->objectName() == "ReportPreview" && t->isVisible())
                preview = t;
        }
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Inventory Report"));
        QVERIFY(w->isVisible());
        preview->close();

        // "Save" closes the window and its connection.
        const QStringList before = QSqlDatabase::connectionNames();
        w->toolbarButton("Save")->trigger();
        QTRY_VERIFY(!guard);
        QCOMPARE(QSqlDatabase::connectionNames().size(), before.size() - 1);
    }

    // Every caption can be read ("ReOrderLvl", "Maximum", "Reserved" were cut
    // at their first widths), also while a row is selected.
    void captionsAreNotCut()
    {
        auto *w = new frmInventory(m_session);
        QPointer<frmInventory> guard(w);
        // A failed check returns from the test at once, so the guard deletes the window on that
        // path as well. If it is already gone, the pointer is null and the delete does nothing.
        const auto closeIt = qScopeGuard([&guard] { delete guard.data(); });
        QVERIFY(w->load());
        w->show();
        auto *grid = w->findChild<QTableView *>("dbgInventory");
        grid->selectRow(1);
        QCoreApplication::processEvents();
        QHeaderView *h = grid->horizontalHeader();
        for (int c = 0; c < InventoryModel::ColumnCount; ++c) {
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(grid->columnWidth(c) >= twipsToPixels(InventoryModel::widthTwips(c)), qPrintable(caption));
            // Some styles draw the header captions of a selection in bold, which is wider, so the
            // bold width is the one that must fit, plus the header margin on both sides.
            QFont bold = h->font();
            bold.setBold(true);
            QStyleOptionHeader option;
            option.initFrom(h);
            const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, h);
            QVERIFY2(grid->columnWidth(c) >= QFontMetrics(bold).horizontalAdvance(caption) + margin,
                     qPrintable(QStringLiteral("%1 in %2").arg(caption).arg(grid->columnWidth(c))));
        }
    }

    // Refresh shows what is stored now: a document processed meanwhile
    // moved the figures, a product gained stock, another lost its last.
    void refreshReadsTheFiguresAgain()
    {
        auto *w = new frmInventory(m_session);
        QPointer<frmInventory> guard(w);
        QVERIFY(w->load());
        w->show();
        auto *grid = w->findChild<QTableView *>("dbgInventory");
        grid->setCurrentIndex(w->model()->index(3, InventoryModel::OnHand)); // 5, Vitamins
        w->toolbarButton("Info")->trigger();
        QVERIFY(exec("UPDATE PRODUCTS SET OnHand = 9 WHERE Code = 20"));
        QVERIFY(exec("UPDATE PRODUCTS SET OnHand = 3 WHERE Code = 21"));
        QVERIFY(exec("UPDATE PRODUCTS SET Reserved = 0 WHERE Code = 30"));
        // Restores the shared rows even when a check below fails; otherwise later tests would
        // start from changed figures.
        auto undo = qScopeGuard([] {
            exec("UPDATE PRODUCTS SET OnHand = 2 WHERE Code = 20");
            exec("UPDATE PRODUCTS SET OnHand = 0 WHERE Code = 21");
            exec("UPDATE PRODUCTS SET Reserved = 4 WHERE Code = 30");
        });
        // The updates are already stored, yet the model still shows the figures it loaded; only
        // the refresh may change them.
        QCOMPARE(column(*w->model(), InventoryModel::OnHand), QStringList({"2", "5", "6", "100", "0"}));
        w->toolbarButton("Refresh")->trigger();
        // Code 21 now has stock and enters after 20 in category AA, while 30 has lost its last
        // figure and disappears. Code 20 stays highlighted, as 9 is still below its level of 10;
        // 21 has 3 against a level of 0 and does not.
        QCOMPARE(column(*w->model(), InventoryModel::Code), QStringList({"20", "21", "11", "12", "5"}));
        QCOMPARE(column(*w->model(), InventoryModel::OnHand), QStringList({"9", "3", "5", "6", "100"}));
        QCOMPARE(highlighted(*w->model()), QStringList({"20", "11"}));
        QVERIFY(w->toolbarButton("Info")->isChecked());
        // The current cell follows the product, not the row number: code 5 moves from row 3 to row
        // 4 because 21 was inserted above it, and the column is kept.
        QCOMPARE(grid->currentIndex().row(), 4);
        QCOMPARE(grid->currentIndex().column(), int(InventoryModel::OnHand));
        w->close();
        QTRY_VERIFY(!guard);
    }

    // The help book must be in the program directory before the key is pressed. The help window is
    // found as a child of the inventory window, so it is destroyed along with it.
    void f1OpensTheWindowsHelpPage()
    {
        test::copyHelpBook(m_session.programDir);
        auto *w = new frmInventory(m_session);
        QPointer<frmInventory> guard(w);
        QVERIFY(w->load());
        w->show();
        QApplication::setActiveWindow(w);
        // Activation is asynchronous, so the test waits for it before sending the key.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->findChild<QTableView *>("dbgInventory"), Qt::Key_F1);
        auto *help = w->findChild<frmHelp *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentTopic(), QStringLiteral("inventory"));
        w->close();
        QTRY_VERIFY(!guard);
    }

    void cancelCloses()
    {
        auto *w = new frmInventory(m_session);
        QPointer<frmInventory> guard(w);
        QVERIFY(w->load());
        w->show();
        w->toolbarButton("Cancel")->trigger();
        // Keeps processing events until the window is deleted, since that may happen only after
        // the trigger has returned.
        QTRY_VERIFY(!guard);
    }

    void unreadableFiguresAreReported()
    {
        Session broken;
        broken.programDir = TestEnv::newProgramDir();
        {
            QSqlDatabase db = DataSource::openPrivateConnection(broken.programDir, nullptr);
            QVERIFY(exec(db, "ALTER TABLE PRODUCTS RENAME TO PRODUCTS_GONE"));
        }
        // Must exist before load(), so that the single message raised by the failure is counted
        // and its text kept.
        ModalResponder responder;
        frmInventory w(broken);
        QVERIFY(!w.load());
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts()[0].startsWith("The stock figures could not be read"), qPrintable(responder.texts()[0]));
    }
};

// The class is declared in this source file, so the moc output has to be included at its end for
// the Q_OBJECT code to be compiled.
MERCANTA_TEST_MAIN(tst_Inventory)
#include "tst_inventory.moc"
