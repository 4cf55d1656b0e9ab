#include "common/companyname.h"
#include "common/programinfo.h"
#include "common/ui/pictures.h"
#include "app/ui/startup.h"
#include "reports/reportcommand.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QTextStream>

#include <cstdio>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QLatin1String(mercanta::ProgramInfo::title));
    QCoreApplication::setOrganizationName(QStringLiteral("Ledgrove"));
    QCoreApplication::setApplicationVersion(mercanta::ProgramInfo::versionText());
}

// A report written to a file needs fonts and a painter but no screen, so it
// also runs where no display is available.
int writeReport(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Success prints nothing: Qt's own notices (a missing runtime folder,
    // say) stay off the terminal; the command's messages are written below.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);
    nameApplication();
    const mercanta::ReportCommand command = mercanta::ReportCommand::parse(app.arguments().mid(1));
    // Without a stored name there is no one to ask; the reports then find
    // no company details.
    const QString company = mercanta::CompanyName::isStored() ? mercanta::CompanyName::stored() : QString();
    QTextStream err(stderr);
    return command.run(QCoreApplication::applicationDirPath(), company, err);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (mercanta::ReportCommand::requested(arguments))
        return writeReport(argc, argv);

    QApplication app(argc, argv);
    nameApplication();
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
