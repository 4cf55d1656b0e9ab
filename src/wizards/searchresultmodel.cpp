/*
 * Serves found transactions as a read-only table. Each cell's wording comes from text(), which
 * data() calls for display and which can also be called directly. The type appears twice, in words
 * and as its bare code, and the locale given at construction decides how dates look.
 */
#include "wizards/searchresultmodel.h"

#include "wizards/wizardtexts.h"

#include <QDateTime>

namespace mercanta {

SearchResultModel::SearchResultModel(QObject *parent, const QLocale &locale)
    : QAbstractTableModel(parent), m_locale(locale)
{
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The value may arrive as a date, a date with time or plain text; a time of day is dropped.
QString SearchResultModel::dateText(const QVariant &value, const QLocale &locale)
{
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QDate)
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    if (value.metaType().id() == QMetaType::QDateTime)
        return locale.toString(value.toDateTime().date(), QLocale::ShortFormat);
    const QString raw = value.toString();
    // Ten characters hold an ISO date, so "2024-03-05 14:30:00" is read as 5 March 2024. Text that
    // does not parse is returned whole, not cut to ten.
    QDate d = QDate::fromString(raw.left(10), Qt::ISODate);
    return d.isValid() ? locale.toString(d, QLocale::ShortFormat) : raw;
}

QString SearchResultModel::text(int row, int column) const
{
    // Checked here as well as in data(), since a direct call brings a row that no index check has
    // seen.
    if (row < 0 || row >= m_rows.size())
        return QString();
    const FoundTransaction &t = m_rows.at(row);
    switch (column) {
    case TypeText:
        return wizardtext::resultTypeText(t.type);
    case Number:
        return QString::number(t.number);
    case Date:
        return dateText(t.date, m_locale);
    case TypeCode:
        return QString::number(t.type);
    default:
        return QString();
    }
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && (index.column() == Number || index.column() == Date))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Headings are aligned like the cells that data() serves below them.
    if (role == Qt::TextAlignmentRole && (section == Number || section == Date))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Two columns share the heading "Type", so code that looks for one of them has to go by the
    // column number.
    switch (section) {
    case TypeText:
    case TypeCode:
        return QStringLiteral("Type");
    case Number:
        return QStringLiteral("Number");
    case Date:
        return QStringLiteral("Date");
    default:
        return {};
    }
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The reset tells views to drop their selection and any indexes they hold, so a row remembered
// from before has no meaning afterwards.
void SearchResultModel::setRows(const QList<FoundTransaction> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

} // namespace mercanta
