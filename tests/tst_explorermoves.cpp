// Moving items between categories: cut and paste, dragging items and nodes
// onto the tree and the list, and the drop menu.

#include "common/settingsstore.h"
#include "explorer/categorynodes.h"
#include "explorer/itemlistmodel.h"
#include "explorer/ui/categorytree.h"
#include "support/explorerharness.h"
#include "support/modalresponder.h"
#include "support/mousedrag.h"
#include "wizards/ui/frmtrxwizard.h"

#include <QRegularExpression>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// Compared as a whole list with what the drop menu offers, so the order and the ampersands of the
// mnemonics count.
const QStringList TransactionEntries{"In&voice", "Credi&t", "&Order"};

// Gives the point to aim at, in viewport coordinates. A node in a collapsed branch has no
// rectangle, so its parent is opened first, and scrolling brings it into view. Both change the
// tree's layout, so a point worked out earlier may no longer lie on its node.
QPoint nodeCentre(frmExplorer &w, const QString &key)
{
    QTreeWidgetItem *n = w.node(key);
    if (n && n->parent())
        n->parent()->setExpanded(true);
    tree(w)->scrollToItem(n);
    return tree(w)->visualItemRect(n).center();
}

// Item views take their mouse events on the viewport, and visualItemRect gives its points in the
// viewport's coordinates, so presses and moves are sent there and not to the tree itself.
QWidget *treeArea(frmExplorer &w)
{
    return tree(w)->viewport();
}

// Asked for afresh at each use, because the active view depends on the view mode.
QWidget *listArea(frmExplorer &w)
{
    return activeView(w)->viewport();
}

// Drags the list item at row onto a tree node and drops it there.
void dragItemToNode(frmExplorer &w, int row, const QString &key)
{
    // The constructor presses the button, start() begins the drag and release() drops. The node's
    // centre is worked out after start(), so any scrolling it causes is over before the pointer
    // moves there.
    Drag d(listArea(w), itemCentre(w, row));
    d.start();
    d.moveTo(treeArea(w), nodeCentre(w, key));
    d.release();
}

// One flag for each row in list order: {true, false, true} means that rows 0 and 2 are dimmed.
QList<bool> ghosted(const ItemListModel *m)
{
    QList<bool> out;
    for (int r = 0; r < m->rowCount(); ++r)
        out.append(m->index(r, 0).data(ItemListModel::GhostedRole).toBool());
    return out;
}

} // namespace

// Each test fills the sandbox tables, opens an explorer on m_session and acts through the mouse,
// menus or keys. The outcome is read from three sides: the tables, the list the window shows and
// the cut held in the session.
class tst_ExplorerMoves : public QObject
{
    Q_OBJECT

    Session m_session;

    // The window works on the test's own session, so what it cuts can be read from m_session.cut.
    // The caller owns the window, which is gone before cleanup() runs.
    std::unique_ptr<frmExplorer> start() { return startExplorer(m_session); }

    // Paste can be reached from the context menu (entry 14), the Edit menu and the toolbar, and
    // the three must agree. The result is true when all are enabled; if they differ, a warning
    // names the three values and the result is false.
    static bool pasteEnabled(frmExplorer &w)
    {
        const bool context = popupEntry(w, 14)->isEnabled();
        const bool edit = action(w, "mnuEditPaste")->isEnabled();
        const bool toolbar = w.toolbarButton("Paste")->isEnabled();
        if (context != edit || edit != toolbar)
            qWarning() << "paste mirrors differ" << context << edit << toolbar;
        return context && edit && toolbar;
    }

private slots:
    // Fixes the locale, so that texts depending on it are the same on each machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A new sandbox session for each test: no records and no pending cut are left from the one
    // before.
    void init()
    {
        QVERIFY(openSandboxSession(m_session));
    }

    // Runs after a failed test too. A popup left open would take the mouse and keys of the next
    // test, so it is closed first. The cursor check catches a drag that ended without restoring
    // the pointer. The data sources are closed last, when the test's window no longer exists.
    void cleanup()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        DataSource::closeAll();
    }

    // ---- Drag and drop

    void moveHere_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The rows to select and the row to press are separate. The pressed row is one of the
        // selected ones in each case, so the drag carries the whole selection: {0, 2} pressed at 2
        // must move both.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("pressRow");
        QTest::addColumn<int>("viewMode");
        QTest::newRow("two products, icons") << "AA" << "AB" << QList<int>{0, 1} << 0 << 0;
        QTest::newRow("two products, details") << "AA" << "AB" << QList<int>{0, 2} << 2 << 3;
        QTest::newRow("one aid to another master's sibling") << "BA" << "BG" << QList<int>{1} << 1 << 2;
        QTest::newRow("clients between categories") << "CA" << "CC" << QList<int>{0, 1, 2} << 1 << 1;
        QTest::newRow("client to a distributor category") << "CA" << "DB" << QList<int>{2} << 2 << 0;
    }
    void moveHere()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, rows);
        QFETCH(int, pressRow);
        QFETCH(int, viewMode);
        // The key decides which table the items live in, and with it how they are added and where
        // their category is looked up afterwards.
        const bool products = CategoryNodes::kindOfKey(from) == QLatin1String("Products");
        QList<int> codes;
        // Quotes, a backslash and non-Latin letters would show up any damage to the texts while
        // the records are moved.
        const QStringList names{"O'Brien's \"Best\" Soap", "Back\\slash Шампунь", "日本の石鹸"};
        for (int i = 0; i < 3; ++i) {
            if (products) {
                // Products get codes chosen here, 10 to 12, while addRecipient returns the code of
                // the new record. Either way codes runs parallel to names.
                QVERIFY(addProduct(10 + i, from, names.at(i)));
                codes.append(10 + i);
            } else {
                codes.append(addRecipient(from, names.at(i)));
            }
        }
        auto w = start();
        w->SetViewMode(viewMode);
        clickNode(*w, from);
        selectRows(*w, rows);
        // Has to exist before the drop, because the menu opens and is answered during it: the
        // count is read right afterwards without waiting.
        MenuResponder menu(QStringLiteral("Move Here"));
        dragItemToNode(*w, pressRow, to);
        QCOMPARE(menu.shown(), 1);
        // Where the target can take the items, moving is the sole offer; the transaction entries
        // stay out.
        QCOMPARE(menu.offered(), QStringList{"Move Here"});
        const QString table = products ? "Products" : "Recipients";
        QStringList stayed;
        for (int i = 0; i < 3; ++i) {
            // With rows {0, 2}, codes 10 and 12 must be in the target and 11 still in the source,
            // which leaves one name in stayed.
            QCOMPARE(categoryOf(table, codes.at(i)), rows.contains(i) ? to : from);
            if (!rows.contains(i))
                stayed.append(names.at(i));
        }
        // The shown category is listed again, without them.
        QCOMPARE(w->shownNodeKey(), from);
        QCOMPARE(column(w->itemModel(), 0), stayed);
        QVERIFY(!w->dragging());
        QVERIFY(w->dragSource().isNone());
        QVERIFY(!w->dropHighlightedNode());
        // They arrive with their texts as stored.
        clickNode(*w, to);
        QStringList moved;
        for (int row : rows)
            moved.append(names.at(row));
        QStringList listed = column(w->itemModel(), 0);
        // Both lists are sorted, since the order in the target category is not what is being
        // checked here.
        std::sort(listed.begin(), listed.end());
        std::sort(moved.begin(), moved.end());
        QCOMPARE(listed, moved);
    }

    void dropsThatOfferATransaction_data()
    {
        QTest::addColumn<QString>("target"); // a node key, "item" or "space"
        QTest::newRow("a product category") << "AB";
        QTest::newRow("a master") << "C";
        QTest::newRow("another master") << "A";
        QTest::newRow("the root") << "ROOT";
        QTest::newRow("the reports") << "P";
        QTest::newRow("another list item") << "item";
        QTest::newRow("empty list space") << "space";
    }
    // Two selected clients are dropped on places that can't take them as a category: the drop menu
    // then offers transactions in place of a move. No record may change category, whichever target
    // is used.
    void dropsThatOfferATransaction()
    {
        QFETCH(QString, target);
        // The code is kept because the client in row 0 is the one the wizard must be opened for,
        // although two are selected.
        const int first = addRecipient("CA", "First Client");
        addRecipient("CA", "Second Client");
        addRecipient("CA", "Third Client");
        auto w = start();
        clickNode(*w, "CA");
        selectRows(*w, {0, 1});
        // "In&voice" starts the transaction wizard with the first selected client.
        ModalResponder wizard;
        // The starting values differ from the expected ones, so the checks below fail if the
        // wizard never opens.
        int step = -1, type = -2, recipient = -1;
        // Reads the wizard while it is open and then rejects it. Without the reject the modal
        // dialog would go on waiting for input and the test would hang.
        wizard.setOtherHandler([&](QWidget *s) {
            if (auto *t = qobject_cast<frmTRXWizard *>(s)) {
                step = t->currentStep();
                type = t->transactionType();
                recipient = t->recipientCode();
            }
            static_cast<QDialog *>(s)->reject();
        });
        MenuResponder menu(QStringLiteral("In&voice"));
        {
            // The drop happens when d goes out of scope at the closing brace. The highlights exist
            // during the drag and not after it, so they are checked inside the block.
            Drag d(listArea(*w), itemCentre(*w, 0));
            d.start();
            if (target == "item")
                d.moveTo(listArea(*w), itemCentre(*w, 2));
            else if (target == "space")
                d.moveTo(listArea(*w), QPoint(listArea(*w)->width() - 3, listArea(*w)->height() - 3));
            else
                d.moveTo(treeArea(*w), nodeCentre(*w, target));
            // A list item is marked by its row in the model, a tree node by the window. Over empty
            // list space there is nothing to mark, so that case has no check here.
            if (target == "item")
                QCOMPARE(w->itemModel()->dropHighlight(), 2);
            else if (target != "space")
                QCOMPARE(CategoryTree::key(w->dropHighlightedNode()), target);
        }
        QCOMPARE(menu.shown(), 1);
        QCOMPARE(menu.offered(), TransactionEntries);
        QCOMPARE(menu.enabled(), TransactionEntries);
        // Waits for the value instead of reading it once, as the wizard may open only after the
        // drop has returned.
        QTRY_COMPARE(step, 3); // the products page: the recipient is chosen
        QCOMPARE(type, 1);
        QCOMPARE(recipient, first);
        QCOMPARE(countOf("SELECT COUNT(*) FROM RECIPIENTS WHERE Category = 'CA'"), 3);
        QCOMPARE(w->itemModel()->rowCount(), 3);
        // Both kinds of highlight must be gone once the drop is over, whichever of them the target
        // had used.
        QCOMPARE(w->itemModel()->dropHighlight(), -1);
        QVERIFY(!w->dropHighlightedNode());
    }

    void droppingOntoItselfShowsNoMenu()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        auto w = start();
        clickNode(*w, "AA");
        // Given no entry to choose: it is here to count menus, and the count must stay at zero.
        MenuResponder menu;
        {
            Drag d(listArea(*w), itemCentre(*w, 1));
            d.start();
            // The detour over another category checks that the place of the drop decides, not the
            // places passed on the way.
            d.moveTo(treeArea(*w), nodeCentre(*w, "AB"));
            d.moveTo(listArea(*w), itemCentre(*w, 1)); // back onto itself
            QCOMPARE(w->itemModel()->dropHighlight(), 1);
            QVERIFY(!w->dropHighlightedNode()); // left the tree: its highlight went
        }
        {
            // A node dropped onto its own node.
            Drag d(treeArea(*w), nodeCentre(*w, "AB"));
            d.start();
            d.moveTo(treeArea(*w), nodeCentre(*w, "AB"));
        }
        // Gives a menu that opens late the time to appear, so the zero below means that none came.
        QTest::qWait(30);
        QCOMPARE(menu.shown(), 0);
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS WHERE Category = 'AA'"), 2);
        QCOMPARE(w->itemModel()->dropHighlight(), -1);
    }

    // A dragged node stands for the items selected in the list, not for the category itself. The
    // target of the drop decides where they go; the dragged node "AB" serves merely as the handle.
    void aNodeDraggedMovesTheListedItems()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        auto w = start();
        clickNode(*w, "AA");
        // Selects Shampoo, code 2. This is the item that must arrive in "AC", while Soap, code 1,
        // stays in "AA".
        clickItem(*w, 1);
        MenuResponder menu(QStringLiteral("Move Here"));
        {
            Drag d(treeArea(*w), nodeCentre(*w, "AB"));
            QCOMPARE(CategoryTree::key(tree(*w)->currentItem()), QStringLiteral("AB")); // the press selects it
            d.start();
            QVERIFY(w->dragging());
            QCOMPARE(w->dragSource().kind, DragSource::Kind::TreeNode);
            // The text is the caption of the dragged node, although the items that will move are
            // those in the list.
            QCOMPARE(w->dragSource().text, QStringLiteral("Home Care"));
            // The drag is of the listed items: the tree shows their node again.
            QCOMPARE(CategoryTree::key(tree(*w)->currentItem()), QStringLiteral("AA"));
            QCOMPARE(w->CurrentKind(), QStringLiteral("Products"));
            d.moveTo(treeArea(*w), nodeCentre(*w, "AC"));
        }
        QCOMPARE(menu.offered(), QStringList{"Move Here"});
        QCOMPARE(categoryOf("Products", 2), QStringLiteral("AC"));
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AA"));
        QCOMPARE(w->shownNodeKey(), QStringLiteral("AA"));
        QCOMPARE(column(w->itemModel(), 0), QStringList{"Soap"});
    }

    // A single drag is led from place to place without a drop in between. Each step therefore
    // checks two things: the marks of the new place and the removal of those left by the one
    // before.
    void dragFeedbackOverTheTree()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        QTreeWidget *t = tree(*w);
        MenuResponder menu;
        Drag d(listArea(*w), itemCentre(*w, 0));
        d.start();
        QVERIFY(w->dragging());
        QCOMPARE(w->dragSource().kind, DragSource::Kind::ListItem);
        QCOMPARE(w->dragSource().text, QStringLiteral("Soap"));
        auto *picture = w->findChild<QLabel *>(QStringLiteral("lblDragPicture"));
        QVERIFY(picture && picture->isVisible());
        // Below the last node: nothing to drop on.
        d.moveTo(treeArea(*w), QPoint(5, treeArea(*w)->height() - 2));
        // The picture key names a replacement picture. Over a valid target it is empty, which
        // means that the picture of the source is shown.
        QCOMPARE(w->dragPictureKey(), QStringLiteral("NoDrop"));
        QVERIFY(!w->dropHighlightedNode());
        QCOMPARE(listArea(*w)->cursor().shape(), Qt::ForbiddenCursor);
        // Over a collapsed master: it opens and is the drop highlight.
        QVERIFY(!w->node("S")->isExpanded());
        // The node's rectangle is taken directly, without nodeCentre, which may scroll the tree or
        // open branches. The expansion checked next must come from the drag alone.
        d.moveTo(treeArea(*w), t->visualItemRect(w->node("S")).center());
        QVERIFY(w->node("S")->isExpanded());
        QCOMPARE(w->dropHighlightedNode(), w->node("S"));
        // The highlight is a background brush set on the node itself. Taking it off must leave the
        // role empty, as checked below, or the node would stay coloured after the drag.
        QCOMPARE(w->node("S")->data(0, Qt::BackgroundRole).value<QBrush>(), t->palette().brush(QPalette::Highlight));
        QCOMPARE(w->dragPictureKey(), QString());
        QCOMPARE(listArea(*w)->cursor().shape(), Qt::ArrowCursor);
        // Onto the list: the tree's highlight goes, the item's comes.
        d.moveTo(listArea(*w), itemCentre(*w, 0));
        QVERIFY(!w->dropHighlightedNode());
        QVERIFY(w->node("S")->data(0, Qt::BackgroundRole).isNull());
        QCOMPARE(w->itemModel()->dropHighlight(), 0);
        QVERIFY(w->itemModel()->index(0, 0).data(ItemListModel::DropHighlightRole).toBool());
        // Off the list's items: no highlight, but a drop is still taken.
        d.moveTo(listArea(*w), QPoint(listArea(*w)->width() - 3, listArea(*w)->height() - 3));
        QCOMPARE(w->itemModel()->dropHighlight(), -1);
        QCOMPARE(w->dragPictureKey(), QString());
        // Escape gives the drag up.
        QTest::keyClick(activeView(*w), Qt::Key_Escape);
        QVERIFY(!w->dragging());
        QVERIFY(!picture->isVisible());
        // The button is still held after Escape. Letting it go now must not count as a drop, hence
        // the wait and the menu count of zero.
        d.release();
        QTest::qWait(30);
        QCOMPARE(menu.shown(), 0);
    }

    void draggingNearTheEdgesScrolls()
    {
        // Enough rows to overfill the view. The number is padded to two digits ("Vitamin 07"), so
        // sorting by text gives the same order as sorting by number.
        for (int i = 1; i <= 60; ++i)
            QVERIFY(addProduct(i, "AC", QStringLiteral("Vitamin %1").arg(i, 2, 10, QLatin1Char('0'))));
        auto w = start();
        w->SetViewMode(3);
        clickNode(*w, "AC");
        QTreeView *details = list(*w)->detailsView();
        QScrollBar *bar = details->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // Finds the last row that is shown in full. A row cut off at the lower edge fails
        // contains(), so the loop stops at the one before it.
        int lastShown = 0;
        while (lastShown + 1 < 60
               && details->viewport()->rect().contains(details->visualRect(w->itemModel()->index(lastShown + 1, 0))))
            ++lastShown;
        // Without a row below the last one shown there would be nothing to scroll to, and the
        // check of the scroll bar would mean nothing.
        QVERIFY(lastShown < 59);
        MenuResponder menu;
        Drag d(listArea(*w), itemCentre(*w, 0));
        d.start();
        d.moveTo(listArea(*w), itemCentre(*w, lastShown));
        QVERIFY(bar->value() > 0); // the next item came into view
        // The rows have moved under the pointer by now, but the highlight still belongs to the row
        // the pointer was moved to.
        QCOMPARE(w->itemModel()->dropHighlight(), lastShown);
        // Gives the drag up before d goes out of scope; otherwise the release there would be a
        // drop and open a menu.
        QTest::keyClick(activeView(*w), Qt::Key_Escape);
    }

    void sideBarSlidesOutWhileDragging()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        QWidget *bar = w->findChild<QWidget *>(QStringLiteral("picSideBar"));
        // The starting point: a side bar is in use but slid in, so that finding it out later is
        // the work of the drag.
        QVERIFY(w->activeSideBar());
        QVERIFY(!w->sideBarOut());
        MenuResponder menu;
        {
            Drag d(listArea(*w), itemCentre(*w, 0));
            d.start();
            d.moveTo(bar, QPoint(2, bar->height() / 2));
            QVERIFY(w->sideBarOut());
            // At 96 dpi a pixel is 15 twips: 830 / 15 is 55.33, cut to 55.
            QCOMPARE(bar->width(), 55); // 830 twips
            QCOMPARE(w->dragPictureKey(), QString());
            // The pattern takes names that end in digits right after "sftButton" and nothing else.
            // The move below uses the fifth match, so at least five buttons must exist.
            const auto buttons = bar->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^sftButton[0-9]+$")));
            d.moveTo(buttons.at(4), QPoint(10, 10)); // over a button: still the source's picture
            QCOMPARE(w->dragPictureKey(), QString());
            QCOMPARE(w->dragSource().text, QStringLiteral("Soap"));
        } // dropped on the side bar: nothing happens
        QTest::qWait(30);
        QCOMPARE(menu.shown(), 0);
        QVERIFY(!w->dragging());
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AA"));
    }

    // Collects the presses and moves that must leave the window without a drag: a right click,
    // empty list space, the root node and a move with no button held.
    void pressesThatStartNoDrag()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        // A right click on a node: the node is no drag source afterwards.
        QTest::mousePress(treeArea(*w), Qt::RightButton, {}, nodeCentre(*w, "C"));
        // The press alone already makes the node a drag source, since a right-button drag could
        // follow. The release without a move must take that back.
        QCOMPARE(w->dragSource().kind, DragSource::Kind::TreeNode);
        QTest::mouseRelease(treeArea(*w), Qt::RightButton, {}, nodeCentre(*w, "C"));
        QVERIFY(w->dragSource().isNone());
        QVERIFY(w->popupMenu()->isVisible());
        // An open popup would receive the presses that follow in place of the list and the tree.
        w->popupMenu()->close();
        // A press on empty list space and a move: no drag.
        {
            Drag d(listArea(*w), QPoint(listArea(*w)->width() - 3, listArea(*w)->height() - 3));
            d.start();
            QVERIFY(w->dragSource().isNone());
            QVERIFY(!w->dragging());
        }
        // The root never becomes a drag source.
        {
            Drag d(treeArea(*w), nodeCentre(*w, "ROOT"));
            // Checked before start(): for the root even the press must not set a source, unlike
            // for the other nodes.
            QVERIFY(w->dragSource().isNone());
            d.start();
            QVERIFY(!w->dragging());
        }
        // A move without a button held starts nothing either.
        QTest::mouseMove(listArea(*w), itemCentre(*w, 0) + QPoint(30, 0));
        QVERIFY(!w->dragging());
    }

    // The right button serves both the context menu and dragging. Once a drag has begun, its
    // release must bring up the drop menu alone.
    void rightButtonDragsToo()
    {
        QVERIFY(addProduct(1, "BA", "Brochure"));
        auto w = start();
        clickNode(*w, "BA");
        MenuResponder menu(QStringLiteral("Move Here"));
        {
            Drag d(listArea(*w), itemCentre(*w, 0), Qt::RightButton);
            d.start();
            QVERIFY(w->dragging());
            d.moveTo(treeArea(*w), nodeCentre(*w, "BB"));
        }
        QCOMPARE(menu.shown(), 1); // the drop menu, not the context menu
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("BB"));
        QVERIFY(!w->popupMenu()->isVisible());
    }

    // ---- Cut and paste

    void cutAndPaste()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Shampoo \\ \"Gentle\""));
        QVERIFY(addProduct(3, "AA", "Lotion"));
        addRecipient("CA", "A Client");
        auto w = start();
        clickNode(*w, "AA");
        // Leaves out the middle row, so the codes 1 and 3 and the dimming pattern show that the
        // selection is used and not a range.
        selectRows(*w, {0, 2});
        QVERIFY(!pasteEnabled(*w));
        action(*w, "mnuEditCut")->trigger();
        QVERIFY(m_session.cut.pending);
        QCOMPARE(m_session.cut.kind, QStringLiteral("Products"));
        // The session keeps the items by code, not by row, so the cut stays valid when another
        // category is listed.
        QCOMPARE(m_session.cut.codes, (QList<qint32>{1, 3}));
        QCOMPARE(ghosted(w->itemModel()), (QList<bool>{true, false, true}));
        // The dimmed look comes from the foreground role. Rows that are not cut return no value
        // there and keep the normal colour of the view.
        QVERIFY(w->itemModel()->index(0, 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(!w->itemModel()->index(1, 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(pasteEnabled(*w)); // a category of the cut kind is selected

        // Walks through the paste rule: "AB" takes the cut kind, "CA" holds the other kind, and a
        // master or the root is no category to put items in.
        clickNode(*w, "AB");
        QVERIFY(pasteEnabled(*w));
        clickNode(*w, "CA");
        QVERIFY(!pasteEnabled(*w));
        clickNode(*w, "A");
        QVERIFY(!pasteEnabled(*w));
        clickNode(*w, "ROOT");
        QVERIFY(!pasteEnabled(*w));
        // Back in the category they came from: the dimmed mark is gone with the list.
        clickNode(*w, "AA");
        QCOMPARE(ghosted(w->itemModel()), (QList<bool>{false, false, false}));
        // The cut outlives its marks: it is held by the session, while the dimming belongs to the
        // list that was replaced.
        QVERIFY(m_session.cut.pending);

        clickNode(*w, "AB");
        w->toolbarButton("Paste")->trigger();
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AB"));
        QCOMPARE(categoryOf("Products", 3), QStringLiteral("AB"));
        QCOMPARE(categoryOf("Products", 2), QStringLiteral("AA"));
        // The category is listed again by the paste itself; no click on the node comes before this
        // check.
        QCOMPARE(column(w->itemModel(), 0), (QStringList{"Soap", "Lotion"}));
        // A paste uses the cut up. Paste is then disabled in the current category and also in
        // another one of the same kind.
        QVERIFY(!m_session.cut.pending);
        QVERIFY(m_session.cut.codes.isEmpty());
        QVERIFY(!pasteEnabled(*w));
        clickNode(*w, "AC");
        QVERIFY(!pasteEnabled(*w));
    }

    void cutFromEveryPlace_data()
    {
        // The value picks the way to cut and, further down, the way to paste. The "context" and
        // "toolbar" rows both paste through the context menu's command.
        QTest::addColumn<QString>("how");
        QTest::newRow("context menu") << "context";
        QTest::newRow("Edit menu") << "edit";
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("keyboard") << "keys";
    }
    void cutFromEveryPlace()
    {
        QFETCH(QString, how);
        addRecipient("DA", "Down One");
        const int second = addRecipient("DA", "Down Two");
        auto w = start();
        clickNode(*w, "DA");
        clickItem(*w, 1);
        // 12 is the number of Cut in the context menu and 14 that of Paste. DoPopupCommand runs an
        // entry without opening the menu.
        if (how == "context")
            w->DoPopupCommand(12);
        else if (how == "edit")
            action(*w, "mnuEditCut")->trigger();
        else if (how == "toolbar")
            w->toolbarButton("Cut")->trigger();
        else
            QTest::keyClick(activeView(*w), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_session.cut.codes, QList<qint32>{second});
        QCOMPARE(m_session.cut.kind, QStringLiteral("Recipients"));
        clickNode(*w, "DB");
        QVERIFY(pasteEnabled(*w));
        // The paste key is sent to the tree, not to the list that took the cut key: the shortcut
        // has to work from both.
        if (how == "keys")
            QTest::keyClick(tree(*w), Qt::Key_V, Qt::ControlModifier);
        else if (how == "edit")
            action(*w, "mnuEditPaste")->trigger();
        else
            w->DoPopupCommand(14);
        QCOMPARE(categoryOf("Recipients", second), QStringLiteral("DB"));
        QCOMPARE(column(w->itemModel(), 0), QStringList{"Down Two"});
    }

    // Items can be cut while a master lists them, but a master is no place to paste. Paste becomes
    // available again at a category of the same kind, even under another master.
    void cutFromAMasterList()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "BB", "Catalogue"));
        auto w = start();
        clickNode(*w, "A");
        clickItem(*w, 0);
        w->DoPopupCommand(12);
        QVERIFY(m_session.cut.pending);
        QVERIFY(!pasteEnabled(*w)); // a master is selected
        clickNode(*w, "B");
        QVERIFY(!pasteEnabled(*w));
        clickNode(*w, "BC"); // a product category of the other master takes products too
        QVERIFY(pasteEnabled(*w));
        w->DoPopupCommand(14);
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("BC"));
    }

    void aNewCutReplacesTheOld()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        addRecipient("CA", "Client");
        auto w = start();
        clickNode(*w, "AA");
        clickItem(*w, 0);
        w->DoPopupCommand(12);
        clickItem(*w, 1);
        w->DoPopupCommand(12);
        // The second cut replaces the first: the result is {2} and not {1, 2}, and the row cut
        // before is no longer dimmed.
        QCOMPARE(m_session.cut.codes, QList<qint32>{2});
        QCOMPARE(ghosted(w->itemModel()), (QList<bool>{false, true}));
        // A cut of another kind takes over the paste rule.
        clickNode(*w, "CA");
        clickItem(*w, 0);
        w->DoPopupCommand(12);
        QCOMPARE(m_session.cut.kind, QStringLiteral("Recipients"));
        clickNode(*w, "AB");
        // "AB" would have taken the earlier cut of a product. With recipients pending the rule
        // turns round, and "CB" takes them.
        QVERIFY(!pasteEnabled(*w));
        clickNode(*w, "CB");
        QVERIFY(pasteEnabled(*w));
    }

    void refusedMovesAreReported()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        auto w = start();
        clickNode(*w, "AA");
        w->ListSelectAll();
        w->DoPopupCommand(12);
        clickNode(*w, "AB");
        // The category goes behind the explorer's back.
        QVERIFY(exec("DELETE FROM CATEGORIES WHERE ID = 'AB'"));
        ModalResponder responder;
        w->DoPopupCommand(14);
        // The failures of one paste are gathered into a single message with a line for each item,
        // so texts() holds one string and not two.
        QCOMPARE(responder.texts(), QStringList{"The item 1 could not be moved: the category no longer exists.\n"
                                                "The item 2 could not be moved: the category no longer exists."});
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AA"));
        QCOMPARE(categoryOf("Products", 2), QStringLiteral("AA"));
        // The cut is given up even when no item could be moved, so the same refused paste is not
        // offered again.
        QVERIFY(!m_session.cut.pending);

        // The same for a drop.
        clickNode(*w, "AA");
        clickItem(*w, 1);
        QVERIFY(exec("DELETE FROM CATEGORIES WHERE ID = 'AC'"));
        MenuResponder menu(QStringLiteral("Move Here"));
        // The record of "AC" is gone but its node is still in the tree, so the drop can be made
        // and is refused when the move is tried.
        dragItemToNode(*w, 1, "AC");
        QCOMPARE(menu.shown(), 1);
        // Index 1 is the second message, after the one from the paste. value() returns an empty
        // string if there is none, so a missing message fails the comparison instead of reading
        // past the end.
        QCOMPARE(responder.texts().value(1),
                 QStringLiteral("The item 2 could not be moved: the category no longer exists."));
        QCOMPARE(categoryOf("Products", 2), QStringLiteral("AA"));
        QCOMPARE(w->itemModel()->rowCount(), 2);
    }

    void movesOfItemsGoneMeanwhileAreReported()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        QVERIFY(addProduct(3, "AA", "Lotion"));
        auto w = start();
        clickNode(*w, "AA");
        w->ListSelectAll();
        w->DoPopupCommand(12);
        clickNode(*w, "AB");
        // One of the cut items is deleted behind the explorer's back.
        QVERIFY(exec("DELETE FROM PRODUCTS WHERE Code = 2"));
        ModalResponder responder;
        w->DoPopupCommand(14);
        // One missing item does not stop the others: 2 is reported, while 1 and 3 are moved as
        // usual.
        QCOMPARE(responder.texts(), QStringList{"The item 2 could not be moved: it no longer exists."});
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AB"));
        QCOMPARE(categoryOf("Products", 3), QStringLiteral("AB"));
        QCOMPARE(column(w->itemModel(), 0), (QStringList{"Soap", "Lotion"}));

        // The same for a drop of a listed item that is gone.
        clickNode(*w, "AB");
        // Row 0 is Soap, code 1. The list is not refreshed after the delete below, so the row is
        // still there to be dragged.
        clickItem(*w, 0);
        QVERIFY(exec("DELETE FROM PRODUCTS WHERE Code = 1"));
        MenuResponder menu(QStringLiteral("Move Here"));
        dragItemToNode(*w, 0, "AC");
        QCOMPARE(menu.shown(), 1);
        QCOMPARE(responder.texts().value(1), QStringLiteral("The item 1 could not be moved: it no longer exists."));
        // With its record deleted, the item must not turn up in the target category either.
        QCOMPARE(countOf("SELECT COUNT(*) FROM PRODUCTS WHERE Category = 'AC'"), 0);
    }

    void withoutTheCodeColumnNothingMoves()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        // Written before the window is opened and "AA" is listed, so the list comes up with these
        // columns. The check of FindColumn below makes sure that Code is not among them.
        SettingsStore::write(QStringLiteral("Columns"), QStringLiteral("AA"), QStringLiteral("CJ"));
        auto w = start();
        clickNode(*w, "AA");
        QCOMPARE(w->FindColumn("Code"), -1);
        clickItem(*w, 0);
        ModalResponder responder;
        w->DoPopupCommand(12);
        // Without codes there is nothing to remember, so the cut is refused as a whole: none is
        // pending and no row is dimmed.
        QVERIFY(!m_session.cut.pending);
        QCOMPARE(ghosted(w->itemModel()), QList<bool>{false});
        MenuResponder menu(QStringLiteral("Move Here"));
        dragItemToNode(*w, 0, "AB");
        // The drop menu is still offered. The missing column is reported once the move is chosen,
        // not while dragging.
        QCOMPARE(menu.shown(), 1);
        const QString message = QStringLiteral("The Code column must be present. Check your column settings.");
        // Two equal messages, one for the cut and one for the drop.
        QCOMPARE(responder.texts(), (QStringList{message, message}));
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AA"));
    }
};

MERCANTA_TEST_MAIN(tst_ExplorerMoves)
#include "tst_explorermoves.moc"
