/*
 * Forwards chart calls through a table of functions fetched from a shared library. Whichever of
 * create, show, render or loadProblem runs first triggers the load, and the later calls share its
 * result. Show and render pass the widget straight to the module, so it has to come from create.
 */
#include "common/ui/barchart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>

namespace mercanta::BarChartView {

namespace {

struct Loaded {
    const BarChartModule *module = nullptr;
    QString problem;
};

const Loaded &loaded()
{
    // A static local is initialised once, even with concurrent callers, so a failed load is not
    // retried while the program runs.
    static const Loaded once = [] {
        Loaded out;
        // Beside the executable, whatever folder the program was copied to.
        out.module = loadModule(
            QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(ModuleName) + QStringLiteral(".so")),
            &out.problem);
        return out;
    }();
    return once;
}

} // namespace

QWidget *create(QWidget *parent)
{
    if (const BarChartModule *m = loaded().module)
        return m->create(parent);
    auto *label = new QLabel(loaded().problem, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void show(QWidget *view, const BarChart &chart)
{
    // Without the module the view is create's label, which keeps its text.
    if (const BarChartModule *m = loaded().module)
        m->show(view, chart);
}

void render(QWidget *view, QPainter *painter, const QRectF &area)
{
    if (const BarChartModule *m = loaded().module)
        m->render(view, painter, area);
}

QString loadProblem()
{
    return loaded().problem;
}

const BarChartModule *loadModule(const QString &file, QString *problem)
{
    // Never unloaded: the views it made live on.
    QLibrary library(file);
    // Resolving loads the library first; a failed load and a missing symbol both give null.
    const auto entry = reinterpret_cast<MercantaBarChartsFunction *>(library.resolve(MercantaBarChartsSymbol));
    const BarChartModule *module = entry ? entry() : nullptr;
    if (!module && problem) {
        // Only the message gains the suffix: "mercanta-charts" is shown as "mercanta-charts.so".
        const QString shown = QFileInfo(file).suffix().isEmpty() ? file + QStringLiteral(".so") : file;
        *problem = QStringLiteral("Charts cannot be drawn: the program's chart module \"%1\" is missing from its "
                                  "folder or cannot be loaded (%2).")
                       .arg(QDir::toNativeSeparators(shown), library.errorString());
    }
    return module;
}

} // namespace mercanta::BarChartView
