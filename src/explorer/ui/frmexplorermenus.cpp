// The explorer's toolbar; its menus are ExplorerMenus'.

#include "explorer/ui/frmexplorer.h"

#include "common/ui/pictures.h"
#include "explorer/ui/explorermenus.h"
#include "explorer/ui/commandactions.h"
#include "explorer/ui/categorytree.h"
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

void frmExplorer::SetUpMenus()
{
    // The report runner holds no engine object: each run reads its
    // template and rows afresh.
    stbLabels->setPanelText(QStringLiteral("TreeView"), QStringLiteral("Orvel Sales Aid"));
    if (QTreeWidgetItem *first = trvExplorer->topLevelItem(0))
        UpDateCombo(first->text(0));

    for (Command c : {Command::New, Command::Delete, Command::Properties})
        action(c)->setEnabled(false);
    m_menus->setUp();
}

QMenu *frmExplorer::popupMenu() const
{
    return m_menus->popup();
}

bool frmExplorer::deleteAllowed() const
{
    return m_menus->deleteAllowed();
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
