/*
 * Plays mouse gestures over a small window and checks how ItemDrag answers them: its source, its
 * picture and cursor, the highlights in the tree and the list model, and the signals it sends.
 * Each test builds a Fixture, waits until the window is exposed and then works through a Drag.
 * Constructing the Drag presses the button, start() carries the pointer beyond the drag distance,
 * moveTo() takes it to a place, and release() or the end of its scope lets go. The order matters:
 * the source is known from the press on, but the drag is active only after start().
 */
#include "explorer/itemlistmodel.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/itemdrag.h"
#include "explorer/ui/itemlistview.h"
#include "support/mousedrag.h"

#include "support/testenv.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace mercanta;
using mercanta::test::Drag;

// Lets a QVariant hold a DragSource, so the argument recorded by a QSignalSpy can be read back
// with value<DragSource>(). The macro specialises a template and must stand at global scope.
Q_DECLARE_METATYPE(mercanta::DragSource)

namespace {

// The constructor hangs the new node under its parent, which then owns it. The key goes into
// column 0 under KeyRole, apart from the text, so two things may share a text and still be told
// apart.
QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &text)
{
    auto *n = new QTreeWidgetItem(parent);
    n->setText(0, text);
    n->setData(0, CategoryTree::KeyRole, key);
    return n;
}

ItemListContents contents(const QStringList &texts)
{
    ItemListContents c;
    ListColumn description;
    description.text = QStringLiteral("Description");
    description.width = 2000;
    // Columns come first, as the loop writes into the cells of column 0.
    c.setColumns({description});
    const int picture = c.pictureIndex(QStringLiteral("AA"));
    // Cells, pictures and the row count must grow together: three texts give three cells, three
    // picture indexes and rows = 3. All rows share the one picture index.
    for (const QString &t : texts) {
        c.cells[0].append(t);
        c.pictures.append(quint16(picture));
        ++c.rows;
    }
    return c;
}

// The explorer's client area in small: the side bar, the tree, the list and
// a strip that takes no drop (as the status bar).
struct Fixture {
    // Must stay the first member: the widgets below take its address as their parent while they
    // are initialised, and members are initialised in the order of their declaration.
    QWidget client;
    QFrame *sideBar = new QFrame(&client);
    CategoryTree *tree = new CategoryTree(&client);
    ItemListView *list = new ItemListView(&client);
    QLabel *strip = new QLabel(QStringLiteral("status"), &client);
    ExplorerListModel model;
    ItemDrag *drag = nullptr;
    QTreeWidgetItem *root = nullptr;

    Fixture()
    {
        // The four parts cover the client without gap or overlap: 20 + 200 + 420 = 640 across and
        // 300 + 100 = 400 down. A point in one part therefore belongs to no other.
        client.resize(640, 400);
        sideBar->setGeometry(0, 0, 20, 300);
        tree->setGeometry(20, 0, 200, 300);
        list->setGeometry(220, 0, 420, 300);
        strip->setGeometry(0, 300, 640, 100);
        list->setModel(&model);
        list->setViewMode(ItemListView::Details);
        // Row 0, "Soap", has the same text as node AB below; the case of a node with the same text
        // depends on that.
        model.setContents(contents({"Soap", "Shampoo", "Lotion"}));
        root = new QTreeWidgetItem(tree);
        root->setText(0, QStringLiteral("System Root"));
        root->setData(0, CategoryTree::KeyRole, QStringLiteral("ROOT"));
        QTreeWidgetItem *products = addNode(root, "A", "Sales Products");
        addNode(products, "AA", "Bath");
        addNode(products, "AB", "Soap");
        // A node under a collapsed parent has no visual rectangle, so nodeAt() could give no point
        // for AA or AB.
        tree->expandAll();
        drag = new ItemDrag(tree, list, &model, &client, sideBar);
        client.show();
    }

    // Item views get their mouse events on the viewport, and visualRect() is in viewport
    // coordinates, so positions from itemAt() must be used with this widget.
    QWidget *listArea() const { return list->activeView()->viewport(); }
    QPoint itemAt(int row) const { return list->activeView()->visualRect(model.index(row, 0)).center(); }
    QPoint nodeAt(const QString &key) const { return tree->visualItemRect(tree->nodeByKey(key)).center(); }
    // Looks the label up by object name on every call and gives null if there is none, which is
    // why the first test checks the pointer before the visibility.
    QLabel *picture() const { return client.findChild<QLabel *>(QStringLiteral("lblDragPicture")); }
};

} // namespace

class tst_ItemDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<DragSource>(); }

    void aDragStartsBeyondTheDragDistance()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.client));
        QSignalSpy started(f.drag, &ItemDrag::started);
        const QPoint from = f.itemAt(1);
        // The press alone fills in the source; active() stays false until the pointer has moved
        // far enough.
        Drag d(f.listArea(), from);
        QCOMPARE(f.drag->source().kind, DragSource::Kind::ListItem);
        QCOMPARE(f.drag->source().row, 1);
        QCOMPARE(f.drag->source().text, QStringLiteral("Shampoo"));
        QVERIFY(!f.drag->active());
        QTest::mouseMove(f.listArea(), from + QPoint(1, 0)); // not far enough
        QVERIFY(!f.drag->active());
        QCOMPARE(started.size(), 0);
        d.start();
        QVERIFY(f.drag->active());
        QCOMPARE(started.size(), 1);
        // The first index picks the emission, the second the argument of that signal.
        QCOMPARE(started.at(0).at(0).value<DragSource>().text, QStringLiteral("Shampoo"));
        QVERIFY(f.picture() && f.picture()->isVisible());
    }

    void whatTheDragIsOver()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.client));
        QSignalSpy sideBar(f.drag, &ItemDrag::overSideBar);
        Drag d(f.listArea(), f.itemAt(0));
        d.start();
        d.moveTo(f.tree->viewport(), f.nodeAt("AA"));
        QCOMPARE(CategoryTree::key(f.tree->dropHighlight()), QStringLiteral("AA"));
        // An empty picture key goes with a place that takes the drop, "NoDrop" with one that does
        // not.
        QCOMPARE(f.drag->pictureKey(), QString());
        // Below the last node the tree takes no drop.
        d.moveTo(f.tree->viewport(), QPoint(10, f.tree->viewport()->height() - 5));
        QCOMPARE(f.tree->dropHighlight(), nullptr);
        QCOMPARE(f.drag->pictureKey(), QStringLiteral("NoDrop"));
        // The cursor is read from the list although the pointer is over the tree: Qt keeps sending
        // the mouse events to the widget that took the press.
        QCOMPARE(f.listArea()->cursor().shape(), Qt::ForbiddenCursor);
        d.moveTo(f.listArea(), f.itemAt(2));
        QCOMPARE(f.model.dropHighlight(), 2);
        QCOMPARE(f.drag->pictureKey(), QString());
        QCOMPARE(f.listArea()->cursor().shape(), Qt::ArrowCursor);
        d.moveTo(f.strip, QPoint(5, 5));
        QCOMPARE(f.model.dropHighlight(), -1);
        QCOMPARE(f.drag->pictureKey(), QStringLiteral("NoDrop"));
        // Four moves so far, none of them over the side bar, so the signal must not have come yet.
        QCOMPARE(sideBar.size(), 0);
        d.moveTo(f.sideBar, QPoint(5, 5));
        QCOMPARE(sideBar.size(), 1);
    }

    void dropsThatAskForTheMenu_data()
    {
        // nodeKey and row serve twice: they say where to drop and which highlight is expected
        // there. A tree case therefore needs row -1, and a list case an empty nodeKey.
        QTest::addColumn<bool>("onTree");
        QTest::addColumn<QString>("nodeKey"); // on the tree
        QTest::addColumn<int>("row");         // on the list; -1 its empty space
        QTest::addColumn<bool>("menu");
        QTest::newRow("another node") << true << "AA" << -1 << true;
        // Node AB reads "Soap" like the dragged row 0, and such a drop asks for no menu.
        QTest::newRow("a node of the same text") << true << "AB" << -1 << false;
        QTest::newRow("another item") << false << "" << 2 << true;
        QTest::newRow("itself") << false << "" << 0 << false;
        QTest::newRow("empty list space") << false << "" << -1 << true;
    }
    void dropsThatAskForTheMenu()
    {
        QFETCH(bool, onTree);
        QFETCH(QString, nodeKey);
        QFETCH(int, row);
        QFETCH(bool, menu);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.client));
        // The drop place is still highlighted while the menu is up.
        QString highlightedNode;
        // Neither a row nor the -1 for no highlight, so a slot that did not run cannot pass for
        // one that saw none.
        int highlightedRow = -2;
        QSignalSpy asked(f.drag, &ItemDrag::dropMenuRequested);
        // The highlights have to be read while the signal is being sent; once the drag has ended
        // they are cleared, as the checks at the end show.
        connect(f.drag, &ItemDrag::dropMenuRequested, this, [&] {
            highlightedNode = CategoryTree::key(f.tree->dropHighlight());
            highlightedRow = f.model.dropHighlight();
        });
        QSignalSpy ended(f.drag, &ItemDrag::ended);
        {
            // The block ends the Drag, which releases the button at the last place moved to. The
            // checks after it see a finished drag.
            Drag d(f.listArea(), f.itemAt(0)); // "Soap"
            d.start();
            if (onTree)
                d.moveTo(f.tree->viewport(), f.nodeAt(nodeKey));
            else if (row >= 0)
                d.moveTo(f.listArea(), f.itemAt(row));
            else
                d.moveTo(f.listArea(), QPoint(f.listArea()->width() - 5, f.listArea()->height() - 5));
        }
        QCOMPARE(asked.size(), menu ? 1 : 0);
        if (menu) {
            QCOMPARE(highlightedNode, nodeKey);
            QCOMPARE(highlightedRow, row);
        }
        // The end is announced once, whether or not a menu was asked for.
        QCOMPARE(ended.size(), 1);
        QVERIFY(!f.drag->active());
        QVERIFY(f.drag->source().isNone());
        QCOMPARE(f.tree->dropHighlight(), nullptr);
        QCOMPARE(f.model.dropHighlight(), -1);
        QVERIFY(!f.picture()->isVisible());
    }

    void treeNodesAreDraggedButNotTheRoot()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.client));
        QSignalSpy started(f.drag, &ItemDrag::started);
        {
            // A press on the root leaves no source, so moving on has nothing to start.
            Drag d(f.tree->viewport(), f.nodeAt("ROOT"));
            QVERIFY(f.drag->source().isNone());
            d.start();
            QVERIFY(!f.drag->active());
        }
        {
            Drag d(f.tree->viewport(), f.nodeAt("AA"));
            QCOMPARE(f.drag->source().kind, DragSource::Kind::TreeNode);
            QCOMPARE(f.drag->source().nodeKey, QStringLiteral("AA"));
            QCOMPARE(f.drag->source().text, QStringLiteral("Bath"));
            d.start();
            QVERIFY(f.drag->active());
        }
        // Counts both gestures: only the one on AA started a drag.
        QCOMPARE(started.size(), 1);
        // The release ended it.
        QVERIFY(!f.drag->active());
    }

    void cancelEndsWithoutADrop()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.client));
        QSignalSpy asked(f.drag, &ItemDrag::dropMenuRequested);
        QSignalSpy ended(f.drag, &ItemDrag::ended);
        f.drag->cancel(); // nothing under way: nothing ends
        QCOMPARE(ended.size(), 0);
        Drag d(f.listArea(), f.itemAt(0));
        d.start();
        d.moveTo(f.tree->viewport(), f.nodeAt("AA"));
        // Cancelled with the button still down over a node that would take the drop, so highlight
        // and picture must go without waiting for the release.
        f.drag->cancel();
        QCOMPARE(ended.size(), 1);
        QVERIFY(!f.drag->active());
        QCOMPARE(f.tree->dropHighlight(), nullptr);
        QVERIFY(!f.picture()->isVisible());
        // The late release finds no drag: it asks for no menu and ends nothing a second time.
        d.release();
        QCOMPARE(asked.size(), 0);
        QCOMPARE(ended.size(), 1);
    }
};

MERCANTA_TEST_MAIN(tst_ItemDrag)
#include "tst_itemdrag.moc"
