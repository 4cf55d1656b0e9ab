#pragma once

#include "csv/csvimport.h"

#include <QStringList>
#include <optional>

class QTextStream;

namespace mercanta {

// "--export-csv products|recipients FILE": every product or recipient,
// with every column, to a CSV file, without any window.
struct CsvExportCommand {
    CsvTarget target = CsvTarget::Products;
    QString file;
    QString error; // the arguments are wrong; why
};

namespace CsvCommand {

// nullopt when the arguments do not ask for an export (nor when they ask
// for help, which the report command answers). Only looks at them.
std::optional<CsvExportCommand> parse(const QStringList &arguments);

// Writes the file from the program directory's database; messages go to
// err. Returns the exit status: 0 written, 1 failed, 2 wrong arguments.
int run(const CsvExportCommand &command, const QString &programDir, QTextStream &err);

} // namespace CsvCommand
} // namespace mercanta
