/*
 * Runs backup, restore, CSV export and database set-up from the command line, without a window.
 * runAlone routes the arguments: an export gets a Qt core application of its own, while the rest
 * goes through runWithoutScreen, which makes the application and the streams and calls back into
 * initDatabase or run. The database commands open the data source of the program directory, take
 * what they need from the outcome, close the connections again on success and failure alike, and
 * return Done, Failed or Usage. Errors go to err; a backup that succeeds prints nothing.
 */
#include "app/datacommand.h"

#include "app/programroute.h"
#include "app/singleinstance.h"
#include "common/automaticbackup.h"
#include "common/programinfo.h"
#include "csv/csvcommand.h"
#include "data/databasebackup.h"
#include "data/datasource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace mercanta::DataCommand {

namespace {

using ReportCommand::Done;
using ReportCommand::Failed;
using ReportCommand::Usage;

int backUp(const CommandLine &command, const QString &programDir, QTextStream &err)
{
    const QFileInfo target(command.file);
    // A target that does not exist yet passes, and so does an existing file; a folder, for
    // example, is refused here, before the database is opened.
    if (target.exists() && !target.isFile()) {
        err << QStringLiteral("\"%1\" is not a file; --backup writes a file.").arg(command.file) << '\n';
        return Usage;
    }
    // A backup only reads, so a database that cannot be written is backed up all the same.
    DataSource::Outcome opened = DataSource::openMainToRead(programDir);
    if (opened.status != DataSource::Status::Ok) {
        // Written before the outcome is emptied, since the message goes with it.
        err << opened.message << '\n';
        opened = {};
        DataSource::closeAll();
        return Failed;
    }
    opened = {};
    const DatabaseBackup::Outcome written = DatabaseBackup::backUp(DataSource::main(), command.file);
    DataSource::closeAll();
    if (written.result != DatabaseBackup::Result::Done) {
        err << written.message << '\n';
        return Failed;
    }
    return Done;
}

int restore(const CommandLine &command, const QString &programDir, QTextStream &out, QTextStream &err)
{
    // Held until the restore is over, so no copy of the program starts on
    // the data while it is replaced.
    SingleInstance instance;
    if (!instance.acquire()) {
        err << QStringLiteral("Mercanta is running: close it before restoring a backup. Nothing was changed.") << '\n';
        return Failed;
    }
    DataSource::Outcome opened = DataSource::openMain(programDir);
    const DataSource::Status status = opened.status;
    // Damaged is let through along with Ok, because restoring is the way out of it. Any other
    // status ends here, before anything is replaced.
    if (status != DataSource::Status::Ok && status != DataSource::Status::Damaged) {
        err << opened.message << '\n';
        opened = {};
        DataSource::closeAll();
        return Failed;
    }
    opened = {};
    // A damaged database is what a backup is for; it is kept as it is and
    // the backup's checked copy takes its place.
    const DatabaseBackup::Outcome restored =
        status == DataSource::Status::Damaged
            ? DatabaseBackup::restoreInPlaceOf(DataSource::databasePath(programDir), command.file,
                                               AutomaticBackup::folder())
            : DatabaseBackup::restore(DataSource::main(), command.file, AutomaticBackup::folder(), nullptr);
    DataSource::closeAll();
    if (restored.result != DatabaseBackup::Result::Done) {
        err << restored.message << '\n';
        return Failed;
    }
    const QString replaced = status == DataSource::Status::Damaged ? QStringLiteral("The damaged database")
                                                                   : QStringLiteral("The data");
    // The first arg call fills %1 and %2, the second %3, and the last the two left: %4 is the kept
    // copy and %5, though it stands earlier in the text, is the subject, as in "The data it
    // replaced is kept as".
    out << QStringLiteral("Restored \"%1\" (%2, %3 documents). %5 it replaced is kept as \"%4\".")
               .arg(QDir::toNativeSeparators(QFileInfo(command.file).absoluteFilePath()),
                    restored.facts.company.isEmpty() ? QStringLiteral("no company") : restored.facts.company)
               .arg(restored.facts.documents)
               .arg(QDir::toNativeSeparators(restored.keptCopy), replaced)
        << '\n';
    return Done;
}

} // namespace

bool isInitDatabase(const QStringList &arguments)
{
    // Only the first argument counts; the option further along the list does not make it a set-up.
    return !arguments.isEmpty() && arguments.constFirst() == QLatin1String(InitDatabaseOption);
}

int initDatabase(const QStringList &arguments, const QString &programDir, QTextStream &out, QTextStream &err)
{
    // The option itself is the one argument allowed, so a list of two is refused before the data
    // source is touched.
    if (arguments.size() != 1) {
        err << QStringLiteral("%1 takes no other options.").arg(QLatin1String(InitDatabaseOption)) << '\n';
        return Usage;
    }
    DataSource::Outcome opened = DataSource::setUpServer(programDir);
    const DataSource::Status status = opened.status;
    const bool madeNow = opened.setUp;
    // Status, flag and message are copied out because the outcome is emptied next, while all three
    // are still needed after the connections are closed.
    const QString message = opened.message;
    opened = {};
    if (status != DataSource::Status::Ok) {
        DataSource::closeAll();
        err << message << '\n';
        return Failed;
    }
    // The description is put together while the data source is still open, then used after
    // closeAll.
    const bool server = DataSource::isServer();
    const QString where = server ? DataSource::serverDescription()
                                 : QStringLiteral("the database \"%1\"")
                                       .arg(QDir::toNativeSeparators(DataSource::databasePath(programDir)));
    DataSource::closeAll();
    // The place stands in mid-sentence in the first message but opens the second, so there its
    // first letter is raised: "the database" becomes "The database".
    if (madeNow)
        out << QStringLiteral("Mercanta has set up %1: its tables and the delivered categories.").arg(where) << '\n';
    else
        out << QStringLiteral("%1 holds Mercanta's data already; it is up to date.")
                   .arg(where.left(1).toUpper() + where.mid(1))
            << '\n';
    return Done;
}

int run(const CommandLine &command, const QString &programDir, QTextStream &out, QTextStream &err)
{
    switch (command.action) {
    case CommandLine::Action::Backup:
        return backUp(command, programDir, err);
    case CommandLine::Action::Restore:
        return restore(command, programDir, out, err);
    // Actions other than the two above are answered with the parser's own error text and the Usage
    // status.
    default:
        err << command.error << '\n';
        return Usage;
    }
}

void showOnlyQtErrors()
{
    // Qt takes a plain function pointer here, so the lambda must capture nothing. Debug, info and
    // warning messages are dropped; the handler holds for the whole process.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
}

int runWithoutScreen(char *program,
                     const std::function<int(const QString &programDir, QTextStream &out, QTextStream &err)> &command)
{
    // Comes before the application object, so that notices Qt gives while starting up are filtered
    // too.
    showOnlyQtErrors();
    // Qt sees none of the arguments: they are all the command's.
    int argc = 1;
    // Qt keeps referring to argc and argv, so both must live as long as the application object,
    // which they do as locals declared before it.
    char *argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    ProgramInfo::nameApplication();
    QTextStream out(stdout), err(stderr);
    return command(QCoreApplication::applicationDirPath(), out, err);
}

int runAlone(int argc, char **argv)
{
    using ProgramRoute::Route;
    const Route route = ProgramRoute::routeFor(argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // This application object ends with the block. That matters when the parser returns nothing:
    // control then falls through to runWithoutScreen, which makes another, and Qt allows only one
    // at a time.
    if (route.command == Route::Command::ExportCsv) {
        // Its own messages are all the export prints.
        int qtArgc = 1;
        char *qtArgv[] = {argv[0], nullptr};
        QCoreApplication app(qtArgc, qtArgv);
        ProgramInfo::nameApplication();
        QTextStream err(stderr);
        if (const auto csv = CsvCommand::parse(arguments))
            return CsvCommand::run(*csv, QCoreApplication::applicationDirPath(), err);
    }
    return runWithoutScreen(argv[0], [&](const QString &dir, QTextStream &out, QTextStream &err) {
        CommandLine command;
        switch (route.command) {
        case Route::Command::InitDatabase:
            return initDatabase(arguments, dir, out, err);
        case Route::Command::Backup:
        case Route::Command::Restore:
            command.action =
                route.command == Route::Command::Backup ? CommandLine::Action::Backup : CommandLine::Action::Restore;
            // The route's file points into argv, which stays valid for the whole run; the command
            // gets a decoded copy.
            command.file = QString::fromLocal8Bit(route.file);
            return run(command, dir, out, err);
        case Route::Command::ExportCsv:
        case Route::Command::Window:
            break;
        }
        // Reached for a Window route, or for an export whose arguments the parser did not accept
        // as one.
        err << QStringLiteral("%1 runs a backup, a restore, an export or a server set-up; mercanta runs the rest.")
                   .arg(QLatin1String(ProgramRoute::DataProgram))
            << '\n';
        return int(Usage);
    });
}

} // namespace mercanta::DataCommand
