// Starts Mercanta's start-up sequence on a program directory and ends as soon
// as the main window is shown; timed as a whole process by bench/run.
#include "app/ui/startup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    mercanta::Startup startup(QString::fromLocal8Bit(argv[1]));
    if (startup.start() != mercanta::Startup::Result::Running)
        return 1;
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
