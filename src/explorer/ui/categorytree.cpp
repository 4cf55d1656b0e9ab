/*
 * Shows the categories as a one-column tree whose nodes hold a key and two picture keys in item
 * data roles, and reports mouse and keyboard use as signals. Nodes are found again by key:
 * nodeByKey walks nodesInOrder, and the drag highlight is stored as a key, not a pointer. Icons
 * come from the m_pictures cache, which attachPictures fills; while it is empty, addNode and
 * currentChanged leave icons alone. The mouse handlers run the base class first, so listeners see
 * the tree already updated.
 */
#include "explorer/ui/categorytree.h"

#include "common/ui/pictures.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace mercanta {

CategoryTree::CategoryTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::PreventContextMenu); // the explorer opens its own on mouse up
    connect(this, &QTreeWidget::currentItemChanged, this, &CategoryTree::currentChanged);
}

QTreeWidgetItem *CategoryTree::addNode(QTreeWidgetItem *parent, const QString &k, const QString &text,
                                       const QString &pictureKey, const QString &selectedPicture)
{
    auto *n = new QTreeWidgetItem;
    n->setText(0, text);
    n->setToolTip(0, text);
    n->setData(0, KeyRole, k);
    n->setData(0, PictureRole, pictureKey);
    n->setData(0, SelectedPictureRole, selectedPicture);
    n->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Before attachPictures has run, the node is added without an icon and gets one in that later
    // pass.
    if (!m_pictures.isEmpty())
        n->setIcon(0, nodePicture(pictureKey));
    if (parent)
        parent->addChild(n);
    else
        addTopLevelItem(n);
    return n;
}

void CategoryTree::attachPictures(const QStringList &keys)
{
    m_pictures.clear();
    for (const QString &k : keys)
        m_pictures.insert(k, picture(k));
    for (QTreeWidgetItem *n : nodesInOrder())
        n->setIcon(0, nodePicture(n->data(0, n->isSelected() ? SelectedPictureRole : PictureRole).toString()));
}

QIcon CategoryTree::nodePicture(const QString &k)
{
    // A key outside the attached list is loaded once and kept, so later nodes with the same key
    // share the cached icon.
    auto it = m_pictures.find(k);
    if (it == m_pictures.end())
        it = m_pictures.insert(k, picture(k));
    return *it;
}

void CategoryTree::currentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_pictures.isEmpty())
        return;
    // The node being left returns to its plain picture and the one entered takes its selected
    // picture. Either may be null, for example previous when the first node becomes current.
    if (previous)
        previous->setIcon(0, nodePicture(previous->data(0, PictureRole).toString()));
    if (current)
        current->setIcon(0, nodePicture(current->data(0, SelectedPictureRole).toString()));
}

QString CategoryTree::key(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QList<QTreeWidgetItem *> CategoryTree::nodesInOrder() const
{
    QList<QTreeWidgetItem *> out;
    QTreeWidgetItemIterator it(const_cast<CategoryTree *>(this));
    for (; *it; ++it)
        out.append(*it);
    return out;
}

QTreeWidgetItem *CategoryTree::nodeByKey(const QString &k) const
{
    for (QTreeWidgetItem *n : nodesInOrder()) {
        if (key(n) == k)
            return n;
    }
    return nullptr;
}

QTreeWidgetItem *CategoryTree::nodeAt(const QPoint &pos) const
{
    // Over the node's picture or text; the expand arrow left of it is not the node.
    QTreeWidgetItem *n = itemAt(pos);
    return n && visualItemRect(n).contains(pos) ? n : nullptr;
}

void CategoryTree::setDropHighlight(QTreeWidgetItem *node)
{
    // The old node is looked up before m_dropKey is overwritten; afterwards its colours could no
    // longer be reset. Empty variants remove them, so the view's defaults apply again.
    QTreeWidgetItem *before = dropHighlight();
    if (before == node)
        return;
    if (before) {
        before->setData(0, Qt::BackgroundRole, QVariant());
        before->setData(0, Qt::ForegroundRole, QVariant());
    }
    // A null node gives an empty key, which dropHighlight reads as no highlight.
    m_dropKey = key(node);
    if (node) {
        node->setData(0, Qt::BackgroundRole, palette().brush(QPalette::Highlight));
        node->setData(0, Qt::ForegroundRole, palette().brush(QPalette::HighlightedText));
    }
}

QTreeWidgetItem *CategoryTree::dropHighlight() const
{
    return m_dropKey.isEmpty() ? nullptr : nodeByKey(m_dropKey);
}

void CategoryTree::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    emit nodePressed(nodeAt(event->position().toPoint()), event->button());
}

void CategoryTree::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    emit nodeReleased(nodeAt(event->position().toPoint()), event->button(), event->globalPosition().toPoint());
}

void CategoryTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    emit treeDoubleClicked();
}

void CategoryTree::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) { // in-place renaming is refused
        event->accept();
        return;
    }
    // Comparing the current item before and after the base class handles the key reports real
    // moves only: Down on the last node emits nothing.
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::keyPressEvent(event);
    if (currentItem() && currentItem() != before)
        emit keyboardSelection(currentItem());
}

} // namespace mercanta
