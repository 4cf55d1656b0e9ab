#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;
class QWidget;

namespace mercanta {

// What a bar chart shows: named sets of bars over named categories, and a
// value scale.
struct BarChart {
    struct Set {
        QString name;
        QList<double> values; // one for each category
    };
    QString title;
    QStringList categories;
    QList<Set> sets;
    double low = 0;  // the scale's range, rounded out to nice numbers
    double high = 1;
    QString valueFormat; // the scale's labels, printf style; empty: the chart's own
    int categoryAngle = 0;
    bool legend = true; // below the bars
    double fontScale = 1; // of the title and the labels
    int margin = -1;      // around the chart, in pixels; negative: the chart's own
};

// How many ticks a scale of whole-number labels over `span` takes so that
// every tick falls on a whole number (else "%d" shows 0, 0, 1, 1, 2): the
// count nearest five whose steps divide the span, the larger on a tie.
inline int wholeNumberTicks(long long span)
{
    if (span <= 0)
        return 2;
    int best = 2;
    for (int ticks = 2; ticks <= 11; ++ticks) {
        const int distance = ticks > 5 ? ticks - 5 : 5 - ticks;
        const int bestDistance = best > 5 ? best - 5 : 5 - best;
        if (span % (ticks - 1) == 0 && distance <= bestDistance)
            best = ticks;
    }
    return best;
}

// What the module gives the program, found under the name below.
struct BarChartModule {
    QWidget *(*create)(QWidget *parent);
    void (*show)(QWidget *view, const BarChart &chart);
    void (*render)(QWidget *view, QPainter *painter, const QRectF &area);
};

// The charts are drawn by Qt Charts, which (with the OpenGL libraries it
// brings) is loaded only when the first chart view is made, from the module
// beside the program: the start of the program does not pay for it.
namespace BarChartView {

// The module's file name without its suffix.
constexpr const char *ModuleName = "mercanta-charts";

// A view for a chart; where the module cannot be loaded, a text saying so.
QWidget *create(QWidget *parent);
void show(QWidget *view, const BarChart &chart);
// Draws the view's chart into the area; a view not on screen is first given
// a width of 900 pixels and the area's proportions.
void render(QWidget *view, QPainter *painter, const QRectF &area);
// Why the module could not be loaded; empty once it is.
QString loadProblem();
// The module in that file (its name without the suffix will do), and why it
// cannot be used when it cannot.
const BarChartModule *loadModule(const QString &file, QString *problem);

} // namespace BarChartView

} // namespace mercanta

extern "C" {
using MercantaBarChartsFunction = const mercanta::BarChartModule *();
}
constexpr const char *MercantaBarChartsSymbol = "mercantaBarCharts";
