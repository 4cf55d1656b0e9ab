// The explorer's item list.

#include "explorer/ui/frmexplorer.h"

#include "explorer/ui/commandactions.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/storedcolumns.h"
#include "explorer/categorynodes.h"
#include "explorer/clipboardtext.h"
#include "explorer/itemlisting.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/explorermenus.h"
#include "explorer/ui/infopane.h"
#include "explorer/ui/itemlistview.h"
#include "explorer/ui/panelbar.h"
#include "common/ui/waitcursor.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <algorithm>

namespace mercanta {

void frmExplorer::storeColumnOrder()
{
    if (m_shownKey.isEmpty())
        return;
    // A category's column specification is stored only when the user moved its
    // columns: otherwise one written meanwhile (by the options dialog)
    // would be overwritten with the old order.
    if (!CategoryNodes::isCategoryKey(m_shownKey)) {
        settings::Columns.write(m_shownKey, QString());
        return;
    }
    const QString keys = lsvExplorer->columnKeysInViewOrder().join(QString());
    if ((lsvExplorer->columnsReordered() || lsvExplorer->columnsResized()) && !keys.isEmpty()) {
        StoredColumns stored;
        stored.letters = keys;
        const QHash<QString, int> widths = lsvExplorer->userColumnWidths();
        for (auto it = widths.begin(); it != widths.end(); ++it) {
            if (it.key().size() == 1)
                stored.widths.insert(it.key().front(), it.value());
        }
        settings::Columns.write(m_shownKey, stored.text());
        lsvExplorer->columnOrderStored(); // a later change elsewhere is not overwritten
    }
}

void frmExplorer::ClearItemList()
{
    storeColumnOrder();
    m_model->clear();
    FlatListView();
    stbExplorer->setPanelText(QStringLiteral("Info"), QString());
}

void frmExplorer::loadListing(const QString &what, ItemListing &&listing)
{
    if (!listing.ok()) {
        m_model->clear();
        QMessageBox::warning(this, QString::fromLatin1(ProgramInfo::title),
                             QStringLiteral("The items of \"%1\" could not be listed.\n\n%2").arg(what, listing.error));
        return;
    }
    m_model->setContents(std::move(listing.contents));
}

void frmExplorer::ListMasterCategory(const QString &letter)
{
    WaitCursor wait;
    const QTreeWidgetItem *n = node(letter);
    loadListing(n ? n->text(0) : letter, ItemListings::master(m_session.db(), letter));
    SelectListItem();
}

void frmExplorer::ListCategory(const QString &id)
{
    WaitCursor wait;
    const QTreeWidgetItem *n = node(id);
    ItemListing listing = ItemListings::category(m_session.db(), id, settings::Columns.read(id));
    // From now on the category keeps the columns it was listed with, also
    // when its database default changes.
    if (listing.ok())
        settings::Columns.write(id, listing.columnSpec);
    loadListing(n ? n->text(0) : id, std::move(listing));
    SelectListItem();
}

void frmExplorer::ListReports()
{
    m_model->setContents(ItemListings::reports().contents);
    SelectListItem();
}

void frmExplorer::SelectListItem()
{
    const int count = m_model->rowCount();
    stbExplorer->setPanelText(QStringLiteral("Info"), count == 1 ? QStringLiteral("1 item")
                                                                 : QString::number(count) + QStringLiteral(" items"));
    if (count == 0) {
        NavButtons();
        MenuCheck();
        return;
    }
    m_listKeyDown = false;
    const QModelIndex first = m_model->index(0, 0);
    lsvExplorer->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect
                                                              | QItemSelectionModel::Rows);
    ItemClick(first);
}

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
    m_menus->setItemCount(m_model->rowCount());
    SetMenuState();
}

void frmExplorer::ListSelectAll()
{
    WaitCursor wait;
    lsvExplorer->setFocus();
    const int rows = m_model->rowCount();
    if (rows == 0 || m_model->columnCount() == 0)
        return;
    lsvExplorer->selectionModel()->select(
        QItemSelection(m_model->index(0, 0), m_model->index(rows - 1, m_model->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selectionReplaced();
}

void frmExplorer::ListInvertSelection()
{
    WaitCursor wait;
    lsvExplorer->setFocus();
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows == 0 || columns == 0)
        return;
    // Whole ranges rather than one selection per row: lists are long.
    QList<std::pair<int, int>> selected;
    for (const QItemSelectionRange &r : lsvExplorer->selectionModel()->selection())
        selected.append({r.top(), r.bottom()});
    std::sort(selected.begin(), selected.end());
    QItemSelection inverted;
    int next = 0;
    for (const auto &[top, bottom] : selected) {
        if (top > next)
            inverted.select(m_model->index(next, 0), m_model->index(top - 1, columns - 1));
        next = std::max(next, bottom + 1);
    }
    if (next < rows)
        inverted.select(m_model->index(next, 0), m_model->index(rows - 1, columns - 1));
    lsvExplorer->selectionModel()->select(inverted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selectionReplaced();
}

void frmExplorer::selectionReplaced()
{
    // Properties, Cut and the navigation buttons follow the new selection,
    // which may now be empty.
    NavButtons();
    MenuCheck();
    if (m_paneOpen)
        FillInfoView(m_info->selectedCaption());
}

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
    m_listKeyDown = false;
    if (current.isValid())
        ItemClick(current);
}

void frmExplorer::listRightButtonReleased(const QModelIndex &, const QPoint &globalPos)
{
    SetMenuState();
    popupMenu()->popup(globalPos);
}

int frmExplorer::selectedRow() const
{
    const QItemSelectionModel *sel = lsvExplorer->selectionModel();
    if (!sel)
        return -1;
    const QModelIndex current = sel->currentIndex();
    if (current.isValid() && sel->isRowSelected(current.row(), {}))
        return current.row();
    int first = -1;
    for (const QItemSelectionRange &r : sel->selection()) {
        if (first < 0 || r.top() < first)
            first = r.top();
    }
    return first;
}

QList<int> frmExplorer::selectedRows() const
{
    QList<int> rows;
    const QItemSelectionModel *sel = lsvExplorer->selectionModel();
    if (!sel)
        return rows;
    for (const QItemSelectionRange &r : sel->selection()) {
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace mercanta

namespace mercanta {

void frmExplorer::copySelectedItems()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    WaitCursor wait;
    // The columns as the details view shows them, left to right.
    const QHeaderView *header = lsvExplorer->detailsView()->header();
    QList<int> columns;
    QStringList headers;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= m_model->columnCount() || header->isSectionHidden(logical))
            continue;
        columns.append(logical);
        headers.append(m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (int r : rows) {
        QStringList fields;
        for (int c : columns)
            fields.append(m_model->text(r, c));
        lines.append(fields);
    }
    QGuiApplication::clipboard()->setText(tabSeparatedText(headers, lines));
}

} // namespace mercanta

namespace mercanta {

void frmExplorer::dataStored(const DataChanges &changes)
{
    if (m_refresh.offer(changes, m_shownKey) != RefreshGate::Offer::Now)
        return;
    // Nobody asked for this refresh: the user's place in the list is kept
    // when the selected item is still listed.
    const int p = FindColumn(QStringLiteral("Code"));
    const int before = selectedRow();
    const QString code = p >= 0 && before >= 0 ? m_model->text(before, p) : QString();
    reloadShownNode();
    if (code.isEmpty())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->text(row, p) != code)
            continue;
        if (row != selectedRow()) {
            const QModelIndex item = m_model->index(row, 0);
            lsvExplorer->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect
                                                                     | QItemSelectionModel::Rows);
            lsvExplorer->activeView()->scrollTo(item);
            ItemClick(item);
        }
        break;
    }
}

} // namespace mercanta
