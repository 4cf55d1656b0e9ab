// The explorer's item commands: menus and their state, properties, new
// items, deleting items and categories, the toolbar and the window's keys.

#include "common/programinfo.h"
#include "common/settingsstore.h"
#include "data/sqlrefusal.h"
#include "editors/ui/frmclients.h"
#include "editors/ui/frmproducts.h"
#include "explorer/explorersql.h"
#include "explorer/itemcommands.h"
#include "explorer/ui/categorytree.h"
#include "support/explorerharness.h"
#include "support/modalresponder.h"

#include <QRegularExpression>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// Looks the field up by its object name: "Code" becomes "txtCode". findChild() gives null for a
// name the sheet does not have, and the callers use the result at once, so pass only columns the
// sheet really shows.
QLineEdit *sheetField(QWidget *sheet, const char *column)
{
    return sheet->findChild<QLineEdit *>(QStringLiteral("txt") + QLatin1String(column));
}

// Clicks one of a sheet's buttons; a sheet that stays open (it asks for
// something) is cancelled, so that a failed check cannot hang the test.
void clickSheetButton(QWidget *sheet, const char *name)
{
    ModalResponder inner; // the outer one is busy with the sheet
    // click() runs the button's slot before it returns, so a message box opened by the slot is met
    // by the inner responder, and its text can be reported below.
    sheet->findChild<QPushButton *>(QString::fromLatin1(name))->click();
    // Still visible means the button did not close the sheet. That covers a refused "cmdOK" as
    // well as "cmdApply", which is not bound to close anything.
    if (sheet->isVisible()) {
        qWarning() << "the sheet stayed open:" << inner.texts();
        // The cast is unchecked, so the sheet passed in must be a QDialog.
        static_cast<QDialog *>(sheet)->reject();
    }
}

// Gives a control of the explorer the focus, as a click would.
bool focusOn(QWidget *control)
{
    // A widget reports hasFocus() only inside the active window, so the window is activated before
    // the control asks for the focus. The change may arrive with a later event, hence the wait of
    // up to a second; false means it never came, and callers wrap the result in QVERIFY.
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([control] { return control->hasFocus(); }, 1000);
}

const QString Yes = QStringLiteral("Yes");

} // namespace

// Qt Test runs the private slots below. A slot named with "_data" fills a table for the slot of
// the same name, which then runs once per row, with init() before and cleanup() after. The tests
// share nothing but m_session and m_dir, and init() sets both anew, so the order of the tests
// carries no meaning.
class tst_ExplorerCommands : public QObject
{
    Q_OBJECT

    Session m_session;
    // The sandbox's program directory, which the report tests fill with templates before they open
    // a preview.
    QString m_dir;

    // The window belongs to the calling test and is destroyed when that test returns, before
    // cleanup() closes the databases. Whatever the window must find when it opens, such as column
    // settings or an extra category, has to be written before this call.
    std::unique_ptr<frmExplorer> start() { return startExplorer(m_session); }

private slots:
    // Numbers are formatted with the default locale, and the copy test looks for the digits of
    // 1234.5 in the list. A fixed locale keeps the results the same on each machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Runs before each data row as well as before each plain test. The tests compare absolute
    // numbers, such as 18 categories or a single product, so they depend on the sandbox opening in
    // the same state every time.
    void init()
    {
        QVERIFY(openSandboxSession(m_session));
        m_dir = m_session.programDir;
    }

    void cleanup()
    {
        // A test that fails while a context menu is open returns before it closes the menu. The
        // popup would go on taking mouse and keyboard input from the next test's window.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr); // every command restores the pointer
        // By now the test's window and its local queries are gone, so the connections can be
        // closed and init() can open new ones.
        DataSource::closeAll();
    }

    // ---- The pieces without a window

    void statements()
    {
        // The table name is put into the text while code, ID and category stay placeholders. The
        // table argument therefore has to be one of the program's own names and never something
        // typed in.
        QCOMPARE(ExplorerSql::deleteItem("Products"), QStringLiteral("DELETE FROM Products WHERE CODE = ?;"));
        QCOMPARE(ExplorerSql::deleteItem("Recipients"), QStringLiteral("DELETE FROM Recipients WHERE CODE = ?;"));
        QCOMPARE(ExplorerSql::deleteCategory(), QStringLiteral("DELETE FROM CATEGORIES WHERE ID = ?;"));
        QCOMPARE(ExplorerSql::moveItem("Products"), QStringLiteral("UPDATE Products SET CATEGORY = ? WHERE CODE = ?;"));
        QCOMPARE(ExplorerSql::itemRow("Products"), QStringLiteral("SELECT DISTINCT * FROM Products WHERE CODE = ?;"));
        QCOMPARE(ExplorerSql::categoryNodes(),
                 QStringLiteral("SELECT ID, DESCRIPTION FROM CATEGORIES WHERE ID LIKE ? ORDER BY ID;"));
        // This is the value bound to the LIKE of categoryNodes(): "C%" matches the master "C"
        // itself and its categories such as "CA" and "CB".
        QCOMPARE(ExplorerSql::masterPattern("C"), QStringLiteral("C%"));
    }

    // Every value reaches the database bound, never as SQL text: an ID that
    // would break a statement's text is only a value that matches no row.
    // Each command tells what it changed once it is stored, and nothing else.
    void commandsBindTheirValues_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("change");   // ItemCommands::Change
        QTest::addColumn<int>("products"); // left afterwards
        QTest::addColumn<int>("told");     // announcements
        const int done = int(ItemCommands::Change::Done);
        const int refused = int(ItemCommands::Change::Refused);
        // A DELETE that matches no row is still a successful statement. The outcome is Done and is
        // announced once, although both products and all 18 categories remain.
        QTest::newRow("delete category, quote") << "deleteCategory" << "A'" << done << 2 << 1;
        // Pasted into the statement, this value would make the condition read ID = '' OR '1'='1',
        // which is true for each category. Bound, it is compared as one string and matches none.
        QTest::newRow("delete category, always true") << "deleteCategory" << "' OR '1'='1" << done << 2 << 1;
        // "AB" holds one of the two products added by the test, so one product and 17 categories
        // are left.
        QTest::newRow("delete category with its items") << "deleteCategory" << "AB" << done << 1 << 1;
        // Unlike a delete, a move to a category that does not exist breaks the reference from the
        // product to its category. The database refuses it, nothing changes and nothing is
        // announced.
        QTest::newRow("move, quote") << "move" << "A'" << refused << 2 << 0;
        // Longer than the server's two-character column: still a category that is not there.
        QTest::newRow("move, always true") << "move" << "AB' WHERE '1'='1" << refused << 2 << 0;
        QTest::newRow("move") << "move" << "AC" << done << 2 << 1;
        // The value column is not used by this command; it deletes product 5, whatever the value
        // says.
        QTest::newRow("delete") << "delete" << "" << done << 1 << 1;
    }
    void commandsBindTheirValues()
    {
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(int, change);
        QFETCH(int, products);
        QFETCH(int, told);
        // Product 5 is the one moved or deleted directly. Product 6 sits in "AB" so that deleting
        // that category has an item to take along.
        QVERIFY(addProduct(5, "AA", "Soap"));
        QVERIFY(addProduct(6, "AB", "Polish"));
        DataEvents events;
        DataChanges seen;
        int count = 0;
        // The last announcement is kept for its content and the calls are counted separately, so a
        // command that announced the same change twice would fail on the count.
        connect(&events, &DataEvents::changed, this, [&](const DataChanges &c) {
            seen = c;
            ++count;
        });
        ItemCommands::Outcome out;
        // The row's text picks the command; a name other than the first two falls through to
        // deleteItem(), so a misspelt row would delete product 5.
        if (command == "deleteCategory")
            out = ItemCommands::deleteCategory(DataSource::main(), &events, value);
        else if (command == "move")
            out = ItemCommands::moveItem(DataSource::main(), &events, "Products", value, 5);
        else
            out = ItemCommands::deleteItem(DataSource::main(), &events, "Products", 5);
        QCOMPARE(int(out.change), change);
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS"), products);
        // The conditional applies to the whole "&&" expression: 17 only when the existing category
        // "AB" was deleted, 18 for the rows whose ID matches nothing and for the commands on
        // items.
        QCOMPARE(countOf("SELECT COUNT(*) FROM CATEGORIES"), command == "deleteCategory" && value == "AB" ? 17 : 18);
        QCOMPARE(count, told);
        if (command == "move") {
            // A refused move has to leave product 5 in "AA", where the test put it; a successful
            // one puts it in the category given.
            QCOMPARE(categoryOf("Products", 5), change == int(ItemCommands::Change::Done) ? value : QStringLiteral("AA"));
            // The lists are wrapped in parentheses because QCOMPARE is a macro, and commas inside
            // bare braces would split its arguments. The announced table is "PRODUCTS" in
            // capitals, though the command was given "Products".
            if (told)
                QCOMPARE(seen, (DataChanges{{"PRODUCTS", DataChange::Kind::Updated, {5}}}));
        } else if (command == "delete") {
            QCOMPARE(seen, (DataChanges{{"PRODUCTS", DataChange::Kind::Deleted, {5}}}));
        } else {
            // Announced even when no category matched, as in the two rows with quotes; only the
            // tables are checked here, not the IDs.
            QVERIFY(touchesTable(seen, "CATEGORIES"));
            if (value == "AB")
                QVERIFY(touchesTable(seen, "PRODUCTS")); // a product category's items go with it
        }
    }

    void itemCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("code");
        QTest::newRow("plain") << "42" << true << 42;
        // Blanks around the number are accepted, since only the number itself counts.
        QTest::newRow("blanks") << " 7 " << true << 7;
        // Codes below one are valid names of items, see itemsWithCodesBelowOne().
        QTest::newRow("negative") << "-3" << true << -3;
        // 2147483647 is the largest 32-bit int. One more, in the next row, must give no value at
        // all rather than wrap round to a negative code that could name another item.
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("fraction") << "1.5" << false << 0;
        QTest::newRow("text") << "abc" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        // The whole text has to be a number. A parser that stopped at the first odd character
        // would read this as item 1.
        QTest::newRow("statement") << "1; DELETE FROM PRODUCTS" << false << 0;
    }
    void itemCodes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, code);
        const auto parsed = ItemCommands::itemCode(text);
        QCOMPARE(parsed.has_value(), valid);
        // Reached only if has_value() matched the row, because a failed QCOMPARE returns from the
        // test. The dereference therefore has a value whenever the row expects one.
        if (valid)
            QCOMPARE(*parsed, code);
    }

    void refusalsAreRecognised_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("change"); // ItemCommands::Change
        QTest::addColumn<bool>("refusal");
        QTest::newRow("product on a line") << "DELETE FROM Products WHERE CODE = 5;" << int(ItemCommands::Change::Refused)
                                           << true;
        // This row needs the test's only recipient to get code 1. With another code the statement
        // would match no row, succeed, and the row would fail.
        QTest::newRow("recipient addressed") << "DELETE FROM Recipients WHERE CODE = 1;"
                                             << int(ItemCommands::Change::Refused) << true;
        // Category "AA" holds product 5, which stands on a transaction. Deleting the category
        // would have to take that product along, so the refusal comes from the transaction line.
        QTest::newRow("category in use") << "DELETE FROM CATEGORIES WHERE ID = 'AA';"
                                         << int(ItemCommands::Change::Refused) << true;
        QTest::newRow("move to no category") << "UPDATE Products SET CATEGORY = 'ZZ' WHERE CODE = 6;"
                                             << int(ItemCommands::Change::Refused) << true;
        // A duplicate key breaks a constraint too, but not a reference. It must come out as
        // Failed, or the user would be told that an item is in use.
        QTest::newRow("duplicate code") << "INSERT INTO PRODUCTS (Code, Category) VALUES (6, 'AA');"
                                        << int(ItemCommands::Change::Failed) << false;
        QTest::newRow("no such table") << "DELETE FROM Nowhere WHERE CODE = 1;" << int(ItemCommands::Change::Failed)
                                       << false;
        // The row that succeeds: product 6 is on no transaction, which shows that the refusal
        // depends on the reference and not on the table.
        QTest::newRow("unused product") << "DELETE FROM Products WHERE CODE = 6;" << int(ItemCommands::Change::Done)
                                        << false;
    }
    void refusalsAreRecognised()
    {
        QFETCH(QString, statement);
        QFETCH(int, change);
        QFETCH(bool, refusal);
        // Both products share "AA" and only the first is put on a transaction, so the same DELETE
        // is refused for 5 and works for 6.
        QVERIFY(addProduct(5, "AA", "Used"));
        QVERIFY(addProduct(6, "AA", "Unused"));
        const int client = addRecipient("CA", "Client");
        QVERIFY(addTransaction(5, client));
        // The two counts are added up, which is enough here because the statements either delete
        // or insert rows in one of the tables, and no row of the data does both.
        const int before = countOf("SELECT COUNT(*) FROM PRODUCTS") + countOf("SELECT COUNT(*) FROM RECIPIENTS");
        QSqlQuery q(DataSource::main());
        // Executed directly first, so that the driver's own error is at hand for
        // isReferenceRefusal(). ItemCommands::run() is then judged on the same statement further
        // down.
        const bool ok = q.exec(statement);
        QCOMPARE(sql::isReferenceRefusal(q.lastError()), refusal);
        QCOMPARE(ok, change == int(ItemCommands::Change::Done));
        if (change != int(ItemCommands::Change::Done)) {
            // The refused or failed statement changed nothing.
            QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS") + countOf("SELECT COUNT(*) FROM RECIPIENTS"), before);
            // The counts cannot show a move that went through, so the category of product 6 is
            // looked at as well; it belongs to the "move to no category" row.
            QCOMPARE(categoryOf("Products", 6), QStringLiteral("AA"));
            // A statement that failed has changed nothing and can be repeated with the same
            // result. The successful delete is left out, as a second run would find its row gone.
            QCOMPARE(int(ItemCommands::run(DataSource::main(), statement).change), change);
            QVERIFY(!ItemCommands::run(DataSource::main(), statement).error.isEmpty());
        }
        // An error object without an error, as a successful statement leaves it, must not count as
        // a refusal.
        QVERIFY(!sql::isReferenceRefusal(QSqlError()));
    }

    // Each back end words a refused reference its own way.
    void refusalsAsEachDriverReportsThem_data()
    {
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("file: foreign key") << "787" << "FOREIGN KEY constraint failed" << true;
        // Code 19 comes with this text and, in the next row, with a duplicate key. The number
        // alone cannot decide, so the wording has to be looked at too.
        QTest::newRow("file: constraint") << "19" << "FOREIGN KEY constraint failed" << true;
        QTest::newRow("file: duplicate key") << "19" << "UNIQUE constraint failed: PRODUCTS.Code" << false;
        QTest::newRow("server: still referenced")
            << "1"
            << "ERROR: update or delete on table \"products\" violates foreign key constraint "
               "\"trxitems_code_fkey\" on table \"trxitems\"\nDETAIL: Key (code)=(5) is still referenced from "
               "table \"trxitems\".;\nError while executing the query"
            << true;
        // The reference can break from either end: the row above deletes something still pointed
        // at, this one points at something that is not there. Both texts name a "foreign key
        // constraint", and both are refusals.
        QTest::newRow("server: no such category")
            << "1"
            << "ERROR: insert or update on table \"products\" violates foreign key constraint "
               "\"products_category_fkey\"\nDETAIL: Key (category)=(ZZ) is not present in table \"categories\"."
            << true;
        // The server rows all carry the native code "1", so only the text tells a broken reference
        // from a duplicate key. "violates" by itself is not enough, as it stands in this text too.
        QTest::newRow("server: duplicate key")
            << "1" << "ERROR: duplicate key value violates unique constraint \"products_pkey\"" << false;
        QTest::newRow("server: no such table") << "1" << "ERROR: relation \"nowhere\" does not exist" << false;
    }
    void refusalsAsEachDriverReportsThem()
    {
        QFETCH(QString, native);
        QFETCH(QString, text);
        QFETCH(bool, refusal);
        // The driver text is the same for each row, the file ones included, so recognition can
        // rest only on the database text and the native code. QSqlError takes the driver text
        // first and the database text second.
        QCOMPARE(sql::isReferenceRefusal(QSqlError(QStringLiteral("QODBC: Unable to execute statement"), text,
                                                   QSqlError::StatementError, native)),
                 refusal);
    }

    void nodesThatMayNotBeDeleted_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("root") << "ROOT" << int(ItemCommands::NodeDelete::SystemRoot);
        QTest::newRow("setup") << "XSET" << int(ItemCommands::NodeDelete::Setup);
        // Masters have keys of one letter, and the letter serves as the row's name as well. A
        // two-letter key such as "AB" is a category below a master and the only kind here that may
        // be deleted.
        for (const char *master : {"A", "B", "C", "D", "S", "P"})
            QTest::newRow(master) << master << int(ItemCommands::NodeDelete::Master);
        QTest::newRow("category") << "AB" << int(ItemCommands::NodeDelete::Category);
    }
    void nodesThatMayNotBeDeleted()
    {
        QFETCH(QString, key);
        QFETCH(int, answer);
        QCOMPARE(int(ItemCommands::nodeDelete(key)), answer);
    }

    void focusRound_data()
    {
        using ItemCommands::FocusStop;
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("treeShown");
        QTest::addColumn<int>("to");
        // The round is list, location box, tree and back to the list. A hidden tree is left out,
        // so the box then leads straight to the list; focus on something else stays None and is
        // not drawn into the round.
        QTest::newRow("list") << int(FocusStop::List) << true << int(FocusStop::LocationBox);
        QTest::newRow("box, tree shown") << int(FocusStop::LocationBox) << true << int(FocusStop::Tree);
        QTest::newRow("box, tree hidden") << int(FocusStop::LocationBox) << false << int(FocusStop::List);
        QTest::newRow("tree") << int(FocusStop::Tree) << true << int(FocusStop::List);
        QTest::newRow("elsewhere") << int(FocusStop::None) << true << int(FocusStop::None);
    }
    void focusRound()
    {
        QFETCH(int, from);
        QFETCH(bool, treeShown);
        QFETCH(int, to);
        QCOMPARE(int(ItemCommands::nextFocusStop(ItemCommands::FocusStop(from), treeShown)), to);
    }

    // ---- Menus and their state

    void contextMenuOnAProduct_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("cutKind"); // a cut before the right-click, or none
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<bool>("paste");
        // The right-click selects the only item, so there is nothing further to select or to
        // invert, and both entries are off.
        QTest::newRow("one item") << 1 << "" << false << false;
        QTest::newRow("two items") << 2 << "" << true << false;
        // Paste depends on the kind of the items that were cut: products may go into the product
        // category "AA", while the clients of the next row may not.
        QTest::newRow("after a cut of products") << 2 << "Products" << true << true;
        QTest::newRow("after a cut of clients") << 2 << "Recipients" << true << false;
    }
    void contextMenuOnAProduct()
    {
        QFETCH(int, items);
        QFETCH(QString, cutKind);
        QFETCH(bool, selectAll);
        QFETCH(bool, paste);
        for (int i = 1; i <= items; ++i)
            QVERIFY(addProduct(i, "AA", QStringLiteral("Soap %1").arg(i)));
        // A pending cut is placed in the session directly, before the window opens. Code 99 is not
        // in the list and need not be, because only the kind matters for the state of "&Paste".
        if (!cutKind.isEmpty())
            m_session.cut = {true, cutKind, {99}};
        auto w = start();
        clickNode(*w, "AA");
        // Clicks the last row. With two items one stays unselected, which leaves "Select &All" and
        // "&Invert Selection" something to do.
        QTest::mouseClick(activeView(*w)->viewport(), Qt::RightButton, {}, itemCentre(*w, items - 1));
        QMenu *menu = w->popupMenu();
        // The click returns while the menu is still open, so the menu may not block. Its entries
        // can be read here and it is closed by hand below.
        QVERIFY(menu->isVisible());
        QCOMPARE(visibleEntries(menu),
                 (QStringList{"&New", "Select &All", "&Invert Selection", "Arrange &Icons", "Li&ne Up Icons",
                              "&Delete", "Cu&t", "&Copy", "&Paste", "In&voice", "Credi&t", "&Order", "P&roperties",
                              "Refresh"}));
        // The expected entries are added in menu order, because the lists are compared position by
        // position.
        QStringList enabled{"&New"};
        if (selectAll)
            enabled << "Select &All" << "&Invert Selection";
        enabled << "Arrange &Icons" << "Li&ne Up Icons" << "&Delete" << "Cu&t" << "&Copy";
        if (paste)
            enabled << "&Paste";
        // The transaction entries start the transaction wizard with the selection.
        enabled << "In&voice" << "Credi&t" << "&Order" << "P&roperties" << "Refresh";
        QCOMPARE(enabledEntries(menu), enabled);
        menu->close();
        // The menu bar and toolbar mirror it.
        QVERIFY(action(*w, "mnuFileNew")->isEnabled());
        QVERIFY(action(*w, "mnuFileDelete")->isEnabled());
        QVERIFY(action(*w, "mnuFileProperties")->isEnabled());
        QVERIFY(action(*w, "mnuEditCut")->isEnabled());
        QVERIFY(w->toolbarButton("Cut")->isEnabled());
        QCOMPARE(action(*w, "mnuEditPaste")->isEnabled(), paste);
        QCOMPARE(w->toolbarButton("Paste")->isEnabled(), paste);
        // The Edit menu's entry stays enabled in the row with one item too, where the context
        // menu's "Select &All" is off. The two are not mirrors of each other here.
        QCOMPARE(action(*w, "mnuEditSelectAll")->isEnabled(), true);
    }

    void menusFollowSelectAllAndInvert_data()
    {
        QTest::addColumn<bool>("fromPopup");
        QTest::newRow("Edit menu") << false;
        QTest::newRow("context menu") << true;
    }
    void menusFollowSelectAllAndInvert()
    {
        QFETCH(bool, fromPopup);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(addProduct(i, "AA", QStringLiteral("Soap %1").arg(i)));
        auto w = start();
        clickNode(*w, "AA");
        // DoPopupCommand() and popupEntry() number the context menu's entries from 0 and count the
        // hidden ones: 2 is "Select &All", 3 "&Invert Selection", 11 "&Delete", 12 "Cu&t", 13
        // "&Copy" and 21 "P&roperties". A new entry in between would shift these numbers in all
        // the tests that use them.
        auto selectAll = [&] {
            if (fromPopup)
                w->DoPopupCommand(2);
            else
                action(*w, "mnuEditSelectAll")->trigger();
        };
        auto invert = [&] {
            if (fromPopup)
                w->DoPopupCommand(3);
            else
                action(*w, "mnuEditInvertSelection")->trigger();
        };
        // Compares menu bar, toolbar and context menu in one go, since they must agree after a
        // change of selection. A failed check returns from the lambda only, but still fails the
        // test.
        auto commandsFor = [&](bool selected) {
            QCOMPARE(action(*w, "mnuFileProperties")->isEnabled(), selected);
            QCOMPARE(action(*w, "mnuEditCut")->isEnabled(), selected);
            QCOMPARE(w->toolbarButton("Cut")->isEnabled(), selected);
            QCOMPARE(w->toolbarButton("Properties")->isEnabled(), selected);
            QCOMPARE(popupEntry(*w, 12)->isEnabled(), selected);
            QCOMPARE(popupEntry(*w, 21)->isEnabled(), selected);
        };
        selectAll();
        QCOMPARE(selection(*w)->selectedRows().size(), 3);
        commandsFor(true);
        invert(); // nothing is selected now
        QCOMPARE(selection(*w)->selectedRows().size(), 0);
        commandsFor(false);
        invert();
        QCOMPARE(selection(*w)->selectedRows().size(), 3);
        commandsFor(true);
        // From three selected rows to none, and then straight to all again: the commands have to
        // come back on even though the last step switched them off.
        invert();
        selectAll();
        commandsFor(true);
    }

    void menuStateFollowsTheNode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fileNew");
        QTest::addColumn<bool>("fileDelete");
        QTest::addColumn<bool>("cut");
        QTest::newRow("root") << "ROOT" << false << false << false;
        // A master takes no new items and cannot be deleted, but its list shows the product of
        // "AA", and an item shown there can be cut.
        QTest::newRow("master") << "A" << false << false << true;
        QTest::newRow("category") << "AA" << true << true << true;
        // An empty category can still be deleted itself, whereas cutting needs an item in the
        // list.
        QTest::newRow("empty category") << "AD" << true << true << false;
        QTest::newRow("setup") << "XSET" << false << false << false;
    }
    void menuStateFollowsTheNode()
    {
        QFETCH(QString, key);
        QFETCH(bool, fileNew);
        QFETCH(bool, fileDelete);
        QFETCH(bool, cut);
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        // Passing through "A" first gives the window a list with an item and "Cut" enabled. The
        // clicked node then has to replace that state and cannot pass on a fresh window's
        // defaults.
        clickNode(*w, "A");
        clickNode(*w, key);
        QCOMPARE(action(*w, "mnuFileNew")->isEnabled(), fileNew);
        QCOMPARE(popupEntry(*w, 0)->isEnabled(), fileNew);
        QCOMPARE(action(*w, "mnuFileDelete")->isEnabled(), fileDelete);
        QCOMPARE(w->toolbarButton("Delete")->isEnabled(), fileDelete);
        QCOMPARE(action(*w, "mnuEditCut")->isEnabled(), cut);
        QCOMPARE(w->toolbarButton("Cut")->isEnabled(), cut);
        // Nothing was cut in this test, so Paste is off on each of the nodes.
        QVERIFY(!action(*w, "mnuEditPaste")->isEnabled());
    }

    void reportsNode()
    {
        auto w = start();
        clickNode(*w, "P", Qt::RightButton);
        QMenu *menu = w->popupMenu();
        QVERIFY(menu->isVisible());
        QVERIFY(!popupEntry(*w, 0)->isEnabled());  // "&New"
        QVERIFY(!popupEntry(*w, 14)->isEnabled()); // "&Paste"
        menu->close();
        clickItem(*w, 2);
        QCOMPARE(w->selectedRow(), 2);
        QVERIFY(!popupEntry(*w, 12)->isEnabled()); // "Cu&t": reports are not moved
        // "Properties" runs the selected report: its preview opens, titled
        // with its name, and the list stays as it is.
        QVERIFY(popupEntry(*w, 21)->isEnabled());
        QVERIFY(action(*w, "mnuFileProperties")->isEnabled());
        QVERIFY(w->toolbarButton("Properties")->isEnabled());
        // The previews read their templates from the program directory, so the templates must be
        // there before a report is opened.
        test::copyReportTemplates(m_dir);
        // The previews are found among the top-level windows, as they are not children of the
        // explorer. Hidden ones are left out, so a preview that is already closed does not count.
        auto previewTitles = [] {
            QStringList out;
            for (QWidget *t : QApplication::topLevelWidgets()) {
                if (t->objectName() == "ReportPreview" && t->isVisible())
                    out << t->windowTitle();
            }
            return out;
        };
        ModalResponder responder;
        w->OpenSelectedItems();
        QCOMPARE(previewTitles(), QStringList{"Customer Price List"});
        doubleClickItem(*w, 3);
        // The second preview may open a moment after the double click, so the check is repeated
        // until it holds or times out. Two are expected because the first stays open beside it.
        QTRY_COMPARE(previewTitles().size(), 2);
        // Tested with contains(), since topLevelWidgets() promises no order.
        QVERIFY(previewTitles().contains("Inventory Report"));
        QCOMPARE(responder.count(), 0);
        QCOMPARE(w->itemModel()->rowCount(), 8);
        // The previews have no owner that would close them with the explorer. Left open, they
        // would be counted by the next test that looks for one.
        for (QWidget *t : QApplication::topLevelWidgets()) {
            if (t->objectName() == "ReportPreview")
                t->close();
        }
    }

    void hiddenEntriesStayHidden()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        // Working out the menu state again must not bring the hidden entries back.
        w->SetMenuState();
        for (int i : {7, 8, 9, 15})
            QVERIFY2(!popupEntry(*w, i)->isVisible(), qPrintable(QString::number(i)));
        for (int i : {9, 15})
            QVERIFY(!popupEntry(*w, i)->isEnabled());
        // Items are never copied into another category.
        w->DoPopupCommand(9);
        // Entry 9 is run although it is hidden and disabled. It has to do nothing at all: no
        // pending cut, no second row in the list and none in the table.
        QVERIFY(!m_session.cut.pending);
        QCOMPARE(w->itemModel()->rowCount(), 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS"), 1);
    }

    // Edit "&Copy": the selected items as text for a spreadsheet.
    void copyPutsTheSelectionOnTheClipboard()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        // A tab separates the columns and a quote marks a quoted field, so this name holds both
        // characters that would break up the copied line if they were written as they are.
        QVERIFY(addProduct(2, "AA", "Tab\there \"quoted\""));
        QVERIFY(addProduct(3, "AA", "Lotion"));
        QVERIFY(exec("UPDATE PRODUCTS SET SRP = 1234.5, OnHand = 7 WHERE Code = 3"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        auto w = start();
        // The details view has the header whose columns are moved below, so the test works in that
        // mode.
        w->SetViewMode(3);
        clickNode(*w, "AA");
        // Read as: if Copy is enabled, a row must be selected. The test leaves open whether the
        // node starts with a selected item.
        QVERIFY(!action(*w, "mnuEditCopy")->isEnabled() || w->selectedRow() >= 0);
        selectRows(*w, {2, 1});
        QVERIFY(action(*w, "mnuEditCopy")->isEnabled());
        QVERIFY(w->toolbarButton("Copy")->isEnabled());
        // Columns as shown: the user moved "Code" to the front.
        QHeaderView *header = list(*w)->detailsView()->header();
        // moveSection() takes positions on the screen, while "Code" is known by its column number
        // 1, so the number is turned into a position first. The model's own column numbers do not
        // change.
        header->moveSection(header->visualIndex(1), 0);
        QTest::keyClick(activeView(*w), Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // Each line ends with a line break, so splitting header and two items at the breaks gives
        // a fourth, empty part.
        QCOMPARE(lines.size(), 4); // header, two items, the final line break
        QCOMPARE(lines.at(0), QStringLiteral("Code\tDescription\tSRP\tDP\tMP\tPV\tBV\tOnHand"));
        // List order, whatever order they were selected in.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("2\t\"Tab\there \"\"quoted\"\"\"\t")), qPrintable(lines.at(1)));
        const QStringList lotion = lines.at(2).split(QLatin1Char('\t'));
        QCOMPARE(lotion.value(0), QStringLiteral("3"));
        QCOMPARE(lotion.value(1), QStringLiteral("Lotion"));
        // Only "Code" and "Description" changed places, so SRP is still the third column both in
        // the copied line and in the model. Row 2 is the third product, the lotion.
        QCOMPARE(lotion.value(2), w->itemModel()->text(2, 2)); // as the list shows it
        // 1234.5 may be shown with a separator after the first digit, so "1" and "234" are looked
        // for apart.
        QVERIFY2(lotion.value(2).contains(QStringLiteral("1")) && lotion.value(2).contains(QStringLiteral("234")),
                 qPrintable(lotion.value(2)));
        QCOMPARE(lotion.value(7), QStringLiteral("7"));
        QCOMPARE(lines.at(3), QString());
        // The toolbar button does the same; nothing selected leaves the clipboard alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        w->ToolbarButtonClick("Copy");
        // Three line breaks again stand for the header and two items, which shows that the text
        // "before" was replaced.
        QCOMPARE(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 3);
        list(*w)->selectionModel()->clearSelection();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        w->DoPopupCommand(13);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS"), 3);
    }

    // ---- Properties

    void propertiesOpenTheSelectedItemsInListOrder()
    {
        for (int i = 1; i <= 4; ++i)
            QVERIFY(addProduct(10 + i, "AB", QStringLiteral("Cleaner %1").arg(i)));
        auto w = start();
        clickNode(*w, "AB");
        // These rows are codes 14, 11 and 13. Opened in list order they come as 11, 13, 14, so the
        // cancelled second sheet is 13 and item 14 is never shown.
        selectRows(*w, {3, 0, 2}); // chosen out of order
        ModalResponder responder;
        QStringList shown;
        QList<QWidget *> sheets;
        responder.setOtherHandler([&](QWidget *sheet) {
            QVERIFY(qobject_cast<frmProducts *>(sheet));
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr); // the normal pointer while the sheet waits
            shown.append(sheetField(sheet, "Code")->text());
            sheets.append(sheet);
            // The code was appended just before, so a size of 2 means the second sheet. Cancelling
            // it must end the whole command and not just skip one item.
            clickSheetButton(sheet, shown.size() == 2 ? "cmdCancel" : "cmdOK");
        });
        // The key press returns only when the command is over, because the sheets are modal and
        // are handled inside it.
        QTest::keyClick(activeView(*w), Qt::Key_Return, Qt::AltModifier);
        // The second sheet was cancelled: the third item is not opened.
        QCOMPARE(shown, (QStringList{"11", "13"}));
        // Comparing the pointers shows that one window is loaded with the next item, which also
        // means that a sheet's fields must be reset between items.
        QCOMPARE(sheets.at(0), sheets.at(1)); // one sheet, shown again
        QCOMPARE(w->focusWidget(), activeView(*w));
        // The sheet is kept only for the length of the command; afterwards the explorer has none
        // left among its children.
        QVERIFY(!w->findChild<frmProducts *>());

        // All of them, from the menu, the toolbar and a double click.
        shown.clear();
        selectRows(*w, {0, 1});
        responder.setOtherHandler([&](QWidget *sheet) {
            shown.append(sheetField(sheet, "Code")->text());
            clickSheetButton(sheet, "cmdOK");
        });
        action(*w, "mnuFileProperties")->trigger();
        w->toolbarButton("Properties")->trigger();
        // Two rows opened by two commands give four sheets. The second command finds the same
        // selection, so the first has not disturbed it.
        QCOMPARE(shown, (QStringList{"11", "12", "11", "12"}));
        shown.clear();
        // The double click opens the item under the pointer alone, although two other rows were
        // selected before.
        doubleClickItem(*w, 3);
        QCOMPARE(shown, QStringList{"14"});
    }

    void recipientsOpenTheRecipientSheet()
    {
        const int a = addRecipient("DA", "Down Line One");
        const int b = addRecipient("DA", "Down Line Two");
        auto w = start();
        clickNode(*w, "DA");
        w->ListSelectAll();
        ModalResponder responder;
        QStringList shown;
        responder.setOtherHandler([&](QWidget *sheet) {
            QVERIFY(qobject_cast<frmClients *>(sheet));
            shown.append(sheetField(sheet, "Code")->text());
            // The first sheet is cancelled, so the second selected recipient must not be opened.
            // That is the only purpose of "Down Line Two".
            static_cast<QDialog *>(sheet)->reject();
        });
        w->DoPopupCommand(21);
        QCOMPARE(shown, QStringList{QString::number(a)}); // cancelled at once
        Q_UNUSED(b);
    }

    void storedChangesRefreshTheList()
    {
        QVERIFY(addProduct(1, "AA", "Old name"));
        auto w = start();
        clickNode(*w, "AA");
        ModalResponder responder;
        responder.setOtherHandler([&](QWidget *sheet) {
            sheetField(sheet, "Description")->setText("New name");
            clickSheetButton(sheet, "cmdOK");
        });
        w->OpenSelectedItems();
        QCOMPARE(w->itemModel()->text(0, 0), QStringLiteral("New name"));

        // A sheet left unchanged leaves the list as it is.
        QVERIFY(exec("UPDATE PRODUCTS SET Description = 'Changed elsewhere'"));
        responder.setOtherHandler([&](QWidget *sheet) { clickSheetButton(sheet, "cmdOK"); });
        w->OpenSelectedItems();
        QCOMPARE(w->itemModel()->text(0, 0), QStringLiteral("New name"));
        // A change another window stores while the sheet is open is listed
        // when the properties command ends, not under the open sheet.
        QString listedMeanwhile;
        // The announcement comes from inside the sheet's handler, while the properties command
        // still runs. The window has to remember it and reload at the end, even though this sheet
        // itself changes nothing.
        responder.setOtherHandler([&](QWidget *sheet) {
            m_session.events.announce({{"PRODUCTS", DataChange::Kind::Updated, {1}}});
            listedMeanwhile = w->itemModel()->text(0, 0);
            clickSheetButton(sheet, "cmdOK");
        });
        w->OpenSelectedItems();
        QCOMPARE(listedMeanwhile, QStringLiteral("New name"));
        QCOMPARE(w->itemModel()->text(0, 0), QStringLiteral("Changed elsewhere"));
        // Outside a command such a change is listed at once; one of another table is not.
        QVERIFY(exec("UPDATE PRODUCTS SET Description = 'Changed again'"));
        // The list shows products, so a change of RECIPIENTS must not reload it. The name already
        // changed in the database would give a reload away.
        m_session.events.announce({{"RECIPIENTS", DataChange::Kind::Updated, {1}}});
        QCOMPARE(w->itemModel()->text(0, 0), QStringLiteral("Changed elsewhere"));
        m_session.events.announce({{"PRODUCTS", DataChange::Kind::Updated, {1}}});
        QCOMPARE(w->itemModel()->text(0, 0), QStringLiteral("Changed again"));
    }

    void withoutTheCodeColumn()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        // This choice of columns leaves out "Code", as FindColumn() confirms below. It is stored
        // before the window opens and holds for category "AA" only.
        SettingsStore::write(QStringLiteral("Columns"), QStringLiteral("AA"), QStringLiteral("CJ"));
        auto w = start();
        clickNode(*w, "AA");
        QCOMPARE(w->FindColumn("Code"), -1);
        QCOMPARE(w->itemModel()->rowCount(), 1);
        ModalResponder responder;
        bool sheetShown = false;
        responder.setOtherHandler([&](QWidget *sheet) {
            sheetShown = true;
            static_cast<QDialog *>(sheet)->reject();
        });
        // Another window stores a change while the message shows.
        QVERIFY(exec("UPDATE PRODUCTS SET Description = 'Changed elsewhere'"));
        // The timer fires as soon as an event loop runs, which is the message box's own loop
        // inside OpenSelectedItems(). The change thus arrives during the command, as in
        // storedChangesRefreshTheList().
        QTimer::singleShot(0, this, [&] { m_session.events.announce({{"PRODUCTS", DataChange::Kind::Updated, {1}}}); });
        w->OpenSelectedItems();
        QVERIFY(!sheetShown);
        QCOMPARE(responder.texts(),
                 QStringList{"The Code column needs to be present. Please check your column settings."});
        QCOMPARE(responder.icons().value(0), QMessageBox::NoIcon);
        QCOMPARE(responder.buttons().value(0), QMessageBox::StandardButtons(QMessageBox::Ok));
        // The check still ran: the change is listed.
        QCOMPARE(w->itemModel()->text(0, 0), QStringLiteral("Changed elsewhere"));

        // The Delete key acts on the control with the focus, so the list must have it for the key
        // to mean its items.
        QVERIFY(focusOn(activeView(*w)));
        responder.queueButton(QMessageBox::Yes);
        QTest::keyClick(activeView(*w), Qt::Key_Delete);
        // mid(1) skips the message of the properties command. The question comes first and the
        // missing column is noticed only after the Yes, at which point nothing may be deleted.
        QCOMPARE(responder.texts().mid(1), (QStringList{"Are you sure you want to delete this item?",
                                                         "The Code column must be present. Check your column "
                                                         "settings."}));
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS"), 1);
    }

    // ---- New items

    void fileNewEntries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("invoice") << 0 << "New Invoice" << true << "Invoice";
        QTest::newRow("credit note") << 1 << "New Credit Note" << true << "Credit Note";
        QTest::newRow("purchase order") << 2 << "New Purchase Order" << true << "Purchase Order";
        QTest::newRow("client") << 3 << "New Client" << true << "frmClients";
        QTest::newRow("product") << 4 << "New Product" << true << "frmProducts";
        QTest::newRow("distributor") << 5 << "New Distributor" << true << "frmClients";
        QTest::newRow("find") << 6 << "Find Transaction" << true << "frmSearchWizard";
    }
    void fileNewEntries()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(QString, sheet);
        auto w = start();
        clickNode(*w, "CB"); // a category is selected: the File menu's entries ignore it
        // The entries carry numbered object names and are taken by their place in the order
        // findChildren() returns them. The index column has to follow the order in which the menu
        // holds them.
        QAction *entry = w->findChildren<QAction *>(QRegularExpression(QStringLiteral("^mnuDummy[0-9]+$"))).at(index);
        QCOMPARE(entry->text(), caption);
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->isEnabled(), enabled);
        ModalResponder responder;
        QString shown;
        responder.setOtherHandler([&](QWidget *s) {
            // Cuts off a namespace, so that "mercanta::frmClients" compares equal to "frmClients"
            // in the table.
            shown = QString::fromLatin1(s->metaObject()->className()).section(QLatin1String("::"), -1);
            // Invoice, credit note and purchase order share one window class, so the class name
            // cannot tell them apart. The window title takes its place and is what the table lists
            // for these three rows.
            if (shown == QLatin1String("frmTransactions")) {
                // A new document of the entry's type.
                shown = s->windowTitle();
                QCOMPARE(s->findChild<QLineEdit *>(QStringLiteral("txtNumber"))->text(), QStringLiteral("(Autonumber)"));
                static_cast<QDialog *>(s)->reject();
                return;
            }
            if (shown == QLatin1String("frmSearchWizard")) {
                QCOMPARE(s->parentWidget(), w.get());
                static_cast<QDialog *>(s)->reject();
                return;
            }
            // What remains are the item sheets. The cast gives null for another kind of window,
            // and the "&&" keeps isNewMode() from being called on it.
            auto *p = qobject_cast<PropertySheet *>(s);
            QVERIFY(p && p->isNewMode());
            // No category: it is chosen in the sheet.
            QCOMPARE(s->findChild<QComboBox *>(QStringLiteral("cmbCategory"))->currentIndex(), -1);
            static_cast<QDialog *>(s)->reject();
        });
        entry->trigger();
        // Gives a window or message that was queued by the entry the chance to appear before the
        // results are compared.
        QTest::qWait(20);
        QCOMPARE(shown, sheet);
        QCOMPARE(responder.count(), 0);
    }

    // The transaction window's "Print" previews the shown document over the window.
    void transactionWindowPrints()
    {
        QVERIFY(addProduct(11, "AA", "Soap"));
        const int client = addRecipient("CA", "Acme");
        QVERIFY(addTransaction(11, client));
        test::copyReportTemplates(m_dir);
        auto w = start();
        ModalResponder responder;
        QStringList shown;
        responder.setOtherHandler([&](QWidget *s) {
            shown << s->objectName();
            QAction *print = s->findChild<QAction *>(QStringLiteral("Print"));
            QVERIFY(print && print->isEnabled());
            // trigger() returns with the preview still open, so the code below can inspect it. The
            // preview has become the active modal window on top of the transaction window, which
            // is modal itself.
            print->trigger();
            // Over the modal window, usable, with no owner to close it.
            QWidget *p = QApplication::activeModalWidget();
            QVERIFY(p && p != s);
            shown << p->objectName() + ": " + p->windowTitle();
            QVERIFY(!p->parentWidget());
            // The upper window goes first: while the preview is modal, it blocks the transaction
            // window below it.
            p->close();
            static_cast<QDialog *>(s)->reject();
        });
        w->OpenTransaction(1, 1);
        QTest::qWait(20);
        QCOMPARE(shown, QStringList({"frmTransactions", "ReportPreview: Transaction Report"}));
        QCOMPARE(responder.count(), 0);
    }

    // An item created from the File menu is listed as soon as it is stored
    // when its category (or its master) is shown; other lists stay as they are.
    void fileNewListsTheStoredItem_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("listed");
        QTest::newRow("its category") << "file menu" << "CA" << 1;
        // A master lists the items of its categories, so a client stored in "CA" shows up under
        // "C" too.
        QTest::newRow("its master") << "file menu" << "C" << 1;
        QTest::newRow("another category") << "file menu" << "CB" << 0;
        QTest::newRow("products") << "file menu" << "AA" << 0;
        QTest::newRow("side bar, its category") << "side bar" << "CA" << 1;
        QTest::newRow("side bar, another category") << "side bar" << "DA" << 0;
        QTest::newRow("product, its category") << "file menu, product" << "AA" << 1;
        QTest::newRow("product, its master") << "file menu, product" << "A" << 1;
        QTest::newRow("product, another category") << "file menu, product" << "AB" << 0;
        QTest::newRow("product, side bar") << "side bar, product" << "AA" << 1;
    }
    void fileNewListsTheStoredItem()
    {
        QFETCH(QString, way);
        QFETCH(QString, shown);
        QFETCH(int, listed);
        auto w = start();
        clickNode(*w, shown);
        const QStringList before = column(w->itemModel(), 0);
        ModalResponder responder;
        QStringList atApply;
        // The text of the row decides two things: its end says which sheet is filled in, and its
        // start says whether the side bar or the File menu opens it.
        const bool product = way.endsWith(QLatin1String("product"));
        const QString item = product ? QStringLiteral("Fresh Lotion") : QStringLiteral("Fresh Client");
        responder.setOtherHandler([&](QWidget *s) {
            auto *category = s->findChild<QComboBox *>(QStringLiteral("cmbCategory"));
            // The category is chosen by its name. "Personal Care" is "AA" and "Retail Customers"
            // is "CA", as the counts after the command confirm.
            category->setCurrentIndex(category->findText(product ? QStringLiteral("Personal Care")
                                                                 : QStringLiteral("Retail Customers")));
            if (product) {
                sheetField(s, "Code")->setText(QStringLiteral("321"));
                sheetField(s, "Description")->setText(item);
            } else {
                sheetField(s, "Company")->setText(item);
                sheetField(s, "Contact")->setText(QStringLiteral("Pat"));
            }
            clickSheetButton(s, "cmdApply");
            // Read inside the handler, while the command that opened the sheet is still running.
            // In contrast to the properties command, which reloads at its end, a new item must be
            // in the list already.
            atApply = column(w->itemModel(), 0);
        });
        // The side bar and the File menu number their entries differently: a product is 4 in both,
        // but a client is 5 in the side bar and 3 in the File menu.
        if (way.startsWith(QLatin1String("side bar")))
            w->SideBarCommand(product ? 4 : 5); // "New Product", "New Client"
        else
            w->FileNewCommand(product ? 4 : 3);
        if (product)
            QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS WHERE Description = 'Fresh Lotion' AND Category = 'AA'"), 1);
        else
            QCOMPARE(countOf("SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Fresh Client' AND Category = 'CA'"), 1);
        QCOMPARE(int(atApply.count(item)), listed); // as soon as stored
        // The end of the command must not change the list again, so an item is neither added twice
        // nor dropped.
        QCOMPARE(column(w->itemModel(), 0), atApply);
        if (!listed)
            QCOMPARE(atApply, before);
        QCOMPARE(w->shownNodeKey(), shown);
    }

    // A change stored by another window while no command runs is listed at
    // once; the item the user selected stays selected and the open
    // information pane shows its new values.
    void aStoredChangeKeepsTheSelection()
    {
        for (int i = 1; i <= 3; ++i)
            QVERIFY(addProduct(i, "AA", QStringLiteral("Item %1").arg(i)));
        auto w = start();
        clickNode(*w, "AA");
        clickItem(*w, 1);
        w->toolbarButton("Info")->trigger();
        QVERIFY(w->paneOpen());
        auto *pane = w->findChild<QTextEdit *>(QStringLiteral("rtfInfo"));
        QVERIFY(pane->toPlainText().contains("Item 2"));
        QVERIFY(exec("UPDATE PRODUCTS SET Description = 'Renamed' WHERE Code = 2"));
        // Code 0 sorts before the others, so "Item 2" moves from row 1 to row 2. Keeping the row
        // number instead of the item would leave "Item 1" selected.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (0, 'AA', 'First now')"));
        m_session.events.announce({{"PRODUCTS", DataChange::Kind::Updated, {2}},
                                   {"PRODUCTS", DataChange::Kind::Inserted, {0}}});
        QCOMPARE(column(w->itemModel(), 0), (QStringList{"First now", "Item 1", "Renamed", "Item 3"}));
        // The selection followed code 2 to its new row, and the pane shows the new name without
        // another click.
        QCOMPARE(w->selectedRows(), QList<int>{2});
        QVERIFY2(pane->toPlainText().contains("Renamed"), qPrintable(pane->toPlainText()));
        // The selected item deleted elsewhere: the list starts again at its first item.
        QVERIFY(exec("DELETE FROM PRODUCTS WHERE Code = 2"));
        // The selected code can no longer be found after the reload, so the selection falls back
        // to row 0. The pane has to follow it instead of showing the deleted item.
        m_session.events.announce({{"PRODUCTS", DataChange::Kind::Deleted, {2}}});
        QCOMPARE(w->itemModel()->rowCount(), 3);
        QCOMPARE(w->selectedRows(), QList<int>{0});
        QVERIFY(pane->toPlainText().contains("First now"));
    }

    void newItemInACategory_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("header");
        QTest::newRow("products") << "AB" << "New product of Home Care";
        QTest::newRow("recipients") << "SA" << "New member of Orvel Supply Centres";
    }
    void newItemInACategory()
    {
        QFETCH(QString, key);
        QFETCH(QString, header);
        auto w = start();
        clickNode(*w, key);
        QVERIFY(w->popupMenu()->actions().at(0)->isEnabled());
        ModalResponder responder;
        QString seen;
        responder.setOtherHandler([&](QWidget *s) {
            // Read before the fields are filled in, so the text comes from the selected node
            // alone.
            seen = sheetField(s, "Header")->text();
            // Keys beginning with "A" are product categories here and need a code and a
            // description; the other row opens the recipient sheet, with company and contact.
            if (key.startsWith('A')) {
                sheetField(s, "Code")->setText(QStringLiteral("777"));
                sheetField(s, "Description")->setText(QStringLiteral("Window spray"));
            } else {
                sheetField(s, "Company")->setText(QStringLiteral("Second Supplier"));
                sheetField(s, "Contact")->setText(QStringLiteral("Kim"));
            }
            clickSheetButton(s, "cmdOK");
        });
        action(*w, "mnuFileNew")->trigger(); // File "&New" is the context menu's "&New"
        QCOMPARE(seen, header); // the sheet starts in the selected category
        // The node is refreshed: the new item is listed.
        QCOMPARE(w->itemModel()->rowCount(), 1);
        QCOMPARE(w->shownNodeKey(), key);
    }

    // ---- Deleting items

    void deletingAsksFirst_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("one, yes") << QList<int>{1} << "Are you sure you want to delete this item?"
                                  << int(QMessageBox::Yes) << 2;
        QTest::newRow("one, no") << QList<int>{1} << "Are you sure you want to delete this item?"
                                 << int(QMessageBox::No) << 3;
        QTest::newRow("two, yes") << QList<int>{0, 2} << "Are you sure you want to delete these items?"
                                  << int(QMessageBox::Yes) << 1;
        QTest::newRow("two, no") << QList<int>{0, 2} << "Are you sure you want to delete these items?"
                                 << int(QMessageBox::No) << 3;
    }
    void deletingAsksFirst()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, question);
        QFETCH(int, answer);
        QFETCH(int, left);
        // Three clients to begin with; the column "left" counts only these, and the one added
        // later is allowed for by "left + 1".
        for (const char *name : {"Alpha Stores", "Beta Stores", "Gamma Stores"})
            addRecipient("CA", name);
        auto w = start();
        clickNode(*w, "CA");
        selectRows(*w, rows);
        // Added behind the list's back: the refresh at the end shows it.
        addRecipient("CA", "Delta Stores");
        ModalResponder responder;
        responder.queueButton(QMessageBox::StandardButton(answer));
        QTest::keyClick(activeView(*w), Qt::Key_Delete);
        QCOMPARE(responder.texts(), QStringList{question});
        QCOMPARE(responder.titles(), QStringList{QString::fromLatin1(ProgramInfo::title)});
        QCOMPARE(responder.icons(), QList<QMessageBox::Icon>{QMessageBox::NoIcon});
        QCOMPARE(responder.buttons().value(0), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(countOf("SELECT COUNT(*) FROM RECIPIENTS WHERE Category = 'CA'"), left + 1);
        // In the rows answered No, the list also shows the fourth client. The refresh therefore
        // follows the question whatever the answer is.
        QCOMPARE(w->itemModel()->rowCount(), left + 1);
        QCOMPARE(w->focusWidget(), activeView(*w));
    }

    void deletingFromEveryPlace()
    {
        for (int i = 1; i <= 4; ++i)
            QVERIFY(addProduct(i, "AC", QStringLiteral("Vitamin %1").arg(i)));
        auto w = start();
        clickNode(*w, "AC");
        const auto yes = [](ModalResponder &r) { r.queueButton(QMessageBox::Yes); };
        ModalResponder responder;
        // Row 0 is clicked again before each delete, because the refreshed list has moved the next
        // item up to it. The three ways remove Vitamin 1, 2 and 3 in turn.
        clickItem(*w, 0);
        // One answer is queued per delete, so the count of 3 at the end proves that each place
        // asked exactly once.
        yes(responder);
        w->toolbarButton("Delete")->trigger();
        clickItem(*w, 0);
        yes(responder);
        action(*w, "mnuFileDelete")->trigger();
        clickItem(*w, 0);
        yes(responder);
        w->DoPopupCommand(11);
        QCOMPARE(responder.count(), 3);
        QCOMPARE(column(w->itemModel(), 0), QStringList{"Vitamin 4"});
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS"), 1);
    }

    void itemsWithCodesBelowOne_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -7;
    }
    void itemsWithCodesBelowOne()
    {
        // A code is the item's name, not an amount: it shows even when it is not above zero,
        // so that the item can still be opened, moved and deleted.
        QFETCH(int, code);
        QVERIFY(addProduct(code, "AA", "Sample"));
        // The second product must outlive the delete. It shows that the code 0 or -7 was really
        // used and did not turn into a delete of something else.
        QVERIFY(addProduct(5, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        const int p = w->FindColumn("Code");
        // Column 0 holds the description; -1 would mean that "Code" is not shown at all. Above 0
        // rules out both.
        QVERIFY(p > 0); // a sub-item in the delivered column order
        QCOMPARE(w->itemModel()->text(0, p), QString::number(code));

        ModalResponder responder;
        QString shownCode;
        responder.setOtherHandler([&](QWidget *d) {
            // The handler is left at once for windows other than the product sheet, which have no
            // such field to read.
            if (d->objectName() != QLatin1String("frmProducts"))
                return;
            shownCode = sheetField(d, "Code")->text();
            static_cast<QDialog *>(d)->reject();
        });
        clickItem(*w, 0);
        w->toolbarButton("Properties")->trigger();
        QCOMPARE(shownCode, QString::number(code));

        clickItem(*w, 0);
        responder.queueButton(QMessageBox::Yes);
        w->toolbarButton("Delete")->trigger();
        QCOMPARE(responder.texts(), QStringList{"Are you sure you want to delete this item?"});
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS WHERE Code = ?", {code}), 0);
        QCOMPARE(column(w->itemModel(), 0), QStringList{"Soap"});
    }

    void refusedAppliesLeaveNoWaitPointer()
    {
        QVERIFY(addProduct(5, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        clickItem(*w, 0);
        ModalResponder responder;
        QList<int> pointersDuringMessages;
        // Starts at -1, which is no possible depth, so the check for 0 also fails if the sheet
        // never opened.
        int pointersAfterApplies = -1;
        responder.setOtherHandler([&](QWidget *d) {
            if (d->objectName() != QLatin1String("frmProducts"))
                return;
            // A text where a price belongs makes the sheet refuse to apply, with a message each
            // time.
            sheetField(d, "SRP")->setText("not a price");
            // The outer responder is busy with the sheet at this point, so the messages opened
            // from within need one of their own.
            ModalResponder inner;
            // Override pointers are stacked. A refusal that forgot to restore its wait pointer
            // would leave one behind per click, and three clicks make that plain.
            for (int i = 0; i < 3; ++i)
                d->findChild<QPushButton *>("cmdApply")->click();
            pointersDuringMessages = inner.waitPointers();
            pointersAfterApplies = overrideDepth();
            static_cast<QDialog *>(d)->reject();
        });
        w->toolbarButton("Properties")->trigger();
        // Three entries mean three messages, and the zeros mean that no wait pointer was on while
        // a message waited for the user.
        QCOMPARE(pointersDuringMessages, (QList<int>{0, 0, 0}));
        QCOMPARE(pointersAfterApplies, 0);
        QCOMPARE(overrideDepth(), 0);
    }

    void refusedDeletes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("rows");     // selected
        QTest::addColumn<int>("usedRow");         // the row a transaction uses
        QTest::addColumn<QStringList>("remaining"); // the texts in the database afterwards
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("single product") << "AA" << QList<int>{1} << 1 << QStringList{"P1", "P2", "P3"} << false;
        // The delete stops at the first item that is in use. Here that is the very first one, so
        // nothing was removed and the list is not reloaded.
        QTest::newRow("first of three") << "AA" << QList<int>{0, 1, 2} << 0 << QStringList{"P1", "P2", "P3"}
                                        << false;
        // P1 is deleted, P2 is refused, and P3 is not tried any more although it is unused and
        // selected. Because of P1 the list has to be refreshed.
        QTest::newRow("middle of three") << "AA" << QList<int>{0, 1, 2} << 1 << QStringList{"P2", "P3"} << true;
        // Rows 0 and 2 are selected: P1 goes, P3 is refused, and P2 stays because it was never
        // selected.
        QTest::newRow("last of two") << "AA" << QList<int>{0, 2} << 2 << QStringList{"P2", "P3"} << true;
        QTest::newRow("recipient") << "CB" << QList<int>{0, 1} << 1 << QStringList{"R2", "R3"} << true;
    }
    void refusedDeletes()
    {
        QFETCH(QString, key);
        QFETCH(QList<int>, rows);
        QFETCH(int, usedRow);
        QFETCH(QStringList, remaining);
        QFETCH(bool, refreshed);
        const bool products = key.startsWith('A');
        QStringList codes;
        for (int i = 1; i <= 3; ++i) {
            if (products) {
                QVERIFY(addProduct(100 + i, key, QStringLiteral("P%1").arg(i)));
                codes.append(QString::number(100 + i));
            } else {
                codes.append(QString::number(addRecipient(key, QStringLiteral("R%1").arg(i))));
            }
        }
        // addTransaction() takes the product first and the recipient second. A row fills only the
        // one it is about and passes 0 for the other, so the refusal can have just one cause.
        if (products)
            QVERIFY(addTransaction(codes.at(usedRow).toInt(), 0));
        else
            QVERIFY(addTransaction(0, codes.at(usedRow).toInt()));
        auto w = start();
        clickNode(*w, key);
        selectRows(*w, rows);
        const int listedBefore = w->itemModel()->rowCount();
        ModalResponder responder;
        responder.queueButton(QMessageBox::Yes);
        w->DeleteSelection(); // the list has the focus
        // The question and one refusal. A second refusal, or a message for each item left over,
        // would raise the count.
        QCOMPARE(responder.count(), 2);
        // A client is called a client, a product a product.
        QCOMPARE(responder.texts().at(1), QString::fromLatin1(products ? "The product " : "The client ") + codes.at(usedRow)
                                              + " is part of one or more current transactions and cannot be "
                                                "deleted at this time");
        QCOMPARE(responder.icons().at(1), QMessageBox::NoIcon);
        const QString table = products ? "PRODUCTS" : "RECIPIENTS";
        const QString text = products ? "Description" : "Company";
        // Read from the database and not from the list, since the list is deliberately left alone
        // in the rows without a refresh.
        QSqlQuery q(DataSource::main());
        QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY Code").arg(text, table)));
        QStringList stored;
        while (q.next())
            stored.append(q.value(0).toString());
        QCOMPARE(stored, remaining);
        if (refreshed) {
            QCOMPARE(column(w->itemModel(), 0), remaining);
        } else {
            // Nothing changed: the list and its selection stay as they were.
            QCOMPARE(w->itemModel()->rowCount(), listedBefore);
            // Not only the rows but also the selection must survive, so the user can go on from
            // the same items.
            QCOMPARE(w->selectedRows(), rows);
        }
    }

    void otherErrorsAreShownAndTheDeleteGoesOn()
    {
        // A trigger stands in for any error the database may raise.
        QVERIFY(addProduct(1, "AA", "First"));
        QVERIFY(addProduct(2, "AA", "Fails"));
        QVERIFY(addProduct(3, "AA", "Third"));
        // The trigger raises its error for code 2 only, in the middle of the selection, so there
        // is an item to delete before and after it.
        QVERIFY(addRefusingTrigger("no_delete", "BEFORE DELETE ON PRODUCTS", "OLD.Code = 2", "locked by the test"));
        auto w = start();
        clickNode(*w, "AA");
        w->ListSelectAll();
        ModalResponder responder;
        responder.queueButton(QMessageBox::Yes);
        w->DeleteSelection();
        QCOMPARE(responder.count(), 2);
        QVERIFY2(responder.texts().at(1).contains("locked by the test"), qPrintable(responder.texts().at(1)));
        // An item in use ends the delete, as refusedDeletes() shows, but another error only costs
        // the item concerned: First and Third are gone.
        QCOMPARE(column(w->itemModel(), 0), QStringList{"Fails"});
    }

    // ---- Deleting categories

    void nodesRefuseToBeDeleted_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("root") << "ROOT" << "You cannot delete the system root!";
        QTest::newRow("clients") << "C" << "Master categories may not be deleted!";
        QTest::newRow("products") << "A" << "Master categories may not be deleted!";
        QTest::newRow("reports") << "P" << "Master categories may not be deleted!";
        QTest::newRow("setup") << "XSET" << "You cannot delete the setup item!";
    }
    void nodesRefuseToBeDeleted()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        auto w = start();
        clickNode(*w, key);
        // With the focus in the tree, Delete means the node and not the items in the list.
        QVERIFY(focusOn(tree(*w)));
        ModalResponder responder;
        QTest::keyClick(tree(*w), Qt::Key_Delete);
        // The refusal is the only message; no question comes before it.
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(responder.icons(), QList<QMessageBox::Icon>{QMessageBox::NoIcon});
        QVERIFY(w->node(key));
        QCOMPARE(w->focusWidget(), tree(*w));
    }

    void deletingACategory_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no") << QList<int>{QMessageBox::No} << 1 << false;
        QTest::newRow("yes, cancel") << QList<int>{QMessageBox::Yes, QMessageBox::Cancel} << 2 << false;
        QTest::newRow("yes, ok") << QList<int>{QMessageBox::Yes, QMessageBox::Ok} << 2 << true;
    }
    void deletingACategory()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(bool, deleted);
        QVERIFY(addProduct(1, "BD", "Video one"));
        QVERIFY(addProduct(2, "BD", "Video two"));
        // This product is in another category of the same master "B". It must survive, and it is
        // what the master's list shows once "BD" is gone.
        QVERIFY(addProduct(3, "BE", "Elsewhere"));
        auto w = start();
        // Description and entry count are taken before the delete, as the node they come from may
        // no longer exist afterwards.
        const QString description = w->node("BD")->text(0);
        const int entries = combo(*w)->count();
        clickNode(*w, "BD");
        QVERIFY(focusOn(tree(*w)));
        ModalResponder responder;
        for (int a : answers)
            responder.queueButton(QMessageBox::StandardButton(a));
        QTest::keyClick(tree(*w), Qt::Key_Delete);
        QCOMPARE(responder.count(), questions);
        QCOMPARE(responder.texts().at(0), QStringLiteral("Deleting this category will delete any items it contains. "
                                                         "Are you sure you wish to continue?"));
        QCOMPARE(responder.icons().at(0), QMessageBox::Warning);
        QCOMPARE(responder.buttons().at(0), QMessageBox::Yes | QMessageBox::No);
        // The preselected button is the harmless one in both questions, No here and Cancel below,
        // so pressing Enter twice deletes nothing.
        QCOMPARE(responder.defaultButtons().at(0), QMessageBox::No);
        if (questions > 1) {
            QCOMPARE(responder.texts().at(1), QStringLiteral("Are you sure?"));
            QCOMPARE(responder.icons().at(1), QMessageBox::Critical);
            QCOMPARE(responder.buttons().at(1), QMessageBox::Ok | QMessageBox::Cancel);
            QCOMPARE(responder.defaultButtons().at(1), QMessageBox::Cancel);
        }
        QCOMPARE(countOf("SELECT COUNT(*) FROM CATEGORIES WHERE ID = 'BD'"), deleted ? 0 : 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS WHERE Category = 'BD'"), deleted ? 0 : 2);
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS"), deleted ? 1 : 3);
        QCOMPARE(bool(w->node("BD")), !deleted);
        QCOMPARE(combo(*w)->count(), deleted ? entries - 1 : entries);
        // The location box indents its entries by level: six blanks before a category, three
        // before a master such as the one compared at the end. Without the blanks findText() would
        // not match the entry.
        QCOMPARE(combo(*w)->findText(QStringLiteral("      ") + description) == -1, deleted);
        QCOMPARE(w->focusWidget(), tree(*w));
        if (deleted) {
            // Its master is selected and listed in its place.
            QCOMPARE(CategoryTree::key(tree(*w)->currentItem()), QStringLiteral("B"));
            QCOMPARE(w->shownNodeKey(), QStringLiteral("B"));
            QCOMPARE(column(w->itemModel(), 0), QStringList{"Elsewhere"});
            QCOMPARE(combo(*w)->currentText(), QStringLiteral("   Sales Aids & Literature"));
        } else {
            QCOMPARE(w->itemModel()->rowCount(), 2);
        }
    }

    void categoryInUseStays()
    {
        QVERIFY(addProduct(1, "AD", "Used"));
        QVERIFY(addProduct(2, "AD", "Unused"));
        // Only product 1 is on a transaction. Product 2 has to stay all the same, because the
        // category goes with all of its items or not at all.
        QVERIFY(addTransaction(1, 0));
        auto w = start();
        const int entries = combo(*w)->count();
        clickNode(*w, "AD");
        QVERIFY(focusOn(tree(*w)));
        ModalResponder responder;
        responder.queueButton(QMessageBox::Yes);
        responder.queueButton(QMessageBox::Ok);
        w->DeleteSelection();
        // The third message, after the two questions. value() gives an empty text if there were
        // fewer, so the check fails instead of reading past the end of the list.
        QCOMPARE(responder.texts().value(2), QStringLiteral("Products in this category are part of one or more "
                                                            "current transactions and cannot be deleted at this time"));
        QCOMPARE(countOf("SELECT COUNT(*) FROM CATEGORIES WHERE ID = 'AD'"), 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS WHERE Category = 'AD'"), 2);
        QVERIFY(w->node("AD"));
        QCOMPARE(combo(*w)->count(), entries);
        QCOMPARE(w->itemModel()->rowCount(), 2);
    }

    void failedCategoryDeleteKeepsTheNode()
    {
        QVERIFY(addProduct(1, "BF", "Order pad"));
        // The trigger refuses the category itself, so the product in it is no obstacle. This
        // covers an error that is not a broken reference, which is shown with its own text.
        QVERIFY(addRefusingTrigger("keep_bf", "BEFORE DELETE ON CATEGORIES", "OLD.ID = 'BF'", "kept by the test"));
        auto w = start();
        const int entries = combo(*w)->count();
        clickNode(*w, "BF");
        QVERIFY(focusOn(tree(*w)));
        ModalResponder responder;
        responder.queueButton(QMessageBox::Yes);
        responder.queueButton(QMessageBox::Ok);
        w->DeleteSelection();
        QCOMPARE(responder.count(), 3);
        QVERIFY2(responder.texts().at(2).contains("kept by the test"), qPrintable(responder.texts().at(2)));
        // The category is still there, and so is everything that shows it.
        QCOMPARE(countOf("SELECT COUNT(*) FROM CATEGORIES WHERE ID = 'BF'"), 1);
        QVERIFY(w->node("BF"));
        QCOMPARE(combo(*w)->count(), entries);
        QCOMPARE(w->shownNodeKey(), QStringLiteral("BF"));
        // The product is still listed under the node that stayed, so the failed command has
        // neither emptied the category nor moved the selection to the master.
        QCOMPARE(column(w->itemModel(), 0), QStringList{"Order pad"});
    }

    void categoryWithAnApostrophe()
    {
        // In SQL a quote inside a string is written twice, so the stored ID is A' and the name
        // begins with Tom's. The key passes through the tree, the list's query and the delete, and
        // would break each of them if it were pasted into the text.
        QVERIFY(exec("INSERT INTO CATEGORIES (ID, Description, LISTVIEW) VALUES ('A''', 'Tom''s \"Best\" Ünïcødé', "
                     "'CAJ')"));
        QVERIFY(addProduct(9, "A'", "Inside"));
        auto w = start();
        QTreeWidgetItem *n = w->node("A'");
        QVERIFY(n);
        QCOMPARE(n->text(0), QStringLiteral("Tom's \"Best\" Ünïcødé"));
        clickNode(*w, "A'");
        QCOMPARE(w->itemModel()->rowCount(), 1);
        QVERIFY(focusOn(tree(*w)));
        ModalResponder responder;
        responder.queueButton(QMessageBox::Yes);
        responder.queueButton(QMessageBox::Ok);
        w->DeleteSelection();
        QCOMPARE(responder.count(), 2);
        QCOMPARE(countOf("SELECT COUNT(*) FROM CATEGORIES WHERE ID = 'A'''"), 0);
        // The product inside went along with the category, so the odd key was matched for the
        // items as well.
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS"), 0);
        QVERIFY(!w->node("A'"));
    }

    void deleteElsewhereOnlyRefreshes()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        // Stored past the events, so the list still shows one item. Two rows at the end prove the
        // refresh, and the empty responder proves that no delete was started.
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        QVERIFY(focusOn(combo(*w)));
        ModalResponder responder;
        QTest::keyClick(combo(*w), Qt::Key_Delete);
        QCOMPARE(responder.count(), 0);
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS"), 2);
        QCOMPARE(w->itemModel()->rowCount(), 2);
    }

    // ---- Keys

    void functionKeys()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        QAbstractItemView *view = activeView(*w);
        QVERIFY(focusOn(view));
        ModalResponder responder;
        // F2: no renaming; F3: File "&Find" does nothing.
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3}) {
            QTest::keyClick(view, key);
            // Renaming in place would create a line edit inside the view, so finding none shows
            // that no editor was opened.
            QVERIFY(view->findChildren<QLineEdit *>().isEmpty());
            QCOMPARE(responder.count(), 0);
        }
        // F5 refreshes from any control.
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        QTest::keyClick(view, Qt::Key_F5);
        QCOMPARE(w->itemModel()->rowCount(), 2);
        QVERIFY(addProduct(3, "AA", "Lotion"));
        // Sent to the location box this time. The row count goes up by one with each F5, so a key
        // press that did nothing would be noticed.
        QTest::keyClick(combo(*w), Qt::Key_F5);
        QCOMPARE(w->itemModel()->rowCount(), 3);
        // F1 is Help "&Contents": without a help book, the message.
        QTest::keyClick(view, Qt::Key_F1);
        QCOMPARE(responder.texts(), QStringList{"Unable to display Help Contents. There is no Help associated with "
                                                "this project."});
        QCOMPARE(responder.titles(), QStringList{w->windowTitle()});
        QCOMPARE(responder.icons(), QList<QMessageBox::Icon>{QMessageBox::Information});
    }

    void enterIsTaken()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        w->SetViewMode(3);
        clickNode(*w, "AA");
        clickItem(*w, 0);
        QAbstractItemView *view = activeView(*w);
        // A view reports Enter as activated(), which could open the item. The spy shows that the
        // window takes the key before the view does.
        QSignalSpy activated(view, &QAbstractItemView::activated);
        ModalResponder responder;
        int sheets = 0;
        responder.setOtherHandler([&](QWidget *s) {
            ++sheets;
            static_cast<QDialog *>(s)->reject();
        });
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                           Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            QTest::keyClick(view, Qt::Key_Return, mods);
            // Real keypad Enter carries the keypad modifier along with the others, so both Enter
            // keys are sent as a keyboard would send them.
            QTest::keyClick(view, Qt::Key_Enter, mods | Qt::KeypadModifier);
        }
        // A sheet opened by a queued call would appear only now, so the zero below is checked
        // after the events have run.
        QTest::qWait(20);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(sheets, 0);
        QTest::keyClick(view, Qt::Key_Return, Qt::AltModifier);
        // Alt+Enter opens the selected item from the tree too, and from either Enter key, which
        // makes two sheets together with the line above.
        QTest::keyClick(tree(*w), Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
        QCOMPARE(sheets, 2);
        QCOMPARE(activated.count(), 0);
    }

    void f6MovesTheFocus_data()
    {
        QTest::addColumn<bool>("treeShown");
        QTest::addColumn<QStringList>("round");
        QTest::newRow("tree shown") << true << QStringList{"list", "box", "tree", "list"};
        QTest::newRow("tree hidden") << false << QStringList{"list", "box", "list"};
    }
    void f6MovesTheFocus()
    {
        QFETCH(bool, treeShown);
        QFETCH(QStringList, round);
        // The setting is stored as the text "True" or "False" and has to be there before the
        // window opens, as start() builds the window from it.
        SettingsStore::write(QStringLiteral("Settings"), QStringLiteral("ActiveTree"),
                             treeShown ? QStringLiteral("True") : QStringLiteral("False"));
        auto w = start();
        QCOMPARE(w->treeShown(), treeShown);
        const auto where = [&]() -> QString {
            QWidget *f = w->focusWidget();
            if (f == activeView(*w))
                return "list";
            if (f == combo(*w))
                return "box";
            if (f == tree(*w))
                return "tree";
            return "elsewhere";
        };
        QVERIFY(focusOn(activeView(*w)));
        QStringList seen{where()};
        // The round names the starting control too, so there is one key press fewer than names:
        // three with the tree shown, two with it hidden. Each press goes to the control that has
        // the focus by then.
        for (int i = 1; i < round.size(); ++i) {
            QTest::keyClick(w->focusWidget(), Qt::Key_F6);
            seen.append(where());
        }
        QCOMPARE(seen, round);
    }
};

// Provides the program's main() for this class. The moc file is included after it because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same file, below the
// definition.
MERCANTA_TEST_MAIN(tst_ExplorerCommands)
#include "tst_explorercommands.moc"
