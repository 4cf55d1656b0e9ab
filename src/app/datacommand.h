#pragma once

#include "reports/reportcommand.h"

class QTextStream;

namespace mercanta::DataCommand {

// Runs a parsed Backup or Restore command against the program directory's
// database, without any window; messages go to err, the outcome of a
// restore to out. Returns the exit status (ReportCommand::Status).
int run(const CommandLine &command, const QString &programDir, QTextStream &out, QTextStream &err);

} // namespace mercanta::DataCommand
