#pragma once

#include "reports/reportcommand.h"

#include <QStringList>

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

} // namespace mercanta::DataCommand
