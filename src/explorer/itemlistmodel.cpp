/*
 * Holds the item list's contents and serves them to Qt's views, formatting a cell only when it is
 * asked for. A column is one character buffer plus the end offset of each cell, so a cell starts
 * where the one before it ends. New contents arrive whole through setContents, which also resets
 * the marks, or as re-read rows through updateRows, which patches and removes rows or asks for a
 * relisting with nothing changed. Marks and the key index go by row number, so a removal has to
 * correct them along with the contents.
 */
#include "explorer/itemlistmodel.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <functional>

namespace mercanta {

void PackedTexts::append(QStringView text)
{
    m_chars.append(text);
    endCell();
}

// Cells "ab", "" and "cde" are stored as "abcde" with ends 2, 2, 5: cell 1 spans 2 to 2 and is
// empty, cell 2 spans 2 to 5. The view points into the buffer, so it must not be kept across a
// change to the column.
QStringView PackedTexts::at(int i) const
{
    if (i < 0 || i >= m_ends.size())
        return {};
    const quint32 start = i == 0 ? 0 : m_ends.at(i - 1);
    return QStringView(m_chars).mid(start, m_ends.at(i) - start);
}

void PackedTexts::replace(int i, QStringView text)
{
    if (i < 0 || i >= m_ends.size())
        return;
    const quint32 start = i == 0 ? 0 : m_ends.at(i - 1);
    const qsizetype length = m_ends.at(i) - start;
    m_chars.replace(start, length, text.data(), text.size());
    const qint64 delta = text.size() - length;
    if (delta == 0)
        return;
    // Starts at i because the cell's own end moves too. Replacing "ab" by "abcd" has delta 2 and
    // turns ends 2, 2, 5 into 4, 4, 7; the sum is signed because delta is negative when the text
    // shrinks.
    for (qsizetype k = i; k < m_ends.size(); ++k)
        m_ends[k] = quint32(qint64(m_ends.at(k)) + delta);
}

// Emptying the cell first pulls the later ends back, after which its entry can go without changing
// a neighbour's span. Removing cell 0 from ends 2, 2, 5 gives 0, 0, 3 and then 0, 3.
void PackedTexts::remove(int i)
{
    replace(i, {});
    if (i >= 0 && i < m_ends.size())
        m_ends.removeAt(i);
}

// Discards the cells but leaves rows, keys and pictures alone, so it belongs before filling.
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
    // Taken once per filling, so that the cells of one listing are formatted alike even if the
    // default locale changes meanwhile.
    m_locale = QLocale();
    m_ghosted.clear();
    m_dropHighlight = -1;
    m_rowOfKey.clear();
    m_rowOfKeyBuilt = false;
    endResetModel();
}

// The index is rebuilt here after setContents or removeRow has marked it stale. If a key occurs
// twice, the later row replaces the earlier one in the hash.
int ItemListModel::rowOfKey(qint64 key) const
{
    if (!m_rowOfKeyBuilt) {
        m_rowOfKey.clear();
        m_rowOfKey.reserve(m_contents.keys.size());
        for (int row = 0; row < m_contents.keys.size(); ++row)
            m_rowOfKey.insert(m_contents.keys.at(row), row);
        m_rowOfKeyBuilt = true;
    }
    return m_rowOfKey.value(key, -1);
}

// The bound is the number of keys, not of rows: the reports have rows but no keys, and get nothing
// here.
std::optional<qint64> ItemListModel::key(int row) const
{
    if (row < 0 || row >= m_contents.keys.size())
        return std::nullopt;
    return m_contents.keys.at(row);
}

ItemListModel::RowsUpdate ItemListModel::updateRows(const QList<qint64> &asked, const ItemListContents &fresh)
{
    // Cells are matched to the list's columns by position and rows by key, so both counts must
    // agree.
    if (fresh.cells.size() != m_contents.columns.size() || fresh.keys.size() != fresh.rows)
        return RowsUpdate::NeedsRelisting;
    // Everything is checked before anything changes: a list half updated
    // and then read again would flicker for nothing.
    QList<int> rows(fresh.rows);
    for (int i = 0; i < fresh.rows; ++i) {
        rows[i] = rowOfKey(fresh.keys.at(i));
        if (rows[i] < 0)
            return RowsUpdate::NeedsRelisting;
        // Compared by key, not by index, because each contents numbers its own picture keys. In a
        // master's list another picture means another category.
        const QString picture = fresh.pictureKeys.value(fresh.pictures.value(i));
        if (picture != pictureKey(rows[i]))
            return RowsUpdate::NeedsRelisting;
    }
    // Updates come before removals, so the row numbers gathered above still hold. Rows whose cells
    // are all equal are skipped and cause no repaint.
    for (int i = 0; i < fresh.rows; ++i) {
        bool same = true;
        for (int c = 0; c < m_contents.columns.size() && same; ++c)
            same = fresh.cells.at(c).at(i) == m_contents.cells.at(c).at(rows[i]);
        if (same)
            continue;
        for (int c = 0; c < m_contents.columns.size(); ++c)
            m_contents.cells[c].replace(rows[i], fresh.cells.at(c).at(i));
        rowChanged(rows[i]);
    }
    const QSet<qint64> back(fresh.keys.cbegin(), fresh.keys.cend());
    QList<int> gone;
    // An asked key that is not listed needs no action when it did not come back either.
    for (qint64 key : asked) {
        const int row = rowOfKey(key);
        if (row >= 0 && !back.contains(key))
            gone.append(row);
    }
    // Rows are removed from the bottom up: with rows 2 and 5 to go, taking 2 first would turn 5
    // into 4. The sorting also lets unique drop the repeats that a key asked for twice leaves.
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (int row : std::as_const(gone))
        removeRow(row);
    return RowsUpdate::Done;
}

// The row must exist in the cells, pictures and keys alike; updateRows gets it from rowOfKey.
void ItemListModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    for (PackedTexts &column : m_contents.cells)
        column.remove(row);
    m_contents.pictures.removeAt(row);
    m_contents.keys.removeAt(row);
    --m_contents.rows;
    if (row < m_ghosted.size())
        m_ghosted.removeAt(row);
    // The highlight stays with its item: with row 5 highlighted, removing row 3 makes it 4, and
    // removing row 5 clears it.
    if (m_dropHighlight == row)
        m_dropHighlight = -1;
    else if (m_dropHighlight > row)
        --m_dropHighlight;
    m_rowOfKeyBuilt = false; // the rows after it moved up
    endRemoveRows();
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
    // Allocated at the first mark only; until then isGhosted answers false from the empty list,
    // and clearing a mark returns above.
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
    // Stored before the signals, because a view may read the role back at once. Both the old and
    // the new row need repainting, and rowChanged ignores -1.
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
