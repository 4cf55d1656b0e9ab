// The explorer's toolbar (ExplorerToolbar) and menus (ExplorerMenus) as
// the window offers them.

#include "explorer/ui/frmexplorer.h"

#include "common/ui/pictures.h"
#include "explorer/ui/explorermenus.h"
#include "explorer/ui/explorertoolbar.h"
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

// The entry comes from the toolbar by position, while toolbarButton() looks one up by its key.
QAction *frmExplorer::toolbarEntry(int index) const
{
    return tlbExplorer->entry(index);
}

QAction *frmExplorer::toolbarButton(const QString &key) const
{
    return tlbExplorer->button(key);
}

QAction *frmExplorer::action(Command command) const
{
    return m_commands->action(command);
}

// Brings labels, location box and command states to their starting values before the menus are set
// up. The category tree should be filled by then, since the location box takes its text from the
// tree's first top-level node; an empty tree leaves the box as it is.
void frmExplorer::SetUpMenus()
{
    // The report runner holds no engine object: each run reads its
    // template and rows afresh.
    stbLabels->setPanelText(QStringLiteral("TreeView"), QStringLiteral("Orvel Sales Aid"));
    if (QTreeWidgetItem *first = trvExplorer->topLevelItem(0))
        UpDateCombo(first->text(0));

    // These three begin disabled, whatever the tree has selected.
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

// Refreshes the tree's current node, which need not be the one listed. RefreshNode() then makes it
// the listed one.
void frmExplorer::refreshCommand()
{
    if (QTreeWidgetItem *n = trvExplorer->currentItem())
        RefreshNode(n);
}

// Reads stbExplorer; headerPanelText() reads stbLabels, the strip with the "TreeView" and
// "ListView" captions.
QString frmExplorer::statusPanelText(const QString &key) const
{
    return stbExplorer->panelText(key);
}

QString frmExplorer::headerPanelText(const QString &key) const
{
    return stbLabels->panelText(key);
}

} // namespace mercanta
