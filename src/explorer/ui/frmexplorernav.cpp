// The explorer's navigation buttons, the information pane's opening and
// closing, and help.

#include "explorer/ui/frmexplorer.h"

#include "explorer/ui/commandactions.h"

#include "common/session.h"
#include "explorer/categorynodes.h"
#include "explorer/navstate.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/explorermenus.h"
#include "help/ui/frmhelp.h"
#include "explorer/ui/infopane.h"
#include "explorer/ui/itemlistview.h"
#include "explorer/ui/listselection.h"
#include "common/ui/waitcursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>

namespace mercanta {

// Collects what the buttons depend on from list, tree and pane, lets computeNavButtons() decide
// and m_menus apply the result. When apply() returns true, the information pane is closed as well.
void frmExplorer::NavButtons()
{
    NavInputs in;
    const int row = selectedRow();
    const int count = m_model->rowCount();
    in.hasSelectedItem = row >= 0;
    // The texts are read only with a row selected: that proves the list is not empty, so rows 0
    // and count - 1 exist.
    if (row >= 0) {
        in.selectedText = m_model->text(row, 0);
        in.firstText = m_model->text(0, 0);
        in.lastText = m_model->text(count - 1, 0);
    }
    in.paneOpen = m_paneOpen;
    QTreeWidgetItem *n = trvExplorer->currentItem();
    in.hasSelectedNode = n != nullptr;
    in.nodeCount = int(trvExplorer->nodesInOrder().size());
    in.selectedNodeHasParent = n && n->parent();
    if (m_menus->apply(computeNavButtons(in)))
        HideInfoView();
}

void frmExplorer::MoveListFocus(const QString &direction)
{
    lsvExplorer->setFocus();
    // The row must be read before clearSelection() takes the selection away.
    const int from = selectedRow();
    QItemSelectionModel *sel = lsvExplorer->selectionModel();
    sel->clearSelection();
    // "Back" moves up a row and any other word moves down. In a list of 5 rows, "Back" from row 0
    // gives -1 and a step down from row 4 gives 5; both fall outside the range, so no item is
    // clicked.
    const int to = direction == QLatin1String("Back") ? from - 1 : from + 1;
    if (from >= 0 && to >= 0 && to < m_model->rowCount()) {
        m_listKeyDown = false;
        const QModelIndex item = m_model->index(to, 0);
        selection().selectOnly(to);
        ItemClick(item);
        lsvExplorer->activeView()->scrollTo(item);
    }
    NavButtons();
}

void frmExplorer::upLevel()
{
    QTreeWidgetItem *n = trvExplorer->currentItem();
    // The top node has no parent, so the command does nothing there.
    if (!n || !n->parent())
        return;
    QTreeWidgetItem *parent = n->parent();
    trvExplorer->setCurrentItem(parent);
    // The location box's change handling lists the parent.
    UpDateCombo(parent->text(0));
}

// ---- Information pane

void frmExplorer::FillInfoView(QString tabCaption)
{
    // item.code stays unset when the list has no "Code" column, which lets the pane tell a missing
    // column from an empty code.
    InfoItem item;
    const int row = selectedRow();
    item.selected = row >= 0;
    if (row >= 0) {
        item.text = m_model->text(row, 0);
        const int p = FindColumn(QStringLiteral("Code"));
        if (p >= 0)
            item.code = m_model->text(row, p);
    }
    // The pane may replace tabCaption; as it was passed by value, the change ends with this call.
    const InfoFill fill = m_info->FillInfoView(CurrentKind(), item, tabCaption);
    if (fill == InfoFill::HidePane)
        HideInfoView();
}

void frmExplorer::ShowInfoView()
{
    m_paneOpen = true;
    double x = m_layout.vSplitter.left;
    // The split goes to the middle of the list: with top 600 and height 4000, y is 600 + 2000 =
    // 2600.
    double y = m_layout.list.top + m_layout.list.height / 2;
    SizeControls(x, y);
    const int row = selectedRow();
    // The list has just been resized, so the selected row may have gone out of view.
    if (row >= 0)
        lsvExplorer->activeView()->scrollTo(m_model->index(row, 0));
    action(Command::Info)->setChecked(true);
}

void frmExplorer::HideInfoView()
{
    m_paneOpen = false;
    double x = m_layout.vSplitter.left;
    // The client's full height, converted to twips like the layout's other measures, puts the
    // split at the bottom edge.
    double y = pixelsToTwips(m_client->height());
    SizeControls(x, y);
    action(Command::Info)->setChecked(false);
}

// ---- Help

void frmExplorer::HelpContents()
{
    NormalCursor normal;
    frmHelp::showContents(this, m_session.programDir);
}

void frmExplorer::HelpSearch()
{
    NormalCursor normal;
    frmHelp::showSearch(this, m_session.programDir);
}

} // namespace mercanta
