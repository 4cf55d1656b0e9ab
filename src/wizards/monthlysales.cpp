/*
 * Adds up stored document lines by calendar month and serves the result as a table. monthlySales()
 * first makes a zero row for each month from monthsOf(), then adds every line the query returns to
 * the row with the same "yyyy-MM" key. MonthlySalesModel holds the finished rows and works out the
 * totals when asked. The caller's list is assigned only on success, so a failed read leaves it as
 * it was.
 */
#include "wizards/monthlysales.h"

#include "common/documentcodes.h"
#include "data/documentmath.h"
#include "wizards/wizardsql.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace mercanta {

namespace {

// Adds the underlying units, so no rounding enters the sum.
Decimal4 plus(Decimal4 a, Decimal4 b)
{
    return Decimal4::fromUnits(a.units() + b.units());
}

QString monthKey(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

QList<QDate> monthsOf(const Period &period)
{
    QList<QDate> out;
    if (!period.complete() || period.backwards())
        return out;
    // Both ends are cut back to the first of their month, so a late start day cannot drop the last
    // month: 31 Jan to 1 Feb gives 1 Jan and 1 Feb.
    const QDate last(period.end.year(), period.end.month(), 1);
    for (QDate m(period.start.year(), period.start.month(), 1); m <= last; m = m.addMonths(1))
        out.append(m);
    return out;
}

bool monthlySales(const QSqlDatabase &db, const Period &period, const ChartFilter &filter, QList<MonthFigures> *out,
                  QString *error)
{
    QList<MonthFigures> months;
    QHash<QString, qsizetype> row;
    for (const QDate &m : monthsOf(period)) {
        row.insert(monthKey(m), months.size());
        months.append({m, {}, {}, {}});
    }
    if (months.isEmpty()) {
        *out = months;
        return true;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Bound by position, so the order has to match the statement's placeholders, with the filter's
    // key last when there is one. The upper date is the day after the period's end: 1 Apr for a
    // period that ends on 31 Mar.
    QVariantList values = {TrxType::Invoice, TrxType::CreditNote, TrxStatus::Processed, period.start,
                           period.end.addDays(1)};
    if (filter.scope != ChartScope::Business)
        values.append(filter.key);
    if (!q.prepare(wizardsql::monthlySales(int(filter.scope)))) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        // The statement's first column must have the form monthKey() makes; a line with any other
        // key is passed over.
        const auto at = row.constFind(q.value(0).toString());
        if (at == row.cend())
            continue;
        const qint64 sign = q.value(1).toInt() == TrxType::CreditNote ? -1 : 1;
        const qint64 quantity = q.value(2).toLongLong();
        const auto price = Money::fromVariant(q.value(3));
        const auto discount = Decimal4::fromVariant(q.value(4));
        const auto documentDiscount = Decimal4::fromVariant(q.value(5));
        const auto points = Decimal4::fromVariant(q.value(6));
        const auto busValue = Money::fromVariant(q.value(7));
        // One unreadable value fails the whole read, so that no month is shown with a line left
        // out.
        if (!price || !discount || !documentDiscount || !points || !busValue) {
            *error = QStringLiteral("A stored line of %1 holds a price, discount, point value or business value "
                                    "that cannot be read as a number.")
                         .arg(monthName(months.at(*at).month));
            return false;
        }
        // Column 8 is a multiplier for the line's amounts. A credit note turns it round: 3 becomes
        // -3, and the amounts are taken off three times.
        const qint64 times = sign * q.value(8).toLongLong();
        MonthFigures &m = months[*at];
        // The same arithmetic, line by line, as the document's total.
        m.value += documentmath::afterDocumentDiscount(documentmath::lineAmount(quantity, *price, *discount),
                                                       *documentDiscount)
                   * times;
        m.points = plus(m.points, *points * times);
        m.busValue += *busValue * times;
    }
    // next() also returns false on a failure, so the end of the loop alone does not prove that all
    // lines were read.
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    *out = months;
    return true;
}

// Judges the months' sums, not the documents: invoices and credit notes that cancel out in all
// three figures count as nothing sold. An empty list does too.
bool nothingSold(const QList<MonthFigures> &months)
{
    return std::all_of(months.cbegin(), months.cend(), [](const MonthFigures &m) {
        return m.value.isZero() && m.points.isZero() && m.busValue.isZero();
    });
}

QString monthName(const QDate &month)
{
    return QLocale().toString(month, QStringLiteral("MMM yyyy"));
}

void MonthlySalesModel::setMonths(const QList<MonthFigures> &months)
{
    beginResetModel();
    m_months = months;
    endResetModel();
}

MonthFigures MonthlySalesModel::total() const
{
    MonthFigures t;
    for (const MonthFigures &m : m_months) {
        t.value += m.value;
        t.points = plus(t.points, m.points);
        t.busValue += m.busValue;
    }
    return t;
}

// The totals take one row more than the months: 3 months give 4 rows. Without months there is no
// row at all, not even for totals.
int MonthlySalesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_months.isEmpty() ? 0 : int(m_months.size()) + 1;
}

int MonthlySalesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MonthlySalesModel::data(const QModelIndex &index, int role) const
{
    // A row equal to the number of months is the totals row, so only rows beyond it are refused.
    if (!index.isValid() || index.row() > m_months.size())
        return {};
    const bool isTotal = index.row() == m_months.size();
    if (role == Qt::TextAlignmentRole)
        return index.column() == Month ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The totals row has no entry in m_months; its figures are added up afresh for each cell asked
    // for.
    const MonthFigures m = isTotal ? total() : m_months.at(index.row());
    const QLocale locale;
    switch (index.column()) {
    case Month: return isTotal ? QStringLiteral("Total") : monthName(m.month);
    case Value: return m.value.format(locale);
    case Points: return m.points.format(locale);
    case BusValue: return m.busValue.format(locale);
    default: return {};
    }
}

QVariant MonthlySalesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Month: return QStringLiteral("Month");
    case Value: return QStringLiteral("Value Sold");
    case Points: return QStringLiteral("Points");
    case BusValue: return QStringLiteral("Business Value");
    default: return {};
    }
}

} // namespace mercanta
