// Moving items between categories: cut and paste, and dragging list items
// and tree nodes onto the tree and the list.
//
// The drag runs inside the window: the view that had the press keeps the
// mouse, and each move is mapped to the control under it. The source's
// picture follows the mouse.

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

bool frmExplorer::dragMouseEvent(QObject *watched, QEvent *event)
{
    auto *vp = qobject_cast<QWidget *>(watched);
    QAbstractItemView *listView = nullptr;
    if (vp == lsvExplorer->iconView()->viewport())
        listView = lsvExplorer->iconView();
    else if (vp == lsvExplorer->detailsView()->viewport())
        listView = lsvExplorer->detailsView();
    const bool tree = vp == trvExplorer->viewport();
    if (!tree && !listView)
        return false;
    const auto *me = static_cast<QMouseEvent *>(event);
    const QPoint global = me->globalPosition().toPoint();
    const QPoint pos = me->position().toPoint();
    const bool itemDrag = m_dragging && !m_dragSource.isNone();

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (itemDrag)
            return true; // another button during a drag
        m_dragSource = DragSource();
        m_dragViewport = vp;
        m_pressGlobal = global;
        if (listView) {
            const QModelIndex index = listView->indexAt(pos);
            if (index.isValid()) {
                m_dragSource.kind = DragSource::Kind::ListItem;
                m_dragSource.row = index.row();
                m_dragSource.text = m_model->text(index.row(), 0);
                m_dragSource.icon = m_model->index(index.row(), 0).data(Qt::DecorationRole).value<QIcon>();
            }
        } else if (QTreeWidgetItem *n = trvExplorer->nodeAt(pos)) {
            if (CategoryTree::key(n) != CategoryNodes::RootKey) {
                m_dragSource.kind = DragSource::Kind::TreeNode;
                m_dragSource.nodeKey = CategoryTree::key(n);
                m_dragSource.text = n->text(0);
                m_dragSource.icon = n->icon(0);
            }
        }
        return false;
    case QEvent::MouseMove:
        if (vp != m_dragViewport)
            return false;
        if (itemDrag) {
            dragMoveTo(global);
            return true;
        }
        if (!m_dragSource.isNone() && (me->buttons() & (Qt::LeftButton | Qt::RightButton))
            && (global - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
            beginDrag();
            dragMoveTo(global);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (itemDrag && vp == m_dragViewport) {
            dropAt(global);
            return true;
        }
        // Every release ends what a press began.
        m_dragSource = DragSource();
        return false;
    default: return false;
    }
}

void frmExplorer::beginDrag()
{
    m_dragging = true;
    // A left press in the tree selected the node under it; during the drag
    // the tree shows the listed node, whose items are the ones dragged.
    if (m_dragSource.kind == DragSource::Kind::TreeNode) {
        QTreeWidgetItem *shown = node(m_shownKey);
        if (shown && trvExplorer->currentItem() != shown)
            trvExplorer->setCurrentItem(shown);
    }
    if (!m_dragPicture) {
        m_dragPicture = new QLabel(m_client);
        m_dragPicture->setObjectName(QStringLiteral("lblDragPicture"));
        m_dragPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_dragPicture->clear();
    m_dragPictureKey.clear();
    showDragPicture(false, m_pressGlobal);
}

void frmExplorer::showDragPicture(bool noDrop, const QPoint &globalPos)
{
    const QString key = noDrop ? QStringLiteral("NoDrop") : QString();
    if (key != m_dragPictureKey || m_dragPicture->pixmap().isNull()) {
        m_dragPictureKey = key;
        if (noDrop) {
            m_dragPicture->setPixmap(picture(QStringLiteral("NoDrop")).pixmap(QSize(32, 32)));
        } else {
            // The source's picture and text, as the list or tree shows them.
            const QFontMetrics fm(font());
            const QSize iconSize(16, 16);
            const int textWidth = qMin(fm.horizontalAdvance(m_dragSource.text), 300);
            QPixmap image(iconSize.width() + 4 + textWidth + 2, qMax(iconSize.height(), fm.height()) + 2);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setOpacity(0.7);
            m_dragSource.icon.paint(&painter, QRect(QPoint(1, 1), iconSize));
            painter.setFont(font());
            painter.drawText(QRect(iconSize.width() + 4, 0, textWidth, image.height()), Qt::AlignVCenter,
                             fm.elidedText(m_dragSource.text, Qt::ElideRight, textWidth));
            painter.end();
            m_dragPicture->setPixmap(image);
        }
        m_dragPicture->adjustSize();
        if (m_dragViewport) {
            if (noDrop)
                m_dragViewport->setCursor(Qt::ForbiddenCursor);
            else
                m_dragViewport->unsetCursor();
        }
    }
    m_dragPicture->move(m_client->mapFromGlobal(globalPos) + QPoint(8, 8));
    m_dragPicture->show();
    m_dragPicture->raise();
}

namespace {

bool within(const QWidget *w, const QWidget *area)
{
    return w && area && (w == area || area->isAncestorOf(w));
}

// Whether a node can be seen with the tree's present expansion.
bool shownInTree(const QTreeWidgetItem *n)
{
    for (const QTreeWidgetItem *p = n ? n->parent() : nullptr; p; p = p->parent()) {
        if (!p->isExpanded())
            return false;
    }
    return n != nullptr;
}

QTreeWidgetItem *nextSibling(QTreeWidgetItem *n)
{
    QTreeWidgetItem *p = n->parent();
    if (!p)
        return nullptr;
    return p->child(p->indexOfChild(n) + 1);
}

QTreeWidgetItem *previousSibling(QTreeWidgetItem *n)
{
    QTreeWidgetItem *p = n->parent();
    if (!p)
        return nullptr;
    const int i = p->indexOfChild(n);
    return i > 0 ? p->child(i - 1) : nullptr;
}

} // namespace

void frmExplorer::dragMoveTo(const QPoint &globalPos)
{
    QWidget *under = m_client->childAt(m_client->mapFromGlobal(globalPos));
    const bool overSideBar = within(under, picSideBar);
    const bool overTree = !overSideBar && within(under, trvExplorer);
    const bool overList = !overSideBar && within(under, lsvExplorer);
    if (!overTree)
        trvExplorer->setDropHighlight(nullptr);
    if (!overList)
        m_model->setDropHighlight(-1);

    bool noDrop = false;
    if (overTree) {
        QTreeWidgetItem *n = trvExplorer->nodeAt(trvExplorer->viewport()->mapFromGlobal(globalPos));
        if (n) {
            dragOverTree(n);
        } else {
            trvExplorer->setDropHighlight(nullptr);
            noDrop = true;
        }
    } else if (overList) {
        QAbstractItemView *view = lsvExplorer->activeView();
        dragOverList(view, view->indexAt(view->viewport()->mapFromGlobal(globalPos)));
    } else if (overSideBar) {
        sideBarMouseOver(); // slides out, or stays out
    } else {
        noDrop = true; // toolbar, header strip, status bar: nothing takes a drop there
    }
    showDragPicture(noDrop, globalPos);
}

void frmExplorer::dragOverTree(QTreeWidgetItem *n)
{
    n->setExpanded(true);
    // The neighbours come into view, so the tree scrolls near its edges.
    QTreeWidgetItem *next = n->childCount() > 0 ? n->child(0) : nextSibling(n);
    if (!next && n->parent())
        next = nextSibling(n->parent());
    QTreeWidgetItem *previous = previousSibling(n);
    if (previous && previous->childCount() > 0 && shownInTree(previous->child(previous->childCount() - 1)))
        previous = previous->child(previous->childCount() - 1);
    if (!previous)
        previous = n->parent();
    for (QTreeWidgetItem *neighbour : {next, previous}) {
        if (shownInTree(neighbour))
            trvExplorer->scrollToItem(neighbour, QAbstractItemView::EnsureVisible);
    }
    trvExplorer->setDropHighlight(n);
}

void frmExplorer::dragOverList(QAbstractItemView *view, const QModelIndex &index)
{
    if (!index.isValid()) {
        m_model->setDropHighlight(-1);
        return;
    }
    const int row = index.row();
    if (lsvExplorer->viewMode() == ItemListView::Details && row > 0 && row < m_model->rowCount() - 1) {
        view->scrollTo(m_model->index(row + 1, 0), QAbstractItemView::EnsureVisible);
        view->scrollTo(m_model->index(row - 1, 0), QAbstractItemView::EnsureVisible);
    }
    m_model->setDropHighlight(row);
}

void frmExplorer::showDropMenu(const QPoint &globalPos)
{
    SetMenuState(m_dragSource);
    NormalCursor normal;
    // The chosen entry runs before the drop ends.
    popupMenu()->exec(globalPos);
}

void frmExplorer::dropAt(const QPoint &globalPos)
{
    QWidget *under = m_client->childAt(m_client->mapFromGlobal(globalPos));
    const bool overSideBar = within(under, picSideBar);
    const bool overTree = !overSideBar && within(under, trvExplorer);
    const bool overList = !overSideBar && within(under, lsvExplorer);
    if (m_dragPicture)
        m_dragPicture->hide();
    if (overTree) {
        QTreeWidgetItem *target = trvExplorer->dropHighlight();
        if (target && target->text(0) != m_dragSource.text)
            showDropMenu(globalPos);
        trvExplorer->setDropHighlight(nullptr);
    } else if (overList) {
        const int row = m_model->dropHighlight();
        if (row >= 0) {
            if (m_model->text(row, 0) != m_dragSource.text)
                showDropMenu(globalPos);
            m_model->setDropHighlight(-1);
        } else {
            showDropMenu(globalPos); // on empty space
        }
    }
    // Dropping on the side bar or anywhere else does nothing.
    endDrag();
}

void frmExplorer::endDrag()
{
    if (m_dragPicture)
        m_dragPicture->hide();
    if (m_dragViewport)
        m_dragViewport->unsetCursor();
    m_dragPictureKey.clear();
    trvExplorer->setDropHighlight(nullptr);
    m_model->setDropHighlight(-1);
    m_dragSource = DragSource();
    m_dragging = false;
    // The menus leave their drop state.
    SetMenuState();
}

} // namespace mercanta
