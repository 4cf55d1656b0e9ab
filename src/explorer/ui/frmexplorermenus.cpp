// The explorer's toolbar, menu bar and context menu.

#include "explorer/ui/frmexplorer.h"

#include "common/ui/pictures.h"
#include "csv/ui/csvmenu.h"
#include "explorer/menustate.h"
#include "explorer/ui/commandactions.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/itemlistview.h"
#include "explorer/ui/panelbar.h"
#include "common/ui/waitcursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace mercanta {

namespace {

QAction *separator(QObject *parent)
{
    auto *a = new QAction(parent);
    a->setSeparator(true);
    return a;
}

} // namespace

void frmExplorer::createToolbar()
{
    // The buttons are the commands' own actions; each button carries the
    // toolbar's key as its name.
    auto button = [this](Command command) {
        QAction *a = m_commands->action(command);
        tlbExplorer->addAction(a);
        if (auto *tb = qobject_cast<QToolButton *>(tlbExplorer->widgetForAction(a))) {
            tb->setObjectName(toolbarKey(command));
            tb->setAutoRaise(false); // raised buttons; "Enable New Explorer" flattens them
        }
        m_toolbarEntries.append(a);
        return a;
    };
    auto placeholder = [this](int widthTwips) {
        auto *w = new QWidget(tlbExplorer);
        w->setFixedSize(twipsToPixels(widthTwips), twipsToPixels(420));
        m_toolbarEntries.append(tlbExplorer->addWidget(w));
        return w;
    };
    auto gap = [this] { m_toolbarEntries.append(tlbExplorer->addSeparator()); };

    // 1: the location box.
    QWidget *holder = placeholder(2790);
    cmbExplorer = new QComboBox(holder);
    cmbExplorer->setObjectName(QStringLiteral("cmbExplorer"));
    cmbExplorer->setEditable(false);
    cmbExplorer->setToolTip(QStringLiteral("Go to a different location"));
    cmbExplorer->setGeometry(0, twipsToPixels(30), twipsToPixels(2700), twipsToPixels(315));
    cmbExplorer->setMaxVisibleItems(20);
    connect(cmbExplorer, &QComboBox::activated, this, [this] { comboChanged(); });

    button(Command::UpLevel);    // 2
    placeholder(0);              // 3
    button(Command::Back);       // 4
    button(Command::Forward);    // 5
    placeholder(0);              // 6
    button(Command::Cut);        // 7
    button(Command::Copy);       // 8
    button(Command::Paste);      // 9
    gap();                       // 10
    button(Command::Refresh);    // 11
    gap();                       // 12
    button(Command::Delete);     // 13
    gap();                       // 14
    button(Command::Properties); // 15
    button(Command::Info);       // 16
    gap();                       // 17
    for (int mode = 0; mode < 4; ++mode)
        button(*viewModeCommand(mode)); // 18..21
    gap();                  // 22
    button(Command::About); // 23
}

QAction *frmExplorer::toolbarEntry(int index) const
{
    return index >= 1 && index <= m_toolbarEntries.size() ? m_toolbarEntries.at(index - 1) : nullptr;
}

QAction *frmExplorer::toolbarButton(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    for (QAction *a : m_toolbarEntries) {
        if (QWidget *b = tlbExplorer->widgetForAction(a); b && b->objectName() == key)
            return a;
    }
    return nullptr;
}

QAction *frmExplorer::action(Command command) const
{
    return m_commands->action(command);
}

void frmExplorer::setPropertiesPicture(const QString &key)
{
    QAction *a = action(Command::Properties);
    a->setIcon(picture(key));
    a->setProperty("pictureKey", key);
}

void frmExplorer::createMenus()
{
    // Entries that are never shown and do nothing; they are no commands.
    auto inert = [this](QMenu *menu, const char *name, const QString &caption,
                        const QKeySequence &shortcut = QKeySequence()) {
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
    auto add = [this](QMenu *menu, Command command) {
        QAction *a = action(command);
        menu->addAction(a);
        return a;
    };

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    inert(mnuFile, "mnuFileOpen", QStringLiteral("&Open"));
    inert(mnuFile, "mnuFileFind", QStringLiteral("&Find"));
    sep(mnuFile, "mnuFileSep1")->setVisible(false);
    inert(mnuFile, "mnuFileSendTo", QStringLiteral("Sen&d to"));
    sep(mnuFile, "mnuFileSep2")->setVisible(false);
    add(mnuFile, Command::New);
    sep(mnuFile, "mnuFileSep3");
    // SetUpMenus puts the "New ..." entries here.
    add(mnuFile, Command::Delete);
    inert(mnuFile, "mnuFileRename", QStringLiteral("Rena&me"));
    add(mnuFile, Command::Properties);
    sep(mnuFile, "mnuFileSep4");
    csvui::addFileEntries(mnuFile, this, m_session, [this] { return lsvExplorer->model(); });
    sep(mnuFile, "mnuFileSep5")->setVisible(false);
    for (const char *mru : {"mnuFileMRU1", "mnuFileMRU2", "mnuFileMRU3", "mnuFileMRU4"})
        inert(mnuFile, mru, QString());
    sep(mnuFile, "mnuFileSep6")->setVisible(false);
    add(mnuFile, Command::Close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    inert(edit, "mnuEditUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    sep(edit, "mnuEditSep1")->setVisible(false);
    add(edit, Command::Cut);
    add(edit, Command::Copy);
    add(edit, Command::Paste);
    add(edit, Command::PasteSpecial)->setVisible(false);
    sep(edit, "mnuEditSep2");
    add(edit, Command::SelectAll);
    add(edit, Command::InvertSelection);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    add(view, Command::ToggleToolbar);
    add(view, Command::ToggleStatusBar);
    sep(view, "mnuViewSep1");
    add(view, Command::ToggleTreeView);
    add(view, Command::ToggleActiveSideBar);
    sep(view, "mnuViewSep2");
    for (int mode = 0; mode < 4; ++mode)
        add(view, *viewModeCommand(mode));
    sep(view, "mnuViewSep3");
    add(view, Command::ArrangeIcons);
    add(view, Command::LineUpIcons);
    sep(view, "mnuViewSep4");
    add(view, Command::Refresh);
    add(view, Command::Options);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, Command::HelpContents);
    add(help, Command::HelpSearch);
    sep(help, "mnuHelpSep1");
    add(help, Command::About);
}

void frmExplorer::createContextMenu()
{
    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // The context menu has words of its own and, for a drop, its own set of
    // entries: a command found elsewhere too gets an entry here that runs it;
    // one only found here is its action itself.
    const char *captions[] = {"&New",   "-",        "Select &All", "&Invert Selection", "-",      "Arrange &Icons",
                              "Li&ne Up Icons", "-", "Move Here",   "Copy Here",         "-",      "&Delete",
                              "Cu&t",   "&Copy",    "&Paste",      "Paste &Special...", "-",      "In&voice",
                              "Credi&t", "&Order",  "-",           "P&roperties",       "Refresh"};
    for (int i = 0; i < PopupEntry::Count; ++i) {
        const std::optional<Command> command = popupCommand(i);
        QAction *a = nullptr;
        if (!command) {
            a = separator(mnuPopup);
        } else if (action(*command)->objectName() == QLatin1String("mnuPopupSub")) {
            a = action(*command);
        } else {
            a = new QAction(QString::fromLatin1(captions[i]), mnuPopup);
            const Command c = *command;
            connect(a, &QAction::triggered, this, [this, c] { runCommand(c); });
            if (popupEntryFollowsCommand(i)) {
                QAction *source = action(c);
                a->setEnabled(source->isEnabled());
                connect(source, &QAction::changed, a, [a, source] { a->setEnabled(source->isEnabled()); });
            } else {
                // SetMenuState sets the others before the menu is shown.
                a->setEnabled(i == PopupEntry::Refresh);
            }
        }
        a->setObjectName(QStringLiteral("mnuPopupSub"));
        a->setProperty("index", i);
        mnuPopup->addAction(a);
        mnuPopupSub.append(a);
    }
}

void frmExplorer::SetUpMenus()
{
    // The report runner holds no engine object: each run reads its
    // template and rows afresh.
    stbLabels->setPanelText(QStringLiteral("TreeView"), QStringLiteral("Orvel Sales Aid"));
    if (QTreeWidgetItem *first = trvExplorer->topLevelItem(0))
        UpDateCombo(first->text(0));

    for (Command c : {Command::New, Command::Delete, Command::Properties})
        action(c)->setEnabled(false);

    mnuPopupSub.at(PopupEntry::Sep7)->setVisible(false);
    for (int i : {PopupEntry::CopyHere, PopupEntry::PasteSpecial}) {
        mnuPopupSub.at(i)->setEnabled(false);
        mnuPopupSub.at(i)->setVisible(false);
    }

    if (!m_fileNewShown) {
        m_fileNewShown = true;
        // The new transactions, new items and the transaction search, once.
        QList<QAction *> entries;
        for (int i = 0;; ++i) {
            const std::optional<Command> c = fileNewCommand(i);
            if (!c)
                break;
            entries.append(action(*c));
        }
        entries.append(m_commands->fileNewSeparator());
        mnuFile->insertActions(action(Command::Delete), entries);
    }
}

void frmExplorer::refreshCommand()
{
    if (QTreeWidgetItem *n = trvExplorer->currentItem())
        RefreshNode(n);
}

QString frmExplorer::statusPanelText(const QString &key) const
{
    return stbExplorer->panelText(key);
}

QString frmExplorer::headerPanelText(const QString &key) const
{
    return stbLabels->panelText(key);
}

} // namespace mercanta
