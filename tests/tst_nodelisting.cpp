/*
 * Runs the code that fills the explorer's list for a chosen node and checks the rows and headings
 * that arrive, and the column letters kept in the settings. A fresh sandbox database with three
 * products is opened before each test, and each test lays its own window, model, view and listing
 * over it. A listing call fills the model; clearing the list afterwards, or asking for the order
 * to be stored, writes the header's order under the key that was set as shown. That key therefore
 * has to be set before a test expects anything to be stored.
 */
#include "common/settingsstore.h"
#include "explorer/itemlisting.h"
#include "explorer/ui/nodelisting.h"
#include "support/explorerharness.h"
#include "support/modalresponder.h"

#include <QHeaderView>
#include <QTest>

using namespace mercanta;
using namespace mercanta::test;

namespace {

const QString Columns = QStringLiteral("Columns");

QStringList column(const ItemListModel &m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.append(m.text(r, c));
    return out;
}

QStringList headers(const ItemListModel &m)
{
    QStringList out;
    for (const ListColumn &c : m.columns())
        out.append(c.text);
    return out;
}

// The list's model and view, and the listing over them.
struct Fixture {
    // The order of these members matters: the view is created inside the window, and the listing
    // is handed the model, the view and the window, so it comes last. The window owns the view as
    // its child.
    QWidget window;
    ExplorerListModel model;
    ItemListView *view = new ItemListView(&window);
    NodeListing listing;

    explicit Fixture(Session &session) : listing(session, &model, view, &window)
    {
        view->setModel(&model);
        view->setViewMode(ItemListView::Details);
    }
    QHeaderView *header() const { return view->detailsView()->header(); }
};

} // namespace

class tst_NodeListing : public QObject
{
    Q_OBJECT

    Session m_session;

private slots:
    void init()
    {
        QVERIFY(openSandboxSession(m_session));
        // Products 1 and 3 belong to category AA and product 2 to AB, so listing AA gives two rows
        // and a master listing three.
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AB", "Polish"));
        QVERIFY(addProduct(3, "AA", "Lotion"));
    }
    void cleanup() { DataSource::closeAll(); }

    void aCategoryKeepsTheColumnsItWasListedWith()
    {
        Fixture f(m_session);
        // Each letter stands for a product column by its place in the table: A is the first, Code,
        // and C the third, Description. CA therefore lists Description before Code.
        QVERIFY(exec("UPDATE CATEGORIES SET LISTVIEW = 'CA' WHERE ID = 'AA'"));
        f.listing.listCategory("AA", "Personal Care");
        QCOMPARE(headers(f.model), (QStringList{"Description", "Code"}));
        QCOMPARE(column(f.model, 1), (QStringList{"1", "3"}));
        QCOMPARE(SettingsStore::read(Columns, "AA"), QStringLiteral("CA"));
        // A changed default no longer applies; the stored columns do.
        QVERIFY(exec("UPDATE CATEGORIES SET LISTVIEW = 'A' WHERE ID = 'AA'"));
        f.listing.listCategory("AA", "Personal Care");
        QCOMPARE(headers(f.model), (QStringList{"Description", "Code"}));
    }

    void mastersAndReports()
    {
        Fixture f(m_session);
        f.listing.listMaster("A", "Sales Products");
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.model.pictureKey(0).left(1), QStringLiteral("A"));
        f.listing.listReports();
        QCOMPARE(column(f.model, 0), ItemListings::reportNames());
        QVERIFY(!SettingsStore::contains(Columns, "A"));
    }

    void aListingThatFailsSaysSo()
    {
        Fixture f(m_session);
        f.listing.listCategory("AA", "Personal Care");
        // The first listing left rows in the model. With the table renamed the next query fails,
        // and those old rows must not stay under the new node.
        QVERIFY(exec("ALTER TABLE PRODUCTS RENAME TO GONE"));
        ModalResponder responder;
        f.listing.listCategory("AB", "Home Care");
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY(responder.texts().at(0).startsWith("The items of \"Home Care\" could not be listed.\n\n"));
        QCOMPARE(f.model.rowCount(), 0);
        f.listing.listMaster("B", "Sales Aids & Literature");
        QCOMPARE(responder.texts().size(), 2);
        QVERIFY(responder.texts().at(1).startsWith("The items of \"Sales Aids & Literature\" could not be listed."));
    }

    void columnsAreStoredWhenTheUserChangedThem()
    {
        Fixture f(m_session);
        f.window.show();
        f.listing.setShownKey("AA");
        f.listing.listCategory("AA", "Personal Care");
        const QString listed = SettingsStore::read(Columns, "AA");
        // Unchanged: what another window stored meanwhile stays.
        SettingsStore::write(Columns, "AA", QStringLiteral("CA"));
        f.listing.clear();
        QCOMPARE(SettingsStore::read(Columns, "AA"), QStringLiteral("CA"));
        QCOMPARE(f.model.rowCount(), 0);

        SettingsStore::write(Columns, "AA", listed);
        f.listing.listCategory("AA", "Personal Care");
        f.header()->moveSection(0, 1); // the user drags the first column one place on
        f.listing.clear();
        // Dragging the first column one place on swaps the first two letters and keeps the rest: a
        // stored CAJ would become ACJ.
        QCOMPARE(SettingsStore::read(Columns, "AA"), listed.mid(1, 1) + listed.left(1) + listed.mid(2));
        // Stored once: a later change elsewhere is not overwritten.
        SettingsStore::write(Columns, "AA", QStringLiteral("CA"));
        f.listing.storeColumnOrder();
        QCOMPARE(SettingsStore::read(Columns, "AA"), QStringLiteral("CA"));
    }

    void nodesThatAreNoCategoryKeepNoColumns()
    {
        Fixture f(m_session);
        f.listing.storeColumnOrder(); // nothing shown yet: nothing written
        QVERIFY(!SettingsStore::contains(Columns, "A"));
        f.listing.setShownKey("A");
        f.listing.listMaster("A", "Sales Products");
        SettingsStore::write(Columns, "A", QStringLiteral("CA"));
        f.listing.clear();
        QVERIFY(SettingsStore::contains(Columns, "A"));
        // The default "unset" would come back for a missing setting, so an empty result shows that
        // clearing emptied the stored value.
        QCOMPARE(SettingsStore::read(Columns, "A", "unset"), QString());
    }

    void aNodeThatIsGoneIsForgotten()
    {
        Fixture f(m_session);
        f.window.show();
        f.listing.setShownKey("AA");
        f.listing.listCategory("AA", "Personal Care");
        const QString listed = SettingsStore::read(Columns, "AA");
        // The drag leaves an order that clear() would store; forget() has to drop it together with
        // the key.
        f.header()->moveSection(0, 1);
        f.listing.forget();
        QCOMPARE(f.listing.shownKey(), QString());
        QCOMPARE(f.model.rowCount(), 0);
        f.listing.storeColumnOrder();
        QCOMPARE(SettingsStore::read(Columns, "AA"), listed); // nothing of it stored
    }
};

MERCANTA_TEST_MAIN(tst_NodeListing)
#include "tst_nodelisting.moc"
