/*
 * Puts a help book behind two Qt item models: a tree of its contents and a flat list of search
 * hits. Both speak of topics by position, the place of a topic in the book's topics() list. The
 * tree keeps that position as the internal id of its indexes, while the list looks it up by row in
 * its hits. Either way the title and id are then read from the model's own copy of the book.
 */
#include "help/helpmodels.h"

namespace mercanta {

HelpContentsModel::HelpContentsModel(const HelpBook &book, QObject *parent)
    : QAbstractItemModel(parent), m_book(book)
{
}

// The topic must be a valid position, since at() does no lookup of its own for a wrong one.
const QList<int> &HelpContentsModel::siblingsOf(int topic) const
{
    const int parent = m_book.topics().at(topic).parent;
    return parent < 0 ? m_book.roots() : m_book.topics().at(parent).children;
}

QModelIndex HelpContentsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const QList<int> &list = parent.isValid() ? m_book.topics().at(int(parent.internalId())).children
                                              : m_book.roots();
    if (row >= list.size())
        return {};
    // The row counts among siblings, the internal id within the whole book: a second child can
    // have row 1 and id 7.
    return createIndex(row, 0, quintptr(list.at(row)));
}

QModelIndex HelpContentsModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int parent = m_book.topics().at(int(child.internalId())).parent;
    if (parent < 0)
        return {};
    // The row has to be the parent's place among its own siblings, not the child's row, or views
    // would treat equal items as different ones.
    return createIndex(int(siblingsOf(parent).indexOf(parent)), 0, quintptr(parent));
}

int HelpContentsModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_book.roots().size());
    // By Qt's convention only column 0 has children.
    if (parent.column() != 0)
        return 0;
    return int(m_book.topics().at(int(parent.internalId())).children.size());
}

int HelpContentsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant HelpContentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const HelpBook::Topic &t = m_book.topics().at(int(index.internalId()));
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return t.title;
    if (role == HelpTopicIdRole)
        return t.id;
    return {};
}

QModelIndex HelpContentsModel::indexOfTopic(int topic) const
{
    if (topic < 0 || topic >= m_book.topics().size())
        return {};
    return createIndex(int(siblingsOf(topic).indexOf(topic)), 0, quintptr(topic));
}

int HelpContentsModel::topicOf(const QModelIndex &index) const
{
    return index.isValid() ? int(index.internalId()) : -1;
}

HelpSearchModel::HelpSearchModel(const HelpBook &book, QObject *parent)
    : QAbstractListModel(parent), m_book(book)
{
}

void HelpSearchModel::setSearchText(const QString &text)
{
    beginResetModel();
    m_text = text;
    // The hits change between the begin and end of the reset, so views drop their old rows before
    // asking for new ones.
    m_hits = m_book.search(text);
    endResetModel();
}

int HelpSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant HelpSearchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const HelpBook::Topic &t = m_book.topics().at(m_hits.at(index.row()));
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return t.title;
    if (role == HelpTopicIdRole)
        return t.id;
    return {};
}

int HelpSearchModel::topicAt(int row) const
{
    return row >= 0 && row < m_hits.size() ? m_hits.at(row) : -1;
}

} // namespace mercanta
