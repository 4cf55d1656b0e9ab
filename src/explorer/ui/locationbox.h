#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QTreeWidgetItem;

namespace mercanta {

class CategoryTree;

// The toolbar's location box: every node of the tree by its text, indented
// three blanks a level. It follows the node the explorer shows; an entry
// chosen in it (or gone to) asks for its node to be shown.
class LocationBox : public QObject
{
    Q_OBJECT
public:
    LocationBox(QComboBox *box, CategoryTree *tree);

    // The entries afresh from the tree.
    void fill();
    // The entries of a node's descendants, one level deeper than indent.
    void addChildren(QTreeWidgetItem *node, const QString &indent);
    // Shows the entry of that text, without asking for its node: the
    // explorer shows it already. Nothing while the box's own choice is shown.
    void follow(const QString &nodeText);
    // Shows the entry of that text and asks for its node, as choosing it
    // does; nothing while the box's own choice is shown.
    void go(const QString &nodeText);
    // F4: the entries' list opens, or closes.
    void toggleList();

    // An entry's node text, without the indentation.
    static QString nodeText(const QString &entry);

signals:
    // The first node in tree order with the chosen entry's text, brought into view.
    void nodeChosen(QTreeWidgetItem *node);

private:
    int entryOf(const QString &nodeText) const;
    void chosen();

    QComboBox *m_box;
    CategoryTree *m_tree;
    bool m_choosing = false; // the chosen entry's node is being shown
};

} // namespace mercanta
