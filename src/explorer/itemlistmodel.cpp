#include "explorer/itemlistmodel.h"

#include <QLocale>

namespace mercanta {

void PackedTexts::append(QStringView text)
{
    m_chars.append(text);
    endCell();
}

QStringView PackedTexts::at(int i) const
{
    if (i < 0 || i >= m_ends.size())
        return {};
    const quint32 start = i == 0 ? 0 : m_ends.at(i - 1);
    return QStringView(m_chars).mid(start, m_ends.at(i) - start);
}

void ItemListContents::setColumns(const QList<ListColumn> &headers)
{
    columns = headers;
    cells = QList<PackedTexts>(headers.size());
}

int ItemListContents::pictureIndex(const QString &key)
{
    const qsizetype i = pictureKeys.indexOf(key);
    if (i >= 0)
        return int(i);
    pictureKeys.append(key);
    return int(pictureKeys.size() - 1);
}

ItemListModel::ItemListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ItemListModel::setContents(ItemListContents &&contents)
{
    beginResetModel();
    m_contents = std::move(contents);
    m_locale = QLocale();
    m_ghosted.clear();
    m_dropHighlight = -1;
    endResetModel();
}

void ItemListModel::clear()
{
    setContents({});
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_contents.rows;
}

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_contents.columns.size());
}

QString ItemListModel::text(int row, int column) const
{
    if (row < 0 || row >= m_contents.rows || column < 0 || column >= m_contents.columns.size())
        return {};
    return formatCell(m_contents.columns.at(column).kind, m_contents.cells.at(column).at(row), m_locale);
}

QString ItemListModel::pictureKey(int row) const
{
    if (row < 0 || row >= m_contents.pictures.size())
        return {};
    return m_contents.pictureKeys.value(m_contents.pictures.at(row));
}

QVariant ItemListModel::picture(int) const
{
    return {};
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_contents.rows || index.column() >= m_contents.columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(m_contents.columns.at(index.column()).alignment | Qt::AlignVCenter);
    case Qt::DecorationRole:
        if (index.column() != 0 || index.row() >= m_contents.pictures.size())
            return {};
        return picture(m_contents.pictures.at(index.row()));
    case PictureKeyRole: return pictureKey(index.row());
    case GhostedRole: return isGhosted(index.row());
    case DropHighlightRole: return index.row() == m_dropHighlight;
    default: return {};
    }
}

void ItemListModel::setGhosted(int row, bool ghosted)
{
    if (row < 0 || row >= m_contents.rows || isGhosted(row) == ghosted)
        return;
    if (m_ghosted.isEmpty())
        m_ghosted = QList<bool>(m_contents.rows, false);
    m_ghosted[row] = ghosted;
    rowChanged(row);
}

bool ItemListModel::isGhosted(int row) const
{
    return row >= 0 && row < m_ghosted.size() && m_ghosted.at(row);
}

void ItemListModel::setDropHighlight(int row)
{
    if (row < 0 || row >= m_contents.rows)
        row = -1;
    if (row == m_dropHighlight)
        return;
    const int before = m_dropHighlight;
    m_dropHighlight = row;
    rowChanged(before);
    rowChanged(row);
}

void ItemListModel::rowChanged(int row)
{
    if (row >= 0 && row < m_contents.rows && !m_contents.columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_contents.columns.size()) - 1));
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_contents.columns.size())
        return {};
    const ListColumn &c = m_contents.columns.at(section);
    switch (role) {
    case Qt::DisplayRole: return c.text;
    case Qt::TextAlignmentRole: return int(c.alignment | Qt::AlignVCenter);
    case KeyRole: return c.key;
    case WidthRole: return c.width;
    case UserWidthRole: return c.userWidth;
    case SampleRole: return usualWidestValue(c, QLocale());
    default: return {};
    }
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex &index) const
{
    // Never editable: item texts are not renamed in place.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace mercanta
