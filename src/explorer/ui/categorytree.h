#pragma once

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

namespace mercanta {

// The tree of categories: nodes carry a key and two picture keys; renaming
// in place is never offered. Once its image list is attached, each node
// shows its picture, the current node its selected picture.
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
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &text, const QString &picture,
                             const QString &selectedPicture);
    // The image list's keys; a key outside it still gets its picture, or the "Unknown" one.
    void attachPictures(const QStringList &keys);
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
    QIcon nodePicture(const QString &key);
    void currentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    QString m_dropKey;
    QHash<QString, QIcon> m_pictures; // empty until attached
};

} // namespace mercanta
