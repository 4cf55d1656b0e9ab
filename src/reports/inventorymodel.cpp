#include "reports/inventorymodel.h"

#include "reports/reportsql.h"

#include <QColor>
#include <QSqlError>
#include <QSqlQuery>

namespace mercanta {

namespace {

struct ColumnSpec {
    const char *caption;
    int twips;
};
constexpr ColumnSpec Columns[] = {{"Category", 1750}, {"Code", 600},       {"Description", 2300}, {"OnHand", 800},
                                  {"ReOrderLvl", 1000}, {"ReOrderQty", 1000}, {"Maximum", 800},   {"OnOrder", 800},
                                  {"Reserved", 800},  {"Status", 800}};
static_assert(std::size(Columns) == InventoryModel::ColumnCount);

// A figure's text taken as a number; an empty text counts as 0.
double figure(const QVariant &v)
{
    return v.isNull() ? 0 : v.toString().trimmed().toDouble();
}

} // namespace

InventoryModel::InventoryModel(QObject *parent) : QAbstractTableModel(parent) {}

bool InventoryModel::load(const QSqlDatabase &db, QString *error)
{
    return read(db, false, error);
}

bool InventoryModel::reload(const QSqlDatabase &db, QString *error)
{
    return read(db, m_highlight, error);
}

bool InventoryModel::read(const QSqlDatabase &db, bool highlight, QString *error)
{
    const BoundQuery query = ReportSql::inventoryWindow();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QList<QVariantList> rows;
    if (!q.exec(query.text)) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < ColumnCount; ++i)
            row << q.value(i);
        rows << row;
    }
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    beginResetModel();
    m_rows = rows;
    m_highlight = highlight;
    endResetModel();
    return true;
}

QString InventoryModel::caption(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(Columns[column].caption) : QString();
}

int InventoryModel::widthTwips(int column)
{
    return column >= 0 && column < ColumnCount ? Columns[column].twips : 0;
}

void InventoryModel::setHighlight(bool on)
{
    m_highlight = on;
    redraw();
}

bool InventoryModel::needsReorder(int row) const
{
    const QVariantList &r = m_rows.at(row);
    return figure(r[ReOrderLvl]) >= figure(r[OnHand]);
}

int InventoryModel::rowOfCode(const QString &code) const
{
    for (int r = 0; !code.isEmpty() && r < m_rows.size(); ++r) {
        if (m_rows.at(r).at(Code).toString() == code)
            return r;
    }
    return -1;
}

void InventoryModel::redraw()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int InventoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InventoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InventoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    const bool marked = m_highlight && needsReorder(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant &v = m_rows[index.row()][index.column()];
        return v.isNull() ? QString() : v.toString();
    }
    case Qt::TextAlignmentRole:
        return index.column() >= OnHand || index.column() == Code ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                  : int(Qt::AlignLeft | Qt::AlignVCenter);
    // The "ItemSelected" look: white on pure blue.
    case Qt::BackgroundRole: return marked ? QVariant(QColor(0, 0, 255)) : QVariant();
    case Qt::ForegroundRole: return marked ? QVariant(QColor(255, 255, 255)) : QVariant();
    default: return {};
    }
}

QVariant InventoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return caption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace mercanta
