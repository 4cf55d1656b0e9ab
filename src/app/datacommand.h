#pragma once

#include "reports/reportcommand.h"

#include <QStringList>

#include <functional>

class QTextStream;

namespace mercanta::DataCommand {

// Runs a parsed Backup or Restore command against the program directory's
// database, without any window; messages go to err, the outcome of a
// restore to out. Returns the exit status (ReportCommand::Status).
int run(const CommandLine &command, const QString &programDir, QTextStream &out, QTextStream &err);

// The command-line option that sets up an empty server database without
// asking; its other options are refused.
constexpr const char *InitDatabaseOption = "--init-database";
bool isInitDatabase(const QStringList &arguments);
// Sets up the data source's empty server database (schema, categories,
// version), or brings a set-up one up to date; on the file it opens and
// upgrades it as a start does. What it did goes to out, a failure to err.
int initDatabase(const QStringList &arguments, const QString &programDir, QTextStream &out, QTextStream &err);

// Of Qt's own notices only the errors reach the terminal: a command that
// succeeds prints nothing of them (a missing runtime folder, say).
void showOnlyQtErrors();

// A command's process around `command`, given the program directory and
// the two streams: Qt's core without a screen or fonts, and of Qt's own
// notices only the errors on the terminal. Returns the command's status.
int runWithoutScreen(char *program,
                     const std::function<int(const QString &programDir, QTextStream &out, QTextStream &err)> &command);

// The whole of a run of the data program (see ProgramRoute), and of the
// whole program given the same arguments; the engine is prepared for the
// process (EngineConnection::prepareProcess) before. Returns the exit status.
int runAlone(int argc, char **argv);

} // namespace mercanta::DataCommand
