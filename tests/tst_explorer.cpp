/*
 * Drives the explorer window through start-up, tree, list, menus, settings and placement against a
 * real database. Before each test the settings are reset and a database is opened in a new program
 * directory; the test adds its rows by SQL, lets start() complete and show the window, sends
 * clicks or keys, and compares what the window, its list model and SettingsStore then hold. Tests
 * of stored settings open a second window on the same store. Rows have to be in place before their
 * node is clicked or be fetched by a refresh, as clicking the shown node again does not reload it.
 */
#include "common/programinfo.h"
#include "common/session.h"
#include "common/settingsstore.h"
#include "common/ui/pictures.h"
#include "data/datasource.h"
#include "data/money.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/frmexplorer.h"
#include "explorer/ui/itemlistview.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QHash>
#include <QRegularExpression>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

const QString Settings = QStringLiteral("Settings");
const QString Columns = QStringLiteral("Columns");

// Adds a product with a case lot of 1 and zero PV and BV, so those two columns are listed empty.
// The amounts left out are zero as well. A failed insert comes back as false, which is why the
// callers wrap it in QVERIFY.
bool addProduct(int code, const QString &category, const QVariant &description, const QVariant &srp = 0,
                const QVariant &dp = 0, const QVariant &mp = 0, const QVariant &onHand = 0)
{
    return exec(QStringLiteral("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, SRP, DP, MP, PV, BV, "
                               "OnHand) VALUES (?, ?, ?, 1, ?, ?, ?, 0, 0, ?)"),
                {code, category, description, srp, dp, mp, onHand});
}

// The code is left to the table, which numbers the rows in the order they are added: the first
// recipient of a test gets 1, the second 2. Tests that compare the Code column depend on that
// order.
bool addRecipient(const QString &category, const QString &company)
{
    return exec(QStringLiteral("INSERT INTO RECIPIENTS (Category, Company) VALUES (?, ?)"), {category, company});
}

// QIcon has no comparison of its own, so icons are compared by the pixels they draw at 16 by 16.
QImage image(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

// Gives the headings in the model's order. A column dragged in the header changes only the
// header's visual order, so it shows up here after the list has been filled anew.
QStringList columnTexts(const ItemListModel *m)
{
    QStringList out;
    for (const ListColumn &c : m->columns())
        out.append(c.text);
    return out;
}

QStringList rowTexts(const ItemListModel *m, int row)
{
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out.append(m->text(row, c));
    return out;
}

// Leaves hidden entries out and writes a separator as "-", so one comparison of lists checks text,
// order and visibility together. The menu does not have to be open for this, since an action keeps
// its own visible flag.
QStringList visibleTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isVisible())
            out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return out;
}

// Keys that two shown entries of one menu both take: pressed, such a key
// only moves between them instead of choosing one.
QStringList sharedMnemonics(const QMenu *menu)
{
    QStringList shared;
    QHash<QChar, QString> taken;
    for (const QAction *a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QString text = a->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // An entry without "&", or with "&" as its last character, has no key to share.
        if (at < 0 || at + 1 >= text.size())
            continue;
        // Keys work regardless of case, so "&Back Up..." and an entry marked "&b" would collide.
        // Lower case makes them the same entry in the table.
        const QChar key = text.at(at + 1).toLower();
        // The first owner of a key stays in the table, so a third entry with the same key is
        // reported against the first one and not against the second.
        if (taken.contains(key))
            shared.append(taken.value(key) + QStringLiteral(" / ") + text);
        else
            taken.insert(key, text);
    }
    return shared;
}

} // namespace

class tst_Explorer : public QObject
{
    Q_OBJECT

    Session m_session;

    // Gives the window as its constructor leaves it: not shown, and without tree, location box
    // contents or menus set up. Use start() unless that early state is what the test is about.
    std::unique_ptr<frmExplorer> create()
    {
        return std::make_unique<frmExplorer>(m_session);
    }

    // The start-up completion in its fixed order, then show.
    std::unique_ptr<frmExplorer> start()
    {
        auto w = create();
        w->CreateSideBarButtons();
        w->AttachImageLists();
        w->BuildCategoryTree();
        // The location box lists the tree's nodes, so it can only be filled once
        // BuildCategoryTree() has run.
        w->InitializeCombo();
        w->SetUpMenus();
        w->show();
        // A window that does not get exposed only leads to a warning here. The test goes on and
        // fails at its own check if it needs the window on screen.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        // Handles what showing the window has queued, so that callers find its first layout done.
        QCoreApplication::processEvents();
        return w;
    }

    // The finders below go by object name and give null for a name that does not exist. Renaming a
    // widget in the window therefore breaks the tests at run time, not when they are built.
    static QTreeWidget *tree(frmExplorer &w) { return w.findChild<QTreeWidget *>(QStringLiteral("trvExplorer")); }
    static QComboBox *combo(frmExplorer &w) { return w.findChild<QComboBox *>(QStringLiteral("cmbExplorer")); }
    static QWidget *list(frmExplorer &w) { return w.findChild<QWidget *>(QStringLiteral("lsvExplorer")); }
    static QTreeView *details(frmExplorer &w) { return w.findChild<QTreeView *>(QStringLiteral("lsvExplorerDetails")); }
    static QListView *icons(frmExplorer &w) { return w.findChild<QListView *>(QStringLiteral("lsvExplorerIcons")); }
    // A toolbar button is named by its key; its action is the command's own.
    static QString buttonName(frmExplorer &w, QAction *entry)
    {
        // A toolbar has no widget for an action that was not added to it; the empty name then
        // fails the caller's comparison instead of crashing the test.
        QWidget *b = w.findChild<QToolBar *>(QStringLiteral("tlbExplorer"))->widgetForAction(entry);
        return b ? b->objectName() : QString();
    }
    static QAction *menuEntry(frmExplorer &w, const QString &name)
    {
        return w.findChild<QAction *>(name);
    }

    // Clicks the middle of a node as a user would. The QVERIFY2 inside returns from this helper
    // only: if the node is missing the failure is recorded, but the calling test runs on to its
    // next statement.
    static void clickNode(frmExplorer &w, const QString &key, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidget *t = tree(w);
        QTreeWidgetItem *n = w.node(key);
        QVERIFY2(n, qPrintable(key));
        // A node in a closed branch has no rectangle to click, so its parent is opened first.
        // Opening a branch does not list it, so this leaves the shown node alone.
        if (n->parent())
            n->parent()->setExpanded(true);
        // The click goes to a point in the viewport, so the node has to be scrolled into view
        // first.
        t->scrollToItem(n);
        QTest::mouseClick(t->viewport(), button, {}, t->visualItemRect(n).center());
    }

private slots:
    void initTestCase()
    {
        // Amounts are formatted by the default locale. Fixing it makes literals such as "1,234.50"
        // and "2.50" hold on a machine with other regional settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init()
    {
        TestEnv::resetSettings();
        // The new directory gives each test a database of its own, so a test may rename tables or
        // add categories without cleaning up. If the database does not open, the failed check in
        // init() keeps the test itself from running.
        const auto out = DataSource::openMain(TestEnv::newProgramDir());
        QCOMPARE(out.status, DataSource::Status::Ok);
        // Set anew each time because the session is shared by the whole class and
        // loadSetsPanelsBeforeCompletion() puts another name into it.
        m_session.companyName = QStringLiteral("Tamber Distribution");
    }

    void cleanup()
    {
        // A test that failed halfway may leave a menu open. An open popup takes the mouse and
        // keyboard, which would upset the clicks of the next test.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        DataSource::closeAll();
    }

    // ---- Window load and start-up

    void firstRunDefaults()
    {
        auto w = start();
        // There are 15 twips to a pixel here: 1000 / 15 = 66.7 becomes 67 and 6500 / 15 = 433.3
        // becomes 433. The rectangle includes the window frame.
        QCOMPARE(w->frameGeometry(), QRect(67, 67, 433, 433)); // 1000, 1000, 6500 x 6500 twips
        QVERIFY(w->treeShown());
        QVERIFY(w->activeSideBar());
        QVERIFY(!w->sideBarOut());
        QCOMPARE(w->findChild<QWidget *>(QStringLiteral("picSideBar"))->width(), 6); // 90 twips
        QCOMPARE(w->currentLayout().x, 2500.0); // 1900 raised by the layout
        QCOMPARE(w->viewMode(), 0);
        QVERIFY(w->toolbarEntry(18)->isChecked());
        QCOMPARE(buttonName(*w, w->toolbarEntry(18)), QStringLiteral("ViewLarge"));
        QVERIFY(!w->toolbarEntry(19)->isChecked());
        const QList<QAction *> modes = w->findChildren<QAction *>(QRegularExpression(QStringLiteral("^mnuListViewMode[0-9]+$")));
        QCOMPARE(modes.size(), 4);
        QCOMPARE(modes.at(0)->text(), QStringLiteral("Lar&ge Icons"));
        QVERIFY(modes.at(0)->isChecked());
        QVERIFY(menuEntry(*w, "mnuViewTreeView")->isChecked());
        QVERIFY(menuEntry(*w, "mnuViewActiveSideBar")->isChecked());
        QVERIFY(menuEntry(*w, "mnuViewToolbar")->isChecked());
        QVERIFY(menuEntry(*w, "mnuViewStatusBar")->isChecked());
        QVERIFY(!w->paneOpen());
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("picInfoView"))->isVisible());
        QVERIFY(!w->newExplorer());
        QVERIFY(!w->toolbarButton(QStringLiteral("Refresh"))->isCheckable());
        auto *refresh = qobject_cast<QToolButton *>(
            w->findChild<QToolBar *>(QStringLiteral("tlbExplorer"))->widgetForAction(w->toolbarButton("Refresh")));
        // Raised buttons go with the old look; newExplorerLook() checks that they turn flat when
        // the option is on.
        QVERIFY(refresh && !refresh->autoRaise());
    }

    void startUpShowsTheRoot()
    {
        auto w = start();
        QCOMPARE(w->windowTitle(), ProgramInfo::mainCaption(m_session.companyName));
        QCOMPARE(w->shownNodeKey(), QStringLiteral("ROOT"));
        // The root has no list of its own, so it counts zero items although the tree below it is
        // filled.
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("0 items"));
        QCOMPARE(w->statusPanelText("UserName"), QString());
        QCOMPARE(w->headerPanelText("TreeView"), QStringLiteral("Orvel Sales Aid"));
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents of System Root"));
        QCOMPARE(w->itemModel()->rowCount(), 0);
        QTreeWidget *t = tree(*w);
        QCOMPARE(t->topLevelItemCount(), 1);
        QTreeWidgetItem *root = t->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("System Root"));
        QVERIFY(root->isExpanded());
        QCOMPARE(t->currentItem(), root);
        QStringList masters;
        for (int i = 0; i < root->childCount(); ++i) {
            masters.append(root->child(i)->text(0));
            QVERIFY(!root->child(i)->isExpanded());
        }
        QCOMPARE(masters, (QStringList{"Sales Products", "Sales Aids & Literature", "Clients", "Distributors",
                                       "Suppliers", "Reports", "Setup"}));
        QCOMPARE(w->node("A")->childCount(), 4);
        QCOMPARE(w->node("B")->childCount(), 7);
        QCOMPARE(w->node("C")->childCount(), 4);
        QCOMPARE(w->node("AB")->text(0), QStringLiteral("Home Care"));
        QCOMPARE(w->CurrentKind(), QStringLiteral("Root"));
        QVERIFY(!w->toolbarButton("Delete")->isEnabled());
        QVERIFY(!w->deleteAllowed());

        // The location box: every node in tree order, three blanks per level.
        QComboBox *box = combo(*w);
        // One root, seven masters and 18 categories: four under A, seven under B, four under C and
        // three under the remaining masters. A change to the delivered categories changes this
        // count.
        QCOMPARE(box->count(), 1 + 7 + 18);
        QCOMPARE(box->itemText(0), QStringLiteral("System Root"));
        QCOMPARE(box->itemText(1), QStringLiteral("   Sales Products"));
        QCOMPARE(box->itemText(2), QStringLiteral("      Personal Care"));
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("   Setup"));
        QCOMPARE(box->currentText(), QStringLiteral("System Root"));
        QVERIFY(!box->isEditable());
        QCOMPARE(box->toolTip(), QStringLiteral("Go to a different location"));
    }

    void loadSetsPanelsBeforeCompletion()
    {
        m_session.companyName = QStringLiteral("O'Brien's \"Best\" Supplies");
        // Stops before the completion steps, so the panels still hold what the constructor put
        // there: the company name and the two greetings, which start() replaces with the item
        // count and the root's captions. The quotes in the name must come through unchanged.
        auto w = create();
        QCOMPARE(w->windowTitle(), ProgramInfo::mainCaption(m_session.companyName));
        QCOMPARE(w->windowTitle(), QStringLiteral("Mercanta 1.0.0 - O'Brien's \"Best\" Supplies"));
        QCOMPARE(w->statusPanelText("Info"), m_session.companyName);
        QCOMPARE(w->headerPanelText("TreeView"), QStringLiteral("Welcome"));
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents"));
    }

    void toolbarEntries()
    {
        auto w = start();
        // An empty text marks a separator. The list counts from 0 and toolbarEntry() from 1, so
        // entry i is compared with keys.at(i - 1), and entry 24 lies past the end.
        const QStringList keys = {"", "UpLevel", "", "Back", "Forward", "", "Cut", "Copy", "Paste", "", "Refresh", "",
                                  "Delete", "", "Properties", "Info", "", "ViewLarge", "ViewSmall", "ViewList",
                                  "ViewDetails", "", "About"};
        const QStringList tips = {"", "Up one level in the Tree", "", "Previous Item", "Next Item", "", "Cut", "Copy",
                                  "Paste", "", "Refresh", "", "Delete", "", "Properties", "Item Information", "",
                                  "Large Icon View", "Small Icon View", "List View", "Details View", "", "About..."};
        // Only these work while the root is shown and nothing is selected. Other nodes enable
        // more: clickingACategory() finds Delete enabled.
        const QStringList working = {"Refresh", "ViewLarge", "ViewSmall", "ViewList", "ViewDetails", "About"};
        QVERIFY(w->toolbarEntry(24) == nullptr);
        for (int i = 1; i <= 23; ++i) {
            QAction *a = w->toolbarEntry(i);
            QVERIFY(a);
            const QString key = keys.at(i - 1);
            if (key.isEmpty())
                continue;
            QCOMPARE(buttonName(*w, a), key);
            QCOMPARE(a->toolTip(), tips.at(i - 1));
            QCOMPARE(a->isEnabled(), working.contains(key));
        }
        QVERIFY(w->toolbarEntry(10)->isSeparator());
        QVERIFY(w->toolbarButton("Info")->isCheckable());
        // A button's picture has a key of its own that may differ from the button's key, as for
        // these two; Properties even changes its picture with the shown node.
        QCOMPARE(w->toolbarButton("About")->property("pictureKey").toString(), QStringLiteral("Ledgrove"));
        QCOMPARE(w->toolbarButton("ViewDetails")->property("pictureKey").toString(), QStringLiteral("Report"));
        QCOMPARE(combo(*w)->parentWidget()->width(), 186); // 2790 twips

        // The window does not open the dialog itself but emits a request. The toolbar button and
        // the menu entry must both end in the same signal, so the count goes from 1 to 2.
        QSignalSpy about(w.get(), &frmExplorer::aboutRequested);
        w->toolbarButton("About")->trigger();
        QCOMPARE(about.count(), 1);
        menuEntry(*w, "mnuHelpAbout")->trigger();
        QCOMPARE(about.count(), 2);
        QSignalSpy options(w.get(), &frmExplorer::optionsRequested);
        menuEntry(*w, "mnuViewOptions")->trigger();
        QCOMPARE(options.count(), 1);
    }

    void menusAfterStartUp()
    {
        auto w = start();
        QMenuBar *bar = w->menuBar();
        QStringList titles;
        for (QAction *a : bar->actions())
            titles.append(a->text());
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Help"}));

        const QMenu *file = w->findChild<QMenu *>(QStringLiteral("mnuFile"));
        QCOMPARE(visibleTexts(file),
                 (QStringList{"&New", "-", "New Invoice", "New Credit Note", "New Purchase Order", "New Client",
                              "New Product", "New Distributor", "Find Transaction", "-", "&Delete", "Propert&ies",
                              "-", "I&mport", "&Export...", "&Back Up...", "&Restore...", "-", "&Close"}));
        // Looks through every menu below the menu bar, submenus included. On failure the message
        // names the menu and the colliding pairs.
        for (const QMenu *menu : w->menuBar()->findChildren<QMenu *>())
            QVERIFY2(sharedMnemonics(menu).isEmpty(),
                     qPrintable(menu->objectName() + QStringLiteral(": ") + sharedMnemonics(menu).join(", ")));
        const QList<QAction *> dummies = w->findChildren<QAction *>(QRegularExpression(QStringLiteral("^mnuDummy[0-9]+$")));
        QCOMPARE(dummies.size(), 8);
        QVERIFY(dummies.last()->isSeparator());
        for (QAction *a : {menuEntry(*w, "mnuFileNew"), menuEntry(*w, "mnuFileDelete"),
                           menuEntry(*w, "mnuFileProperties")})
            QVERIFY(!a->isEnabled());
        QVERIFY(menuEntry(*w, "mnuFileClose")->isEnabled());
        // These entries exist but are hidden, so they are looked up by name; the comparison of the
        // visible texts alone could not tell hidden from missing.
        for (const char *hidden : {"mnuFileOpen", "mnuFileFind", "mnuFileSendTo", "mnuFileRename", "mnuEditUndo",
                                   "mnuEditPasteSpecial"})
            QVERIFY2(!menuEntry(*w, hidden)->isVisible(), hidden);

        QCOMPARE(visibleTexts(w->findChild<QMenu *>(QStringLiteral("mnuEdit"))),
                 (QStringList{"Cu&t", "&Copy", "&Paste", "-", "Select &All", "&Invert Selection"}));
        QCOMPARE(menuEntry(*w, "mnuEditCut")->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
        QCOMPARE(menuEntry(*w, "mnuEditPaste")->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
        QCOMPARE(menuEntry(*w, "mnuEditSelectAll")->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
        // The hidden Undo entry keeps its shortcut, so Ctrl+Z must not be given to another entry
        // of the window.
        QCOMPARE(menuEntry(*w, "mnuEditUndo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(menuEntry(*w, "mnuEditCopy")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        QVERIFY(!menuEntry(*w, "mnuEditCut")->isEnabled());
        QVERIFY(!menuEntry(*w, "mnuEditCopy")->isEnabled()); // nothing selected
        QVERIFY(!menuEntry(*w, "mnuEditSelectAll")->isEnabled()); // the root's list is empty
        QVERIFY(!menuEntry(*w, "mnuEditInvertSelection")->isEnabled());

        QCOMPARE(visibleTexts(w->findChild<QMenu *>(QStringLiteral("mnuView"))),
                 (QStringList{"&Toolbar", "Status &Bar", "-", "Tree &View", "&Active SideBar", "-", "Lar&ge Icons",
                              "S&mall Icons", "&List", "&Details", "-", "Arrange &Icons", "Li&ne Up Icons", "-",
                              "&Refresh", "&Options..."}));
        QVERIFY(!menuEntry(*w, "mnuViewArrangeIcons")->isEnabled());
        QCOMPARE(visibleTexts(w->findChild<QMenu *>(QStringLiteral("mnuHelp"))),
                 (QStringList{"&Contents", "&Search For Help On...", "-", "&About"}));

        // The context menu: built, never on the menu bar.
        QMenu *popup = w->popupMenu();
        QCOMPARE(popup->objectName(), QStringLiteral("mnuPopup"));
        const QList<QAction *> sub = popup->actions();
        // The checks below go by position, so inserting an entry into the context menu shifts the
        // meaning of each index after it. Hidden entries are counted too: 7, 9 and 15 are among
        // the 23.
        QCOMPARE(sub.size(), 23);
        QCOMPARE(sub.at(0)->text(), QStringLiteral("&New"));
        QCOMPARE(sub.at(8)->text(), QStringLiteral("Move Here"));
        QCOMPARE(sub.at(17)->text(), QStringLiteral("In&voice"));
        QCOMPARE(sub.at(22)->text(), QStringLiteral("Refresh"));
        QVERIFY(!sub.at(7)->isVisible());
        for (int i : {9, 15}) {
            QVERIFY(!sub.at(i)->isVisible());
            QVERIFY(!sub.at(i)->isEnabled());
        }
        QVERIFY(sub.at(13)->isVisible()); // "&Copy", with nothing selected to copy
        QVERIFY(!sub.at(13)->isEnabled());
        QVERIFY(sub.at(22)->isEnabled());
        QVERIFY(!sub.at(11)->isEnabled());
    }

    void sideBarButtons()
    {
        auto w = start();
        const QList<QToolButton *> buttons = w->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^sftButton[0-9]+$")));
        QCOMPARE(buttons.size(), 6);
        const QStringList tips = {"Inventory", "Transaction", "Statistics", "New Distributor", "New Product",
                                  "New Client"};
        for (int i = 0; i < 6; ++i) {
            QToolButton *b = buttons.at(i);
            QCOMPARE(b->property("index").toInt(), i);
            QCOMPARE(b->toolTip(), tips.at(i));
            // The position is rounded from the full sum, not added up from rounded steps: 90, 770
            // and 1450 twips give 6, 51 and 97 pixels. The gaps may thus differ by a pixel while
            // the error does not grow.
            QCOMPARE(b->geometry(), QRect(6, qRound((90 + 680 * i) / 15.0), 40, 40));
            QVERIFY(!b->icon().isNull());
            // Every side-bar button opens something.
            QVERIFY(b->isEnabled());
        }
    }

    // ---- Tree nodes and the list

    void clickingClientsListsEveryClient()
    {
        // The rows are added in the order CA, CC, CB, which differs from the order expected below,
        // so the list cannot pass by merely keeping the order of insertion. The DA row must not
        // appear among the clients.
        QVERIFY(addRecipient("CA", "Retail One"));
        QVERIFY(addRecipient("CC", "Wholesale Two"));
        QVERIFY(addRecipient("CB", "Member Three"));
        QVERIFY(addRecipient("DA", "Not a client"));
        auto w = start();
        clickNode(*w, "C");
        QCOMPARE(w->shownNodeKey(), QStringLiteral("C"));
        QCOMPARE(w->CurrentKind(), QStringLiteral("Recipients"));
        const ItemListModel *m = w->itemModel();
        QCOMPARE(columnTexts(m), (QStringList{"Company", "Code", "Category"}));
        QCOMPARE(m->columns().at(0).width, 3000);
        QCOMPARE(m->columns().at(1).width, 500);
        QCOMPARE(m->columns().at(1).alignment, Qt::AlignRight);
        QCOMPARE(m->columns().at(2).width, 2000);
        QCOMPARE(m->rowCount(), 3);
        // By category, then code.
        QCOMPARE(rowTexts(m, 0), (QStringList{"Retail One", "1", "Retail Customers"}));
        QCOMPARE(rowTexts(m, 1), (QStringList{"Member Three", "3", "Member Customers"}));
        QCOMPARE(rowTexts(m, 2), (QStringList{"Wholesale Two", "2", "Wholesale Customers"}));
        QCOMPARE(m->pictureKey(0), QStringLiteral("CA"));
        QCOMPARE(m->pictureKey(1), QStringLiteral("CB"));
        QCOMPARE(m->pictureKey(2), QStringLiteral("CC"));
        QCOMPARE(image(m->index(1, 0).data(Qt::DecorationRole).value<QIcon>()), image(picture("CB")));
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("3 items"));
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents of Clients"));
        QCOMPARE(combo(*w)->currentText(), QStringLiteral("   Clients"));
        QVERIFY(!w->deleteAllowed());
        QCOMPARE(w->toolbarButton("Properties")->property("pictureKey").toString(), QStringLiteral("Properties"));
        QCOMPARE(w->FindColumn("Code"), 1);
        // The search for a heading respects upper and lower case, and -1 means that there is no
        // such column.
        QCOMPARE(w->FindColumn("code"), -1);
        // The first item is selected and the list's menus follow it.
        QVERIFY(list(*w)->findChild<QListView *>()->selectionModel()->isRowSelected(0, {}));
        QVERIFY(menuEntry(*w, "mnuEditSelectAll")->isEnabled());
        // The fallback text "unset" shows that nothing is stored as long as the master is still on
        // display.
        QCOMPARE(SettingsStore::read(Columns, "C", "unset"), QStringLiteral("unset"));
        clickNode(*w, "ROOT"); // leaving a master stores its (keyless) columns as the empty text
        QCOMPARE(SettingsStore::read(Columns, "C", "unset"), QString());
        // read() gives an empty text both here and for an absent key without fallback, so
        // contains() has to prove that the key was really written.
        QVERIFY(SettingsStore::contains(Columns, "C"));
    }

    // Amounts an import or an older tool may leave: rounded to nothing, or
    // not numbers at all. The list shows them empty instead of failing.
    // The server's typed column holds no infinity: its largest amounts,
    // beyond what the program's amounts hold, stand in for it there.
    void tinyAndInfiniteAmountsAreListed()
    {
        // The rows are written in plain SQL instead of through addProduct(), so that the literals
        // reach the database as they stand, the text '1e-05' in the last row among them.
        QSqlQuery q(DataSource::main());
        const QString huge = TestEnv::isServer() ? QStringLiteral("999999999999999.9999") : QStringLiteral("9e999");
        QVERIFY(q.exec("INSERT INTO PRODUCTS(Code,Category,Description,SRP) VALUES (30,'AA','tiny',0.00001)"));
        QVERIFY(q.exec("INSERT INTO PRODUCTS(Code,Category,Description,SRP) VALUES (31,'AA','tinier',1e-308)"));
        QVERIFY(q.exec("INSERT INTO PRODUCTS(Code,Category,Description,SRP) VALUES (32,'AA','infinite'," + huge + ")"));
        QVERIFY(q.exec("INSERT INTO PRODUCTS(Code,Category,Description,SRP) VALUES (33,'AA','minus',-" + huge + ")"));
        QVERIFY(q.exec("INSERT INTO PRODUCTS(Code,Category,Description,SRP) VALUES (34,'AA','cent',0.006)"));
        QVERIFY(q.exec("INSERT INTO PRODUCTS(Code,Category,Description,SRP) VALUES (35,'AA','tiny text','1e-05')"));
        auto w = start();
        clickNode(*w, "AA");
        const ItemListModel *m = w->itemModel();
        QCOMPARE(m->rowCount(), 6);
        QCOMPARE(columnTexts(m).at(2), QStringLiteral("SRP"));
        QStringList srp;
        for (int r = 0; r < m->rowCount(); ++r)
            srp << rowTexts(m, r).at(1) + "=" + rowTexts(m, r).at(2);
        // 0.006 is the one amount that survives, rounded to two decimals as 0.01. 0.00001 lies
        // below the four decimals an amount keeps and so becomes zero, which is listed as an empty
        // cell.
        QCOMPARE(srp, (QStringList{"30=", "31=", "32=", "33=", "34=0.01", "35="}));
    }

    void clickingACategory()
    {
        QVERIFY(addProduct(101, "AB", "Floor polish", 1234.5, 1000, 0, 12));
        // A QVariant of type QString without a value is bound as SQL NULL, which is not the same
        // as an empty text. The list must show it as an empty description.
        QVERIFY(addProduct(102, "AB", QVariant(QMetaType(QMetaType::QString)), -3, 0.5, 7.25, 0));
        QVERIFY(addProduct(103, "AA", "Other category", 1, 1, 1, 1));
        auto w = start();
        clickNode(*w, "AB");
        QCOMPARE(w->shownNodeKey(), QStringLiteral("AB"));
        QCOMPARE(w->CurrentKind(), QStringLiteral("Products"));
        QVERIFY(w->node("A")->isExpanded());
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents of Home Care"));
        QCOMPARE(combo(*w)->currentText(), QStringLiteral("      Home Care"));
        QVERIFY(w->deleteAllowed());
        QVERIFY(w->toolbarButton("Delete")->isEnabled());
        // The delivered column specification "CAJMNLKO", stored for the category.
        QCOMPARE(SettingsStore::read(Columns, "AB"), QStringLiteral("CAJMNLKO"));
        const ItemListModel *m = w->itemModel();
        // Each letter of the specification names one column, in the order shown: C is Description,
        // A is Code, J is SRP, M is DP, N is MP, L is PV, K is BV and O is OnHand.
        QCOMPARE(columnTexts(m), (QStringList{"Description", "Code", "SRP", "DP", "MP", "PV", "BV", "OnHand"}));
        QCOMPARE(m->headerData(2, Qt::Horizontal, ItemListModel::KeyRole).toString(), QStringLiteral("J"));
        QCOMPARE(m->columns().at(0).alignment, Qt::AlignLeft);
        QCOMPARE(m->columns().at(1).alignment, Qt::AlignRight);
        QCOMPARE(m->rowCount(), 2);
        const QLocale here;
        // fromUnits() counts in units of 0.0001, so 12345000 is 1234.50 and 10000000 is 1000.00.
        // The zero MP, PV and BV stay empty.
        QCOMPARE(rowTexts(m, 0), (QStringList{"Floor polish", "101", Money::fromUnits(12345000).format(here),
                                              Money::fromUnits(10000000).format(here), "", "", "", "12"}));
        QCOMPARE(rowTexts(m, 0).at(2), QStringLiteral("1,234.50"));
        // A null description, a negative, a zero and small amounts.
        QCOMPARE(rowTexts(m, 1), (QStringList{"", "102", "", "0.50", "7.25", "", "", ""}));
        QCOMPARE(m->pictureKey(0), QStringLiteral("AB"));
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("2 items"));
        // The role's value carries the vertical alignment as well, so it is masked before the
        // comparison.
        QCOMPARE(m->data(m->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
    }

    void itemCounts()
    {
        QVERIFY(addProduct(1, "AC", "Vitamins"));
        auto w = start();
        clickNode(*w, "AC");
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("1 item"));
        clickNode(*w, "AD");
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("0 items"));
        QVERIFY(!menuEntry(*w, "mnuEditSelectAll")->isEnabled());
        // A master lists the items of all its categories, so the single product of AC is counted
        // here again.
        clickNode(*w, "A");
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("1 item"));
    }

    void masterListsEachItemWithItsOwnPicture()
    {
        // The codes are added as 5, 3, 4 and expected as 3, 4, 5 with both BA rows first, which
        // shows the order by category and then by code.
        QVERIFY(addProduct(5, "BC", "Manual"));
        QVERIFY(addProduct(3, "BA", "Brochure"));
        QVERIFY(addProduct(4, "BA", "Leaflet"));
        auto w = start();
        clickNode(*w, "B");
        const ItemListModel *m = w->itemModel();
        QCOMPARE(columnTexts(m), (QStringList{"Description", "Code", "Category"}));
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(rowTexts(m, 0), (QStringList{"Brochure", "3", "Product Brochures"}));
        QCOMPARE(rowTexts(m, 2), (QStringList{"Manual", "5", "Training Manuals"}));
        QCOMPARE(m->pictureKey(0), QStringLiteral("BA"));
        QCOMPARE(m->pictureKey(1), QStringLiteral("BA"));
        QCOMPARE(m->pictureKey(2), QStringLiteral("BC"));
        QCOMPARE(image(m->index(2, 0).data(Qt::DecorationRole).value<QIcon>()), image(picture("BC")));
        // Guards the comparison above: if the two pictures looked alike, a row with the wrong
        // picture would pass unnoticed.
        QVERIFY(image(picture("BA")) != image(picture("BC")));
    }

    void reportsAndSetup()
    {
        auto w = start();
        // The report names do not depend on any rows added by the test, which is why other tests
        // use this node to show that the list still works when tables are missing.
        clickNode(*w, "P");
        const ItemListModel *m = w->itemModel();
        QCOMPARE(columnTexts(m), QStringList{"Report Type"});
        QCOMPARE(m->columns().at(0).width, 2000);
        QStringList names;
        for (int r = 0; r < m->rowCount(); ++r) {
            names.append(m->text(r, 0));
            QCOMPARE(m->pictureKey(r), QStringLiteral("Reports"));
        }
        QCOMPARE(names, (QStringList{"Transaction Summary", "Distributor Price List", "Customer Price List",
                                     "Inventory Report", "Transaction Report", "Points & Business Value",
                                     "Sales Report", "Customer Listing"}));
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("8 items"));
        // The Properties button turns into Print while reports are listed. Moving on to Setup must
        // turn it back, as checked below.
        QCOMPARE(w->toolbarButton("Properties")->property("pictureKey").toString(), QStringLiteral("Print"));
        QCOMPARE(w->CurrentKind(), QStringLiteral("Reports"));
        QVERIFY(!w->deleteAllowed());

        clickNode(*w, "XSET");
        QCOMPARE(w->itemModel()->rowCount(), 0);
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("0 items"));
        QCOMPARE(w->toolbarButton("Properties")->property("pictureKey").toString(), QStringLiteral("Properties"));
        QCOMPARE(w->CurrentKind(), QStringLiteral("Setup"));
    }

    void doubleClickOnSetupAsksForOptions()
    {
        auto w = start();
        QSignalSpy options(w.get(), &frmExplorer::optionsRequested);
        QTreeWidget *t = tree(*w);
        const QPoint clients = t->visualItemRect(w->node("C")).center();
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, clients);
        QCOMPARE(options.count(), 0);
        // Measured only now, because the double click on Clients may have opened that branch and
        // moved the nodes below it.
        const QPoint setup = t->visualItemRect(w->node("XSET")).center();
        // The single click shows the Setup node but must not ask for the options; the final count
        // of 1 belongs to the double click alone.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, setup);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, setup);
        QCOMPARE(options.count(), 1);
    }

    void clickingTheShownNodeAgainDoesNotReload()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        QCOMPARE(w->itemModel()->rowCount(), 1);
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        // The node is already shown, so the click fetches nothing and the product added meanwhile
        // stays out of the list until a refresh.
        clickNode(*w, "AA");
        QCOMPARE(w->itemModel()->rowCount(), 1);
        // Refresh reloads (toolbar, F5, View menu).
        w->toolbarButton("Refresh")->trigger();
        QCOMPARE(w->itemModel()->rowCount(), 2);
        QVERIFY(addProduct(3, "AA", "Lotion"));
        // The key is sent to the tree and not to the window, so this also checks that F5 works
        // while the tree has the focus.
        QTest::keyClick(tree(*w), Qt::Key_F5);
        QCOMPARE(w->itemModel()->rowCount(), 3);
        QVERIFY(addProduct(4, "AA", "Cream"));
        menuEntry(*w, "mnuViewRefresh")->trigger();
        QCOMPARE(w->itemModel()->rowCount(), 4);
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("4 items"));
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents of Personal Care"));
    }

    void keyboardSelectionShowsTheNode()
    {
        auto w = start();
        QTreeWidget *t = tree(*w);
        t->setFocus();
        // The root is current and open after start-up, so one step down lands on its first child.
        // Moving by keyboard must update list, caption and location box just as a click does.
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(t->currentItem(), w->node("A"));
        QCOMPARE(w->shownNodeKey(), QStringLiteral("A"));
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents of Sales Products"));
        QCOMPARE(combo(*w)->currentText(), QStringLiteral("   Sales Products"));
        // F2 starts no renaming.
        QTest::keyClick(t, Qt::Key_F2);
        // Editing a name in place would put a line edit into the tree and move the focus there, so
        // both signs are checked.
        QVERIFY(t->findChildren<QLineEdit *>().isEmpty());
        QCOMPARE(QApplication::focusWidget(), t);
        QVERIFY(!w->CanEditLabel());
    }

    void expandingAMasterDoesNotListIt()
    {
        auto w = start();
        QTreeWidget *t = tree(*w);
        QTreeWidgetItem *b = w->node("B");
        const QRect r = t->visualItemRect(b);
        // Aims at the branch's open and close mark: half an indentation to the left of the node's
        // own rectangle, at mid height. The mark opens the branch without making the node current.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(r.left() - t->indentation() / 2, r.center().y()));
        QVERIFY(b->isExpanded());
        QCOMPARE(w->shownNodeKey(), QStringLiteral("ROOT"));
        QCOMPARE(t->currentItem(), w->node("ROOT"));
    }

    void f4OpensAndClosesTheLocationList()
    {
        auto w = start();
        QComboBox *box = combo(*w);
        // Sent to the tree, so F4 has to work from elsewhere in the window and not only in the box
        // itself. The waits allow for a list that opens or closes with a delay.
        QTest::keyClick(tree(*w), Qt::Key_F4);
        QTRY_VERIFY(box->view()->isVisible());
        box->hidePopup();
        QTRY_VERIFY(!box->view()->isVisible());
    }

    void rightClickSelectsAndShowsTheNode()
    {
        auto w = start();
        // The right button does the whole work of a left click and opens the context menu on top,
        // so the menu refers to the node under the mouse.
        clickNode(*w, "S", Qt::RightButton);
        QCOMPARE(tree(*w)->currentItem(), w->node("S"));
        QCOMPARE(w->shownNodeKey(), QStringLiteral("S"));
        QVERIFY(w->popupMenu()->isVisible());
        // Closed before the window goes, as an open popup would hold on to the mouse.
        w->popupMenu()->close();
    }

    void nodeTooltipsAndPictures()
    {
        auto w = start();
        QTreeWidgetItem *ab = w->node("AB");
        QCOMPARE(ab->toolTip(0), QStringLiteral("Home Care"));
        QCOMPARE(image(ab->icon(0)), image(picture("AB")));
        QCOMPARE(image(w->node("A")->icon(0)), image(picture("Closed")));
        clickNode(*w, "AB");
        // The shown category gets the picture of its own key with an "O" added, AB becoming ABO. A
        // master changes from Closed to Open instead, and the category returns to its plain
        // picture once another node is shown.
        QCOMPARE(image(ab->icon(0)), image(picture("ABO")));
        clickNode(*w, "A");
        QCOMPARE(image(ab->icon(0)), image(picture("AB")));
        QCOMPARE(image(w->node("A")->icon(0)), image(picture("Open")));
        QCOMPARE(image(w->node("XSET")->icon(0)), image(picture("Setup")));
        QCOMPARE(image(w->node("P")->icon(0)), image(picture("Reports")));
    }

    void categoryWithoutPictureGetsTheFallback()
    {
        // The new category hangs under A by its first letter and has no picture of its own.
        QVERIFY(exec("INSERT INTO CATEGORIES (ID, Description, LISTVIEW) VALUES ('AZ', 'Special Offers', 'CA')"));
        QVERIFY(addProduct(7, "AZ", "Offer"));
        QVERIFY(addProduct(8, "AA", "Soap"));
        auto w = start();
        QTreeWidgetItem *az = w->node("AZ");
        QVERIFY(az);
        const QImage unknown = image(picture("Unknown"));
        QCOMPARE(image(az->icon(0)), unknown);
        clickNode(*w, "A");
        const ItemListModel *m = w->itemModel();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->pictureKey(0), QStringLiteral("AA"));
        QCOMPARE(m->pictureKey(1), QStringLiteral("AZ"));
        QCOMPARE(image(m->index(1, 0).data(Qt::DecorationRole).value<QIcon>()), unknown);
        // Makes sure that the fallback is used for the unknown category only and that the row with
        // a known one keeps its picture.
        QVERIFY(image(m->index(0, 0).data(Qt::DecorationRole).value<QIcon>()) != unknown);
        clickNode(*w, "AZ");
        QCOMPARE(columnTexts(w->itemModel()), (QStringList{"Description", "Code"}));
        QCOMPARE(image(az->icon(0)), unknown);
    }

    // ---- Column specifications

    void cachedColumnSpecificationIsUsedAndSurvivesListViewChanges()
    {
        QVERIFY(addProduct(1, "AA", "Soap", 2.5));
        SettingsStore::write(Columns, "AA", QStringLiteral("AC"));
        auto w = start();
        clickNode(*w, "AA");
        QCOMPARE(columnTexts(w->itemModel()), (QStringList{"Code", "Description"}));
        QCOMPARE(rowTexts(w->itemModel(), 0), (QStringList{"1", "Soap"}));
        QCOMPARE(w->itemModel()->columns().at(1).alignment, Qt::AlignLeft);

        clickNode(*w, "AC");
        // The database now says CJ, but the stored "AC" comes first, so the next visit still shows
        // Code and Description.
        QVERIFY(exec("UPDATE CATEGORIES SET LISTVIEW = 'CJ' WHERE ID = 'AA'"));
        clickNode(*w, "AA");
        QCOMPARE(columnTexts(w->itemModel()), (QStringList{"Code", "Description"}));
        // Without the cache the database value applies, and is cached again.
        SettingsStore::remove(Columns, "AA");
        // The refresh finds nothing stored and takes CJ from the database. The columns on display
        // until then must not be stored on the way, or "AC" would come back.
        w->toolbarButton("Refresh")->trigger();
        QCOMPARE(columnTexts(w->itemModel()), (QStringList{"Description", "SRP"}));
        QCOMPARE(rowTexts(w->itemModel(), 0), (QStringList{"Soap", "2.50"}));
        QCOMPARE(SettingsStore::read(Columns, "AA"), QStringLiteral("CJ"));
    }

    void movedColumnsAreStoredWhenTheListIsEmptied()
    {
        QVERIFY(addProduct(1, "AA", "Soap", 2.5));
        auto w = start();
        // The header belongs to the details view, so that mode is set before the columns are
        // moved.
        w->SetViewMode(3);
        clickNode(*w, "AA");
        QHeaderView *header = details(*w)->header();
        QCOMPARE(header->count(), 8);
        QCOMPARE(header->sectionSize(0), 100); // 50 x 30 twips
        QVERIFY(header->sectionsMovable());
        // Moving section 0 to place 2 turns C, A, J into A, J, C and leaves the rest alone, so
        // CAJMNLKO becomes AJCMNLKO. It is stored only when the next click empties the list.
        header->moveSection(0, 2); // the user drags "Description" to third place
        clickNode(*w, "AB");
        QCOMPARE(SettingsStore::read(Columns, "AA"), QStringLiteral("AJCMNLKO"));
        clickNode(*w, "AA");
        QCOMPARE(columnTexts(w->itemModel()).mid(0, 3), (QStringList{"Code", "SRP", "Description"}));
        // The stored text already holds the new order, so the header must start unmoved. Keeping
        // the old move as well would apply it twice.
        QCOMPARE(header->visualIndex(0), 0); // the new fill starts in its own order
    }

    void columnSpecificationWrittenMeanwhileSurvives()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        // The options dialog stores a new column specification while AA is shown.
        SettingsStore::write(Columns, "AA", QStringLiteral("CA"));
        // Leaving AA stores columns the user has moved, but here it must not write the old ones
        // over the "CA" stored in the meantime.
        clickNode(*w, "AB");
        QCOMPARE(SettingsStore::read(Columns, "AA"), QStringLiteral("CA"));
        clickNode(*w, "AA");
        QCOMPARE(columnTexts(w->itemModel()), (QStringList{"Description", "Code"}));
        SettingsStore::write(Columns, "AA", QStringLiteral("A"));
        // Applies a changed specification without a click. The node stays the same and only its
        // columns and rows are read again.
        w->reloadShownNode();
        QCOMPARE(columnTexts(w->itemModel()), QStringList{"Code"});
        QCOMPARE(w->shownNodeKey(), QStringLiteral("AA"));
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("1 item"));
    }

    void unusableColumnSpecificationsFallBack_data()
    {
        QTest::addColumn<QString>("cached");
        QTest::addColumn<QString>("listView");
        QTest::addColumn<QStringList>("columns");
        // Usable letters are kept from a partly bad text: A is taken, the second A is a repeat, Z
        // is no column, and C is taken, giving Code and Description. CAJMNLKO is not needed then.
        QTest::newRow("bad letters and repeats skipped") << "AAZC" << "CAJMNLKO" << QStringList{"Code", "Description"};
        QTest::newRow("cached names no column") << "Z@z" << "CA" << QStringList{"Description", "Code"};
        QTest::newRow("neither names a column") << "ZZ" << "zz" << QStringList{};
        // Unlike a text without any valid letter, an empty one does not fall back on the database:
        // CA is ignored and all columns are shown.
        QTest::newRow("empty cache means every column") << "" << "CA" << QStringList{};
    }

    void unusableColumnSpecificationsFallBack()
    {
        QFETCH(QString, cached);
        QFETCH(QString, listView);
        QFETCH(QStringList, columns);
        QVERIFY(exec("UPDATE CATEGORIES SET LISTVIEW = ? WHERE ID = 'AA'", {listView}));
        QVERIFY(addProduct(1, "AA", "Soap"));
        SettingsStore::write(Columns, "AA", cached);
        auto w = start();
        clickNode(*w, "AA");
        const QStringList shown = columnTexts(w->itemModel());
        // An empty expectation in the data row stands for the full table, so its size and its two
        // ends are compared instead of 24 names.
        if (columns.isEmpty()) { // every column of PRODUCTS
            QCOMPARE(shown.size(), 24);
            QCOMPARE(shown.first(), QStringLiteral("Code"));
            QCOMPARE(shown.last(), QStringLiteral("Status"));
        } else {
            QCOMPARE(shown, columns);
        }
        QCOMPARE(w->itemModel()->rowCount(), 1);
        // Falling back does not repair the stored text; showing the node leaves it as it was
        // found.
        QCOMPARE(SettingsStore::read(Columns, "AA"), cached);
    }

    void recipientsCategory()
    {
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company, Name, Telephone, Address1) VALUES "
                     "('SA', 'Orvel Central', 'Jo', '555-1234', '1 Main Road')"));
        // "CADFGJ": Company, Code, Contact, Telephone, Facsimile, Address1.
        auto w = start();
        clickNode(*w, "SA");
        QCOMPARE(w->CurrentKind(), QStringLiteral("Recipients"));
        QCOMPARE(columnTexts(w->itemModel()), (QStringList{"Company", "Code", "Contact", "Telephone", "Facsimile",
                                                           "Address1"}));
        // The name given in the insert does not appear: the Contact column is filled from another
        // field, which is empty here, as is Facsimile.
        QCOMPARE(rowTexts(w->itemModel(), 0), (QStringList{"Orvel Central", "1", "", "555-1234", "", "1 Main Road"}));
    }

    void longAndNonAsciiTexts()
    {
        // The text mixes accented letters with a character that takes two UTF-16 units, so cutting
        // or converting along the way would show.
        const QString accents = QStringLiteral("Crème brûlée \u2615 \u00e6\u00f8\u00e5 \U0001F600");
        // The file holds a text of any length; the server's column the
        // longest it allows.
        QString longText;
        // 300 pieces of four characters, "000-" to "299-", make 1200. On the server the text is
        // cut to 49 and one accented letter is added, which makes 50 characters.
        for (int i = 0; i < 300; ++i)
            longText += QStringLiteral("%1-").arg(i, 3, 10, QLatin1Char('0'));
        if (TestEnv::isServer())
            longText = longText.left(49) + QStringLiteral("\u00e9");
        QVERIFY(longText.size() > (TestEnv::isServer() ? 49 : 1000));
        QVERIFY(addProduct(1, "AA", accents));
        QVERIFY(addProduct(2, "AA", longText));
        QVERIFY(addProduct(3, "AA", QString()));
        auto w = start();
        clickNode(*w, "AA");
        QCOMPARE(w->itemModel()->text(0, 0), accents);
        QCOMPARE(w->itemModel()->text(1, 0), longText);
        QCOMPARE(w->itemModel()->text(2, 0), QString());
        clickNode(*w, "A");
        // The master's list is built by a different query with other columns, so the long text is
        // checked there as well.
        QCOMPARE(w->itemModel()->text(1, 0), longText);
        QCOMPARE(w->itemModel()->text(1, 1), QStringLiteral("2"));
    }

    // In the small-icon and list modes every item fills its own cell of the
    // grid: a long caption is cut at the cell's edge instead of running over
    // the next item, and a short grid is not left for a caption to fit in,
    // whichever mode the list came from and after a refresh.
    void smallIconAndListItemsKeepToTheirCells()
    {
        QVERIFY(addProduct(1, "AA", "Herbal Shampoo 250ml for dry and damaged hair"));
        QVERIFY(addProduct(2, "AA", "Deodorant Roll-on Fresh Scent, Extra Long Caption"));
        QVERIFY(addProduct(3, "AA", "Zinc"));
        auto w = start();
        w->resize(1000, 600);
        clickNode(*w, "AA");
        QListView *v = icons(*w);
        // Starting from large icons, the sequence enters each of the two modes once from large
        // icons and once from the other: 0 to 1, 1 to 2, 2 to 0, 0 to 2 and 2 to 1.
        for (int mode : {1, 2, 0, 2, 1}) {
            w->SetViewMode(mode);
            // The first round looks at the list right after the change of mode, the second after
            // the node has been reloaded, since filling the list could set the cells anew.
            for (int refreshed = 0; refreshed < 2; ++refreshed) {
                if (refreshed)
                    w->RefreshNode(w->node("AA"));
                QCoreApplication::processEvents();
                // Large icons are only a stop on the way; their cells are not part of this rule.
                if (mode == 0)
                    continue;
                const QSize grid = v->gridSize();
                QVERIFY(grid.isValid());
                QCOMPARE(v->model()->rowCount(), 3);
                QList<QRect> rects;
                for (int row = 0; row < 3; ++row)
                    rects.append(v->visualRect(v->model()->index(row, 0)));
                for (int row = 0; row < 3; ++row) {
                    const QString at = QStringLiteral("mode %1 refreshed %2 row %3").arg(mode).arg(refreshed).arg(row);
                    QVERIFY2(rects[row].width() <= grid.width(), qPrintable(at));
                    // The lower bound demands that an item nearly fills its cell, less the spacing
                    // on both sides and eight pixels. Without it, an item as narrow as a short
                    // caption such as "Zinc" would pass.
                    QVERIFY2(rects[row].width() >= grid.width() - 2 * v->spacing() - 8, qPrintable(at));
                    for (int other = row + 1; other < 3; ++other)
                        QVERIFY2(!rects[row].intersects(rects[other]), qPrintable(at));
                }
            }
        }
    }

    void listingErrorsAreReported()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        QCOMPARE(w->itemModel()->rowCount(), 1);
        // Renaming the table makes the next listing fail in the database, while the window itself
        // stays open.
        QVERIFY(exec("ALTER TABLE PRODUCTS RENAME TO PRODUCTS_GONE"));
        {
            // The responder answers the message box, which would otherwise wait for a user and
            // block the test. Its scope ends with the block, so the next one counts from zero.
            ModalResponder responder;
            clickNode(*w, "A");
            QCOMPARE(responder.count(), 1);
            QVERIFY2(responder.texts().first().startsWith("The items of \"Sales Products\" could not be listed."),
                     qPrintable(responder.texts().first()));
        }
        // A failed listing must leave the list empty; keeping the old rows would show AA's product
        // under another caption.
        QCOMPARE(w->itemModel()->rowCount(), 0);
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("0 items"));
        {
            ModalResponder responder;
            clickNode(*w, "AB");
            QCOMPARE(responder.count(), 1);
            QVERIFY(responder.texts().first().startsWith("The items of \"Home Care\" could not be listed."));
        }
        QCOMPARE(w->itemModel()->rowCount(), 0);
        // The list stays usable.
        clickNode(*w, "P");
        QCOMPARE(w->itemModel()->rowCount(), 8);
        QVERIFY(exec("ALTER TABLE PRODUCTS_GONE RENAME TO PRODUCTS"));
        // Once the table is back, a plain click lists the products again, so an earlier failure
        // does not stick.
        clickNode(*w, "AA");
        QCOMPARE(w->itemModel()->rowCount(), 1);
    }

    void unreadableCategoriesAreReportedOnce()
    {
        QVERIFY(exec("ALTER TABLE CATEGORIES RENAME TO CATEGORIES_GONE"));
        // Declared before the window because the message appears during start(), when the tree is
        // built.
        ModalResponder responder;
        auto w = start();
        QCOMPARE(responder.count(), 1);
        QVERIFY(responder.texts().first().startsWith("The categories could not be read."));
        // The fixed nodes are there and the root is shown.
        QCOMPARE(tree(*w)->topLevelItem(0)->childCount(), 7);
        // The masters are fixed, but without the table they have no categories below them. The
        // window still has to come up and be usable.
        QCOMPARE(w->node("A")->childCount(), 0);
        QCOMPARE(w->shownNodeKey(), QStringLiteral("ROOT"));
        clickNode(*w, "P");
        QCOMPARE(w->itemModel()->rowCount(), 8);
        w->RefreshNode(w->node("C")); // neither its categories nor its items can be read
        // One message came at start-up. The refresh of Clients adds two, one for its categories
        // and one for its items, whose list shows category names and therefore needs the same
        // table.
        QCOMPARE(responder.count(), 3);
        QVERIFY(responder.texts().at(1).startsWith("The categories of \"Clients\" could not be read."));
        QVERIFY(responder.texts().at(2).startsWith("The items of \"Clients\" could not be listed."));
        QCOMPARE(w->itemModel()->rowCount(), 0);
    }

    // ---- View settings

    void viewModePersistsAcrossWindows()
    {
        {
            // The first window lives in a block of its own, so it is gone before the second one is
            // created and only the stored value can pass the mode on.
            auto w = start();
            w->toolbarButton("ViewDetails")->trigger();
            QCOMPARE(w->viewMode(), 3);
            QCOMPARE(SettingsStore::read(Settings, "ViewMode"), QStringLiteral("3"));
            QVERIFY(w->findChildren<QAction *>(QRegularExpression(QStringLiteral("^mnuListViewMode[0-9]+$"))).at(3)->isChecked());
            QVERIFY(details(*w)->isVisible());
            // Changes the mode from the menu after the toolbar was used, which shows that both
            // sets of entries follow one state: entry 20 is checked now and 21 no longer is.
            w->findChildren<QAction *>(QRegularExpression(QStringLiteral("^mnuListViewMode[0-9]+$"))).at(2)->trigger();
            QCOMPARE(w->viewMode(), 2);
            QVERIFY(w->toolbarEntry(20)->isChecked());
            QVERIFY(!w->toolbarEntry(21)->isChecked());
            // The list mode and the small icons share QListView's ListMode and differ in their
            // flow: top to bottom here, left to right for mode 1.
            QCOMPARE(icons(*w)->flow(), QListView::TopToBottom);
            QCOMPARE(SettingsStore::read(Settings, "ViewMode"), QStringLiteral("2"));
        }
        auto w = start();
        QCOMPARE(w->viewMode(), 2);
        QVERIFY(w->toolbarEntry(20)->isChecked());
        QVERIFY(w->findChildren<QAction *>(QRegularExpression(QStringLiteral("^mnuListViewMode[0-9]+$"))).at(2)->isChecked());
        QVERIFY(icons(*w)->isVisible());
        QCOMPARE(icons(*w)->viewMode(), QListView::ListMode);
    }

    void viewModeIsReadAtPaint()
    {
        auto w = start();
        QCOMPARE(w->viewMode(), 0);
        // This write goes through the store and not straight to the file, so the open window gets
        // to know of it. The waiting comparison leaves open when exactly the new mode arrives.
        SettingsStore::write(Settings, "ViewMode", QStringLiteral("1"));
        w->update();
        QTRY_COMPARE(w->viewMode(), 1);
        QVERIFY(w->toolbarEntry(19)->isChecked());
        QCOMPARE(icons(*w)->viewMode(), QListView::ListMode);
        QCOMPARE(icons(*w)->flow(), QListView::LeftToRight);
    }

    void badViewModeFallsBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        // Modes run from 0 to 3. Numbers outside that range and text without leading digits end up
        // as 0, while "3 please" gives 3.
        QTest::newRow("out of range") << "7" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("text") << "details" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("leading digits") << "3 please" << 3;
        QTest::newRow("in range") << "1" << 1;
    }

    void badViewModeFallsBack()
    {
        QFETCH(QString, stored);
        SettingsStore::write(Settings, "ViewMode", stored);
        auto w = start();
        QTEST(w->viewMode(), "mode");
        // The toolbar has to agree with the mode really in use, not with the stored text: mode 0
        // is entry 18 and mode 3 is entry 21.
        QVERIFY(w->toolbarEntry(w->viewMode() + 18)->isChecked());
    }

    void treeViewSwitchPersists()
    {
        {
            auto w = start();
            menuEntry(*w, "mnuViewTreeView")->trigger();
            QVERIFY(!w->treeShown());
            QVERIFY(!tree(*w)->isVisible());
            QVERIFY(!w->findChild<QWidget *>(QStringLiteral("stbLabels"))->isVisible());
            // With the tree gone the list moves up to the side bar, whose 90 twips are 6 pixels,
            // and its width becomes the whole client area less those 90 twips.
            QCOMPARE(list(*w)->x(), 6); // right after the 90-twip side bar
            QCOMPARE(w->currentLayout().list.width, pixelsToTwips(w->centralWidget()->width()) - 90);
            QCOMPARE(SettingsStore::read(Settings, "ActiveTree"), QStringLiteral("False"));
        }
        {
            // The second window reads the stored "False" and starts without a tree. Switching it
            // on again must bring the widget back and store "True".
            auto w = start();
            QVERIFY(!w->treeShown());
            QVERIFY(!menuEntry(*w, "mnuViewTreeView")->isChecked());
            QVERIFY(!tree(*w)->isVisible());
            menuEntry(*w, "mnuViewTreeView")->trigger();
            QVERIFY(tree(*w)->isVisible());
            QCOMPARE(SettingsStore::read(Settings, "ActiveTree"), QStringLiteral("True"));
        }
    }

    void sideBarSwitchPersists()
    {
        {
            auto w = start();
            menuEntry(*w, "mnuViewActiveSideBar")->trigger();
            QVERIFY(!w->activeSideBar());
            // Without auto-hide the bar stays open at its full width, 830 / 15 = 55 pixels, and
            // takes that room from the tree, which now starts at 55.
            QCOMPARE(w->findChild<QWidget *>(QStringLiteral("picSideBar"))->width(), 55); // 830 twips
            QCOMPARE(tree(*w)->x(), 55);
            QVERIFY(!w->findChild<QWidget *>(QStringLiteral("linSideBar1"))->isVisible());
            QCOMPARE(SettingsStore::read(Settings, "ActiveSideBar"), QStringLiteral("False"));
            w->ShowSideBar(); // does nothing without auto-hide
            QVERIFY(!w->sideBarOut());
        }
        auto w = start();
        QVERIFY(!w->activeSideBar());
        QVERIFY(!menuEntry(*w, "mnuViewActiveSideBar")->isChecked());
    }

    void autoHideSideBar()
    {
        auto w = start();
        QWidget *bar = w->findChild<QWidget *>(QStringLiteral("picSideBar"));
        const int treeLeft = tree(*w)->x();
        // Three pixels in lies within the strip of 6 that remains visible when the bar is hidden.
        // Reaching it with the mouse is what brings the bar out.
        QTest::mouseMove(bar, QPoint(3, 20));
        QTRY_VERIFY(w->sideBarOut());
        QCOMPARE(bar->width(), 55);
        QCOMPARE(tree(*w)->x(), treeLeft); // it lies over the tree
        // The middle of the list lies clear of the open bar, so the mouse has left it and the bar
        // may go back to its strip.
        QTest::mouseMove(list(*w), QPoint(list(*w)->width() / 2, list(*w)->height() / 2));
        QTRY_VERIFY(!w->sideBarOut());
        QCOMPARE(bar->width(), 6);
    }

    void toolbarAndStatusBarSwitches()
    {
        auto w = start();
        const ExplorerLayout before = w->currentLayout();
        menuEntry(*w, "mnuViewToolbar")->trigger();
        QVERIFY(!w->findChild<QToolBar *>(QStringLiteral("tlbExplorer"))->isVisible());
        // The toolbar gives back 420 twips, 28 pixels: the tree starts that much higher and grows
        // by the same amount, so its lower edge stays. The status bar then adds 270 twips at the
        // bottom.
        QCOMPARE(w->currentLayout().tree.top, before.tree.top - 420);
        QCOMPARE(w->currentLayout().tree.height, before.tree.height + 420);
        menuEntry(*w, "mnuViewStatusBar")->trigger();
        QVERIFY(!w->findChild<QStatusBar *>(QStringLiteral("stbExplorer"))->isVisible());
        QCOMPARE(w->currentLayout().tree.height, before.tree.height + 420 + 270);
        // Not stored: the next window shows both.
        auto next = start();
        QVERIFY(next->findChild<QToolBar *>(QStringLiteral("tlbExplorer"))->isVisible());
        QVERIFY(next->findChild<QStatusBar *>(QStringLiteral("stbExplorer"))->isVisible());
    }

    void newExplorerLook()
    {
        // The window reads this option when it is created, so it has to be stored before start().
        SettingsStore::write(QStringLiteral("Options"), "Enable New Explorer", QStringLiteral("1"));
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        QVERIFY(w->newExplorer());
        auto *tb = w->findChild<QToolBar *>(QStringLiteral("tlbExplorer"));
        for (const char *key : {"Refresh", "Delete", "ViewLarge", "About"})
            QVERIFY(qobject_cast<QToolButton *>(tb->widgetForAction(w->toolbarButton(key)))->autoRaise());
        QVERIFY(!details(*w)->header()->sectionsClickable());
        // The list is filled twice more because setting up new columns could make the headings
        // clickable again.
        clickNode(*w, "AA");
        clickNode(*w, "C");
        QVERIFY(!details(*w)->header()->sectionsClickable());
    }

    void headerClicksDoNotSort()
    {
        // The two names run against their codes: by code Zebra comes first, by name Apple would. A
        // click that sorted by description would therefore show.
        QVERIFY(addProduct(2, "AA", "Apple"));
        QVERIFY(addProduct(1, "AA", "Zebra"));
        auto w = start();
        w->SetViewMode(3);
        clickNode(*w, "AA");
        QCOMPARE(w->itemModel()->text(0, 0), QStringLiteral("Zebra"));
        QHeaderView *h = details(*w)->header();
        QVERIFY(h->sectionsClickable());
        // Ten pixels into the heading keeps the click away from the section's edge, where the
        // mouse would resize the column instead.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(0) + 10, h->height() / 2));
        QCOMPARE(w->itemModel()->text(0, 0), QStringLiteral("Zebra"));
        // Checks the view's own model as well, since a sorting layer between the view and the list
        // model would leave the first comparison unchanged.
        QCOMPARE(details(*w)->model()->index(0, 0).data().toString(), QStringLiteral("Zebra"));
    }

    void toolTipsInDetailsMode()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        auto *view = static_cast<ItemListView *>(list(*w));
        const QPoint first = icons(*w)->visualRect(w->itemModel()->index(0, 0)).center();
        // Large icons already show the caption below the picture, and no tip is given there. Only
        // the details mode yields one.
        QCOMPARE(view->toolTipAt(first), QString());
        w->SetViewMode(3);
        // The point lies in the fourth column, DP, but the tip is still the item's description: it
        // belongs to the row and not to the cell.
        const QPoint row = details(*w)->visualRect(w->itemModel()->index(0, 3)).center();
        QCOMPARE(view->toolTipAt(row), QStringLiteral("Soap"));
        // Three pixels above the lower edge there is no row, since only one product is listed, and
        // so there is no tip.
        QCOMPARE(view->toolTipAt(QPoint(5, details(*w)->viewport()->height() - 3)), QString());
    }

    void selectAllAndInvert()
    {
        for (int i = 1; i <= 5; ++i)
            QVERIFY(addProduct(i, "AA", QStringLiteral("Item %1").arg(i)));
        auto w = start();
        clickNode(*w, "AA");
        QItemSelectionModel *sel = icons(*w)->selectionModel();
        // Filling the list selects its first item, so the count starts at one and not at zero.
        QCOMPARE(sel->selectedRows().size(), 1);
        menuEntry(*w, "mnuEditSelectAll")->trigger();
        QCOMPARE(sel->selectedRows().size(), 5);
        sel->select(w->itemModel()->index(1, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        sel->select(w->itemModel()->index(3, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        // Rows 1 and 3 have just been taken out of a full selection, so inverting must leave
        // exactly those two.
        menuEntry(*w, "mnuEditInvertSelection")->trigger();
        QModelIndexList rows = sel->selectedRows();
        // selectedRows() promises no particular order, so the indexes are sorted before they are
        // compared by position.
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).row(), 1);
        QCOMPARE(rows.at(1).row(), 3);
        sel->clearSelection();
        // Inverting an empty selection must select all five. The call also puts the focus into the
        // list, as checked below.
        w->ListInvertSelection();
        QCOMPARE(sel->selectedRows().size(), 5);
        QVERIFY(list(*w)->hasFocus());
        // The details view shares the selection.
        QCOMPARE(details(*w)->selectionModel(), sel);
    }

    void rightClickInTheListSelectsTheItem()
    {
        for (int i = 1; i <= 3; ++i)
            QVERIFY(addProduct(i, "AA", QStringLiteral("Item %1").arg(i)));
        auto w = start();
        w->SetViewMode(3);
        clickNode(*w, "AA");
        QTreeView *v = details(*w);
        const QPoint third = v->visualRect(w->itemModel()->index(2, 0)).center();
        QTest::mouseClick(v->viewport(), Qt::RightButton, {}, third);
        QModelIndexList rows = v->selectionModel()->selectedRows();
        // The first item was selected when the list was filled. The right click must replace that
        // selection and not add to it, or the menu would act on two items.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().row(), 2);
        QVERIFY(w->popupMenu()->isVisible());
        w->popupMenu()->close();
    }

    // ---- Location box

    void locationBoxShowsTheChosenNode()
    {
        QVERIFY(addProduct(1, "BB", "Catalogue 2024"));
        auto w = start();
        QComboBox *box = combo(*w);
        // findText() looks for the exact text by default, so the six blanks that mark the second
        // level are part of it.
        const int index = box->findText(QStringLiteral("      Catalogues"));
        QVERIFY(index > 0);
        QVERIFY(!w->node("B")->isExpanded());
        box->setCurrentIndex(index);
        // Setting the index in code does not emit activated(), which Qt keeps for choices made by
        // the user, so the test sends the signal itself.
        emit box->activated(index);
        QCOMPARE(w->shownNodeKey(), QStringLiteral("BB"));
        QVERIFY(w->node("B")->isExpanded());
        QCOMPARE(tree(*w)->currentItem(), w->node("BB"));
        // Showing the node sets the box in turn; it must come to rest on the same entry and not
        // send the window round again.
        QCOMPARE(box->currentIndex(), index);
        QCOMPARE(w->itemModel()->rowCount(), 1);
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents of Catalogues"));
        // A node click afterwards moves the box again.
        clickNode(*w, "D");
        QCOMPARE(box->currentText(), QStringLiteral("   Distributors"));
        // Takes the bare name without the leading blanks and shows the node that has it, moving
        // tree, list and box together.
        w->UpDateCombo(QStringLiteral("Reports"));
        QCOMPARE(w->shownNodeKey(), QStringLiteral("P"));
        QCOMPARE(box->currentText(), QStringLiteral("   Reports"));
    }

    void refreshingTheRootRebuildsTheTree()
    {
        auto w = start();
        const int boxEntries = combo(*w)->count();
        QVERIFY(exec("INSERT INTO CATEGORIES (ID, Description, LISTVIEW) VALUES ('BH', 'Gift Sets', 'CAJ')"));
        QVERIFY(!w->node("BH"));
        // The root is shown already, so this click loads nothing; it only makes sure that the
        // refresh applies to the root. Refreshing the root reads all categories again.
        clickNode(*w, "ROOT");
        w->toolbarButton("Refresh")->trigger();
        QTreeWidgetItem *bh = w->node("BH");
        QVERIFY(bh);
        QCOMPARE(bh->text(0), QStringLiteral("Gift Sets"));
        QCOMPARE(bh->parent(), w->node("B"));
        // B had seven children, 0 to 6, so the new one must be at index 7.
        QCOMPARE(w->node("B")->indexOfChild(bh), 7); // in ID order, after BG
        QCOMPARE(tree(*w)->currentItem(), w->node("ROOT"));
        QVERIFY(w->node("ROOT")->isExpanded());
        QCOMPARE(w->shownNodeKey(), QStringLiteral("ROOT"));
        QCOMPARE(w->statusPanelText("Info"), QStringLiteral("0 items"));
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents of System Root"));
        QCOMPARE(combo(*w)->count(), boxEntries); // the box is rebuilt only after a deletion
        // After the rebuild a click on another node lists it.
        clickNode(*w, "BH");
        QCOMPARE(w->shownNodeKey(), QStringLiteral("BH"));
        QCOMPARE(columnTexts(w->itemModel()), (QStringList{"Description", "Code", "SRP"}));
    }

    void refreshingAMasterRereadsItsCategories()
    {
        auto w = start();
        clickNode(*w, "S");
        QVERIFY(exec("INSERT INTO CATEGORIES (ID, Description, LISTVIEW) VALUES ('SB', 'Local Suppliers', 'CA')"));
        QVERIFY(addRecipient("SB", "Corner Shop"));
        // Refreshing a master reads its categories as well as its items, so the new node SB and
        // its recipient appear together. S then has two children, SA and SB.
        w->RefreshNode(w->node("S"));
        QVERIFY(w->node("SB"));
        QCOMPARE(w->node("S")->childCount(), 2);
        QCOMPARE(w->itemModel()->rowCount(), 1);
        QCOMPARE(w->itemModel()->pictureKey(0), QStringLiteral("SB"));
    }

    // ---- Placement

    void storedPlacementIsUsed()
    {
        SettingsStore::write(Settings, "MainLeft", QStringLiteral("1500"));
        SettingsStore::write(Settings, "MainTop", QStringLiteral("1200"));
        SettingsStore::write(Settings, "MainWidth", QStringLiteral("9000"));
        SettingsStore::write(Settings, "MainHeight", QStringLiteral("7500"));
        SettingsStore::write(Settings, "SplitterLeft", QStringLiteral("3300"));
        auto w = start();
        // 1500, 1200, 9000 and 7500 twips divide by 15 to exactly 100, 80, 600 and 500 pixels, so
        // no rounding hides a mistake here.
        QCOMPARE(w->frameGeometry(), QRect(100, 80, 600, 500)); // the outer rectangle, frame included
        QCOMPARE(w->currentLayout().x, 3300.0);
        // resize() sets the size without the frame while the stored values include it. Subtracting
        // the difference gives an outer size of 630 by 520, which is stored as 9450 by 7800 twips.
        const QSize frame = w->frameGeometry().size() - w->size();
        w->move(150, 90);
        w->resize(QSize(630, 520) - frame);
        w->storePlacement();
        QCOMPARE(SettingsStore::read(Settings, "MainLeft"), QStringLiteral("2250"));
        QCOMPARE(SettingsStore::read(Settings, "MainTop"), QStringLiteral("1350"));
        QCOMPARE(SettingsStore::read(Settings, "MainWidth"), QStringLiteral("9450"));
        QCOMPARE(SettingsStore::read(Settings, "MainHeight"), QStringLiteral("7800"));
        QCOMPARE(SettingsStore::read(Settings, "SplitterLeft"), QStringLiteral("3300"));
        {
            // Restored as stored: the window does not grow by its frame each run.
            auto again = start();
            QCOMPARE(again->frameGeometry(), QRect(150, 90, 630, 520));
        }
        // Minimised, nothing is stored.
        w->showMinimized();
        QVERIFY(w->isMinimized());
        // A marker that storePlacement() would overwrite if it ran for a minimised window; it must
        // still be there afterwards.
        SettingsStore::write(Settings, "MainLeft", QStringLiteral("1"));
        w->storePlacement();
        QCOMPARE(SettingsStore::read(Settings, "MainLeft"), QStringLiteral("1"));
    }

    void badPlacementValuesFallBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("left not a number") << "MainLeft" << "left";
        // Placement demands a complete number, so "12abc" is refused, unlike the view mode, which
        // accepts leading digits.
        QTest::newRow("top not a number") << "MainTop" << "12abc";
        QTest::newRow("width negative") << "MainWidth" << "-6500";
        QTest::newRow("width zero") << "MainWidth" << "0";
        // This one is a valid number but no usable size. The value is checked against a range and
        // not only for being readable.
        QTest::newRow("height gigantic") << "MainHeight" << "1e12";
        QTest::newRow("height not finite") << "MainHeight" << "inf";
        QTest::newRow("left far away") << "MainLeft" << "-5e9";
    }

    void badPlacementValuesFallBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        SettingsStore::write(Settings, name, value);
        auto w = start();
        // The other placement values are absent, so the full default rectangle shows that the bad
        // one was replaced by its own default.
        QCOMPARE(w->frameGeometry(), QRect(67, 67, 433, 433));
    }

    void otherBadSettingsFallBack()
    {
        SettingsStore::write(Settings, "SplitterLeft", QStringLiteral("wide"));
        // An unknown word gives the default, shown, while "0" is understood as off although the
        // switch itself stores True and False.
        SettingsStore::write(Settings, "ActiveTree", QStringLiteral("perhaps"));
        SettingsStore::write(Settings, "ActiveSideBar", QStringLiteral("0"));
        auto w = start();
        QCOMPARE(w->currentLayout().x, 2500.0); // 1900, clamped
        QVERIFY(w->treeShown());
        QVERIFY(!w->activeSideBar());
    }

    void placementOffEveryScreenComesBack()
    {
        SettingsStore::write(Settings, "MainLeft", QStringLiteral("600000")); // 40000 px to the right
        SettingsStore::write(Settings, "MainTop", QStringLiteral("1500"));
        auto w = start();
        // Both coordinates go back to the default, although the top of 1500 twips, 100 pixels,
        // would have been on screen by itself. The size is kept.
        QCOMPARE(w->frameGeometry().topLeft(), QPoint(67, 67));
        QCOMPARE(w->frameGeometry().size(), QSize(433, 433));
    }

    void tooSmallWindowSnapsBack()
    {
        SettingsStore::write(Settings, "MainWidth", QStringLiteral("3000"));
        SettingsStore::write(Settings, "MainHeight", QStringLiteral("3000"));
        auto w = start();
        // 5000 / 15 = 333.3 and 6200 / 15 = 413.3 go up to 334 and 414, so that the window in
        // pixels does not fall below the smallest size in twips.
        QCOMPARE(w->frameGeometry().size(), QSize(334, 414)); // 5000 x 6200 twips, rounded up
        const QSize frame = w->frameGeometry().size() - w->size();
        // Width and height are limited separately: the narrow width snaps to 334 while the height
        // of 500 stays, and in the next resize it is the other way round.
        w->resize(QSize(200, 500) - frame);
        QCOMPARE(w->frameGeometry().size(), QSize(334, 500));
        w->resize(QSize(700, 100) - frame);
        QCOMPARE(w->frameGeometry().size(), QSize(700, 414));
    }

    void draggingTheVerticalSplitter()
    {
        SettingsStore::write(Settings, "MainWidth", QStringLiteral("9000")); // 600 px
        auto w = start();
        auto *hit = w->findChild<QWidget *>(QStringLiteral("imgVSplitter"));
        auto *bar = w->findChild<QWidget *>(QStringLiteral("picVSplitter"));
        QVERIFY(hit->isVisible());
        QVERIFY(!bar->isVisible());
        QCOMPARE(hit->x(), twipsToPixels(2500));
        QTest::mousePress(hit, Qt::LeftButton, {}, QPoint(2, 10));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->width(), 3); // half the hit area
        // While dragging, the bar stops 500 twips from the left edge. The stricter limit of 2500
        // applies only on release, when the layout is worked out, so the bar may stand further
        // left than the splitter ends up.
        QTest::mouseMove(hit, QPoint(-1000, 10));
        QCOMPARE(bar->x(), twipsToPixels(500));
        QTest::mouseRelease(hit, Qt::LeftButton, {}, QPoint(-1000, 10));
        QVERIFY(!bar->isVisible());
        QCOMPARE(w->currentLayout().x, 2500.0);

        QTest::mousePress(hit, Qt::LeftButton, {}, QPoint(2, 10));
        QTest::mouseMove(hit, QPoint(100, 10));
        // The bar goes to the hit area's left edge plus the mouse position within it: 100 pixels
        // are 1500 twips, added to 2500. Where the hit area was pressed, 2 pixels in, is not
        // subtracted.
        QCOMPARE(bar->x(), twipsToPixels(2500 + 1500));
        QTest::mouseRelease(hit, Qt::LeftButton, {}, QPoint(100, 10));
        QCOMPARE(w->currentLayout().x, 4000.0);
        // The tree runs from the side bar's 90 twips to 10 twips past the splitter. Each edge is
        // converted to pixels before subtracting, which keeps the comparison free of rounding
        // differences.
        QCOMPARE(tree(*w)->width(), twipsToPixels(4000 + 10) - twipsToPixels(90));

        QTest::mousePress(hit, Qt::LeftButton, {}, QPoint(2, 10));
        QTest::mouseMove(hit, QPoint(2000, 10));
        // The same two limits apply on the right: the bar stops 500 twips before the window's
        // 9000, and on release the splitter goes back to 9000 - 2500 = 6500.
        QCOMPARE(bar->x(), twipsToPixels(9000 - 500));
        QTest::mouseRelease(hit, Qt::LeftButton, {}, QPoint(2000, 10));
        QCOMPARE(w->currentLayout().x, 9000.0 - 2500);
        w->storePlacement();
        // What gets stored is the limited position, 6500, and not the place where the mouse was
        // let go.
        QCOMPARE(SettingsStore::read(Settings, "SplitterLeft"), QStringLiteral("6500"));
    }

    void closeEntryClosesTheWindow()
    {
        auto w = start();
        QVERIFY(w->isVisible());
        menuEntry(*w, "mnuFileClose")->trigger();
        // The window object still belongs to the test, so it can be asked after closing whether it
        // is visible.
        QVERIFY(!w->isVisible());
    }
};

MERCANTA_TEST_MAIN(tst_Explorer)
#include "tst_explorer.moc"
