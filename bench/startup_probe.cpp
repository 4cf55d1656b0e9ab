// Starts Mercanta's start-up sequence on a program directory and ends as soon
// as the main window is shown; timed as a whole process by bench/run.
#include "app/ui/fontwarmup.h"
#include "app/ui/startup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    // As the program's own start does.
    mercanta::FontWarmUp fonts;
    QApplication app(argc, argv);
    fonts.listFonts();
    if (argc < 2)
        return 2;
    mercanta::Startup startup(QString::fromLocal8Bit(argv[1]));
    const mercanta::Startup::Result started = startup.start();
    fonts.finish();
    if (started != mercanta::Startup::Result::Running)
        return 1;
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
