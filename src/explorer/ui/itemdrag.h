#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

class QAbstractItemView;
class QEvent;
class QLabel;
class QModelIndex;
class QTreeWidgetItem;
class QWidget;

namespace mercanta {

class CategoryTree;
class ExplorerListModel;
class ItemListView;

// Where a drag began: a list item or a tree node (never the root), with the
// picture and text it is dragged as.
struct DragSource {
    enum class Kind { None, ListItem, TreeNode };
    Kind kind = Kind::None;
    int row = -1;    // ListItem
    QString nodeKey; // TreeNode
    QString text;
    QIcon icon;
    bool isNone() const { return kind == Kind::None; }
};

// Dragging list items and tree nodes onto the tree and the list.
//
// The drag runs inside the window: the view that had the press keeps the
// mouse, and each move is mapped to the control under it. The source's
// picture follows the mouse over the client area; the node or item under
// it is highlighted as the drop place. A drop on another node or item, or
// on the list's empty space, asks for the drop menu.
class ItemDrag : public QObject
{
    Q_OBJECT
public:
    // Watches the mouse on the tree's and the list's views. The picture
    // moves over client; sideBar takes no drop.
    ItemDrag(CategoryTree *tree, ItemListView *list, ExplorerListModel *model, QWidget *client, QWidget *sideBar);

    // From a press on an item or node to the next release or drop.
    const DragSource &source() const { return m_source; }
    // A drag is in progress (the mouse has moved far enough from the press).
    bool active() const { return m_active; }
    // "NoDrop" while the drag is over no place to drop, else empty.
    QString pictureKey() const { return m_pictureKey; }
    // Ends the drag in progress without a drop (Escape).
    void cancel();

signals:
    void started(const mercanta::DragSource &source);
    void overSideBar();
    // A drop that offers the drop menu, while the drop place is still highlighted.
    void dropMenuRequested(const QPoint &globalPos);
    void ended();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin();
    void moveTo(const QPoint &globalPos);
    void dropAt(const QPoint &globalPos);
    void end();
    void overTree(QTreeWidgetItem *node);
    void overList(QAbstractItemView *view, const QModelIndex &index);
    void showPicture(bool noDrop, const QPoint &globalPos);

    CategoryTree *m_tree;
    ItemListView *m_list;
    ExplorerListModel *m_model;
    QWidget *m_client;
    QWidget *m_sideBar;
    QLabel *m_picture = nullptr;

    DragSource m_source;
    bool m_active = false;
    QPoint m_pressGlobal;
    QWidget *m_viewport = nullptr; // the viewport that had the press
    QString m_pictureKey;
};

} // namespace mercanta
