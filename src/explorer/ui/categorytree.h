#pragma once

#include <QTreeWidget>

namespace mercanta {

// The tree of categories: nodes carry a key and two picture keys; renaming
// in place is never offered.
class CategoryTree : public QTreeWidget
{
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        PictureRole,         // picture key of the node
        SelectedPictureRole, // picture key while the node is selected
    };

    explicit CategoryTree(QWidget *parent = nullptr);

    static QString key(const QTreeWidgetItem *node);
    QTreeWidgetItem *nodeByKey(const QString &key) const;
    // Every node, a node before its children (the tree's own order).
    QList<QTreeWidgetItem *> nodesInOrder() const;
    QTreeWidgetItem *nodeAt(const QPoint &viewportPos) const;

    // The node a drag is over, shown in the highlight colours; kept by key
    // so that a node removed meanwhile is never referred to.
    void setDropHighlight(QTreeWidgetItem *node);
    QTreeWidgetItem *dropHighlight() const;

signals:
    void nodePressed(QTreeWidgetItem *node, Qt::MouseButton button);
    void nodeReleased(QTreeWidgetItem *node, Qt::MouseButton button, const QPoint &globalPos);
    void treeDoubleClicked();
    // The current node was moved with the keyboard.
    void keyboardSelection(QTreeWidgetItem *node);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_dropKey;
};

} // namespace mercanta
