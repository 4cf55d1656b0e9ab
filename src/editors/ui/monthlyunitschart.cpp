#include "editors/ui/monthlyunitschart.h"

#include "editors/monthlyunits.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QValueAxis>

namespace mercanta {

QChartView *newMonthlyUnitsChart(QWidget *parent)
{
    auto *view = new QChartView(new QChart, parent);
    view->setObjectName(QStringLiteral("chtMonthlyUnits"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(150);
    view->setFocusPolicy(Qt::NoFocus); // a picture: Tab walks the fields only
    return view;
}

void showMonthlyUnits(QChartView *view, const QSqlDatabase &db, int productCode, const QDate &today)
{
    QList<std::pair<QDate, qint64>> months;
    QString error;
    bool ok = true;
    if (productCode > 0) {
        ok = monthlyUnits(db, productCode, today, &months, &error);
    } else {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-11);
        for (int i = 0; i < 12; ++i)
            months.append({first.addMonths(i), 0});
    }
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    QFont small = chart->titleFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    chart->setTitleFont(small);
    const bool sold = std::any_of(months.cbegin(), months.cend(), [](const auto &m) { return m.second != 0; });
    chart->setTitle(!ok    ? QStringLiteral("The units sold could not be read: ") + error
                    : sold ? QStringLiteral("Units sold per month, last 12 months")
                           : QStringLiteral("No units sold in the last 12 months"));
    auto *set = new QBarSet(QStringLiteral("Units sold"));
    QStringList names;
    qint64 low = 0;
    qint64 high = 0;
    for (const auto &[month, units] : std::as_const(months)) {
        names << QLocale().toString(month, QStringLiteral("MMM"));
        set->append(double(units));
        low = std::min(low, units);
        high = std::max(high, units);
    }
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(names);
    x->setLabelsFont(small);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%d"));
    y->setLabelsFont(small);
    y->setRange(double(low), double(high > low ? high : low + 1));
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

} // namespace mercanta
