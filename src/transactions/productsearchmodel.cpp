/*
 * Supplies a product search list with the matches for a typed prefix. setPrefix runs the search
 * and keeps the rows it returns; data() then answers from those rows alone, so the stock figures
 * stay as they were at the last search.
 */
#include "transactions/productsearchmodel.h"

#include "transactions/transactionsql.h"

#include "common/stockfigures.h"

namespace mercanta {

ProductSearchModel::ProductSearchModel(QSqlDatabase db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

void ProductSearchModel::setPrefix(const QString &typed)
{
    const QString prefix = typed.trimmed();
    // The flag lets the first search run even when the prefix is empty and so equals the initial
    // one. Later, an unchanged prefix does not read the rows again.
    if (m_loaded && prefix == m_prefix)
        return;
    beginResetModel();
    m_prefix = prefix;
    // Replaced between the begin and end of the reset, as the number of rows can change with each
    // search.
    m_rows = trxsql::searchProducts(m_db, prefix, PageSize);
    m_loaded = true;
    endResetModel();
}

int ProductSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductSearchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProductSearchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ProductFacts &p = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Code: return QString::number(p.code);
        case Description: return p.description;
        case Case: return QString::number(p.caseLot);
        // Everything reserved is deducted here; unlike in hasEnoughStock, no document's own share
        // is given back.
        case Available: return QString::number(StockFigures::availableStock(p.onHand, p.reserved, p.onOrder));
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == Available)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ProductSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Code: return QStringLiteral("Code");
    case Description: return QStringLiteral("Description");
    case Case: return QStringLiteral("Case");
    case Available: return QStringLiteral("Available");
    default: return {};
    }
}

} // namespace mercanta
