// Moving items between categories: cut and paste, and what a drag of list
// items and tree nodes (ItemDrag) does in the window.

#include "explorer/ui/frmexplorer.h"

#include "explorer/ui/commandactions.h"

#include "common/session.h"
#include "common/ui/pictures.h"
#include "explorer/categorynodes.h"
#include "explorer/itemcommands.h"
#include "explorer/menustate.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/itemlistview.h"
#include "explorer/ui/nodelisting.h"
#include "common/ui/waitcursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

namespace mercanta {

using namespace ItemCommands;

// ---- Cut and paste

void frmExplorer::cutCommand()
{
    if (!isItemTable(listKind()))
        return;
    if (FindColumn(QStringLiteral("Code")) < 0) {
        // Nothing can be cut without the codes; the earlier cut stays.
        inform(codeColumnForDelete());
        return;
    }
    m_mover.setPending(true);
    CutSelectedItems();
    // Pasting is allowed at once when a category of the cut kind is selected.
    SetMenuState();
}

QStringList frmExplorer::listedCodes(int column) const
{
    QStringList codes;
    codes.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row)
        codes.append(m_model->text(row, column));
    return codes;
}

void frmExplorer::CutSelectedItems()
{
    const int p = FindColumn(QStringLiteral("Code"));
    if (p < 0) {
        m_mover.cut(listKind(), {}, {});
        return;
    }
    const QList<bool> cut = m_mover.cut(listKind(), listedCodes(p), selectedRows());
    for (int row = 0; row < cut.size(); ++row)
        m_model->setGhosted(row, cut.at(row));
}

void frmExplorer::pasteCommand()
{
    QTreeWidgetItem *n = trvExplorer->currentItem();
    if (!n)
        return;
    m_mover.setPending(false);
    PasteCutItems(CategoryTree::key(n));
    action(Command::Paste)->setEnabled(false);
}

void frmExplorer::PasteCutItems(const QString &category)
{
    RefreshGate::Hold hold(m_refresh); // refreshed at the end
    const QList<MoveFailure> failures = m_mover.paste(category);
    RefreshNode(trvExplorer->currentItem());
    if (!failures.isEmpty())
        inform(moveFailures(failures));
}

void frmExplorer::MoveSelectedItems(const QString &category)
{
    WaitCursor wait;
    RefreshGate::Hold hold(m_refresh); // refreshed at the end
    const QString kind = listKind();
    const int p = FindColumn(QStringLiteral("Code"));
    if (p < 0) {
        inform(codeColumnForDelete());
        return;
    }
    if (!ItemMover::takes(category, kind))
        return;
    QStringList codes;
    for (int row : selectedRows())
        codes.append(m_model->text(row, p));
    const QList<MoveFailure> failures = m_mover.move(kind, category, codes);
    RefreshNode(trvExplorer->currentItem());
    if (!failures.isEmpty())
        inform(moveFailures(failures));
}

// ---- Dragging

QTreeWidgetItem *frmExplorer::dropHighlightedNode() const
{
    return trvExplorer->dropHighlight();
}

const DragSource &frmExplorer::dragSource() const
{
    return m_drag->source();
}

bool frmExplorer::dragging() const
{
    return m_vSplitterDrag.active() || m_hSplitterDrag.active() || m_drag->active();
}

QString frmExplorer::dragPictureKey() const
{
    return m_drag->pictureKey();
}

void frmExplorer::dragStarted(const DragSource &source)
{
    // A left press in the tree selected the node under it; during the drag
    // the tree shows the listed node, whose items are the ones dragged.
    if (source.kind == DragSource::Kind::TreeNode) {
        QTreeWidgetItem *shown = node(m_listing->shownKey());
        if (shown && trvExplorer->currentItem() != shown)
            trvExplorer->setCurrentItem(shown);
    }
}

void frmExplorer::showDropMenu(const QPoint &globalPos)
{
    SetMenuState(m_drag->source());
    NormalCursor normal;
    // The chosen entry runs before the drop ends.
    popupMenu()->exec(globalPos);
}

} // namespace mercanta
