/*
 * Presents a document's lines as an editable table and writes typed cells back through the
 * document. setData reads the text, hands the value to the document and lets lineChanged announce
 * the result; a value that cannot be used sends refused() and leaves the line as it was. The lines
 * are not copied: rows are counted and read from the document at each call, so adding or removing
 * lines has to happen between the model's begin and end calls. The empty row has no line behind
 * it, and its row number equals the line count.
 */
#include "transactions/lineitemsmodel.h"

#include "transactions/lineediting.h"
#include "transactions/linemath.h"
#include "transactions/transactionsql.h"


namespace mercanta {

namespace {

// Indexed by column number, so the order must follow the Column enum.
const char *const Headings[] = {"Code", "Description", "Case", "?", "Qty", "Disc%", "Price", "BusValue", "Points",
                                "Line Total"};

QString notFoundMessage()
{
    return QStringLiteral("The product code you entered could not be found. Please check.");
}

} // namespace

LineItemsModel::ProductLookup LineItemsModel::catalogueOf(QSqlDatabase db)
{
    // Captures the connection by value, because the lookup is called long after this function has
    // returned.
    return [db](int code, ProductFacts *product, QString *error) {
        return trxsql::readProduct(db, code, product, error);
    };
}

LineItemsModel::LineItemsModel(ProductLookup lookup, QObject *parent)
    : QAbstractTableModel(parent), m_lookup(std::move(lookup))
{
}

void LineItemsModel::setDocument(TrxDocument *document)
{
    beginResetModel();
    // Exchanged inside the reset, so that views drop their old indexes. With a null document the
    // model has no rows.
    m_doc = document;
    endResetModel();
}

bool LineItemsModel::isNewLineRow(int row) const
{
    return m_doc && m_doc->isEditable() && row == m_doc->lineCount();
}

QModelIndex LineItemsModel::cellAfterEnter(const QModelIndex &edited) const
{
    if (!edited.isValid() || edited.model() != this || !m_doc || !m_doc->isEditable()
        || edited.row() >= m_doc->lineCount())
        return {};
    switch (edited.column()) {
    case Code: return index(edited.row(), Qty);
    // The empty row is the target wherever the edited line stands, not the line below it.
    case Qty: return index(m_doc->lineCount(), Code);
    default: return {};
    }
}

int LineItemsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_doc)
        return 0;
    return m_doc->lineCount() + (m_doc->isEditable() ? 1 : 0);
}

int LineItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LineItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || !m_doc)
        return {};
    const int column = index.column();
    // Has to come before line() is called, as the document holds no line for this row.
    if (isNewLineRow(index.row())) {
        // A new line starts by the case.
        if (column == CaseQty && role == Qt::CheckStateRole)
            return Qt::Checked;
        return {};
    }
    const TrxLine &l = m_doc->line(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const bool edit = role == Qt::EditRole;
        // A value that could not be read is shown as stored, and nothing
        // is computed from it (the document is read-only).
        const UnreadableLineValues &u = l.unreadable;
        // A stored text that could not be read is returned from here; a break goes on to the
        // normal value in the second switch.
        switch (column) {
        case Qty: if (!u.quantity.isEmpty()) return u.quantity; break;
        case Disc: if (!u.discount.isEmpty()) return u.discount; break;
        case Price: if (!u.price.isEmpty()) return u.price; break;
        case BusValue: if (!u.busValue.isEmpty()) return u.busValue; break;
        case Points: if (!u.points.isEmpty()) return u.points; break;
        // One unreadable value anywhere in the document blanks the total of every line, not just
        // its own.
        case LineTotal: if (m_doc->hasUnreadableValues()) return QString(); break;
        default: break;
        }
        switch (column) {
        case Code: return QString::number(l.product.code);
        case Description: return l.product.description;
        case Case: return QString::number(l.product.caseLot);
        case Qty: return QString::number(l.quantity);
        // The editor gets plain text, since parseDiscount and parsePrice accept only digits and a
        // point; the display follows the locale.
        case Disc: return edit ? l.discount.toText() : l.discount.format(m_locale);
        case Price: return edit ? l.price.toSqlText() : l.price.format(m_locale);
        case BusValue: return l.busValue.format(m_locale);
        case Points: return l.points.toText();
        case LineTotal: return lineTotal(l.quantity, l.price, l.discount).format(m_locale);
        default: return {};
        }
    }
    case Qt::CheckStateRole:
        return column == CaseQty ? QVariant(l.caseQty ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        if (column == Case || column == CaseQty)
            return int(Qt::AlignCenter);
        // Relies on the enum order: the discount and all columns after it are right-aligned.
        if (column >= Disc)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant LineItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(Headings[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags LineItemsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || !m_doc)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!m_doc->isEditable())
        return f;
    const int column = index.column();
    // Only a code can be typed here, because quantity, discount and price need a line to belong
    // to.
    if (isNewLineRow(index.row()))
        return column == Code ? f | Qt::ItemIsEditable : f;
    if (column == Code || column == Qty || column == Disc || column == Price)
        f |= Qt::ItemIsEditable;
    return f;
}

bool LineItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags test also protects the cases below: on the empty row only Code gets through, so
    // Qty, Disc and Price always have a line to change.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || !m_doc || role != Qt::EditRole
        || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString text = value.toString().trimmed();
    switch (index.column()) {
    case Code: {
        if (text.isEmpty())
            return false; // a line without a product is not stored
        bool ok = false;
        const int code = text.toInt(&ok);
        ProductFacts p;
        QString error;
        // Text that is not a whole number, or a model without a lookup, is treated like an unknown
        // code and gets the same message.
        const auto status = ok && m_lookup ? m_lookup(code, &p, &error) : trxsql::ReadStatus::Missing;
        if (status != trxsql::ReadStatus::Found) {
            emit refused(status == trxsql::ReadStatus::Failed ? error : notFoundMessage());
            return false;
        }
        if (isNewLineRow(row)) {
            // The line goes in before the empty row, which moves one down.
            beginInsertRows({}, row, row);
            m_doc->appendLine(p);
            endInsertRows();
            // What pointed at the empty row (the grid's cursor, the open
            // editor) points at the line it became, not at the new empty row.
            const QModelIndexList moved = persistentIndexList();
            for (const QModelIndex &i : moved)
                if (i.row() == row + 1)
                    changePersistentIndex(i, this->index(row, i.column()));
            lineChanged(row);
            return true;
        }
        // The same code again is accepted without touching the line, so a price or discount typed
        // on it stays, and no change is announced.
        if (p.code == m_doc->line(row).product.code)
            return true;
        m_doc->setLineProduct(row, p);
        lineChanged(row);
        return true;
    }
    case Qty: {
        const CellValue v = parseQuantity(text);
        if (!v.ok()) {
            emit refused(v.error);
            return false;
        }
        // The value may be read without a further test: parseQuantity fills it whenever it gives
        // no error, with 0 for an empty cell.
        m_doc->setLineQuantity(row, *v.whole);
        lineChanged(row);
        return true;
    }
    case Disc: {
        const CellValue v = parseDiscount(text);
        if (!v.ok()) {
            emit refused(v.error);
            return false;
        }
        m_doc->setLineDiscount(row, *v.number);
        lineChanged(row);
        return true;
    }
    case Price: {
        const CellValue v = parsePrice(text);
        if (!v.ok()) {
            emit refused(v.error);
            return false;
        }
        m_doc->setLinePrice(row, *v.money);
        lineChanged(row);
        return true;
    }
    default: return false;
    }
}

bool LineItemsModel::toggleCase(int row)
{
    if (!m_doc || !m_doc->isEditable() || row < 0 || row >= m_doc->lineCount())
        return false;
    // False, for example, for a case of one that is already marked as a case: nothing changed, so
    // nothing is announced.
    if (!m_doc->toggleLineCase(row))
        return false;
    lineChanged(row);
    return true;
}

bool LineItemsModel::lineShortOfStock(int row) const
{
    if (!m_doc || row < 0 || row >= m_doc->lineCount())
        return false;
    const TrxLine &line = m_doc->line(row);
    // The stored lines are used, not the edited ones, because the product's reserved figure
    // contains the quantities last stored.
    return !hasEnoughStock(line, reservedBy(m_doc->storedLines(), line.product.code));
}

bool LineItemsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The upper limit is the line count, not the row count, so the empty row can never be removed.
    if (parent.isValid() || !m_doc || !m_doc->isEditable() || count < 1 || row < 0
        || row + count > m_doc->lineCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    for (int i = row + count - 1; i >= row; --i)
        m_doc->removeLine(i);
    endRemoveRows();
    // Sent once for the whole block, after the rows are gone; the number may now belong to a
    // following line or to the empty row.
    emit linesEdited(row);
    return true;
}

void LineItemsModel::lineChanged(int row)
{
    // The whole row is announced, since one edit can also change the price, business value, points
    // and total.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit linesEdited(row);
}

} // namespace mercanta
