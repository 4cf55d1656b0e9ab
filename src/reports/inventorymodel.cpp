/*
 * Supplies the inventory window's table with stock rows from the database. read() gathers all rows
 * first and swaps them in only after a complete read; load and reload differ just in the highlight
 * they pass to it. Cells stay as stored, and figures() turns a row into numbers whenever the
 * Available cell or its colour is asked for. The row highlight rests on needsReorder instead,
 * which reads the cells more leniently.
 */
#include "reports/inventorymodel.h"

#include "reports/reportsql.h"

#include "data/rowreader.h"

#include <QColor>
#include <QSqlError>
#include <QSqlQuery>

namespace mercanta {

namespace {

// Caption and width of a column, in the order of the Column enum. A twip is 1/1440 inch, so 600
// twips are 40 pixels at 96 dpi.
struct ColumnSpec {
    const char *caption;
    int twips;
};
constexpr ColumnSpec Columns[] = {{"Category", 1750}, {"Code", 600},       {"Description", 2300}, {"OnHand", 800},
                                  {"ReOrderLvl", 1000}, {"ReOrderQty", 1000}, {"Maximum", 800},   {"OnOrder", 800},
                                  {"Reserved", 800},  {"Available", 800},   {"Status", 800}};
// Catches a missing or extra entry when the enum changes, but not two entries in the wrong order.
static_assert(std::size(Columns) == InventoryModel::ColumnCount);

// A figure's text taken as a number; an empty text counts as 0.
double figure(const QVariant &v)
{
    return v.isNull() ? 0 : v.toString().trimmed().toDouble();
}

} // namespace

const QColor InventoryModel::ShortColour(255, 191, 0);

InventoryModel::InventoryModel(QObject *parent) : QAbstractTableModel(parent) {}

bool InventoryModel::load(const QSqlDatabase &db, QString *error)
{
    return read(db, false, error);
}

bool InventoryModel::reload(const QSqlDatabase &db, QString *error)
{
    return read(db, m_highlight, error);
}

// The error pointer must not be null, since a failure writes to it.
bool InventoryModel::read(const QSqlDatabase &db, bool highlight, QString *error)
{
    const BoundQuery query = ReportSql::inventoryWindow();
    // Cells as stored: a figure that is no number is shown as it is, and
    // nothing is worked out from it.
    RowReader q(db);
    QList<QVariantList> rows;
    if (!q.execBound(query.text, query.values)) {
        *error = q.error();
        return false;
    }
    while (q.next()) {
        // The query's columns in order, with the worked-out one in its place.
        QVariantList row;
        // The field number moves on only for stored columns: Available is column 9 and takes no
        // field, so Status, column 10, gets field 9.
        for (int i = 0, field = 0; i < ColumnCount; ++i)
            row << (i == Available ? QVariant() : q.value(field++));
        rows << row;
    }
    // The loop also ends when reading breaks off, so this tells an error from the last row. The
    // rows shown before are still untouched here.
    if (q.hasError()) {
        *error = q.error();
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
    // Only colours change, so a redraw is enough, and the views keep their selection and scroll
    // position, which a reset would lose.
    redraw();
}

std::optional<StockFigures> InventoryModel::figures(int row) const
{
    const QVariantList &r = m_rows.at(row);
    const auto onHand = storedFigure(r[OnHand]), reserved = storedFigure(r[Reserved]), onOrder = storedFigure(r[OnOrder]);
    const auto level = storedFigure(r[ReOrderLvl]), qty = storedFigure(r[ReOrderQty]), max = storedFigure(r[Maximum]);
    // One unreadable figure voids the whole row, as the results depend on the figures together.
    if (!onHand || !reserved || !onOrder || !level || !qty || !max)
        return std::nullopt;
    // Filled by position, in an order that differs from the columns: reserved and on order come
    // before the level.
    return StockFigures{*onHand, *reserved, *onOrder, *level, *qty, *max};
}

bool InventoryModel::isShort(int row) const
{
    const auto f = figures(row);
    return f && f->isShort();
}

bool InventoryModel::needsReorder(int row) const
{
    const QVariantList &r = m_rows.at(row);
    // Compares stock on hand, not available stock, so the answer can differ from isShort. A level
    // of 5 with 5 on hand counts, and so does a row with both cells empty, as 0 >= 0.
    return figure(r[ReOrderLvl]) >= figure(r[OnHand]);
}

int InventoryModel::rowOfCode(const QString &code) const
{
    // An empty code matches no row, even one whose code is empty. Codes are compared as text, so
    // "7" does not find "07".
    for (int r = 0; !code.isEmpty() && r < m_rows.size(); ++r) {
        if (m_rows.at(r).at(Code).toString() == code)
            return r;
    }
    return -1;
}

void InventoryModel::redraw()
{
    // With no rows there is no last cell to name in the signal.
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
    // Both tests read the row with at(), so they must come after the range check above.
    const bool marked = m_highlight && needsReorder(index.row());
    const bool lowAvailable = index.column() == Available && isShort(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        if (index.column() == Available) {
            // A figure that is no whole number leaves nothing to work out.
            const auto f = figures(index.row());
            return f ? QString::number(f->available()) : QString();
        }
        const QVariant &v = m_rows[index.row()][index.column()];
        return v.isNull() ? QString() : v.toString();
    }
    case Qt::TextAlignmentRole:
        // Status lies after OnHand and is therefore right-aligned along with the figures.
        return index.column() >= OnHand || index.column() == Code ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                  : int(Qt::AlignLeft | Qt::AlignVCenter);
    // The "ItemSelected" look: white on pure blue. Available stock at or
    // below the level: black on amber, over the highlight too.
    case Qt::BackgroundRole:
        // Amber takes only the Available cell; the other cells of a highlighted row stay blue.
        return lowAvailable ? QVariant(ShortColour) : marked ? QVariant(QColor(0, 0, 255)) : QVariant();
    case Qt::ForegroundRole:
        // Must test in the same order as the background, or white text could land on amber.
        return lowAvailable ? QVariant(QColor(0, 0, 0)) : marked ? QVariant(QColor(255, 255, 255)) : QVariant();
    default: return {};
    }
}

QVariant InventoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return caption(section);
    // The row headers come from the base class, which numbers them from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace mercanta
