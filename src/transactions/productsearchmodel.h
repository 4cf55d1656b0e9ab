#pragma once

#include "transactions/trxline.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>

namespace mercanta {

// The product drop-down: Code, Description, Case and the stock still free
// (Available) of the products whose code (or description) begins with what
// was typed. Only a page of matches is
// read at a time, so typing keeps up over any number of products.
class ProductSearchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Code, Description, Case, Available, ColumnCount };
    static constexpr int PageSize = 200;

    explicit ProductSearchModel(QSqlDatabase db, QObject *parent = nullptr);

    void setPrefix(const QString &typed);
    QString prefix() const { return m_prefix; }
    const ProductFacts &product(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QSqlDatabase m_db;
    QString m_prefix;
    QList<ProductFacts> m_rows;
    bool m_loaded = false;
};

} // namespace mercanta
