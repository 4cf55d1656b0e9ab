#include "transactions/productsearchmodel.h"

#include "transactions/transactionsql.h"

namespace mercanta {

ProductSearchModel::ProductSearchModel(QSqlDatabase db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

void ProductSearchModel::setPrefix(const QString &typed)
{
    const QString prefix = typed.trimmed();
    if (m_loaded && prefix == m_prefix)
        return;
    beginResetModel();
    m_prefix = prefix;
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
        default: return {};
        }
    }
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
    default: return {};
    }
}

} // namespace mercanta
