#pragma once

#include "data/decimal4.h"
#include "data/money.h"
#include "wizards/periods.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace mercanta {

// What the sales chart counts: the whole business or one category, product
// or customer.
enum class ChartScope { Business, Category, Product, Customer };

struct ChartFilter {
    ChartScope scope = ChartScope::Business;
    QVariant key;  // the category's ID, the product's or the customer's code
    QString name;  // how the chart names it
};

// One month's sales: processed invoices less processed credit notes, from
// their stored lines. The value is what the documents billed, after the line
// and the document discounts, to the ten-thousandth as their totals.
struct MonthFigures {
    QDate month; // its first day
    Money value;
    Decimal4 points;
    Money busValue;
};

// The months a period touches, first days, in order.
QList<QDate> monthsOf(const Period &period);

// Every month of the period, zeros where nothing was sold; false with the
// reason when the database fails or a stored value cannot be read.
bool monthlySales(const QSqlDatabase &db, const Period &period, const ChartFilter &filter, QList<MonthFigures> *out,
                  QString *error);
bool nothingSold(const QList<MonthFigures> &months);

// "Mar 2024": a month as the chart and its table name it.
QString monthName(const QDate &month);

// The chart's table: one row per month and a last row of totals.
class MonthlySalesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Month, Value, Points, BusValue, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setMonths(const QList<MonthFigures> &months);
    const QList<MonthFigures> &months() const { return m_months; }
    MonthFigures total() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<MonthFigures> m_months;
};

} // namespace mercanta
