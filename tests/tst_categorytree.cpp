/*
 * Checks the category tree in two halves: the widget, whose nodes carry keys, tooltips and
 * pictures that change with the selection, and the query that supplies the categories of one
 * master letter. Pictures are compared by their pixels. The query tests each open a fresh sandbox
 * session, which cleanup closes, so rows added or tables renamed in one do not reach the next.
 */
#include "common/ui/pictures.h"
#include "explorer/categoryrows.h"
#include "explorer/ui/categorytree.h"
#include "support/explorerharness.h"

#include <QTest>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// QIcon has no comparison of its own, so icons are drawn at 16 by 16 and compared as images.
QImage image(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// The null check matters: an empty icon and a missing picture would both give null images, which
// compare equal.
bool shows(const QTreeWidgetItem *n, const QString &pictureKey)
{
    return !n->icon(0).isNull() && image(n->icon(0)) == image(picture(pictureKey));
}

} // namespace

class tst_CategoryTree : public QObject
{
    Q_OBJECT

    Session m_session;

private slots:
    void cleanup() { DataSource::closeAll(); }

    void nodesCarryTheirKeysAndPictures()
    {
        CategoryTree tree;
        QTreeWidgetItem *root = tree.addNode(nullptr, "ROOT", "System Root", "Root", "Root");
        // The last two arguments are picture keys: the first for a node at rest, the second for
        // the current node.
        QTreeWidgetItem *aa = tree.addNode(root, "AA", "Personal Care", "AA", "AAO");
        QCOMPARE(tree.topLevelItem(0), root);
        QCOMPARE(aa->parent(), root);
        QCOMPARE(CategoryTree::key(aa), QStringLiteral("AA"));
        QCOMPARE(aa->toolTip(0), QStringLiteral("Personal Care"));
        QCOMPARE(tree.nodeByKey("AA"), aa);
        QVERIFY(!(aa->flags() & Qt::ItemIsEditable));
        // No pictures before the image list is attached.
        QVERIFY(aa->icon(0).isNull());
        // Made current before pictures exist, so attaching them later must pick the selected
        // picture for this node and the resting one for the root.
        tree.setCurrentItem(aa);
        QVERIFY(aa->icon(0).isNull());

        tree.attachPictures({"Root", "AA", "AAO"});
        QVERIFY(shows(root, "Root"));
        QVERIFY(shows(aa, "AAO")); // selected
        // A node added later, with a key outside the list: its own picture.
        QTreeWidgetItem *ab = tree.addNode(root, "AB", "Home Care", "AB", "ABO");
        QVERIFY(shows(ab, "AB"));
        tree.setCurrentItem(ab);
        QVERIFY(shows(ab, "ABO"));
        // Moving the selection to AB has to put AA back to its resting picture.
        QVERIFY(shows(aa, "AA"));
        // This key has no picture at all, unlike AB, which was merely absent from the attached
        // list, so the fallback picture is shown.
        QTreeWidgetItem *az = tree.addNode(root, "AZ", "Unheard of", "AZ", "AZO");
        QVERIFY(shows(az, "Unknown"));
    }

    void theCategoriesOfAMaster()
    {
        QVERIFY(openSandboxSession(m_session));
        QString error;
        const auto products = readCategories(m_session.db(), "A", &error);
        QVERIFY(products);
        QCOMPARE(products->size(), 4);
        QCOMPARE(products->at(0), (CategoryRow{"AA", "Personal Care"}));
        QCOMPARE(products->at(3).id, QStringLiteral("AD"));
        // Only that master's, in ID order.
        // The server's two-character ID column cannot hold a longer ID.
        const bool inner = !TestEnv::isServer();
        QVERIFY(exec("INSERT INTO CATEGORIES (ID, Description) VALUES ('A0', 'First')"));
        if (inner)
            QVERIFY(exec("INSERT INTO CATEGORIES (ID, Description) VALUES ('AAB', 'Inner')"));
        const auto all = readCategories(m_session.db(), "A", &error);
        QVERIFY(all);
        QStringList ids;
        for (const CategoryRow &c : *all)
            ids.append(c.id);
        QStringList expected{"A0", "AA", "AB", "AC", "AD"};
        // AAB sorts after AA and before AB, hence position 2 in A0, AA, AB, AC, AD.
        if (inner)
            expected.insert(2, QStringLiteral("AAB"));
        QCOMPARE(ids, expected);
        QCOMPARE(readCategories(m_session.db(), "S", &error)->size(), 1);
        QVERIFY(error.isEmpty());
    }

    void aDatabaseThatCannotBeRead()
    {
        QVERIFY(openSandboxSession(m_session));
        // The connection stays open while its table is gone, so the failure comes from the query.
        // It must give no value and an error text, which sets it apart from a master without
        // categories.
        QVERIFY(exec("ALTER TABLE CATEGORIES RENAME TO GONE"));
        QString error;
        QVERIFY(!readCategories(m_session.db(), "C", &error));
        QVERIFY(!error.isEmpty());
    }
};

MERCANTA_TEST_MAIN(tst_CategoryTree)
#include "tst_categorytree.moc"
