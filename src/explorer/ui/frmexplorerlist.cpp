// The explorer's item list.

#include "explorer/ui/frmexplorer.h"

#include "explorer/ui/commandactions.h"

#include "common/session.h"
#include "explorer/categorynodes.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/explorermenus.h"
#include "explorer/ui/infopane.h"
#include "explorer/ui/itemlistview.h"
#include "explorer/ui/listselection.h"
#include "explorer/ui/nodelisting.h"
#include "explorer/ui/panelbar.h"
#include "common/ui/waitcursor.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

namespace mercanta {

void frmExplorer::storeColumnOrder()
{
    m_listing->storeColumnOrder();
}

void frmExplorer::ClearItemList()
{
    m_listing->clear();
    FlatListView();
    stbExplorer->setPanelText(QStringLiteral("Info"), QString());
}

void frmExplorer::ListMasterCategory(const QString &letter)
{
    WaitCursor wait;
    // If the tree has no node for the letter, the letter itself serves as the caption, so the
    // listing does not depend on the node being there. ListCategory() does the same with its id.
    const QTreeWidgetItem *n = node(letter);
    m_listing->listMaster(letter, n ? n->text(0) : letter);
    SelectListItem();
}

void frmExplorer::ListCategory(const QString &id)
{
    WaitCursor wait;
    const QTreeWidgetItem *n = node(id);
    m_listing->listCategory(id, n ? n->text(0) : id);
    SelectListItem();
}

void frmExplorer::ListReports()
{
    m_listing->listReports();
    SelectListItem();
}

void frmExplorer::showItemCount()
{
    const int count = m_model->rowCount();
    stbExplorer->setPanelText(QStringLiteral("Info"), count == 1 ? QStringLiteral("1 item")
                                                                 : QString::number(count) + QStringLiteral(" items"));
}

// Each of the three listing methods above ends here, so that count, selection, buttons and menus
// match the new rows.
void frmExplorer::SelectListItem()
{
    showItemCount();
    const int count = m_model->rowCount();
    // With no row there is nothing to click, so the two updates that ItemClick() would make are
    // called directly. Otherwise they would keep the state of the previous listing.
    if (count == 0) {
        NavButtons();
        MenuCheck();
        return;
    }
    // The mark is cleared before the selection moves. If it were still set by a key,
    // listCurrentChanged() could take this change for an arrow key and run ItemClick() a second
    // time.
    m_listKeyDown = false;
    selection().selectOnly(0);
    ItemClick(m_model->index(0, 0));
}

// The header must match exactly, including case. With the columns "Description" and "Code",
// looking for "Code" gives 1. Callers have to test for -1 before they use the result as a column.
int frmExplorer::FindColumn(const QString &headerText) const
{
    const QList<ListColumn> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).text == headerText)
            return i;
    }
    return -1;
}

void frmExplorer::MenuCheck()
{
    // The count goes in first, because SetMenuState() reads deleteAllowed() back from the same
    // object.
    m_menus->setItemCount(m_model->rowCount());
    SetMenuState();
}

void frmExplorer::ListSelectAll()
{
    replaceSelection(&ListSelection::selectAll);
}

void frmExplorer::ListInvertSelection()
{
    replaceSelection(&ListSelection::invert);
}

void frmExplorer::replaceSelection(void (ListSelection::*replace)())
{
    WaitCursor wait;
    // The focus moves to the list even when it is empty, as this comes before the test for rows.
    lsvExplorer->setFocus();
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    ListSelection s = selection();
    (s.*replace)();
    // Properties, Cut and the navigation buttons follow the new selection,
    // which may now be empty.
    NavButtons();
    MenuCheck();
    if (m_paneOpen)
        FillInfoView(m_info->selectedCaption());
}

// Clicks, arrow keys and selections made by code all end here. The index is only checked for
// validity; what is updated follows the selection, so that must be set before the call.
void frmExplorer::ItemClick(const QModelIndex &item)
{
    if (!item.isValid())
        return;
    WaitCursor wait;
    NavButtons();
    MenuCheck();
    if (m_paneOpen)
        FillInfoView(m_info->selectedCaption());
}

void frmExplorer::listCurrentChanged(const QModelIndex &current)
{
    // The arrow keys move the selection as a click does; the mouse's own
    // clicks arrive through itemClicked.
    if (!m_listKeyDown)
        return;
    // The mark is used up at once, so one key press leads to at most one ItemClick().
    m_listKeyDown = false;
    if (current.isValid())
        ItemClick(current);
}

void frmExplorer::listRightButtonReleased(const QModelIndex &, const QPoint &globalPos)
{
    // The state is worked out just before the menu opens, so it fits the present selection.
    // popup() returns immediately, and the chosen command arrives later.
    SetMenuState();
    popupMenu()->popup(globalPos);
}

ListSelection frmExplorer::selection() const
{
    // The wrapper is built anew for each call, so it works on the selection model the list has at
    // that moment.
    return ListSelection(lsvExplorer->selectionModel(), m_model);
}

int frmExplorer::selectedRow() const
{
    return selection().selectedRow();
}

QList<int> frmExplorer::selectedRows() const
{
    return selection().selectedRows();
}

} // namespace mercanta

namespace mercanta {

void frmExplorer::copySelectedItems()
{
    // Without a selection the clipboard keeps what it had, rather than being overwritten with
    // empty text.
    if (selectedRows().isEmpty())
        return;
    WaitCursor wait;
    QGuiApplication::clipboard()->setText(selection().copyText(lsvExplorer->detailsView()->header()));
}

} // namespace mercanta

namespace mercanta {

void frmExplorer::dataStored(const DataChanges &changes)
{
    // Anything but Now ends here. A change that arrives during a hold is left for the holder to
    // collect with takePending().
    if (m_refresh.offer(changes, m_listing->shownKey()) != RefreshGate::Offer::Now)
        return;
    const RefreshGate::Rows rows = RefreshGate::rowsToRead(changes, m_listing->shownKey());
    // Nobody asked for this refresh: the user's place in the list is kept
    // when the selected item is still listed.
    const int before = selectedRow();
    // The item is remembered by key because its row number may change when the rows are read
    // again.
    const std::optional<qint64> selected = m_model->key(before);
    const int countBefore = m_model->rowCount();
    // Reading just the changed rows is tried first. If a full listing is called for, or
    // rereadRows() reports false, the code below reloads the whole node.
    if (!rows.relist && m_listing->rereadRows(rows.keys)) {
        if (m_model->rowCount() != countBefore)
            showItemCount();
        if (selectedRow() < 0) {
            // The selected row went: the list starts over at its top, as a
            // new listing would.
            if (m_model->rowCount() > 0) {
                selection().selectOnly(0);
                ItemClick(m_model->index(0, 0));
            } else {
                NavButtons();
                MenuCheck();
            }
        } else if (selected && rows.keys.contains(*selected) && m_paneOpen) {
            FillInfoView(m_info->selectedCaption());
        }
        return;
    }
    reloadShownNode();
    if (!selected)
        return;
    const int row = m_model->rowOfKey(*selected);
    // If the item is gone, or the reload already selected it, that selection stands. If the item
    // was in row 7 and is now in row 9, row 9 is selected, scrolled into view and treated as
    // clicked.
    if (row < 0 || row == selectedRow())
        return;
    const QModelIndex item = m_model->index(row, 0);
    selection().selectOnly(row);
    lsvExplorer->activeView()->scrollTo(item);
    ItemClick(item);
}

} // namespace mercanta
