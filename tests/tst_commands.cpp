// The explorer's commands: one action per command wherever it is offered,
// and the dispatch tables that lead each place to its command.

#include "explorer/explorercommand.h"
#include "explorer/itemcommands.h"
#include "explorer/menustate.h"
#include "explorer/ui/commandactions.h"
#include "support/explorerharness.h"
#include "support/modalresponder.h"

#include <QRegularExpression>
#include <QMessageBox>

#include <QMenuBar>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

using namespace mercanta;
using namespace mercanta::test;

// Checks which command a popup index, toolbar key, File menu position or side bar position leads
// to, and then that the running explorer offers one shared action for a command in several places.
// The table tests call free functions and need no window. The later ones store their records
// first, start an explorer on the session from init, select a node, and then read or trigger
// actions. The last group deletes records that are in use and compares the refusal texts.
// Declaring the metatype lets an optional command travel through QTest columns and QFETCH.
Q_DECLARE_METATYPE(std::optional<mercanta::Command>)

class tst_Commands : public QObject
{
    Q_OBJECT

    Session m_session;

    // Looks for the button inside tlbExplorer, so a button of the same name elsewhere in the
    // window is not picked up. The tool bar has to exist because it is used at once; a missing
    // button comes back as null.
    static QToolButton *toolbarWidget(frmExplorer &w, const QString &key)
    {
        return w.findChild<QToolBar *>(QStringLiteral("tlbExplorer"))->findChild<QToolButton *>(key);
    }
    // Compares the caption exactly, with its mnemonic mark: "Cu&t" is found where "Cut" would not
    // be. The search covers the menu's own actions and does not go down into submenus. Null means
    // no entry had that caption, but the menu itself must exist.
    static QAction *menuEntry(frmExplorer &w, const QString &menu, const QString &caption)
    {
        for (QAction *a : w.findChild<QMenu *>(menu)->actions()) {
            if (a->text() == caption)
                return a;
        }
        return nullptr;
    }

private slots:
    // QtTest calls this before every data row as well as before every plain test function. When
    // the check fails, the test function is not run, so no test works on a session that did not
    // open.
    void init() { QVERIFY(openSandboxSession(m_session)); }
    void cleanup() { DataSource::closeAll(); }

    // ---- Dispatch tables

    void contextMenuEntries_data()
    {
        // The index counts from 0 and includes separators, which is why Select All is 2 and not 1.
        // An empty optional stands for "no command here". Positions 4 to 7, 15, 16 and 20 have no
        // row, so a change to them goes unnoticed by this test.
        QTest::addColumn<int>("index");
        QTest::addColumn<std::optional<Command>>("command");
        QTest::newRow("New") << 0 << std::optional(Command::New);
        QTest::newRow("separator 1") << 1 << std::optional<Command>();
        QTest::newRow("Select All") << 2 << std::optional(Command::SelectAll);
        QTest::newRow("Invert") << 3 << std::optional(Command::InvertSelection);
        QTest::newRow("Move Here") << 8 << std::optional(Command::MoveHere);
        QTest::newRow("Copy Here") << 9 << std::optional(Command::CopyHere);
        QTest::newRow("separator 10") << 10 << std::optional<Command>();
        QTest::newRow("Delete") << 11 << std::optional(Command::Delete);
        QTest::newRow("Cut") << 12 << std::optional(Command::Cut);
        QTest::newRow("Copy") << 13 << std::optional(Command::Copy);
        QTest::newRow("Paste") << 14 << std::optional(Command::Paste);
        QTest::newRow("Invoice") << 17 << std::optional(Command::Invoice);
        QTest::newRow("Credit") << 18 << std::optional(Command::Credit);
        QTest::newRow("Order") << 19 << std::optional(Command::Order);
        QTest::newRow("Properties") << 21 << std::optional(Command::Properties);
        QTest::newRow("Refresh") << 22 << std::optional(Command::Refresh);
        // Refresh at 22 is the highest index with a command, so 23 and -1 probe both ends. The
        // lookup must answer them with an empty optional instead of reading outside its table.
        QTest::newRow("past the end") << 23 << std::optional<Command>();
        QTest::newRow("negative") << -1 << std::optional<Command>();
    }
    void contextMenuEntries()
    {
        QFETCH(int, index);
        QFETCH(std::optional<Command>, command);
        QCOMPARE(popupCommand(index), command);
    }

    void toolbarKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<Command>>("command");
        QTest::newRow("UpLevel") << "UpLevel" << std::optional(Command::UpLevel);
        QTest::newRow("Back") << "Back" << std::optional(Command::Back);
        QTest::newRow("Forward") << "Forward" << std::optional(Command::Forward);
        QTest::newRow("Cut") << "Cut" << std::optional(Command::Cut);
        QTest::newRow("Copy") << "Copy" << std::optional(Command::Copy);
        QTest::newRow("Paste") << "Paste" << std::optional(Command::Paste);
        QTest::newRow("Refresh") << "Refresh" << std::optional(Command::Refresh);
        QTest::newRow("Delete") << "Delete" << std::optional(Command::Delete);
        QTest::newRow("Properties") << "Properties" << std::optional(Command::Properties);
        QTest::newRow("Info") << "Info" << std::optional(Command::Info);
        QTest::newRow("ViewLarge") << "ViewLarge" << std::optional(Command::ViewLarge);
        QTest::newRow("ViewDetails") << "ViewDetails" << std::optional(Command::ViewDetails);
        QTest::newRow("About") << "About" << std::optional(Command::About);
        // Keys are matched exactly: "Refresh" has a command, "refresh" has none, and neither has
        // the empty key.
        QTest::newRow("case matters") << "refresh" << std::optional<Command>();
        QTest::newRow("empty") << "" << std::optional<Command>();
    }
    void toolbarKeys()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<Command>, command);
        QCOMPARE(toolbarCommand(key), command);
        // Runs the lookup backwards, so key and command must lead to each other: "Cut" gives
        // Command::Cut, which gives "Cut" again. The guard is needed because the last two rows
        // hold an empty optional, which must not be dereferenced.
        if (command)
            QCOMPARE(toolbarKey(*command), key);
    }

    void fileMenuAndSideBar()
    {
        // The position in this list is the index passed to fileNewCommand, so order matters: an
        // entry inserted in the middle shifts those after it. Seven entries take indexes 0 to 6,
        // which makes 7 the first one that must give no command.
        const QList<Command> file = {Command::NewInvoice,    Command::NewCreditNote,  Command::NewPurchaseOrder,
                                     Command::NewClient,     Command::NewProduct,     Command::NewDistributor,
                                     Command::FindTransaction};
        for (int i = 0; i < file.size(); ++i)
            QCOMPARE(fileNewCommand(i), std::optional(file.at(i)));
        QCOMPARE(fileNewCommand(7), std::optional<Command>());
        // The side bar has its own order. NewDistributor is 3 here but 5 in the File menu, and
        // NewClient is 5 here but 3 there, so an index from one table cannot be used with the
        // other.
        const QList<Command> side = {Command::Inventory,      Command::TransactionWizard, Command::Statistics,
                                     Command::NewDistributor, Command::NewProduct,        Command::NewClient};
        for (int i = 0; i < side.size(); ++i)
            QCOMPARE(sideBarCommand(i), std::optional(side.at(i)));
        QCOMPARE(sideBarCommand(6), std::optional<Command>());
        // Goes from mode to command and back for modes 0 to 3. The optional is dereferenced
        // unchecked, so these four modes must have a command. Mode 4 has none, and a command that
        // is no view mode, such as Refresh, gives an empty mode.
        for (int mode = 0; mode < 4; ++mode)
            QCOMPARE(viewModeOf(*viewModeCommand(mode)), std::optional(mode));
        QCOMPARE(viewModeCommand(4), std::optional<Command>());
        QCOMPARE(viewModeOf(Command::Refresh), std::optional<int>());
    }

    // The menu state reaches the commands that the menu bar and toolbar mirror.
    void mirroredCommandsFollowTheEntries_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("newItem");
        QTest::addColumn<bool>("paste");
        QTest::newRow("category, nothing cut") << "AA" << false << true << false;
        QTest::newRow("category, products cut") << "AA" << true << true << true;
        // A pending cut of products is not enough for Paste: the same cut that enables it on
        // category "AA" leaves it off on "A", where New is off too.
        QTest::newRow("master") << "A" << true << false << false;
    }
    void mirroredCommandsFollowTheEntries()
    {
        QFETCH(QString, node);
        QFETCH(bool, cut);
        QFETCH(bool, newItem);
        QFETCH(bool, paste);
        MenuInputs in;
        in.hasSelectedNode = true;
        in.selectedNodeKey = node;
        // The key length tells the level: "AA" has two characters and gets the parent "A", while
        // the one-character "A" sits directly under "ROOT". Delete is enabled by the same length
        // test below.
        in.selectedNodeParentKey = node.size() == 2 ? node.left(1) : QStringLiteral("ROOT");
        in.currentKind = QStringLiteral("Products");
        in.deleteEnabled = node.size() == 2;
        in.cutPending = cut;
        in.cutKind = QStringLiteral("Products");
        in.itemCount = 2;
        in.hasSelectedItem = true;
        QHash<Command, bool> got;
        for (const CommandEnabled &c : mirroredCommands(computeMenuState(in)))
            got.insert(c.command, c.enabled);
        // The hash makes the checks independent of the order in which the commands are returned.
        // value() answers false for a command that is absent, which would look like a disabled
        // one, so the count of six distinct commands is checked first.
        QCOMPARE(got.size(), 6);
        QCOMPARE(got.value(Command::New), newItem);
        QCOMPARE(got.value(Command::Delete), node.size() == 2);
        QCOMPARE(got.value(Command::Properties), true);
        QCOMPARE(got.value(Command::Cut), true);
        QCOMPARE(got.value(Command::Copy), true);
        QCOMPARE(got.value(Command::Paste), paste);
    }

    // ---- One action per command

    void everyPlaceShowsTheCommandsAction()
    {
        auto w = startExplorer(m_session);
        // Menu bar and toolbar: the toolbar's button is named by its key and
        // shows the menu's own action.
        const struct {
            Command command;
            const char *key;
            const char *menu;
            const char *caption;
        } shared[] = {{Command::Cut, "Cut", "mnuEdit", "Cu&t"},
                      {Command::Paste, "Paste", "mnuEdit", "&Paste"},
                      {Command::Delete, "Delete", "mnuFile", "&Delete"},
                      {Command::Properties, "Properties", "mnuFile", "Propert&ies"},
                      {Command::Refresh, "Refresh", "mnuView", "&Refresh"},
                      {Command::ViewDetails, "ViewDetails", "mnuView", "&Details"},
                      {Command::About, "About", "mnuHelp", "&About"}};
        // These comparisons are between pointers: button, toolbar lookup and menu entry must hold
        // the very same QAction, not a copy with equal text. That is what lets one setEnabled or
        // setChecked show in these places together. The button is checked for null before its
        // action is read.
        for (const auto &s : shared) {
            QAction *a = w->action(s.command);
            QToolButton *b = toolbarWidget(*w, QString::fromLatin1(s.key));
            QVERIFY2(b, s.key);
            QCOMPARE(b->defaultAction(), a);
            QCOMPARE(w->toolbarButton(QString::fromLatin1(s.key)), a);
            QCOMPARE(menuEntry(*w, QString::fromLatin1(s.menu), QString::fromLatin1(s.caption)), a);
        }
        // Side bar and File menu.
        const QList<QToolButton *> side = w->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^sftButton[0-9]+$")));
        // The pattern accepts sftButton followed by digits and nothing more. Positions below count
        // in the order findChildren returns the buttons, and 3, 4 and 5 must match NewDistributor,
        // NewProduct and NewClient in the side bar table.
        QCOMPARE(side.size(), 6);
        QCOMPARE(side.at(3)->defaultAction(), menuEntry(*w, "mnuFile", "New Distributor"));
        QCOMPARE(side.at(4)->defaultAction(), menuEntry(*w, "mnuFile", "New Product"));
        QCOMPARE(side.at(5)->defaultAction(), menuEntry(*w, "mnuFile", "New Client"));
        // The context menu's own commands are their actions; the others' entries run them.
        QCOMPARE(popupEntry(*w, 8), w->action(Command::MoveHere));
        QCOMPARE(popupEntry(*w, 17), w->action(Command::Invoice));
    }

    void enablingFollowsTheAction()
    {
        // Two products are stored before the node is clicked, because the context menu's Select
        // All stays enabled only with two items in the list, and the check near the end relies on
        // it.
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Sponge"));
        auto w = startExplorer(m_session);
        clickNode(*w, "AA");
        QAction *cut = w->action(Command::Cut);
        QVERIFY(cut->isEnabled());
        QToolButton *button = toolbarWidget(*w, QStringLiteral("Cut"));
        QVERIFY(button->isEnabled());
        QVERIFY(popupEntry(*w, 12)->isEnabled());
        // Only the action is switched off. The toolbar button and the Edit menu show that same
        // action, and popup entry 12, which is Cut in the index table, has to follow it as well.
        cut->setEnabled(false);
        QVERIFY(!button->isEnabled());
        QVERIFY(!menuEntry(*w, "mnuEdit", "Cu&t")->isEnabled());
        QVERIFY(!popupEntry(*w, 12)->isEnabled());
        // An entry with a state of its own keeps it: "Select &All" of the
        // context menu needs two items, the Edit menu's one.
        w->action(Command::SelectAll)->setEnabled(false);
        QVERIFY(popupEntry(*w, 2)->isEnabled());
        // The next menu state puts the command back.
        w->SetMenuState();
        QVERIFY(cut->isEnabled() && button->isEnabled() && popupEntry(*w, 12)->isEnabled());
    }

    void triggeringAnyPlaceRunsTheCommand()
    {
        auto w = startExplorer(m_session);
        QToolButton *details = toolbarWidget(*w, QStringLiteral("ViewDetails"));
        // A real click tests the way from the widget to the command, and trigger() below tests the
        // menu's way. Mode 3 set from the toolbar must tick the menu entry, and mode 1 set from
        // the menu must move the tick in the toolbar.
        QTest::mouseClick(details, Qt::LeftButton);
        QCOMPARE(w->viewMode(), 3);
        QVERIFY(w->action(Command::ViewDetails)->isChecked());
        QVERIFY(menuEntry(*w, "mnuView", "&Details")->isChecked());
        menuEntry(*w, "mnuView", "S&mall Icons")->trigger();
        QCOMPARE(w->viewMode(), 1);
        QVERIFY(w->toolbarEntry(19)->isChecked());
        QVERIFY(!details->isChecked());

        // The spy is connected before the first trigger. Click, menu entry and runCommand must
        // emit the signal once each, giving 3; a place wired twice would give 4.
        QSignalSpy about(w.get(), &frmExplorer::aboutRequested);
        QTest::mouseClick(toolbarWidget(*w, QStringLiteral("About")), Qt::LeftButton);
        menuEntry(*w, "mnuHelp", "&About")->trigger();
        w->runCommand(Command::About);
        QCOMPARE(about.count(), 3);
    }

    void everyCommandCanBeSwitchedOn()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        auto w = startExplorer(m_session);
        clickNode(*w, "AA");
        w->SetMenuState();
        // The wizards' and the inventory's entries follow the menu state like the rest.
        for (Command c : {Command::Inventory, Command::FindTransaction, Command::TransactionWizard,
                          Command::Statistics}) {
            QVERIFY2(w->action(c)->isEnabled(), qPrintable(w->action(c)->objectName()));
        }
        const QList<QToolButton *> side = w->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^sftButton[0-9]+$")));
        for (QToolButton *b : side)
            QVERIFY(b->isEnabled());
        auto *commands = w->findChild<CommandActions *>();
        QVERIFY(commands);
        // Position 4 of the side bar is NewProduct, so switching the command off through
        // CommandActions must grey that button, and switching it on must bring it back.
        commands->setEnabled(Command::NewProduct, false);
        QVERIFY(!side.at(4)->isEnabled());
        commands->setEnabled(Command::NewProduct, true);
        QVERIFY(side.at(4)->isEnabled());
        // The drop menu's entries follow the menu state too.
        for (Command c : {Command::Invoice, Command::Credit, Command::Order}) {
            commands->setEnabled(c, true);
            QVERIFY(w->action(c)->isEnabled());
        }
    }
    // ---- Refused deletes name what they refuse

    void refusalsNameTheItems_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("inCategory");
        // Sales products and sales aids share the word "product" although their categories begin
        // with different letters; clients, distributors and suppliers have their own noun.
        QTest::newRow("sales product") << "AA" << "The product 7" << "Products in this category";
        QTest::newRow("sales aid") << "BC" << "The product 7" << "Products in this category";
        QTest::newRow("client") << "CB" << "The client 7" << "Clients in this category";
        QTest::newRow("distributor") << "DA" << "The distributor 7" << "Distributors in this category";
        QTest::newRow("supplier") << "SA" << "The supplier 7" << "Suppliers in this category";
    }
    void refusalsNameTheItems()
    {
        QFETCH(QString, category);
        QFETCH(QString, item);
        QFETCH(QString, inCategory);
        // The shared tail begins with a space and follows " is" for one item or " are" for a
        // category, as in "The client 7 is part of ...".
        const QString rest = QStringLiteral(" part of one or more current transactions and cannot be deleted at this time");
        QCOMPARE(ItemCommands::itemInUse(category, QStringLiteral("7")), item + QStringLiteral(" is") + rest);
        QCOMPARE(ItemCommands::categoryInUse(category), inCategory + QStringLiteral(" are") + rest);
    }

    void refusedRecipientDeletes_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("noun");
        QTest::newRow("client") << "CA" << "client";
        QTest::newRow("distributor") << "DB" << "distributor";
        QTest::newRow("supplier") << "SA" << "supplier";
    }
    void refusedRecipientDeletes()
    {
        QFETCH(QString, category);
        QFETCH(QString, noun);
        const int code = addRecipient(category, QStringLiteral("Used Company"));
        QVERIFY(code > 0);
        // The transaction refers to the new recipient by its code. It must be stored before the
        // delete is tried, since it is the reason for the refusal.
        QVERIFY(addTransaction(0, code));
        auto w = startExplorer(m_session);
        clickNode(*w, category);
        clickItem(*w, 0);
        {
            // The inner scope ends this responder before the next is created, so the second delete
            // has its own queue and texts. Index 1 is the second text recorded; value() gives an
            // empty string when there are fewer, so the comparison fails without reading past the
            // list.
            ModalResponder responder;
            responder.queueButton(QMessageBox::Yes);
            w->DeleteSelection();
            QCOMPARE(responder.texts().value(1),
                     QStringLiteral("The %1 %2 is part of one or more current transactions and cannot be deleted "
                                    "at this time")
                         .arg(noun)
                         .arg(code));
        }
        // And the category it is in.
        QApplication::setActiveWindow(w.get());
        tree(*w)->setFocus(Qt::OtherFocusReason);
        // Focus arrives through the event loop after the window is activated, so the test waits up
        // to a second for it. The same DeleteSelection call is meant for the category this time,
        // not for the item clicked earlier.
        QVERIFY(QTest::qWaitFor([&] { return tree(*w)->hasFocus(); }, 1000));
        ModalResponder responder;
        responder.queueButton(QMessageBox::Yes);
        responder.queueButton(QMessageBox::Ok);
        w->DeleteSelection();
        // Builds the word that starts the message from the row's noun: "client" becomes "clients"
        // and then "Clients".
        QString plural = noun + QLatin1Char('s');
        plural[0] = plural[0].toUpper();
        QCOMPARE(responder.texts().value(2), plural + QStringLiteral(" in this category are part of one or more "
                                                                     "current transactions and cannot be deleted at "
                                                                     "this time"));
        // After both refusals the recipient must still be stored exactly once.
        QCOMPARE(countOf("SELECT COUNT(*) FROM RECIPIENTS WHERE Code = ?", {code}), 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without it the test slots are not known to QtTest.
MERCANTA_TEST_MAIN(tst_Commands)
#include "tst_commands.moc"
