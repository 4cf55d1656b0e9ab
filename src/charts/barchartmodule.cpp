// The chart module: the only code of the program that uses Qt Charts, loaded
// by common/ui/barchart when the first chart view is made.
#include "common/ui/barchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <cmath>

namespace {

using mercanta::BarChart;

QWidget *create(QWidget *parent)
{
    auto *view = new QChartView(new QChart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void show(QWidget *widget, const BarChart &spec)
{
    auto *view = qobject_cast<QChartView *>(widget);
    if (!view)
        return;
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont font = chart->titleFont();
    if (spec.fontScale != 1) {
        font.setPointSizeF(font.pointSizeF() * spec.fontScale);
        chart->setTitleFont(font);
    }
    if (spec.margin >= 0)
        chart->setMargins(QMargins(spec.margin, spec.margin, spec.margin, spec.margin));
    chart->setTitle(spec.title);
    auto *series = new QBarSeries;
    for (const BarChart::Set &s : spec.sets) {
        auto *set = new QBarSet(s.name);
        for (double v : s.values)
            set->append(v);
        series->append(set);
    }
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(spec.categories);
    if (spec.categoryAngle != 0)
        x->setLabelsAngle(spec.categoryAngle);
    if (spec.fontScale != 1)
        x->setLabelsFont(font);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    if (!spec.valueFormat.isEmpty())
        y->setLabelFormat(spec.valueFormat);
    if (spec.fontScale != 1)
        y->setLabelsFont(font);
    y->setRange(spec.low, spec.high);
    y->applyNiceNumbers();
    if (spec.valueFormat == QLatin1String("%d"))
        y->setTickCount(mercanta::wholeNumberTicks(std::llround(y->max() - y->min())));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    if (spec.legend)
        chart->legend()->setAlignment(Qt::AlignBottom);
    else
        chart->legend()->hide();
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

void render(QWidget *widget, QPainter *painter, const QRectF &area)
{
    auto *view = qobject_cast<QChartView *>(widget);
    if (!view)
        return;
    if (!view->isVisible())
        view->chart()->resize(QSizeF(900, 900 * area.height() / std::max<qreal>(area.width(), 1)));
    view->render(painter, area, view->viewport()->rect());
}

const mercanta::BarChartModule module{create, show, render};

} // namespace

extern "C" Q_DECL_EXPORT const mercanta::BarChartModule *mercantaBarCharts()
{
    return &module;
}
