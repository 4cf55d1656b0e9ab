/*
 * Lists the tree under its first top-level node in a combo box, indented by depth, and turns a
 * chosen entry back into a node. Entries and nodes are matched by text without the indent, and the
 * first match wins. The entries are a copy, so fill() has to run again when the tree changes.
 */
#include "explorer/ui/locationbox.h"

#include "explorer/ui/categorytree.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace mercanta {

LocationBox::LocationBox(QComboBox *box, CategoryTree *tree) : QObject(box), m_box(box), m_tree(tree)
{
    connect(m_box, &QComboBox::activated, this, &LocationBox::chosen);
}

QString LocationBox::nodeText(const QString &entry)
{
    qsizetype i = 0;
    while (i < entry.size() && entry.at(i) == QLatin1Char(' '))
        ++i;
    return entry.mid(i);
}

void LocationBox::fill()
{
    m_box->clear();
    if (QTreeWidgetItem *first = m_tree->topLevelItem(0)) {
        m_box->addItem(first->text(0));
        addChildren(first, QString());
    }
}

void LocationBox::addChildren(QTreeWidgetItem *n, const QString &indent)
{
    if (!n || n->childCount() == 0)
        return;
    // Three spaces a level: a grandchild of the first node gets six. nodeText() strips spaces
    // only, so the indent must consist of them.
    const QString deeper = indent + QStringLiteral("   ");
    for (int i = 0; i < n->childCount(); ++i) {
        QTreeWidgetItem *child = n->child(i);
        m_box->addItem(deeper + child->text(0));
        addChildren(child, deeper);
    }
}

int LocationBox::entryOf(const QString &text) const
{
    for (int i = 0; i < m_box->count(); ++i) {
        if (nodeText(m_box->itemText(i)) == text)
            return i;
    }
    return -1;
}

void LocationBox::follow(const QString &text)
{
    if (m_choosing)
        return;
    if (const int i = entryOf(text); i >= 0)
        m_box->setCurrentIndex(i);
}

void LocationBox::go(const QString &text)
{
    if (m_choosing)
        return;
    if (const int i = entryOf(text); i >= 0) {
        m_box->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), so the choice is made here; follow() leaves
        // it out and only moves the box.
        chosen();
    }
}

void LocationBox::chosen()
{
    if (m_choosing)
        return;
    const QString text = nodeText(m_box->currentText());
    for (QTreeWidgetItem *n : m_tree->nodesInOrder()) {
        if (n->text(0) == text) {
            if (n->parent())
                n->parent()->setExpanded(true);
            m_tree->scrollToItem(n);
            // While the signal is handled, calls to follow(), go() or chosen() return at once, so
            // a receiver that selects the node cannot start another choice.
            m_choosing = true;
            emit nodeChosen(n);
            m_choosing = false;
            break;
        }
    }
}

void LocationBox::toggleList()
{
    if (m_box->view()->isVisible())
        m_box->hidePopup();
    else
        m_box->showPopup();
}

} // namespace mercanta
