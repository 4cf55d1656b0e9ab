#pragma once

#include "help/helpbook.h"

#include <QAbstractItemModel>
#include <QAbstractListModel>

namespace mercanta {

// Item data role that carries a topic's id.
constexpr int HelpTopicIdRole = Qt::UserRole + 1;

// The book's contents as a tree: one item per topic, its children below it.
class HelpContentsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit HelpContentsModel(const HelpBook &book, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The item of a topic (by its position in the book), invalid if none.
    QModelIndex indexOfTopic(int topic) const;
    int topicOf(const QModelIndex &index) const;

private:
    const QList<int> &siblingsOf(int topic) const;

    HelpBook m_book;
};

// The topics a search text finds, best first.
class HelpSearchModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit HelpSearchModel(const HelpBook &book, QObject *parent = nullptr);

    void setSearchText(const QString &text);
    QString searchText() const { return m_text; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int topicAt(int row) const;

private:
    HelpBook m_book;
    QString m_text;
    QList<int> m_hits;
};

} // namespace mercanta
