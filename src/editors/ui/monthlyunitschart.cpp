/*
 * Makes the product sheet's bar chart and refills it for a given product and day. The filling
 * gathers pairs of month and units, from the database or as plain zeros, and takes the bars, the
 * title and the value axis from those same pairs.
 */
#include "editors/ui/monthlyunitschart.h"

#include "common/ui/barchart.h"
#include "editors/monthlyunits.h"

#include <QLocale>
#include <QWidget>

#include <algorithm>

namespace mercanta {

QWidget *newMonthlyUnitsChart(QWidget *parent)
{
    QWidget *view = BarChartView::create(parent);
    view->setObjectName(QStringLiteral("chtMonthlyUnits"));
    view->setMinimumHeight(150);
    view->setFocusPolicy(Qt::NoFocus); // a picture: Tab walks the fields only
    return view;
}

void showMonthlyUnits(QWidget *view, const QSqlDatabase &db, int productCode, const QDate &today)
{
    QList<std::pair<QDate, qint64>> months;
    QString error;
    bool ok = true;
    if (productCode > 0) {
        ok = monthlyUnits(db, productCode, today, &months, &error);
    } else {
        // Eleven months back from the first of this month, so that the current month is the last
        // bar: 15 March 2024 gives April 2023 to March 2024.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-11);
        for (int i = 0; i < 12; ++i)
            months.append({first.addMonths(i), 0});
    }
    BarChart chart;
    chart.legend = false;
    chart.margin = 2;
    chart.fontScale = 0.85;
    const bool sold = std::any_of(months.cbegin(), months.cend(), [](const auto &m) { return m.second != 0; });
    chart.title = !ok    ? QStringLiteral("The units sold could not be read: ") + error
                  : sold ? QStringLiteral("Units sold per month, last 12 months")
                         : QStringLiteral("No units sold in the last 12 months");
    BarChart::Set set{QStringLiteral("Units sold"), {}};
    // Both ends start at 0, so the zero line stays on the axis; a month with negative units pulls
    // the low end below it.
    qint64 low = 0;
    qint64 high = 0;
    for (const auto &[month, units] : std::as_const(months)) {
        chart.categories << QLocale().toString(month, QStringLiteral("MMM"));
        set.values.append(double(units));
        low = std::min(low, units);
        high = std::max(high, units);
    }
    chart.sets.append(set);
    chart.valueFormat = QStringLiteral("%d");
    chart.low = double(low);
    // Twelve zeros would give an axis without height, so it then runs from 0 to 1.
    chart.high = double(high > low ? high : low + 1);
    BarChartView::show(view, chart);
}

} // namespace mercanta
