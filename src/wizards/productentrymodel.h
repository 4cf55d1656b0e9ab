#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>

namespace mercanta {

// One product of the transaction wizard's lists: its code as text and its description.
struct ProductEntry {
    QString code;
    QString description;
    bool operator==(const ProductEntry &) const = default;
};

// A list of products in the order they were added: two columns, "Code" and
// "Description". The wizard's left list (what a category offers) and right
// list (the selection handed to the new document) are one each.
class ProductEntryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<ProductEntry> &entries() const { return m_entries; }
    QStringList codes() const;
    bool containsCode(const QString &code) const;
    void setEntries(const QList<ProductEntry> &entries);
    void append(const ProductEntry &entry);
    void clear();
    // Takes out the entries at these rows and returns them in list order.
    QList<ProductEntry> take(const QList<int> &rows);

private:
    QList<ProductEntry> m_entries;
};

} // namespace mercanta
