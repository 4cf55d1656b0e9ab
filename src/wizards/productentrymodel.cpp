/*
 * Keeps products in a flat, ordered list and shows them in two read-only columns. Every change to
 * the list is wrapped in the matching begin and end calls, which is what keeps attached views in
 * step. Entries that take() removes are handed back, so a caller can append them to another model.
 */
#include "wizards/productentrymodel.h"

#include <algorithm>

namespace mercanta {

int ProductEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ProductEntryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ProductEntryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // The check above keeps the row in range. The tooltip repeats the cell's text, so a text cut
    // short by a narrow column can still be read.
    const ProductEntry &e = m_entries.at(index.row());
    return index.column() == 0 ? e.code : e.description;
}

QVariant ProductEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QStringLiteral("Code");
    if (section == 1)
        return QStringLiteral("Description");
    return {};
}

Qt::ItemFlags ProductEntryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QStringList ProductEntryModel::codes() const
{
    QStringList out;
    for (const ProductEntry &e : m_entries)
        out.append(e.code);
    return out;
}

// The match is exact, case included. append() does not look for duplicates, so a caller that wants
// none has to ask here first.
bool ProductEntryModel::containsCode(const QString &code) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const ProductEntry &e) { return e.code == code; });
}

void ProductEntryModel::setEntries(const QList<ProductEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

void ProductEntryModel::append(const ProductEntry &entry)
{
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(entry);
    endInsertRows();
}

void ProductEntryModel::clear()
{
    setEntries({});
}

QList<ProductEntry> ProductEntryModel::take(const QList<int> &rows)
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // unique() drops only equal neighbours, hence the sort before it: 3, 1, 1 becomes 1, 3. A row
    // left in twice would be returned twice and its successor removed as well.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<ProductEntry> taken;
    // Copied before anything is removed, while the row numbers still fit the list. Rows out of
    // range are skipped here and below.
    for (int r : sorted) {
        if (r >= 0 && r < m_entries.size())
            taken.append(m_entries.at(r));
    }
    // From the last, so the earlier rows keep their positions.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        const int r = *it;
        if (r < 0 || r >= m_entries.size())
            continue;
        beginRemoveRows({}, r, r);
        m_entries.removeAt(r);
        endRemoveRows();
    }
    return taken;
}

} // namespace mercanta
