/*
 * Checks computeMenuState, which turns a plain MenuInputs record into the enabled and visible
 * flags of the popup entries and the answers for the main menu, such as paste() and fileNew(). No
 * widgets take part: each test fills the inputs, computes the state once or more and reads the
 * flags. The inputs describe the selected node and its parent, the kind of list shown, a pending
 * cut and, for a drop, the target node. Entries are indexed by the PopupEntry constants.
 */
#include "explorer/menustate.h"

#include <QTest>

using namespace mercanta;
using namespace mercanta::PopupEntry;

namespace {

// The common starting point: category "AA" below master "A", with delete allowed. Fields not set
// here keep their defaults, so no cut is pending and it is not a drop until a test says so.
MenuInputs productCategory(int items, bool selected)
{
    MenuInputs in;
    in.hasSelectedNode = true;
    in.selectedNodeKey = "AA";
    in.selectedNodeParentKey = "A";
    in.currentKind = "Products";
    in.deleteEnabled = true;
    in.itemCount = items;
    in.hasSelectedItem = selected;
    return in;
}

} // namespace

class tst_MenuState : public QObject
{
    Q_OBJECT
private slots:
    void rightClickOnProductOfCategory()
    {
        const MenuState s = computeMenuState(productCategory(3, true));
        // A loop over entries gives no hint which one failed, so the message carries its index.
        for (int i : {New, SelectAll, InvertSelection, ArrangeIcons, LineUpIcons, Delete, Cut, Copy, Properties, Refresh})
            QVERIFY2(s.entries[i].enabled && s.entries[i].visible, qPrintable(QString::number(i)));
        QVERIFY(!s.entries[Paste].enabled); // nothing cut yet
        QVERIFY(!s.entries[MoveHere].visible);
        for (int i : {Sep7, CopyHere, PasteSpecial})
            QVERIFY(!s.entries[i].visible);
        for (int i : {Invoice, Credit, Order})
            QVERIFY(s.entries[i].visible);
        QVERIFY(s.fileNew() && s.fileDelete() && s.fileProperties() && s.cut() && s.copy() && !s.paste());
        // Nothing selected: nothing to copy; a drop never offers it.
        QVERIFY(!computeMenuState(productCategory(3, false)).entries[Copy].enabled);
        MenuInputs drop = productCategory(3, true);
        // Even with an item selected, which enables Copy on a right click, the drop menu must hide
        // it.
        drop.forDrop = true;
        QVERIFY(!computeMenuState(drop).entries[Copy].visible);
    }

    void selectAllNeedsTwoItems_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("one") << 1 << false;
        // Two is the smallest count at which selecting all or inverting is offered.
        QTest::newRow("two") << 2 << true;
    }
    void selectAllNeedsTwoItems()
    {
        QFETCH(int, items);
        QFETCH(bool, selectAll);
        const MenuState s = computeMenuState(productCategory(items, items > 0));
        QCOMPARE(s.entries[SelectAll].enabled, selectAll);
        QCOMPARE(s.entries[InvertSelection].enabled, selectAll);
        // The item is selected only when there is one, so Properties is already on with one item
        // while SelectAll still needs two.
        QCOMPARE(s.entries[Properties].enabled, items > 0);
    }

    void pasteFollowsCutKind_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("paste");
        QTest::newRow("product category after product cut") << "AB" << "A" << "Products" << true << true;
        // A cut is pending in this row too, but its kind is Products and the target lists
        // Recipients, so paste stays off.
        QTest::newRow("recipient category after product cut") << "CA" << "C" << "Recipients" << true << false;
        // The kind matches here, yet a master node, whose parent is "ROOT", takes no paste: only
        // categories below a master do.
        QTest::newRow("master node") << "A" << "ROOT" << "Products" << true << false;
        QTest::newRow("root") << "ROOT" << "" << "Root" << true << false;
        QTest::newRow("nothing cut") << "AB" << "A" << "Products" << false << false;
    }
    void pasteFollowsCutKind()
    {
        QFETCH(QString, node);
        QFETCH(QString, parent);
        QFETCH(QString, kind);
        QFETCH(bool, pending);
        QFETCH(bool, paste);
        MenuInputs in = productCategory(1, true);
        in.selectedNodeKey = node;
        in.selectedNodeParentKey = parent;
        in.currentKind = kind;
        in.cutPending = pending;
        // The cut kind is Products in each row, even where nothing is pending, so a kind left set
        // must not enable paste by itself.
        in.cutKind = "Products";
        const MenuState s = computeMenuState(in);
        QCOMPARE(s.paste(), paste);
        // New is offered on categories only. It is off for node "A", whose parent is "ROOT", and
        // for "ROOT" itself, and does not depend on a pending cut.
        QCOMPARE(s.fileNew(), parent != "ROOT" && node != "ROOT");
    }

    void reportsKeepCutDisabled()
    {
        // Built from scratch rather than from productCategory, so deleteEnabled keeps its default.
        // An item is selected, yet only properties are offered among the four commands checked.
        MenuInputs in;
        in.hasSelectedNode = true;
        in.selectedNodeKey = "P";
        in.selectedNodeParentKey = "ROOT";
        in.currentKind = "Reports";
        in.itemCount = 8;
        in.hasSelectedItem = true;
        const MenuState s = computeMenuState(in);
        QVERIFY(!s.fileNew());
        QVERIFY(!s.paste());
        QVERIFY(!s.cut());
        QVERIFY(s.fileProperties());
    }

    void dropMenu_data()
    {
        QTest::addColumn<QString>("dropNode");
        QTest::addColumn<QString>("dropParent");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("moveHere");
        QTest::newRow("products onto product category") << "AB" << "A" << "Products" << true;
        QTest::newRow("clients onto product category") << "AB" << "A" << "Recipients" << false;
        QTest::newRow("clients onto client category") << "CB" << "C" << "Recipients" << true;
        QTest::newRow("onto master node") << "C" << "ROOT" << "Recipients" << false;
        // An empty target key stands for a drop on the list itself, where there is no category to
        // move into.
        QTest::newRow("onto the list (no node)") << "" << "" << "Products" << false;
    }
    void dropMenu()
    {
        QFETCH(QString, dropNode);
        QFETCH(QString, dropParent);
        QFETCH(QString, kind);
        QFETCH(bool, moveHere);
        MenuInputs in = productCategory(2, true);
        in.currentKind = kind;
        in.forDrop = true;
        in.dropNodeKey = dropNode;
        in.dropNodeParentKey = dropParent;
        const MenuState s = computeMenuState(in);
        QCOMPARE(s.entries[MoveHere].visible, moveHere);
        // The drop menu offers either the move or the three document entries, never both. Products
        // dropped on "AB" give MoveHere; dropped on the list they give Invoice, Credit and Order.
        for (int i : {Invoice, Credit, Order})
            QCOMPARE(s.entries[i].visible, !moveHere);
        for (int i : {New, SelectAll, Delete, Cut, Paste, Properties, Refresh})
            QVERIFY(!s.entries[i].visible);
    }
};

// QTEST_APPLESS_MAIN creates no application object, so tests added here cannot use widgets or an
// event loop.
QTEST_APPLESS_MAIN(tst_MenuState)
#include "tst_menustate.moc"
