#pragma once

#include "reports/reportrunner.h"

#include <QDate>
#include <QStringList>

class QTextStream;

namespace mercanta {

// What the program's arguments ask for. The window's start takes the
// arguments the program does not know as Qt's own (-style, -platform);
// help and the report mode take none of Qt's: every argument is theirs.
struct CommandLine {
    enum class Action {
        Window,  // no option of the program's own: the arguments go to Qt
        Help,    // --help or -h
        Report,  // "--report <name> ... --pdf <file>": a PDF without any window
        Backup,  // "--backup <file>": a checked copy of the database, without any window
        Restore, // "--restore <file>": the database replaced by a backup, asking nothing
        Refused, // error says why
    };
    Action action = Action::Window;
    ReportRequest request; // Report; a period report's period filled in
    QString pdf;           // Report
    QString file;          // Backup, Restore
    QString error;         // Refused
};

namespace ReportCommand {

// Reads the arguments after the program's name. Only looks at them: today
// stands in for the days a period defaults to.
CommandLine parse(const QStringList &arguments, const QDate &today);

QString usage();

enum Status { Done = 0, Failed = 1, Usage = 2 };

// Writes the report of a parsed Report command against the program
// directory's data source with the company name in use; messages go to err.
// Returns the exit status.
int run(const CommandLine &command, const QString &programDir, const QString &companyName, QTextStream &err);

} // namespace ReportCommand
} // namespace mercanta
