#include "common/companyname.h"
#include "common/programinfo.h"
#include "common/ui/pictures.h"
#include "app/datacommand.h"
#include "app/programroute.h"
#include "app/ui/startup.h"
#include "data/engineconnection.h"
#include "reports/reportcommand.h"

#include <QApplication>
#include <QDate>
#include <QGuiApplication>
#include <QIcon>
#include <QTextStream>

#include <csignal>
#include <cstdio>

namespace {

// A report written to a file needs fonts and a painter but no screen, so it
// also runs where no display is available. Qt sees none of the arguments:
// they were all the command's, and one it took ("-platform xcb") would
// have been lost to the command or ended the run.
int writeReport(char *program, const mercanta::CommandLine &command)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command's own messages are written below.
    mercanta::DataCommand::showOnlyQtErrors();
    int argc = 1;
    char *argv[] = {program, nullptr};
    QGuiApplication app(argc, argv);
    mercanta::ProgramInfo::nameApplication();
    // Without a stored name there is no one to ask; the reports then find
    // no company details.
    const QString company = mercanta::CompanyName::isStored() ? mercanta::CompanyName::stored() : QString();
    QTextStream err(stderr);
    return mercanta::ReportCommand::run(command, QCoreApplication::applicationDirPath(), company, err);
}

} // namespace

int main(int argc, char **argv)
{
    // A file size limit then fails the write, which is reported, instead of
    // ending the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    mercanta::EngineConnection::prepareProcess();

    // What the data program does, when this program is started by its own
    // name with the same arguments.
    if (mercanta::ProgramRoute::routeFor(argc, argv).command != mercanta::ProgramRoute::Route::Command::Window)
        return mercanta::DataCommand::runAlone(argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const mercanta::CommandLine command = mercanta::ReportCommand::parse(arguments, QDate::currentDate());
    switch (command.action) {
    case mercanta::CommandLine::Action::Help:
        fputs(qPrintable(mercanta::ReportCommand::usage()), stdout);
        return 0;
    case mercanta::CommandLine::Action::Refused:
        fprintf(stderr, "%s\nmercanta --help lists the options.\n", qPrintable(command.error));
        return mercanta::ReportCommand::Usage;
    case mercanta::CommandLine::Action::Report:
        return writeReport(argv[0], command);
    case mercanta::CommandLine::Action::Backup:
    case mercanta::CommandLine::Action::Restore:
        return mercanta::DataCommand::runWithoutScreen(
            argv[0], [&](const QString &dir, QTextStream &out, QTextStream &err) {
                return mercanta::DataCommand::run(command, dir, out, err);
            });
    case mercanta::CommandLine::Action::Window:
        break;
    }

    QApplication app(argc, argv);
    mercanta::ProgramInfo::nameApplication();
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
