/*
 * Checks that LocationBox keeps a combo box in step with a category tree, in both directions. The
 * box lists the tree's nodes in tree order, indented by depth. Going to an entry or choosing one
 * emits nodeChosen with the matching tree item, while following a shown node only moves the box.
 * Since a handler of nodeChosen may itself call back into the box, one test does so to check that
 * the chosen entry holds.
 */
#include "explorer/ui/categorytree.h"
#include "explorer/ui/locationbox.h"
#include "support/testenv.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

using namespace mercanta;

namespace {

// A null parent makes a top-level item. The tree or the parent item owns the new node, so the
// tests need not free it.
QTreeWidgetItem *addNode(CategoryTree &tree, QTreeWidgetItem *parent, const QString &key, const QString &text)
{
    auto *n = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
    n->setText(0, text);
    n->setData(0, CategoryTree::KeyRole, key);
    return n;
}

QStringList entries(const QComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out.append(box.itemText(i));
    return out;
}

// A tree of two masters, one of them with two categories, and a box over it.
struct Fixture {
    // The tree and the box come first because the location takes their addresses. The nodes
    // follow, each after its parent, as the initialisers run in this order.
    CategoryTree tree;
    QComboBox box;
    LocationBox location{&box, &tree};
    QTreeWidgetItem *root = addNode(tree, nullptr, "ROOT", "System Root");
    QTreeWidgetItem *products = addNode(tree, root, "A", "Sales Products");
    QTreeWidgetItem *soap = addNode(tree, products, "AA", "Soap");
    QTreeWidgetItem *bath = addNode(tree, products, "AB", "Bath");
    QTreeWidgetItem *clients = addNode(tree, root, "C", "Clients");
    // The same text as a product category: the first in tree order is meant.
    QTreeWidgetItem *soapClients = addNode(tree, clients, "CA", "Soap");

    // The constructor body runs after the member initialisers, so the nodes exist when the box is
    // filled.
    Fixture() { location.fill(); }
};

} // namespace

class tst_LocationBox : public QObject
{
    Q_OBJECT

private slots:
    void theEntriesAreTheTreeIndented()
    {
        Fixture f;
        QCOMPARE(entries(f.box), (QStringList{"System Root", "   Sales Products", "      Soap", "      Bath",
                                             "   Clients", "      Soap"}));
        // Filled afresh, not added to.
        delete f.bath;
        // Deleting an item takes it out of the tree, but the box still lists it until the refill.
        // The pointer f.bath must not be used from here on.
        f.location.fill();
        QCOMPARE(entries(f.box), (QStringList{"System Root", "   Sales Products", "      Soap", "   Clients",
                                             "      Soap"}));
        f.box.clear();
        // The indent passed in is that of the parent; its children get three blanks more, so
        // "Soap" ends up with six.
        f.location.addChildren(f.clients, QStringLiteral("   "));
        QCOMPARE(entries(f.box), QStringList{"      Soap"});
        // Only the leading indent is removed. A blank at the end belongs to the node's own text
        // and stays.
        QCOMPARE(LocationBox::nodeText(QStringLiteral("      Soap dish ")), QStringLiteral("Soap dish "));
    }

    void goingToAnEntryAsksForItsNode()
    {
        Fixture f;
        QSignalSpy chosen(&f.location, &LocationBox::nodeChosen);
        // Collapsed first, so that the later check proves that going to "Soap" opens its parent.
        f.products->setExpanded(false);
        f.location.go(QStringLiteral("Soap"));
        QCOMPARE(f.box.currentIndex(), 2);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).value<QTreeWidgetItem *>(), f.soap);
        QVERIFY(f.products->isExpanded()); // brought into view
        // A text no node has changes nothing.
        f.location.go(QStringLiteral("Nowhere"));
        QCOMPARE(f.box.currentIndex(), 2);
        QCOMPARE(chosen.size(), 1);
    }

    void choosingAnEntryAsksForItsNode()
    {
        Fixture f;
        QSignalSpy chosen(&f.location, &LocationBox::nodeChosen);
        f.box.setCurrentIndex(4);
        // setCurrentIndex does not emit activated, which QComboBox sends only for a user's choice,
        // so the test emits it by hand.
        emit f.box.activated(4); // as the user's choice arrives
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).value<QTreeWidgetItem *>(), f.clients);
    }

    void theBoxFollowsTheShownNode()
    {
        Fixture f;
        QSignalSpy chosen(&f.location, &LocationBox::nodeChosen);
        f.location.follow(QStringLiteral("Bath"));
        QCOMPARE(f.box.currentIndex(), 3);
        // Following must not emit nodeChosen; otherwise showing a node would ask for that node
        // again.
        QCOMPARE(chosen.size(), 0);
        f.location.follow(QStringLiteral("Nowhere"));
        QCOMPARE(f.box.currentIndex(), 3);
    }

    void theChosenEntryStaysWhileItsNodeIsShown()
    {
        // The second "Soap" chosen: showing its node (here: the first "Soap",
        // the one the tree finds) must not move the box to another entry.
        Fixture f;
        int followedAt = -1;
        // The handler runs inside the emit, so its three calls reach the location while the choice
        // is still being handled. None of them may move the box from entry 5 or emit a second
        // nodeChosen.
        connect(&f.location, &LocationBox::nodeChosen, this, [&](QTreeWidgetItem *n) {
            f.location.follow(n->text(0));
            f.location.follow(QStringLiteral("Bath"));
            f.location.go(QStringLiteral("Clients")); // no second choice meanwhile
            followedAt = f.box.currentIndex();
        });
        QSignalSpy chosen(&f.location, &LocationBox::nodeChosen);
        f.box.setCurrentIndex(5);
        emit f.box.activated(5);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(followedAt, 5);
        QCOMPARE(f.box.currentIndex(), 5);
        // Afterwards it follows again.
        f.location.follow(QStringLiteral("Bath"));
        QCOMPARE(f.box.currentIndex(), 3);
    }

    void f4OpensAndClosesTheList()
    {
        Fixture f;
        f.box.show();
        // The list can only pop up over a window that is on screen. The checks after it wait with
        // QTRY_VERIFY, as showing and hiding may need the event loop.
        QVERIFY(QTest::qWaitForWindowExposed(&f.box));
        f.location.toggleList();
        QTRY_VERIFY(f.box.view()->isVisible());
        f.location.toggleList();
        QTRY_VERIFY(!f.box.view()->isVisible());
    }
};

MERCANTA_TEST_MAIN(tst_LocationBox)
#include "tst_locationbox.moc"
