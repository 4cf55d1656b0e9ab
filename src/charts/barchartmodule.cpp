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
    // The view takes ownership of the empty chart, so show has an old chart to replace from the
    // first call on.
    auto *view = new QChartView(new QChart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// Builds a complete new chart on each call instead of altering the one on display; a widget that
// is no QChartView is left alone.
void show(QWidget *widget, const BarChart &bars)
{
    auto *view = qobject_cast<QChartView *>(widget);
    if (!view)
        return;
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont font = chart->titleFont();
    if (bars.fontScale != 1) {
        font.setPointSizeF(font.pointSizeF() * bars.fontScale);
        chart->setTitleFont(font);
    }
    if (bars.margin >= 0)
        chart->setMargins(QMargins(bars.margin, bars.margin, bars.margin, bars.margin));
    chart->setTitle(bars.title);
    auto *series = new QBarSeries;
    for (const BarChart::Set &s : bars.sets) {
        auto *set = new QBarSet(s.name);
        for (double v : s.values)
            set->append(v);
        series->append(set);
    }
    // The series and each axis must belong to the chart before attachAxis can join them, so the
    // adding comes first.
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(bars.categories);
    if (bars.categoryAngle != 0)
        x->setLabelsAngle(bars.categoryAngle);
    if (bars.fontScale != 1)
        x->setLabelsFont(font);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    if (!bars.valueFormat.isEmpty())
        y->setLabelFormat(bars.valueFormat);
    if (bars.fontScale != 1)
        y->setLabelsFont(font);
    y->setRange(bars.low, bars.high);
    // Widens the range to round limits, so the tick count below is taken from the axis and not
    // from low and high. With "%d", ticks at 0, 0.5 and 1 would repeat labels.
    y->applyNiceNumbers();
    if (bars.valueFormat == QLatin1String("%d"))
        y->setTickCount(mercanta::wholeNumberTicks(std::llround(y->max() - y->min())));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    if (bars.legend)
        chart->legend()->setAlignment(Qt::AlignBottom);
    else
        chart->legend()->hide();
    // setChart hands the previous chart back to the caller, who must delete it once it is
    // replaced.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

void render(QWidget *widget, QPainter *painter, const QRectF &area)
{
    auto *view = qobject_cast<QChartView *>(widget);
    if (!view)
        return;
    // A hidden view's chart gets a width of 900 and the area's proportions: 600 by 400 becomes 900
    // by 600. The lower bound of 1 avoids dividing by a zero width.
    if (!view->isVisible())
        view->chart()->resize(QSizeF(900, 900 * area.height() / std::max<qreal>(area.width(), 1)));
    view->render(painter, area, view->viewport()->rect());
}

const mercanta::BarChartModule module{create, show, render};

} // namespace

// C linkage keeps the symbol's name unmangled, so it can be looked up by name in the loaded
// library.
extern "C" Q_DECL_EXPORT const mercanta::BarChartModule *mercantaBarCharts()
{
    return &module;
}
