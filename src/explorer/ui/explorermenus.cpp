/*
 * Builds the menu bar and the context menu around the shared command actions and keeps them in
 * step with the explorer's state. The constructor creates both menus, setUp later adds the
 * new-item entries to the File menu, and the apply overloads, setItemCount and showNode then
 * enable or disable commands. Commands on the menu bar are the shared actions themselves, while
 * many context menu entries are separate actions that pass their command on through this object's
 * triggered signal. m_popupEntries holds the context menu by PopupEntry position, separators
 * included, which setUp and apply depend on.
 */
#include "explorer/ui/explorermenus.h"

#include "common/ui/pictures.h"
#include "explorer/categorynodes.h"
#include "explorer/menustate.h"
#include "explorer/navstate.h"
#include "explorer/ui/commandactions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace mercanta {

// The commands are held by reference and have to outlive this object, which the window owns.
ExplorerMenus::ExplorerMenus(CommandActions &commands, QMenuBar *bar, QWidget *window)
    : QObject(window), m_commands(commands)
{
    buildMenuBar(bar);
    buildPopup(window);
}

void ExplorerMenus::buildMenuBar(QMenuBar *bar)
{
    // Entries that are never shown and do nothing; they are no commands.
    auto inert = [this](QMenu *menu, const char *name, const QString &caption,
                        const QKeySequence &shortcut = QKeySequence()) {
        // Disabled as well as hidden, so a shortcut given here, such as Undo's Ctrl+Z, does not
        // trigger the entry.
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
        a->setVisible(false);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        m_inertEntries.append(a);
        return a;
    };
    auto sep = [](QMenu *menu, const char *name) {
        QAction *a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Adds the shared action, not a copy: what a caller changes on the returned action shows
    // wherever it is used.
    auto add = [this](QMenu *menu, Command command) {
        QAction *a = m_commands.action(command);
        menu->addAction(a);
        return a;
    };

    m_file = bar->addMenu(QStringLiteral("&File"));
    m_file->setObjectName(QStringLiteral("mnuFile"));
    inert(m_file, "mnuFileOpen", QStringLiteral("&Open"));
    inert(m_file, "mnuFileFind", QStringLiteral("&Find"));
    sep(m_file, "mnuFileSep1")->setVisible(false);
    inert(m_file, "mnuFileSendTo", QStringLiteral("Sen&d to"));
    sep(m_file, "mnuFileSep2")->setVisible(false);
    add(m_file, Command::New);
    sep(m_file, "mnuFileSep3");
    // setUp puts the "New ..." entries here.
    add(m_file, Command::Delete);
    inert(m_file, "mnuFileRename", QStringLiteral("Rena&me"));
    add(m_file, Command::Properties);
    sep(m_file, "mnuFileSep4");
    // The window puts the CSV import and export entries before this one.
    m_dataEntriesPlace = sep(m_file, "mnuFileSep5");
    m_dataEntriesPlace->setVisible(false);
    for (const char *mru : {"mnuFileMRU1", "mnuFileMRU2", "mnuFileMRU3", "mnuFileMRU4"})
        inert(m_file, mru, QString());
    add(m_file, Command::BackUp);
    add(m_file, Command::Restore);
    sep(m_file, "mnuFileSepBackup");
    sep(m_file, "mnuFileSep6")->setVisible(false);
    add(m_file, Command::Close);

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    inert(edit, "mnuEditUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    sep(edit, "mnuEditSep1")->setVisible(false);
    add(edit, Command::Cut);
    add(edit, Command::Copy);
    add(edit, Command::Paste);
    // This hides the shared action. The context menu's Paste Special is a separate entry, whose
    // visibility setUp and apply set.
    add(edit, Command::PasteSpecial)->setVisible(false);
    sep(edit, "mnuEditSep2");
    add(edit, Command::SelectAll);
    add(edit, Command::InvertSelection);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    add(view, Command::ToggleToolbar);
    add(view, Command::ToggleStatusBar);
    sep(view, "mnuViewSep1");
    add(view, Command::ToggleTreeView);
    add(view, Command::ToggleActiveSideBar);
    sep(view, "mnuViewSep2");
    // The result is dereferenced unchecked, so viewModeCommand must yield a command for 0 to 3.
    for (int mode = 0; mode < 4; ++mode)
        add(view, *viewModeCommand(mode));
    sep(view, "mnuViewSep3");
    add(view, Command::ArrangeIcons);
    add(view, Command::LineUpIcons);
    sep(view, "mnuViewSep4");
    add(view, Command::Refresh);
    add(view, Command::Options);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, Command::HelpContents);
    add(help, Command::HelpSearch);
    sep(help, "mnuHelpSep1");
    add(help, Command::About);
}

void ExplorerMenus::buildPopup(QWidget *window)
{
    m_popup = new QMenu(window);
    m_popup->setObjectName(QStringLiteral("mnuPopup"));
    // The context menu has words of its own and, for a drop, its own set of
    // entries: a command found elsewhere too gets an entry here that runs it;
    // one only found here is its action itself.
    const char *captions[] = {"&New",   "-",        "Select &All", "&Invert Selection", "-",      "Arrange &Icons",
                              "Li&ne Up Icons", "-", "Move Here",   "Copy Here",         "-",      "&Delete",
                              "Cu&t",   "&Copy",    "&Paste",      "Paste &Special...", "-",      "In&voice",
                              "Credi&t", "&Order",  "-",           "P&roperties",       "Refresh"};
    // Captions are read by entry position, so the array needs one text per PopupEntry in the same
    // order; the "-" at a separator just holds the place.
    for (int i = 0; i < PopupEntry::Count; ++i) {
        const std::optional<Command> command = popupCommand(i);
        QAction *a = nullptr;
        if (!command) {
            a = new QAction(m_popup);
            a->setSeparator(true);
        } else if (m_commands.action(*command)->objectName().startsWith(QLatin1String("mnuPopupSub"))) {
            // The shared action is already connected in CommandActions, so triggering it emits
            // that object's signal and not this one's. Connecting it here too would make both fire
            // for one click.
            a = m_commands.action(*command);
        } else {
            a = new QAction(QString::fromLatin1(captions[i]), m_popup);
            const Command c = *command;
            connect(a, &QAction::triggered, this, [this, c] { emit triggered(c); });
            // A following entry copies the command's present state, then tracks it through
            // changed. With the entry as context object, the connection ends when the entry is
            // destroyed.
            if (popupEntryFollowsCommand(i)) {
                QAction *source = m_commands.action(c);
                a->setEnabled(source->isEnabled());
                connect(source, &QAction::changed, a, [a, source] { a->setEnabled(source->isEnabled()); });
            } else {
                // apply sets the others before the menu is shown.
                a->setEnabled(i == PopupEntry::Refresh);
            }
        }
        // For a shared action this repeats the name and index the CommandActions constructor gave
        // it, as both use the position in popupCommand.
        a->setObjectName(QStringLiteral("mnuPopupSub%1").arg(i));
        a->setProperty("index", i);
        m_popup->addAction(a);
        m_popupEntries.append(a);
    }
}

void ExplorerMenus::setUp()
{
    m_popupEntries.at(PopupEntry::Sep7)->setVisible(false);
    for (int i : {PopupEntry::CopyHere, PopupEntry::PasteSpecial}) {
        m_popupEntries.at(i)->setEnabled(false);
        m_popupEntries.at(i)->setVisible(false);
    }
    // Later calls stop here: the hiding above is repeated, but the File menu is filled once.
    if (m_fileNewShown || !m_file)
        return;
    m_fileNewShown = true;
    // The new transactions, new items and the transaction search, once.
    QList<QAction *> entries;
    // The list ends at the first index for which fileNewCommand returns no command.
    for (int i = 0;; ++i) {
        const std::optional<Command> c = fileNewCommand(i);
        if (!c)
            break;
        entries.append(m_commands.action(*c));
    }
    entries.append(m_commands.fileNewSeparator());
    // Going in before Delete puts the entries after mnuFileSep3, with their own separator between
    // them and Delete.
    m_file->insertActions(m_commands.action(Command::Delete), entries);
}

// Commands are set first, which updates the entries that follow them through changed. The loop
// then sets visibility for all entries, but the enabled state just for those that do not follow;
// setting it on a following entry could leave it at odds with its command.
void ExplorerMenus::apply(const MenuState &state)
{
    // The mirrored entries take their state from their commands' actions.
    for (const CommandEnabled &c : mirroredCommands(state))
        m_commands.setEnabled(c.command, c.enabled);
    for (int i = 0; i < PopupEntry::Count; ++i) {
        QAction *a = m_popupEntries.at(i);
        a->setVisible(state.entries[i].visible);
        if (!a->isSeparator() && !popupEntryFollowsCommand(i)) {
            const std::optional<Command> c = popupCommand(i);
            a->setEnabled(state.entries[i].enabled && c);
        }
    }
}

// The closePane flag is not acted on here; it is handed back for the caller to deal with.
bool ExplorerMenus::apply(const NavState &state)
{
    m_commands.setEnabled(Command::Forward, state.forward);
    m_commands.setEnabled(Command::Back, state.back);
    m_commands.setEnabled(Command::Info, state.info);
    m_commands.setEnabled(Command::Properties, state.properties);
    m_commands.setEnabled(Command::UpLevel, state.upLevel);
    return state.closePane;
}

void ExplorerMenus::setItemCount(int count)
{
    m_commands.setEnabled(Command::SelectAll, count > 0);
    m_commands.setEnabled(Command::InvertSelection, count > 0);
}

void ExplorerMenus::showNode(const QString &key)
{
    // Deletion is allowed for category keys only; the answer is also kept in m_deleteAllowed.
    m_deleteAllowed = CategoryNodes::isCategoryKey(key);
    m_commands.setEnabled(Command::Delete, m_deleteAllowed);
    const QString pictureKey =
        key == CategoryNodes::ReportsKey ? QStringLiteral("Print") : QStringLiteral("Properties");
    // The reports node gives this action the Print picture, and any other key brings back the
    // Properties one; the command it triggers stays the same.
    QAction *a = m_commands.action(Command::Properties);
    a->setIcon(picture(pictureKey));
    a->setProperty("pictureKey", pictureKey);
}

} // namespace mercanta
