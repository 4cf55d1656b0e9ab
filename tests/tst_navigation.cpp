// Navigation: the toolbar's Back, Forward and UpLevel, the location box,
// the side bar, help, and when the explorer opens, refills and closes the
// information pane.

#include "common/settingsstore.h"
#include "editors/ui/frmclients.h"
#include "editors/ui/frmoptions.h"
#include "editors/ui/frmproducts.h"
#include "help/helpbook.h"
#include "explorer/navstate.h"
#include "explorer/ui/categorytree.h"
#include "help/ui/frmhelp.h"
#include "explorer/ui/infopane.h"
#include "support/explorerharness.h"
#include "support/modalresponder.h"

#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QElapsedTimer>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// Two tests compare this with the whole text of the message box, so any change to the program's
// wording, even a full stop, has to be made here as well.
const QString MissingHelp =
    QStringLiteral("Unable to display Help Contents. There is no Help associated with this project.");

// Builds the object name from the column, so "Code" looks for a line edit called txtCode.
// findChild gives null when there is none, and the callers use the result at once, so the column
// must be one the sheet really has.
QLineEdit *sheetField(QWidget *sheet, const char *column)
{
    return sheet->findChild<QLineEdit *>(QStringLiteral("txt") + QLatin1String(column));
}

struct Nav {
    // navOf fills these by position, so their order here must stay the same as the order of its
    // initialisers.
    bool back, forward, info, properties, upLevel;
};

// Copies the enabled states at the moment of the call; a later click does not change a Nav already
// taken.
Nav navOf(frmExplorer &w)
{
    return {w.toolbarButton("Back")->isEnabled(), w.toolbarButton("Forward")->isEnabled(),
            w.toolbarButton("Info")->isEnabled(), w.toolbarButton("Properties")->isEnabled(),
            w.toolbarButton("UpLevel")->isEnabled()};
}

} // namespace

// Each test gets a fresh sandbox session from init, adds the records or help book it needs, and
// then usually starts its own explorer, which it drives through clicks, keys and toolbar actions.
// The explorer is a local of the test, so it is gone before cleanup closes the data sources. Modal
// dialogs hold up the call that opened them, so a ModalResponder has to be in place beforehand to
// answer them.
class tst_Navigation : public QObject
{
    Q_OBJECT

    Session m_session;
    // The session's program directory, noted by init; the help tests copy the book there.
    QString m_dir;

    std::unique_ptr<frmExplorer> start() { return startExplorer(m_session); }

    // Looked up by object name on every call, so the helpers hold no pointer that could outlive an
    // explorer.
    static QTabBar *tabs(frmExplorer &w) { return w.findChild<QTabBar *>(QStringLiteral("tbsInfo")); }
    static QTextEdit *pane(frmExplorer &w) { return w.findChild<QTextEdit *>(QStringLiteral("rtfInfo")); }
    static QStringList tabTexts(frmExplorer &w)
    {
        QStringList out;
        // Keeps the tabs' order, so comparing the result checks the sequence of the pages as well
        // as their names.
        for (int i = 0; i < tabs(w)->count(); ++i)
            out.append(tabs(w)->tabText(i));
        return out;
    }

private slots:
    // Fixes the default locale for the whole run, so that text formatted through it does not vary
    // with the machine's regional settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        QVERIFY(openSandboxSession(m_session));
        m_dir = m_session.programDir;
    }

    void cleanup()
    {
        // A popup left open by a test that returned early would take the mouse and keyboard input
        // meant for the next one.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // A null pointer means that no override cursor is left, so a wait cursor set without being
        // restored fails the test that caused it.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        DataSource::closeAll();
    }

    // ---- Back, Forward, UpLevel

    void navigationButtons_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("first of three") << QStringList{"Able", "Baker", "Charlie"} << 0 << false << true;
        QTest::newRow("middle of three") << QStringList{"Able", "Baker", "Charlie"} << 1 << true << true;
        QTest::newRow("last of three") << QStringList{"Able", "Baker", "Charlie"} << 2 << true << false;
        QTest::newRow("the only item") << QStringList{"Able"} << 0 << false << false;
        // The ends are recognised by text and not by position: Back is off when the selected text
        // equals the first item's, and Forward is off when it equals the last item's. With Same,
        // Other, Same, either end matches both, so both buttons are off, while Other in the middle
        // matches neither and has both on.
        QTest::newRow("equal ends, first") << QStringList{"Same", "Other", "Same"} << 0 << false << false;
        QTest::newRow("equal ends, last") << QStringList{"Same", "Other", "Same"} << 2 << false << false;
        QTest::newRow("equal ends, middle") << QStringList{"Same", "Other", "Same"} << 1 << true << true;
        // Row 1 has an item before it, but its text equals the first one's, so Back is off; it
        // differs from "Last", so Forward is on.
        QTest::newRow("like the first") << QStringList{"Same", "Same", "Last"} << 1 << false << true;
        QTest::newRow("none selected") << QStringList{"Able", "Baker"} << -1 << false << false;
    }
    void navigationButtons()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, selected);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        // The codes run from 1, so products with equal descriptions are still separate records.
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY(addProduct(i + 1, "AC", texts.at(i)));
        auto w = start();
        clickNode(*w, "AC");
        if (selected >= 0) {
            clickItem(*w, selected);
        } else {
            clickItem(*w, 0, Qt::ControlModifier); // the first was selected: now none is
            // Confirms the starting point, so that a click that failed to deselect shows up here
            // and not as a puzzling button state below.
            QCOMPARE(w->selectedRow(), -1);
        }
        const Nav nav = navOf(*w);
        QCOMPARE(nav.back, back);
        QCOMPARE(nav.forward, forward);
        QCOMPARE(nav.info, selected >= 0);
        QCOMPARE(nav.properties, selected >= 0);
        // UpLevel depends on the node and not on the items: AC has a parent, so the button is on
        // in every row, even with nothing selected.
        QVERIFY(nav.upLevel);
    }

    void navigationStateRule_data()
    {
        // The first four columns are the inputs of the rule, the last two its expected results.
        QTest::addColumn<bool>("hasNode");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<bool>("hasParent");
        QTest::addColumn<bool>("paneOpen");
        QTest::addColumn<bool>("upLevel");
        QTest::addColumn<bool>("closePane");
        QTest::newRow("category") << true << 26 << true << false << true << false;
        QTest::newRow("root") << true << 26 << false << true << false << true;
        // A parent alone is not enough for UpLevel: with a node count of 1 it stays off.
        QTest::newRow("single node") << true << 1 << true << false << false << false;
        // Without a selected node the other inputs do not help: 26 nodes and a parent still leave
        // UpLevel off, and the open pane is to be closed.
        QTest::newRow("no node") << false << 26 << true << true << false << true;
    }
    // Calls the rule directly, without a window, so that combinations can be tried which are hard
    // to reach by clicking.
    void navigationStateRule()
    {
        QFETCH(bool, hasNode);
        QFETCH(int, nodes);
        QFETCH(bool, hasParent);
        QFETCH(bool, paneOpen);
        QFETCH(bool, upLevel);
        QFETCH(bool, closePane);
        // The fields about items keep their defaults. In the rows with an open pane, closePane
        // therefore comes from there being no item to show.
        NavInputs in;
        in.hasSelectedNode = hasNode;
        in.nodeCount = nodes;
        in.selectedNodeHasParent = hasParent;
        in.paneOpen = paneOpen;
        const NavState s = computeNavButtons(in); // no item selected
        QCOMPARE(s.upLevel, upLevel);
        QCOMPARE(s.closePane, closePane);
        QVERIFY(!s.info && !s.back && !s.forward && !s.properties);
    }

    void forwardAndBackMoveOneItem()
    {
        // Five items give rows 0 to 4. The test starts on row 1, goes forward to 2, back twice to
        // 0, and then forward until it stops at 4; the pane must show "Item 2", "Item 3" and
        // finally "Item 5".
        for (int i = 1; i <= 5; ++i)
            QVERIFY(addProduct(i, "AA", QStringLiteral("Item %1").arg(i)));
        auto w = start();
        clickNode(*w, "AA");
        clickItem(*w, 1);
        w->toolbarButton("Info")->trigger();
        QVERIFY(w->paneOpen());
        QVERIFY(pane(*w)->toPlainText().contains("Item 2"));
        w->toolbarButton("Forward")->trigger();
        QCOMPARE(w->selectedRows(), QList<int>{2}); // the second is no longer selected
        QVERIFY(pane(*w)->toPlainText().contains("Item 3"));
        // The move has to leave the focus in the list, so that the keyboard goes on working there.
        QCOMPARE(w->focusWidget(), activeView(*w));
        w->toolbarButton("Back")->trigger();
        w->toolbarButton("Back")->trigger();
        QCOMPARE(w->selectedRows(), QList<int>{0});
        QVERIFY(!w->toolbarButton("Back")->isEnabled());
        // Calls the handler directly because trigger() does nothing on a disabled action. This way
        // the handler's own check for the end of the list is tested too.
        w->ToolbarButtonClick("Back"); // on the first: nothing
        QCOMPARE(w->selectedRows(), QList<int>{0});
        // Four steps lead from row 0 to row 4; the remaining two must change nothing.
        for (int i = 0; i < 6; ++i)
            w->ToolbarButtonClick("Forward");
        QCOMPARE(w->selectedRows(), QList<int>{4});
        QVERIFY(!w->toolbarButton("Forward")->isEnabled());
        QVERIFY(pane(*w)->toPlainText().contains("Item 5"));
    }

    void arrowKeysActAsClicks()
    {
        for (int i = 1; i <= 3; ++i)
            QVERIFY(addProduct(i, "AA", QStringLiteral("Item %1").arg(i)));
        auto w = start();
        w->SetViewMode(3);
        clickNode(*w, "AA");
        clickItem(*w, 0);
        w->toolbarButton("Info")->trigger();
        QVERIFY(!w->toolbarButton("Back")->isEnabled());
        // The key goes straight to the view and no item is clicked, so the button states and the
        // pane can only be right if a selection made by keyboard runs the same updates as a click.
        QTest::keyClick(activeView(*w), Qt::Key_Down);
        QCOMPARE(w->selectedRow(), 1);
        QVERIFY(w->toolbarButton("Back")->isEnabled());
        QVERIFY(pane(*w)->toPlainText().contains("Item 2"));
    }

    void upLevel()
    {
        QVERIFY(addProduct(1, "AB", "Floor polish"));
        auto w = start();
        QVERIFY(!w->toolbarButton("UpLevel")->isEnabled()); // the root has no parent
        clickNode(*w, "AB");
        QVERIFY(w->toolbarButton("UpLevel")->isEnabled());
        w->toolbarButton("UpLevel")->trigger();
        // One step up has to show in several places at once: the shown node, the tree's current
        // item, the location box, the header and the list. Checking them together catches one that
        // was left behind.
        QCOMPARE(w->shownNodeKey(), QStringLiteral("A"));
        QCOMPARE(CategoryTree::key(tree(*w)->currentItem()), QStringLiteral("A"));
        // The location box indents by three spaces a level: none for the root, three for A, and
        // six for a category such as AD below it.
        QCOMPARE(combo(*w)->currentText(), QStringLiteral("   Sales Products"));
        QCOMPARE(w->headerPanelText("ListView"), QStringLiteral("Contents of Sales Products"));
        // The product was added to AB but is listed under A as well, so a category's list takes in
        // the products of the categories below it.
        QCOMPARE(column(w->itemModel(), 0), QStringList{"Floor polish"});
        w->toolbarButton("UpLevel")->trigger();
        QCOMPARE(w->shownNodeKey(), QStringLiteral("ROOT"));
        QCOMPARE(combo(*w)->currentText(), QStringLiteral("System Root"));
        QVERIFY(!w->toolbarButton("UpLevel")->isEnabled());
        // The action is disabled here and trigger() would be ignored, so the handler is called
        // directly.
        w->ToolbarButtonClick("UpLevel"); // nothing above the root
        QCOMPARE(w->shownNodeKey(), QStringLiteral("ROOT"));
    }

    void locationBoxEntry()
    {
        QVERIFY(addProduct(1, "AD", "Perfume"));
        auto w = start();
        QComboBox *box = combo(*w);
        // findText compares the whole text by default, so the six leading spaces are needed. It
        // returns -1 when nothing matches, and 0 would be the first entry, hence the check for
        // more than 0.
        const int index = box->findText(QStringLiteral("      Cosmetics & Fragrances"));
        QVERIFY(index > 0);
        QVERIFY(!w->node("A")->isExpanded());
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it to stand for that choice.
        emit box->activated(index);
        // A was collapsed before the choice; it has to open for its child AD to be seen as the
        // current item.
        QVERIFY(w->node("A")->isExpanded());
        QCOMPARE(CategoryTree::key(tree(*w)->currentItem()), QStringLiteral("AD"));
        QCOMPARE(w->shownNodeKey(), QStringLiteral("AD"));
        QCOMPARE(column(w->itemModel(), 0), QStringList{"Perfume"});
        QCOMPARE(box->currentText(), QStringLiteral("      Cosmetics & Fragrances"));
        // Nothing was clicked in the list, yet Delete is already available after the jump.
        QVERIFY(w->toolbarButton("Delete")->isEnabled());
    }

    // ---- Side bar

    void sideBarCollapsesSoon()
    {
        auto w = start();
        QWidget *bar = w->findChild<QWidget *>(QStringLiteral("picSideBar"));
        auto *timer = w->findChild<QTimer *>(QStringLiteral("tmrSideBar"));
        QCOMPARE(timer->interval(), 100);
        QVERIFY(!timer->isActive());
        // The collapsed bar is 6 pixels wide, so x = 3 is inside it.
        QTest::mouseMove(bar, QPoint(3, bar->height() / 2));
        QTRY_VERIFY(w->sideBarOut());
        QCOMPARE(bar->width(), 55);
        // The timer runs only while the bar is out: it is idle before the bar opens and must be
        // idle again once it has closed.
        QVERIFY(timer->isActive());
        // x = 40 lies within the 55 pixels of the open bar but outside the 6 of the collapsed one.
        QTest::mouseMove(bar, QPoint(40, bar->height() / 2)); // still over it: stays out
        // 250 ms covers two ticks of the 100 ms timer, so a bar that closed without regard to the
        // pointer would be caught.
        QTest::qWait(250);
        QVERIFY(w->sideBarOut());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseMove(list(*w), QPoint(list(*w)->width() / 2, list(*w)->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(!w->sideBarOut(), 1000);
        // The wait above gives up only after 1000 ms; this is the real limit, four timer
        // intervals, and it prints the time taken when it fails.
        QVERIFY2(clock.elapsed() < 400, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(bar->width(), 6);
        QVERIFY(!timer->isActive());
    }

    void sideBarButtons_data()
    {
        // The position of the button among those found by name, not a number taken from the name
        // itself.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("sheet"); // the window the button opens
        QTest::newRow("Inventory") << 0 << "frmInventory"; // modeless
        QTest::newRow("Transaction") << 1 << "frmTRXWizard";
        QTest::newRow("Statistics") << 2 << "frmStatsWizard";
        // This row and "New Client" expect the same class; the rows differ only in the button
        // pressed.
        QTest::newRow("New Distributor") << 3 << "frmClients";
        QTest::newRow("New Product") << 4 << "frmProducts";
        QTest::newRow("New Client") << 5 << "frmClients";
    }
    void sideBarButtons()
    {
        QFETCH(int, index);
        QFETCH(QString, sheet);
        auto w = start();
        clickNode(*w, "DA"); // a selected category is not taken over
        // The pattern is anchored at both ends, so only names made of sftButton and digits count
        // towards the index.
        const auto buttons = w->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^sftButton[0-9]+$")));
        QToolButton *b = buttons.at(index);
        QVERIFY(b->isEnabled());
        ModalResponder responder;
        QString shown;
        responder.setOtherHandler([&](QWidget *s) {
            // Drops any namespace from the class name: mercanta::frmClients would become
            // frmClients, the form used in the data rows.
            shown = QString::fromLatin1(s->metaObject()->className()).section(QLatin1String("::"), -1);
            // Tells the property sheets from the wizards. A sheet must be open for a new record
            // with no category chosen (index -1), although DA is selected in the tree.
            if (auto *sheet = qobject_cast<PropertySheet *>(s)) {
                QVERIFY(sheet->isNewMode());
                QCOMPARE(s->findChild<QComboBox *>(QStringLiteral("cmbCategory"))->currentIndex(), -1);
            } else {
                QCOMPARE(s->parentWidget(), w.get()); // a wizard, owned by the explorer
            }
            // The wait cursor has to be gone by the time a dialog is waiting for the user.
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
            // Ends the dialog's modal loop, so that the mouse click which opened it can return.
            static_cast<QDialog *>(s)->reject();
        });
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::qWait(20);
        if (sheet == QLatin1String("frmInventory")) {
            // A window of its own beside the explorer, not a modal one; a
            // second click brings the same window forward.
            auto *inventory = w->findChild<QWidget *>(sheet);
            QVERIFY(inventory && inventory->isVisible() && inventory->isWindow());
            QVERIFY(!QApplication::activeModalWidget());
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(w->findChildren<QWidget *>(sheet).size(), 1);
            inventory->close();
            // Closing must also remove the window from the explorer's children. QTRY_VERIFY keeps
            // events running meanwhile, since the deletion may come after close() has returned.
            QTRY_VERIFY(!w->findChild<QWidget *>(sheet));
        } else {
            QCOMPARE(shown, sheet);
        }
        // Dialogs passed to the other handler are not expected in this count, so 0 means that no
        // message box came up.
        QCOMPARE(responder.count(), 0);
    }

    // ---- Help

    void helpWithoutABook_data()
    {
        // Either the object name of a menu action or "F1", which stands for the key pressed in the
        // tree.
        QTest::addColumn<QString>("how");
        QTest::newRow("Contents") << "mnuHelpContents";
        QTest::newRow("Search") << "mnuHelpSearch";
        QTest::newRow("F1") << "F1";
    }
    void helpWithoutABook()
    {
        QFETCH(QString, how);
        auto w = start();
        ModalResponder responder;
        if (how == "F1")
            QTest::keyClick(tree(*w), Qt::Key_F1);
        else
            action(*w, qPrintable(how))->trigger();
        // The lists must hold exactly one entry, so a message shown twice would fail as well.
        QCOMPARE(responder.texts(), QStringList{MissingHelp});
        QCOMPARE(responder.titles(), QStringList{w->windowTitle()});
        QCOMPARE(responder.icons(), QList<QMessageBox::Icon>{QMessageBox::Information});
        // The message replaces the help window: none may be created, not even a hidden one.
        QVERIFY(!w->findChild<frmHelp *>());
    }

    void helpWithTheBook()
    {
        // The book is put in place before the explorer starts, so it is there from the outset.
        copyHelpBook(m_dir);
        auto w = start();
        ModalResponder responder;
        QVERIFY(action(*w, "mnuHelpContents")->isEnabled());
        action(*w, "mnuHelpContents")->trigger();
        frmHelp *help = w->findChild<frmHelp *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->tbsHelp->currentIndex(), 0);
        // roots() holds positions in topics(), so the first root is looked up there to get the id
        // of the topic that Contents opens at.
        QCOMPARE(help->currentTopic(), help->book().topics().at(help->book().roots().first()).id);
        action(*w, "mnuHelpSearch")->trigger();
        QCOMPARE(w->findChildren<frmHelp *>().size(), 1); // the same window, at its search page
        QCOMPARE(help->tbsHelp->currentIndex(), 1);
        QCOMPARE(help->txtSearch->text(), QString());
        help->close();
        QTest::keyClick(activeView(*w), Qt::Key_F1);
        // Looks the window up again, because the pointer from before close() may no longer be
        // valid.
        QTRY_VERIFY(w->findChild<frmHelp *>() && w->findChild<frmHelp *>()->isVisible());
        QCOMPARE(responder.count(), 0);
    }

    void f1InTheSheetsAndOptions_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("book");
        QTest::newRow("product sheet") << "products" << HelpTopic::ProductSheet << true;
        QTest::newRow("recipient sheet") << "clients" << HelpTopic::RecipientSheet << true;
        QTest::newRow("options by F1") << "options" << HelpTopic::Options << true;
        // "optionsButton" opens the same dialog as "options"; only the handler treats it
        // differently, clicking cmdHelp where the other presses F1.
        QTest::newRow("options by Help") << "optionsButton" << HelpTopic::Options << true;
        QTest::newRow("product sheet, no book") << "products" << HelpTopic::ProductSheet << false;
        QTest::newRow("options, no book") << "optionsButton" << HelpTopic::Options << false;
    }
    void f1InTheSheetsAndOptions()
    {
        QFETCH(QString, window);
        QFETCH(QString, topic);
        QFETCH(bool, book);
        if (book)
            copyHelpBook(m_dir);
        QVERIFY(addProduct(1, "AA", "Soap"));
        const int client = addRecipient("CA", "Client");
        QWidget owner;
        QString opened;
        QStringList messages;
        ModalResponder responder;
        // Runs while the sheet or the options dialog is still in its modal loop. The help window
        // is a child of that dialog, so its topic has to be read before reject().
        responder.setOtherHandler([&](QWidget *dialog) {
            // The message appears on top of the dialog while the outer responder is still busy in
            // this handler, so it needs a responder of its own.
            ModalResponder inner; // answers the missing-book message
            if (window == "optionsButton") {
                auto *help = dialog->findChild<QPushButton *>(QStringLiteral("cmdHelp"));
                QVERIFY(help->isEnabled());
                help->click();
            } else {
                // value(0) gives null when the dialog has no line edit, and the key then goes to
                // the dialog itself.
                QWidget *field = dialog->findChildren<QLineEdit *>().value(0);
                QTest::keyClick(field ? field : dialog, Qt::Key_F1);
            }
            if (auto *help = dialog->findChild<frmHelp *>()) {
                QVERIFY(help->isVisible());
                opened = help->currentTopic();
            }
            // Copied out because the inner responder ends with the handler, while the texts are
            // compared after the dialog has closed.
            messages = inner.texts();
            static_cast<QDialog *>(dialog)->reject();
        });
        if (window == "products") {
            frmProducts sheet(m_session, &owner);
            sheet.ShowProduct("1");
        } else if (window == "clients") {
            frmClients sheet(m_session, &owner);
            sheet.ShowClient(QString::number(client));
        } else {
            frmOptions options(m_session, &owner);
            options.exec();
        }
        if (book) {
            QCOMPARE(opened, topic);
            QVERIFY(messages.isEmpty());
        } else {
            // Still empty because no help window was found; the message must be the only answer to
            // the request.
            QCOMPARE(opened, QString());
            QCOMPARE(messages, QStringList{MissingHelp});
        }
    }

    // ---- The information pane

    void infoOpensAndCloses()
    {
        QVERIFY(addProduct(101, "AB", "Floor polish", 6, 2));
        auto w = start();
        QVERIFY(!w->toolbarButton("Info")->isEnabled()); // nothing to show at the root
        clickNode(*w, "AB");
        QAction *info = w->toolbarButton("Info");
        QVERIFY(info->isEnabled());
        // Measured before the pane opens, so that closing it can be held to exactly the same
        // height.
        const double fullList = w->currentLayout().list.height;
        info->trigger();
        QVERIFY(w->paneOpen());
        QVERIFY(info->isChecked());
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("picInfoView"))->isVisible());
        QCOMPARE(tabTexts(*w), (QStringList{"General", "Information", "Cases", "Single"}));
        QVERIFY(pane(*w)->toPlainText().contains("Floor polish"));
        QVERIFY(w->currentLayout().list.height < fullList);
        // The splitter begins where the shortened list ends, with no gap or overlap.
        QCOMPARE(w->currentLayout().hSplitter.top, w->currentLayout().list.bottom());
        info->trigger();
        QVERIFY(!w->paneOpen());
        QVERIFY(!info->isChecked());
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("picInfoView"))->isVisible());
        QCOMPARE(w->currentLayout().list.height, fullList);
    }

    void paneFollowsClicksAndTabs()
    {
        QVERIFY(addProduct(1, "AA", "Soap", 12, 3));
        QVERIFY(addProduct(2, "AA", "Shampoo", 1, 0)); // no "Single" page
        const int client = addRecipient("CB", "Member One");
        auto w = start();
        clickNode(*w, "AA");
        w->toolbarButton("Info")->trigger();
        QVERIFY(pane(*w)->toPlainText().contains("Soap"));
        // A tab click fills the pane with that page.
        QTest::mouseClick(tabs(*w), Qt::LeftButton, {}, tabs(*w)->tabRect(2).center());
        QCOMPARE(m_session.programDir, m_dir);
        // The clicked tab, index 2, is "Cases", and the 12 checked next is the figure Soap was
        // added with.
        QVERIFY2(pane(*w)->toPlainText().contains("Quantity:"), qPrintable(pane(*w)->toPlainText()));
        QVERIFY(pane(*w)->toPlainText().contains("12"));
        // Ctrl+Tab in the pane selects the next tab, which counts as a click.
        QTest::keyClick(pane(*w), Qt::Key_Tab, Qt::ControlModifier);
        // Goes from index 2 to 3. The page text is checked along with the tab, since moving the
        // tab without refilling the pane would leave "Quantity:" behind.
        QCOMPARE(tabs(*w)->tabText(tabs(*w)->currentIndex()), QStringLiteral("Single"));
        QVERIFY(pane(*w)->toPlainText().contains("Suggested Retail Price:"));
        QVERIFY(!pane(*w)->toPlainText().contains("Quantity:"));
        // This time the key goes to the tab bar and not to the pane; both have to handle it, and
        // Shift reverses the direction.
        QTest::keyClick(tabs(*w), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs(*w)->tabText(tabs(*w)->currentIndex()), QStringLiteral("Cases"));
        // An item click refills the pane for the item.
        clickItem(*w, 1);
        // Shampoo has 0 as its last figure, so "Single" is gone. "Cases" is still there and stays
        // the page shown, as the "Quantity:" below proves.
        QCOMPARE(tabTexts(*w), (QStringList{"General", "Information", "Cases"}));
        QVERIFY(pane(*w)->toPlainText().contains("Quantity:"));
        QVERIFY(pane(*w)->toPlainText().contains("1"));
        // Another kind of list: the recipients' tabs, on "General".
        clickNode(*w, "CB");
        QCOMPARE(tabTexts(*w), (QStringList{"General", "Contact", "Address", "Postal"}));
        // The old page was "Cases" at index 2; it means nothing for recipients, so the selection
        // must return to the first tab and not keep its index.
        QCOMPARE(tabs(*w)->currentIndex(), 0);
        QVERIFY(pane(*w)->toPlainText().contains("Member One"));
        QVERIFY(pane(*w)->toPlainText().contains(QString::number(client)));
        // The reports: one tab with the report's name.
        clickNode(*w, "P");
        QCOMPARE(tabTexts(*w), QStringList{"General"});
        // For a report the pane holds the text of the list's first cell and nothing else, so the
        // two are compared whole.
        QCOMPARE(pane(*w)->toPlainText(), w->itemModel()->text(0, 0));
        QVERIFY(w->paneOpen());
    }

    void paneClosesWhenNothingIsSelected()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = start();
        clickNode(*w, "AA");
        w->toolbarButton("Info")->trigger();
        QVERIFY(w->paneOpen());
        clickNode(*w, "AD"); // empty: "Info" goes off and the pane closes
        QVERIFY(!w->toolbarButton("Info")->isEnabled());
        QVERIFY(!w->paneOpen());
        QVERIFY(!w->toolbarButton("Info")->isChecked());
        clickNode(*w, "AA");
        // Info toggles the pane, so this opens it again only because it was closed above; the
        // second way of losing the selection can then be tried.
        w->toolbarButton("Info")->trigger();
        clickItem(*w, 0, Qt::ControlModifier); // deselected
        QVERIFY(!w->paneOpen());
    }

    void textsRoundTripThroughSheetListAndPane()
    {
        // Each part can be damaged at a different stage: an apostrophe ends an SQL string,
        // backslashes and braces are control characters in RTF, and the accented, Cyrillic and
        // Japanese letters do not fit together in one 8-bit code page.
        const QString text = QStringLiteral("O'Brien's \"Best\" C:\\Cleaners {Ünïcødé} Шампунь 日本語");
        auto w = start();
        clickNode(*w, "AB");
        ModalResponder responder;
        // Fills in the new sheet and confirms it while DoPopupCommand below is still waiting for
        // the dialog to close.
        responder.setOtherHandler([&](QWidget *s) {
            sheetField(s, "Code")->setText(QStringLiteral("4242"));
            sheetField(s, "Description")->setText(text);
            s->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        w->DoPopupCommand(0); // "&New" in the selected category
        QCOMPARE(responder.count(), 0);
        // Reads the stored value directly, so a fault in saving can be told apart from one in the
        // list or the pane.
        QCOMPARE(scalar("SELECT Description FROM PRODUCTS WHERE Code = 4242").toString(), text);
        QCOMPARE(column(w->itemModel(), 0), QStringList{text});
        // Works only if Info is enabled, so the new product must already be selected without a
        // click.
        w->toolbarButton("Info")->trigger();
        QVERIFY2(pane(*w)->toPlainText().contains(text), qPrintable(pane(*w)->toPlainText()));
        // And back into the sheet unchanged.
        QString shown;
        // Replaces the first handler, so the sheet is only read and then cancelled; nothing is
        // saved a second time.
        responder.setOtherHandler([&](QWidget *s) {
            shown = sheetField(s, "Description")->text();
            static_cast<QDialog *>(s)->reject();
        });
        w->OpenSelectedItems();
        QCOMPARE(shown, text);
        // A move keeps it too.
        w->DoPopupCommand(12);
        clickNode(*w, "AC");
        w->DoPopupCommand(14);
        // AC had no products before, so a list with exactly this one text shows that it arrived,
        // and arrived unchanged.
        QCOMPARE(column(w->itemModel(), 0), QStringList{text});
    }
};

// The class is defined in a .cpp file and uses Q_OBJECT, so the .moc file has to be included here,
// after the full definition.
MERCANTA_TEST_MAIN(tst_Navigation)
#include "tst_navigation.moc"
