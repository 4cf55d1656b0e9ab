/*
 * Checks the explorer's menus without opening the explorer window. A test pushes a menu state, a
 * navigation state, an item count or a node key into ExplorerMenus, then reads the resulting
 * actions back from the context menu, the menu bar or CommandActions. States for the context menu
 * are built by stateWhere from two index patterns, which the data rows name by number. Each test
 * builds a Fixture of its own, so no enabled state or listed node carries over to the next.
 */
#include "explorer/menustate.h"
#include "explorer/navstate.h"
#include "explorer/ui/commandactions.h"
#include "explorer/ui/explorermenus.h"

#include "support/testenv.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace mercanta;

// Lets the spies' recorded arguments be read back with value<Command>(). The macro has to stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(mercanta::Command)

namespace {

// A window's menus without the window: the commands, a menu bar and the owner.
struct Fixture {
    // The order of the members matters: commands and menus are built from the addresses of those
    // above them, and destruction in reverse order takes the menus down before the commands, bar
    // and window they refer to.
    QWidget window;
    QMenuBar bar;
    CommandActions commands{&window};
    ExplorerMenus menus{commands, &bar, &window};

    // Looks the menu up by object name and gives null if the bar has no such menu, so the caller
    // checks the pointer before using it.
    QMenu *fileMenu() const { return bar.findChild<QMenu *>(QStringLiteral("mnuFile")); }
};

using Pattern = bool (*)(int index);
// The data rows refer to these by position: 0 is all, 1 is none, 2 is even indexes, 3 is odd ones.
// Reordering them changes what the rows test.
const std::array<Pattern, 4> Patterns = {[](int) { return true; }, [](int) { return false; },
                                         [](int i) { return i % 2 == 0; }, [](int i) { return i % 2 == 1; }};

// Applies the two patterns independently, so an entry can be enabled and hidden at once. With
// Patterns[0] and Patterns[2], entry 1 becomes {true, false}.
MenuState stateWhere(Pattern enabled, Pattern visible)
{
    MenuState state;
    for (int i = 0; i < PopupEntry::Count; ++i)
        state.entries[std::size_t(i)] = {enabled(i), visible(i)};
    return state;
}

} // namespace

class tst_ExplorerMenus : public QObject
{
    Q_OBJECT

private slots:
    void theContextMenuShowsTheState_data()
    {
        // Both columns hold positions in Patterns, not flags: the row 0, 2 enables all entries and
        // shows those with an even index.
        QTest::addColumn<int>("enabled");
        QTest::addColumn<int>("visible");
        QTest::newRow("all on") << 0 << 0;
        QTest::newRow("all off, shown") << 1 << 0;
        QTest::newRow("even on, shown") << 2 << 0;
        QTest::newRow("odd on, shown") << 3 << 0;
        QTest::newRow("all on, even shown") << 0 << 2;
        QTest::newRow("all on, none shown") << 0 << 1;
    }
    void theContextMenuShowsTheState()
    {
        QFETCH(int, enabled);
        QFETCH(int, visible);
        Fixture f;
        const MenuState state = stateWhere(Patterns[std::size_t(enabled)], Patterns[std::size_t(visible)]);
        f.menus.apply(state);
        for (int i = 0; i < PopupEntry::Count; ++i) {
            const EntryState &want = state.entries[std::size_t(i)];
            QAction *entry = f.menus.popupEntry(i);
            // An entry's index is also its position in the popup, with separators counted.
            // Inserting an action without a matching index would shift all that follow.
            QCOMPARE(f.menus.popup()->actions().at(i), entry);
            QCOMPARE(entry->isVisible(), want.visible);
            // A hidden action counts as disabled.
            if (entry->isSeparator() || !want.visible)
                continue;
            QCOMPARE(entry->isEnabled(), want.enabled);
            // The mirrored entries are shown by their commands' actions, in
            // the menu bar and toolbar alike.
            if (popupEntryFollowsCommand(i))
                QCOMPARE(f.commands.action(*popupCommand(i))->isEnabled(), want.enabled);
        }
    }

    void mirroredEntriesFollowTheirCommandsAnywhere()
    {
        Fixture f;
        // Starts with all entries shown but disabled, so one found enabled below can only have got
        // that from its command.
        f.menus.apply(stateWhere(Patterns[1], Patterns[0]));
        // A command enabled from elsewhere (the navigation buttons enable
        // "Properties") is enabled in the context menu too.
        f.commands.setEnabled(Command::Properties, true);
        QVERIFY(f.menus.popupEntry(PopupEntry::Properties)->isEnabled());
        f.commands.setEnabled(Command::Cut, true);
        QVERIFY(f.menus.popupEntry(PopupEntry::Cut)->isEnabled());
        // The others have only the menu state.
        f.commands.setEnabled(Command::Refresh, true);
        QVERIFY(!f.menus.popupEntry(PopupEntry::Refresh)->isEnabled());
    }

    void entriesRunTheirCommands()
    {
        Fixture f;
        // Everything is enabled first, because trigger() on a disabled action emits nothing.
        f.menus.apply(stateWhere(Patterns[0], Patterns[0]));
        // A triggered entry is reported either by the menus or by the commands, not by both. The
        // two spies are counted against each other to show that no command would run twice.
        QSignalSpy own(&f.menus, &ExplorerMenus::triggered);
        QSignalSpy commands(&f.commands, &CommandActions::triggered);
        // An entry with words of its own runs its command through the menus.
        f.menus.popupEntry(PopupEntry::Refresh)->trigger();
        f.menus.popupEntry(PopupEntry::Delete)->trigger();
        QCOMPARE(own.size(), 2);
        QCOMPARE(own.at(0).at(0).value<Command>(), Command::Refresh);
        QCOMPARE(own.at(1).at(0).value<Command>(), Command::Delete);
        QCOMPARE(commands.size(), 0);
        // A drop's entries are the commands' own actions.
        QCOMPARE(f.menus.popupEntry(PopupEntry::MoveHere), f.commands.action(Command::MoveHere));
        f.menus.popupEntry(PopupEntry::Invoice)->trigger();
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).value<Command>(), Command::Invoice);
        QCOMPARE(own.size(), 2);
    }

    void theNavigationButtons_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("closePane");
        QTest::newRow("on, pane stays") << true << false;
        QTest::newRow("off, pane closes") << false << true;
    }
    void theNavigationButtons()
    {
        QFETCH(bool, on);
        QFETCH(bool, closePane);
        Fixture f;
        // Puts the buttons in the opposite state first, so apply() has to change each of them and
        // a default value can't pass by chance.
        for (Command c : {Command::Back, Command::Forward, Command::Info, Command::Properties, Command::UpLevel})
            f.commands.setEnabled(c, !on);
        NavState nav;
        nav.back = nav.forward = nav.info = nav.properties = nav.upLevel = on;
        nav.closePane = closePane;
        // Closing the pane is not done here: apply() hands the wish back to its caller as the
        // return value.
        QCOMPARE(f.menus.apply(nav), closePane);
        for (Command c : {Command::Back, Command::Forward, Command::Info, Command::Properties, Command::UpLevel})
            QCOMPARE(f.commands.action(c)->isEnabled(), on);
    }

    void selectingNeedsItems()
    {
        Fixture f;
        // Goes from three items to none, so the second half sees the actions being switched off
        // rather than never switched on.
        f.menus.setItemCount(3);
        QVERIFY(f.commands.action(Command::SelectAll)->isEnabled());
        QVERIFY(f.commands.action(Command::InvertSelection)->isEnabled());
        f.menus.setItemCount(0);
        QVERIFY(!f.commands.action(Command::SelectAll)->isEnabled());
        QVERIFY(!f.commands.action(Command::InvertSelection)->isEnabled());
    }

    void theListedNode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("deleteAllowed");
        QTest::addColumn<QString>("propertiesPicture");
        QTest::newRow("category") << "A01" << true << "Properties";
        QTest::newRow("master") << "C" << false << "Properties";
        QTest::newRow("reports") << "P" << false << "Print";
        QTest::newRow("root") << "ROOT" << false << "Properties";
        QTest::newRow("setup") << "XSET" << false << "Properties";
    }
    // Shows a node with the opposite answer on deleting first. For "A01" that is "P", which leaves
    // the Print picture and a disabled Delete to be undone; for the other keys it is "A01", which
    // leaves Delete enabled.
    void theListedNode()
    {
        QFETCH(QString, key);
        QFETCH(bool, deleteAllowed);
        QFETCH(QString, propertiesPicture);
        Fixture f;
        // Whatever was listed before does not linger.
        f.menus.showNode(deleteAllowed ? QStringLiteral("P") : QStringLiteral("A01"));
        f.menus.showNode(key);
        QCOMPARE(f.menus.deleteAllowed(), deleteAllowed);
        QCOMPARE(f.commands.action(Command::Delete)->isEnabled(), deleteAllowed);
        QCOMPARE(f.commands.action(Command::Properties)->property("pictureKey").toString(), propertiesPicture);
    }

    void setUpPutsTheNewEntriesInTheFileMenuOnce()
    {
        Fixture f;
        QMenu *file = f.fileMenu();
        QVERIFY(file);
        // Counted before setUp(), so the growth can be compared with the number of entries; the
        // second setUp() call must add nothing.
        const qsizetype before = file->actions().size();
        f.menus.setUp();
        f.menus.setUp();
        QList<QAction *> entries;
        // fileNewCommand gives an empty result past its last index, which ends the loop without a
        // separate count.
        for (int i = 0; fileNewCommand(i); ++i)
            entries.append(f.commands.action(*fileNewCommand(i)));
        entries.append(f.commands.fileNewSeparator());
        QCOMPARE(file->actions().size(), before + entries.size());
        // Between "&New" and its separator, and "&Delete".
        const QList<QAction *> actions = file->actions();
        // The entries must end right before "&Delete". If that sits at position 9 and there are 6
        // entries, they start at 3 and position 2 must hold the separator.
        const qsizetype at = actions.indexOf(f.commands.action(Command::Delete)) - entries.size();
        QCOMPARE(actions.mid(at, entries.size()), entries);
        QCOMPARE(actions.at(at - 1)->objectName(), QStringLiteral("mnuFileSep3"));
        // What the context menu never offers.
        for (int i : {PopupEntry::CopyHere, PopupEntry::PasteSpecial}) {
            QVERIFY(!f.menus.popupEntry(i)->isVisible());
            QVERIFY(!f.menus.popupEntry(i)->isEnabled());
        }
        QVERIFY(!f.menus.popupEntry(PopupEntry::Sep7)->isVisible());
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
MERCANTA_TEST_MAIN(tst_ExplorerMenus)
#include "tst_explorermenus.moc"
