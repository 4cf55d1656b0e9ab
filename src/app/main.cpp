#include "common/programinfo.h"
#include "common/ui/pictures.h"
#include "app/ui/startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(mercanta::ProgramInfo::title));
    QApplication::setOrganizationName(QStringLiteral("Ledgrove"));
    QApplication::setApplicationVersion(mercanta::ProgramInfo::versionText());
    QApplication::setWindowIcon(mercanta::picture(QStringLiteral("Mercanta")));

    mercanta::Startup startup(QCoreApplication::applicationDirPath());
    switch (startup.start()) {
    case mercanta::Startup::Result::Failed:
        return 1;
    case mercanta::Startup::Result::AlreadyRunning:
    case mercanta::Startup::Result::Cancelled:
        return 0;
    case mercanta::Startup::Result::Running:
        break;
    }
    return app.exec();
}
