// What a stored change does to the explorer's item list: rows re-read in
// place, taken out, the node listed afresh, or nothing; and the rows read
// again in statements of bounded size.

#include "common/settingsstore.h"
#include "explorer/explorersql.h"
#include "explorer/itemlisting.h"
#include "explorer/refreshgate.h"
#include "explorer/ui/panelbar.h"
#include "support/explorerharness.h"
#include "support/modalresponder.h"
#include "transactions/lineitemsmodel.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// The outcomes as seen from the model's signals: none at all, changed data only, removed rows
// only, or a reset or any other mixture.
enum class Effect { Untouched, Reread, RowsRemoved, Relisted };

// What the model told its views while the change was handled.
struct Told {
    // A spy counts from its construction. Create a Told after the list has been filled and before
    // the change is announced, or the first listing counts as an effect.
    QSignalSpy reset, changed, inserted, removed;
    explicit Told(const QAbstractItemModel *m)
        : reset(m, &QAbstractItemModel::modelReset), changed(m, &QAbstractItemModel::dataChanged),
          inserted(m, &QAbstractItemModel::rowsInserted), removed(m, &QAbstractItemModel::rowsRemoved)
    {
    }
    // Goes from the strongest signal to the weakest, so a reset decides the result even when
    // changed data was told as well.
    Effect effect() const
    {
        if (!reset.isEmpty())
            return Effect::Relisted;
        if (!inserted.isEmpty())
            return Effect::Relisted; // no row is ever inserted in place
        // A removal together with changed data counts as Relisted. RowsRemoved thus also proves
        // that the remaining rows were not written again.
        if (!removed.isEmpty())
            return changed.isEmpty() ? Effect::RowsRemoved : Effect::Relisted;
        return changed.isEmpty() ? Effect::Untouched : Effect::Reread;
    }
};

// key() may hold no value; -1 fills the place, so the result has one entry for each row and
// positions can be compared.
QList<qint64> keys(const ItemListModel &m)
{
    QList<qint64> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.append(m.key(r).value_or(-1));
    return out;
}

// The texts of one column from top to bottom, as the model would show them.
QStringList column(const ItemListModel &m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.append(m.text(r, c));
    return out;
}

const DataChange::Kind Updated = DataChange::Kind::Updated;
const DataChange::Kind Inserted = DataChange::Kind::Inserted;
const DataChange::Kind Deleted = DataChange::Kind::Deleted;

} // namespace

// Needed for addColumn<Effect>() and QFETCH, which pass the value through a QVariant. It stands
// after the unnamed namespace because the macro belongs at global scope.
Q_DECLARE_METATYPE(Effect)

class tst_ListRefresh : public QObject
{
    Q_OBJECT

    Session m_session;

private slots:
    // Fixes the default locale, so that formatted figures compared as text do not depend on the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        // AA lists codes 1, 3 and 5, and AB has code 2. Code 4 is left free for the insertions.
        // Row 1 of AA is code 3, "Lotion", the row most cases look at.
        QVERIFY(openSandboxSession(m_session));
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AB", "Polish"));
        QVERIFY(addProduct(3, "AA", "Lotion"));
        QVERIFY(addProduct(5, "AA", "Cream"));
        // Every column: the code and the stock figures among them.
        SettingsStore::write(QStringLiteral("Columns"), QStringLiteral("AA"), QString());
    }
    void cleanup() { DataSource::closeAll(); }

    void whatAChangeDoesToTheList_data()
    {
        // The statement is stored first and the change announced afterwards, and the two need not
        // agree. Where the expected effect is Untouched, the list must go on showing the old text
        // even if the database holds a new one.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sql");       // what another window stored
        QTest::addColumn<QString>("table");
        QTest::addColumn<DataChange::Kind>("kind");
        QTest::addColumn<QVariantList>("keys");  // what it announced
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<QList<qint64>>("listed");
        QTest::addColumn<QString>("second");     // the item text of the second row after

        const QList<qint64> all{1, 3, 5};
        QTest::newRow("shown row updated") << "AA" << "UPDATE PRODUCTS SET Description = 'Body lotion' WHERE Code = 3"
                                           << "PRODUCTS" << Updated << QVariantList{3} << Effect::Reread << all
                                           << "Body lotion";
        // The row is read again but equals what is shown, so the views are told nothing.
        QTest::newRow("shown row told, nothing changed")
            << "AA" << "" << "PRODUCTS" << Updated << QVariantList{3} << Effect::Untouched << all << "Lotion";
        QTest::newRow("row not shown") << "AA" << "UPDATE PRODUCTS SET Description = 'Wax' WHERE Code = 2"
                                       << "PRODUCTS" << Updated << QVariantList{2} << Effect::Untouched << all
                                       << "Lotion";
        // Code 3 is shown, but the key belongs to another table: equal numbers must not be taken
        // for the same item. "Gel" is stored while the list still reads "Lotion".
        QTest::newRow("another table's key") << "AA" << "UPDATE PRODUCTS SET Description = 'Gel' WHERE Code = 3"
                                             << "RECIPIENTS" << Updated << QVariantList{3} << Effect::Untouched
                                             << all << "Lotion";
        // A new row is not put in place; the list is read afresh, which brings code 4 between 3
        // and 5.
        QTest::newRow("inserted into the shown category")
            << "AA" << "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (4, 'AA', 'Balm')" << "PRODUCTS"
            << Inserted << QVariantList{4} << Effect::Relisted << QList<qint64>{1, 3, 4, 5} << "Lotion";
        // The key names the right table, but the row belongs to AB, so nothing happens to AA.
        QTest::newRow("inserted elsewhere")
            << "AA" << "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (4, 'AB', 'Balm')" << "PRODUCTS"
            << Inserted << QVariantList{4} << Effect::Untouched << all << "Lotion";
        QTest::newRow("shown row deleted") << "AA" << "DELETE FROM PRODUCTS WHERE Code = 3" << "PRODUCTS" << Deleted
                                           << QVariantList{3} << Effect::RowsRemoved << QList<qint64>{1, 5}
                                           << "Cream";
        // Announced as an update, yet for this list it works like a deletion: code 1 no longer
        // belongs to AA, so its row is taken out.
        QTest::newRow("moved out of the category")
            << "AA" << "UPDATE PRODUCTS SET Category = 'AB' WHERE Code = 1" << "PRODUCTS" << Updated
            << QVariantList{1} << Effect::RowsRemoved << QList<qint64>{3, 5} << "Cream";
        // The opposite way: code 2 was not listed, but now belongs to AA, and a row that has to
        // come in means a relisting.
        QTest::newRow("moved into the category")
            << "AA" << "UPDATE PRODUCTS SET Category = 'AA' WHERE Code = 2" << "PRODUCTS" << Updated
            << QVariantList{2} << Effect::Relisted << QList<qint64>{1, 2, 3, 5} << "Polish";
        // Both the old and the new code are announced. Row 1 goes and 7 comes in, and the newcomer
        // forces the relisting.
        QTest::newRow("code changed") << "AA" << "UPDATE PRODUCTS SET Code = 7 WHERE Code = 1" << "PRODUCTS"
                                      << Updated << QVariantList{1, 7} << Effect::Relisted << QList<qint64>{3, 5, 7}
                                      << "Cream";
        // A change without keys matters only for the table the list shows; this one names another.
        QTest::newRow("no keys") << "AA" << "UPDATE PRODUCTS SET Description = 'Body lotion' WHERE Code = 3"
                                 << "TRXITEMS" << Updated << QVariantList{} << Effect::Untouched << all << "Lotion";
        // Without keys nobody can tell which rows of the shown table are meant, so the whole node
        // is read afresh, whatever the kind of change.
        QTest::newRow("no keys of the shown table")
            << "AA" << "UPDATE PRODUCTS SET Description = 'Body lotion' WHERE Code = 3" << "PRODUCTS" << Deleted
            << QVariantList{} << Effect::Relisted << all << "Body lotion";
        // A key that cannot be read as a code is treated like a missing one: everything is listed
        // again.
        QTest::newRow("a key that is no code") << "AA" << "UPDATE PRODUCTS SET Description = 'Gel' WHERE Code = 3"
                                               << "PRODUCTS" << Updated << QVariantList{"x"} << Effect::Relisted
                                               << all << "Gel";
        // A master lists by category, then code: a move between its
        // categories changes the order.
        QTest::newRow("master: row updated") << "A" << "UPDATE PRODUCTS SET Description = 'Gel' WHERE Code = 3"
                                             << "PRODUCTS" << Updated << QVariantList{3} << Effect::Reread
                                             << QList<qint64>{1, 3, 5, 2} << "Gel";
        // The order goes from 1, 3, 5, 2 to 3, 5, 1, 2: code 1 leaves the AA items and now stands
        // first among those of AB.
        QTest::newRow("master: moved between its categories")
            << "A" << "UPDATE PRODUCTS SET Category = 'AB' WHERE Code = 1" << "PRODUCTS" << Updated
            << QVariantList{1} << Effect::Relisted << QList<qint64>{3, 5, 1, 2} << "Cream";
        // The remaining rows keep their order, 1, 3, 2, so taking one out in place is enough.
        QTest::newRow("master: deleted") << "A" << "DELETE FROM PRODUCTS WHERE Code = 5" << "PRODUCTS" << Deleted
                                         << QVariantList{5} << Effect::RowsRemoved << QList<qint64>{1, 3, 2}
                                         << "Lotion";
    }

    void whatAChangeDoesToTheList()
    {
        QFETCH(QString, shown);
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(DataChange::Kind, kind);
        QFETCH(QVariantList, keys);
        QFETCH(Effect, effect);
        QFETCH(QList<qint64>, listed);
        QFETCH(QString, second);

        auto w = startExplorer(m_session);
        clickNode(*w, shown);
        ItemListModel &m = *w->itemModel();
        // Watches the model's signals while it changes and fails the test if they break the rules
        // for item models, for example when a removal is not announced properly.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int text = w->FindColumn("Description");
        QVERIFY(text >= 0);
        // An empty statement means that only the announcement is made. Otherwise the statement
        // must come first, because the list reads the database when it is told.
        if (!sql.isEmpty())
            QVERIFY(exec(sql));
        Told told(&m);
        // The change is handled within this call; the checks follow at once, with no event loop in
        // between.
        m_session.events.announce({{table, kind, keys}});
        QCOMPARE(told.effect(), effect);
        // The qualifier is needed: the fetched local variable keys hides the function of that
        // name.
        QCOMPARE(::keys(m), listed);
        QCOMPARE(m.text(1, text), second);
        // The status bar counts what is listed.
        QCOMPARE(w->findChild<PanelBar *>(QStringLiteral("stbExplorer"))->panelText("Info"),
                 QStringLiteral("%1 items").arg(listed.size()));
    }

    // After a relisting the selected item is found by its code; a row taken
    // out in place leaves the others' selection alone.
    void theSelectionFollowsTheItem()
    {
        auto w = startExplorer(m_session);
        clickNode(*w, "AA");
        ItemListModel &m = *w->itemModel();
        selectRows(*w, {1}); // code 3
        QVERIFY(exec("UPDATE PRODUCTS SET Category = 'AA' WHERE Code = 2"));
        m_session.events.announce({{"PRODUCTS", Updated, {2}}});
        QCOMPARE(::keys(m), (QList<qint64>{1, 2, 3, 5}));
        // Code 3 was in row 1 of 1, 3, 5. With code 2 listed above it, it is in row 2, and the
        // selection has gone with it.
        QCOMPARE(w->selectedRows(), QList<int>{2});

        QVERIFY(exec("DELETE FROM PRODUCTS WHERE Code = 1"));
        m_session.events.announce({{"PRODUCTS", Deleted, {1}}});
        // Here the row above is only taken out, so the selection moves up from 2 to 1 and still
        // rests on code 3.
        QCOMPARE(w->selectedRows(), QList<int>{1});
        QCOMPARE(m.key(1), std::optional<qint64>(3));

        // The selected row itself goes: the list starts over at its top.
        QVERIFY(exec("DELETE FROM PRODUCTS WHERE Code = 3"));
        m_session.events.announce({{"PRODUCTS", Deleted, {3}}});
        QCOMPARE(::keys(m), (QList<qint64>{2, 5}));
        QCOMPARE(w->selectedRows(), QList<int>{0});
    }

    // Rows are read again in statements of at most so many codes, however
    // many a change names.
    void manyCodesAreReadInBoundedStatements()
    {
        QVERIFY(exec("DELETE FROM PRODUCTS"));
        // More than two statements can hold, so the codes need at least a third, only partly
        // filled. The result has to be put together from all of them.
        const int count = ExplorerSql::CodesPerStatement * 2 + 7;
        QList<qint64> codes;
        for (int code = 1; code <= count; ++code) {
            // Odd codes go to AA and even ones to AB. Reading all codes again for AA must
            // therefore leave out about half of them.
            QVERIFY(addProduct(code, code % 2 ? "AA" : "AB", QStringLiteral("P%1").arg(code)));
            codes.append(code);
        }
        // A code without a product gives no row and is no error.
        codes.append(count + 100); // no such product
        const ItemListing listed = ItemListings::category(m_session.db(), "AA", QString());
        QVERIFY2(listed.ok(), qPrintable(listed.error));
        // Reads by the source of the first listing, so that the same category and columns apply to
        // the second reading.
        const ItemListing again = ItemListings::rows(m_session.db(), listed.source, codes);
        QVERIFY2(again.ok(), qPrintable(again.error));
        QCOMPARE(again.contents.rows, listed.contents.rows);
        // The keys must agree in order too: the rows of the separate statements follow each other
        // as in the single listing.
        QCOMPARE(again.contents.keys, listed.contents.keys);
        // Compares the last row in all columns. The count is odd, so AA holds (count + 1) / 2 rows
        // and count / 2 is the last index: a count of 207 would give 104 rows and index 103.
        for (int c = 0; c < listed.contents.cells.size(); ++c)
            QCOMPARE(again.contents.cells.at(c).at(count / 2), listed.contents.cells.at(c).at(count / 2));

        const ItemListing master = ItemListings::master(m_session.db(), "A");
        const ItemListing masterAgain = ItemListings::rows(m_session.db(), master.source, codes);
        QVERIFY2(masterAgain.ok(), qPrintable(masterAgain.error));
        // Each statement comes in its own order; the rows are the same.
        QList<qint64> sorted = masterAgain.contents.keys, expected = master.contents.keys;
        // A master comes by category, then code: all odd codes, then all even ones. Read in parts,
        // that sequence starts again with each statement, so only the sorted keys can be compared.
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sorted, expected);
        // One picture for each row, also when the rows were put together from several statements.
        QCOMPARE(masterAgain.contents.pictures.size(), master.contents.rows);

        // One placeholder for each code; the codes themselves are bound and do not become part of
        // the text.
        QCOMPARE(ExplorerSql::codeIn("CODE", 3), QStringLiteral("CODE IN (?, ?, ?)"));
    }

    // A row is keyed by its code whether the columns show it (read once
    // for both) or not, first or later among them; reading rows again
    // keys them the same way.
    void rowsAreKeyedByCodeShownOrNot_data()
    {
        // The stored text has one letter for each column, in the order shown. codeColumn is the
        // place of the A in it: 1 in "CAJ", 0 in "ACJ".
        QTest::addColumn<QString>("storedColumns");
        QTest::addColumn<int>("codeColumn"); // -1: not shown
        QTest::newRow("code shown second") << "CAJ" << 1;
        QTest::newRow("code shown first") << "ACJ" << 0;
        QTest::newRow("code not shown") << "CJ" << -1;
    }
    void rowsAreKeyedByCodeShownOrNot()
    {
        QFETCH(QString, storedColumns);
        QFETCH(int, codeColumn);
        QVERIFY(exec("DELETE FROM PRODUCTS"));
        // Codes of different length: sorted as text they would come as 123456, 30, 7, so the
        // expected order shows that they are sorted as numbers.
        for (int code : {7, 30, 123456})
            QVERIFY(addProduct(code, "AA", QStringLiteral("P%1").arg(code)));
        const ItemListing listed = ItemListings::category(m_session.db(), "AA", storedColumns);
        QVERIFY2(listed.ok(), qPrintable(listed.error));
        // The code must not appear as an extra column when it is read only to key the rows.
        QCOMPARE(listed.contents.columns.size(), storedColumns.size());
        QCOMPARE(listed.contents.keys, (QList<qint64>{7, 30, 123456}));
        const int description = storedColumns.indexOf(QLatin1Char('C'));
        QCOMPARE(listed.contents.cells.at(description).at(2).toString(), QStringLiteral("P123456"));
        // Only where the code is shown is there a cell to compare; row 1 is the one with code 30.
        if (codeColumn >= 0)
            QCOMPARE(listed.contents.cells.at(codeColumn).at(1).toString(), QStringLiteral("30"));
        // Asked for in the order 123456, 7, but the rows come back as 7, 123456: the listing's
        // order counts, not that of the request.
        const ItemListing again = ItemListings::rows(m_session.db(), listed.source, {123456, 7});
        QVERIFY2(again.ok(), qPrintable(again.error));
        QCOMPARE(again.contents.keys, (QList<qint64>{7, 123456}));
        QCOMPARE(again.contents.cells.at(description).at(1).toString(), QStringLiteral("P123456"));
    }

    void theGateNamesTheRowsToRead()
    {
        using Rows = RefreshGate::Rows;
        // Packs both results into a pair, so that a single comparison covers the relist flag and
        // the keys.
        const auto read = [](const DataChanges &c, const QString &key) {
            const Rows r = RefreshGate::rowsToRead(c, key);
            return std::pair(r.relist, r.keys);
        };
        // Table names match in either case. Code 3 is named by both changes but kept once, and the
        // keys stay in the order they were first met: 3, 1, 4.
        QCOMPARE(read({{"PRODUCTS", Updated, {3, 1}}, {"products", Deleted, {3, 4}}}, "AA"),
                 std::pair(false, QList<qint64>{3, 1, 4}));
        // The change without keys is to another table, so it does not force a relisting.
        QCOMPARE(read({{"PRODUCTS", Updated, {3}}, {"TRXITEMS", Updated, {}}}, "AA"),
                 std::pair(false, QList<qint64>{3}));
        // One change without keys to the shown table is enough for a relisting, and the key 3
        // already collected is dropped.
        QCOMPARE(read({{"PRODUCTS", Updated, {3}}, {"PRODUCTS", Deleted, {}}}, "A"), std::pair(true, QList<qint64>{}));
        // The node C does not show products, so there is nothing to read.
        QCOMPARE(read({{"PRODUCTS", Updated, {3}}}, "C"), std::pair(false, QList<qint64>{}));
        // An inserted row is named like the others; whether it belongs to the node is found out by
        // reading it.
        QCOMPARE(read({{"RECIPIENTS", Inserted, {9}}}, "CA"), std::pair(false, QList<qint64>{9}));
    }

    // Saving an invoice moves stock: the shown figures follow, in place.
    void aSavedInvoiceUpdatesTheShownStock()
    {
        const int recipient = addRecipient("CA", "Acme Wholesale");
        QVERIFY(recipient > 0);
        // Known starting figures for code 3, the item invoiced below; the check after the save
        // compares the stored values with these.
        QVERIFY(exec("UPDATE PRODUCTS SET OnHand = 40, Reserved = 1 WHERE Code = 3"));
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxRate, TaxName) VALUES (1, ?, 14, 'GST')",
                     {m_session.companyName}));
        auto w = startExplorer(m_session);
        clickNode(*w, "AA");
        ItemListModel &m = *w->itemModel();
        const int onHand = w->FindColumn("OnHand");
        const int reserved = w->FindColumn("Reserved");
        QVERIFY(onHand > 0 && reserved > 0);
        // Only row 1, code 3, has stock. The other rows show an empty text instead of a figure.
        QCOMPARE(column(m, onHand), (QStringList{"", "40", ""}));

        // Created before the transaction window, so that anything told to the views during the
        // whole save is counted.
        Told told(&m);
        // Must exist before the window can open a dialog. The check after the block requires that
        // it met none, as a message would mean that the save did not go through quietly.
        ModalResponder responder;
        {
            // The window lives only within this block and is destroyed before the figures are
            // compared.
            frmTransactions window(m_session, w.get());
            window.show();
            QCoreApplication::processEvents();
            window.WizardTransaction(TrxType::Invoice, recipient, {"3"});
            LineItemsModel *lines = window.lineModel();
            QVERIFY(lines->setData(lines->index(0, LineItemsModel::Qty), 4, Qt::EditRole));
            window.action(TrxCommand::Save)->trigger();
            QCoreApplication::processEvents();
            window.hide();
        }
        QVERIFY2(responder.texts().isEmpty(), qPrintable(responder.texts().join("\n")));
        // The expected figures are read from the database and not worked out here, so the test
        // holds whichever of the two the invoice changes.
        const QString storedOnHand = scalar("SELECT OnHand FROM PRODUCTS WHERE Code = 3").toString();
        const QString storedReserved = scalar("SELECT Reserved FROM PRODUCTS WHERE Code = 3").toString();
        QVERIFY(storedOnHand != "40" || storedReserved != "1"); // the save moved stock
        // A stored zero is shown as an empty text, so it has to be translated before comparing.
        QCOMPARE(m.text(1, onHand), storedOnHand == "0" ? QString() : storedOnHand);
        QCOMPARE(m.text(1, reserved), storedReserved == "0" ? QString() : storedReserved);
        // Only changed data may have been told: the row was read again in place, without a reset
        // or a removal.
        QCOMPARE(told.effect(), Effect::Reread);
    }
};

MERCANTA_TEST_MAIN(tst_ListRefresh)
#include "tst_listrefresh.moc"
