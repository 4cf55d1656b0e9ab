/*
 * Drags list items and tree nodes inside the window by filtering the mouse events of the views'
 * viewports, without Qt's own drag and drop. A press notes the source, a long enough move calls
 * begin(), further moves go through moveTo(), and the release goes to dropAt(), which finishes in
 * end(). The target is kept as the drop highlight of the tree or the list model: moveTo() sets it
 * and dropAt() reads it back. No item is moved here; dropMenuRequested leaves that to the
 * receiver, while m_source still describes what is dragged.
 */
#include "explorer/ui/itemdrag.h"

#include "common/ui/pictures.h"
#include "explorer/categorynodes.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/itemlistview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

namespace mercanta {

namespace {

// Accepts null for either widget, as childAt() returns null where no child lies under the mouse.
bool within(const QWidget *w, const QWidget *area)
{
    return w && area && (w == area || area->isAncestorOf(w));
}

// Whether a node can be seen with the tree's present expansion.
bool shownInTree(const QTreeWidgetItem *n)
{
    // Only the ancestors count: a collapsed node can itself be seen, its children cannot. A null
    // node counts as not shown.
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
    // For the last child the index is one past the end, and child() returns null for it.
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

ItemDrag::ItemDrag(CategoryTree *tree, ItemListView *list, ExplorerListModel *model, QWidget *client,
                   QWidget *sideBar)
    : QObject(client), m_tree(tree), m_list(list), m_model(model), m_client(client), m_sideBar(sideBar)
{
    // After the views' own filters, so this one sees the mouse first.
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_list->iconView()),
                                 static_cast<QAbstractItemView *>(m_list->detailsView()),
                                 static_cast<QAbstractItemView *>(m_tree)})
        v->viewport()->installEventFilter(this);
}

bool ItemDrag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: break;
    default: return false;
    }
    auto *vp = qobject_cast<QWidget *>(watched);
    QAbstractItemView *listView = nullptr;
    if (vp == m_list->iconView()->viewport())
        listView = m_list->iconView();
    else if (vp == m_list->detailsView()->viewport())
        listView = m_list->detailsView();
    const bool tree = vp == m_tree->viewport();
    if (!tree && !listView)
        return false;
    const auto *me = static_cast<QMouseEvent *>(event);
    const QPoint global = me->globalPosition().toPoint();
    const QPoint pos = me->position().toPoint();
    // A noted source alone is not yet a drag; until begin() sets m_active the views get their
    // events as usual.
    const bool itemDrag = m_active && !m_source.isNone();

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Swallowed, so that the source and start point of the running drag are not replaced.
        if (itemDrag)
            return true; // another button during a drag
        // Reset first, so a press on empty space leaves no source and the moves after it start
        // nothing.
        m_source = DragSource();
        m_viewport = vp;
        m_pressGlobal = global;
        if (listView) {
            const QModelIndex index = listView->indexAt(pos);
            if (index.isValid()) {
                m_source.kind = DragSource::Kind::ListItem;
                m_source.row = index.row();
                m_source.text = m_model->text(index.row(), 0);
                m_source.icon = m_model->index(index.row(), 0).data(Qt::DecorationRole).value<QIcon>();
            }
        } else if (QTreeWidgetItem *n = m_tree->nodeAt(pos)) {
            // The root node cannot be dragged; the source stays empty.
            if (CategoryTree::key(n) != CategoryNodes::RootKey) {
                m_source.kind = DragSource::Kind::TreeNode;
                m_source.nodeKey = CategoryTree::key(n);
                m_source.text = n->text(0);
                m_source.icon = n->icon(0);
            }
        }
        // The press goes on to the view, which still does its own selecting.
        return false;
    case QEvent::MouseMove:
        // While a button is down Qt sends the moves to the widget that was pressed, even when the
        // mouse is over another one. Hence the global positions.
        if (vp != m_viewport)
            return false;
        if (itemDrag) {
            moveTo(global);
            return true;
        }
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 across
        // and 4 down begins the drag, 6 and 3 does not.
        if (!m_source.isNone() && (me->buttons() & (Qt::LeftButton | Qt::RightButton))
            && (global - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
            begin();
            moveTo(global);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (itemDrag && vp == m_viewport) {
            dropAt(global);
            return true;
        }
        // Every release ends what a press began.
        m_source = DragSource();
        return false;
    default: return false;
    }
}

// m_active is set before started is emitted, so its receivers already run within the drag. The
// label is made at the first drag and reused for later ones.
void ItemDrag::begin()
{
    m_active = true;
    emit started(m_source);
    if (!m_picture) {
        m_picture = new QLabel(m_client);
        m_picture->setObjectName(QStringLiteral("lblDragPicture"));
        // childAt() passes over widgets with this attribute, so the picture never hides the target
        // from moveTo() and dropAt().
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // An empty pixmap forces showPicture() to draw afresh; the key alone would not, as the normal
    // picture's key is empty too.
    m_picture->clear();
    m_pictureKey.clear();
    showPicture(false, m_pressGlobal);
}

void ItemDrag::showPicture(bool noDrop, const QPoint &globalPos)
{
    const QString key = noDrop ? QStringLiteral("NoDrop") : QString();
    // Drawing and cursor change only when the state does; the other moves just shift the label.
    if (key != m_pictureKey || m_picture->pixmap().isNull()) {
        m_pictureKey = key;
        if (noDrop) {
            m_picture->setPixmap(picture(QStringLiteral("NoDrop")).pixmap(QSize(32, 32)));
        } else {
            // The source's picture and text, as the list or tree shows them.
            const QFont font = m_client->font();
            const QFontMetrics fm(font);
            const QSize iconSize(16, 16);
            const int textWidth = qMin(fm.horizontalAdvance(m_source.text), 300);
            // Icon, gap, text and margin: a text 120 wide in a font 14 high gives 16 + 4 + 120 + 2
            // = 142 by 16 + 2 = 18. Texts wider than 300 are cut with an ellipsis.
            QPixmap image(iconSize.width() + 4 + textWidth + 2, qMax(iconSize.height(), fm.height()) + 2);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setOpacity(0.7);
            m_source.icon.paint(&painter, QRect(QPoint(1, 1), iconSize));
            painter.setFont(font);
            painter.drawText(QRect(iconSize.width() + 4, 0, textWidth, image.height()), Qt::AlignVCenter,
                             fm.elidedText(m_source.text, Qt::ElideRight, textWidth));
            painter.end();
            m_picture->setPixmap(image);
        }
        m_picture->adjustSize();
        // The cursor is set on the viewport where the press happened, since that one holds the
        // mouse during the drag.
        if (m_viewport) {
            if (noDrop)
                m_viewport->setCursor(Qt::ForbiddenCursor);
            else
                m_viewport->unsetCursor();
        }
    }
    m_picture->move(m_client->mapFromGlobal(globalPos) + QPoint(8, 8));
    m_picture->show();
    m_picture->raise();
}

// Finds the area under the mouse and updates highlight, scrolling and picture for it. The side bar
// is tested first, so at most one of the three flags is true.
void ItemDrag::moveTo(const QPoint &globalPos)
{
    QWidget *under = m_client->childAt(m_client->mapFromGlobal(globalPos));
    const bool overSideBar = within(under, m_sideBar);
    const bool overTheTree = !overSideBar && within(under, m_tree);
    const bool overTheList = !overSideBar && within(under, m_list);
    // An area the mouse has left loses its highlight.
    if (!overTheTree)
        m_tree->setDropHighlight(nullptr);
    if (!overTheList)
        m_model->setDropHighlight(-1);

    bool noDrop = false;
    if (overTheTree) {
        QTreeWidgetItem *n = m_tree->nodeAt(m_tree->viewport()->mapFromGlobal(globalPos));
        if (n) {
            overTree(n);
        } else {
            // Empty space in the tree refuses a drop, whereas overList() accepts empty space in
            // the list.
            m_tree->setDropHighlight(nullptr);
            noDrop = true;
        }
    } else if (overTheList) {
        QAbstractItemView *view = m_list->activeView();
        overList(view, view->indexAt(view->viewport()->mapFromGlobal(globalPos)));
    } else if (overSideBar) {
        // The local flag has the same name as the signal and hides it, so this-> is needed.
        emit this->overSideBar(); // slides out, or stays out
    } else {
        noDrop = true; // toolbar, header strip, status bar: nothing takes a drop there
    }
    showPicture(noDrop, globalPos);
}

void ItemDrag::overTree(QTreeWidgetItem *n)
{
    n->setExpanded(true);
    // The neighbours come into view, so the tree scrolls near its edges.
    QTreeWidgetItem *next = n->childCount() > 0 ? n->child(0) : nextSibling(n);
    // After the last child of a branch, the next visible line is usually the parent's next
    // sibling.
    if (!next && n->parent())
        next = nextSibling(n->parent());
    QTreeWidgetItem *previous = previousSibling(n);
    // If the previous sibling is open, the line above n is that sibling's last child rather than
    // the sibling itself.
    if (previous && previous->childCount() > 0 && shownInTree(previous->child(previous->childCount() - 1)))
        previous = previous->child(previous->childCount() - 1);
    // A first child has its parent above it.
    if (!previous)
        previous = n->parent();
    for (QTreeWidgetItem *neighbour : {next, previous}) {
        // Missing neighbours are null and drop out here too.
        if (shownInTree(neighbour))
            m_tree->scrollToItem(neighbour, QAbstractItemView::EnsureVisible);
    }
    m_tree->setDropHighlight(n);
}

void ItemDrag::overList(QAbstractItemView *view, const QModelIndex &index)
{
    if (!index.isValid()) {
        m_model->setDropHighlight(-1);
        return;
    }
    const int row = index.row();
    // Both neighbours must exist: of 5 rows, only rows 1 to 3 scroll the view.
    if (m_list->viewMode() == ItemListView::Details && row > 0 && row < m_model->rowCount() - 1) {
        view->scrollTo(m_model->index(row + 1, 0), QAbstractItemView::EnsureVisible);
        view->scrollTo(m_model->index(row - 1, 0), QAbstractItemView::EnsureVisible);
    }
    m_model->setDropHighlight(row);
}

void ItemDrag::dropAt(const QPoint &globalPos)
{
    QWidget *under = m_client->childAt(m_client->mapFromGlobal(globalPos));
    const bool overSideBar = within(under, m_sideBar);
    const bool overTheTree = !overSideBar && within(under, m_tree);
    const bool overTheList = !overSideBar && within(under, m_list);
    // Hidden before any signal, so the picture does not stand in front of the menu.
    if (m_picture)
        m_picture->hide();
    if (overTheTree) {
        QTreeWidgetItem *target = m_tree->dropHighlight();
        // Source and target are compared by text, which rules out dropping a node on itself; a
        // different node with the same text opens no menu either. The highlight is cleared only
        // after the signal, so receivers can still read the target.
        if (target && target->text(0) != m_source.text)
            emit dropMenuRequested(globalPos);
        m_tree->setDropHighlight(nullptr);
    } else if (overTheList) {
        // A row of -1 means the mouse was over the list but not over an item.
        const int row = m_model->dropHighlight();
        if (row >= 0) {
            if (m_model->text(row, 0) != m_source.text)
                emit dropMenuRequested(globalPos);
            m_model->setDropHighlight(-1);
        } else {
            emit dropMenuRequested(globalPos); // on empty space
        }
    }
    // Dropping on the side bar or anywhere else does nothing.
    end();
}

// Without a running drag nothing happens, and ended is not emitted.
void ItemDrag::cancel()
{
    if (!m_source.isNone() && m_active)
        end();
}

// The common finish of dropAt() and cancel(). ended comes last, when source, highlights and cursor
// are already reset, so its receivers find no drag left.
void ItemDrag::end()
{
    if (m_picture)
        m_picture->hide();
    if (m_viewport)
        m_viewport->unsetCursor();
    m_pictureKey.clear();
    m_tree->setDropHighlight(nullptr);
    m_model->setDropHighlight(-1);
    m_source = DragSource();
    m_active = false;
    emit ended();
}

} // namespace mercanta
