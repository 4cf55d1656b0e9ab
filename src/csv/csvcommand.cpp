/*
 * Runs a CSV export from the command line and reports the outcome as an exit status. parse() only
 * sorts the arguments into a command or an error text; run() then opens the main database for
 * reading, lets csvexport::writeTable() fill a QSaveFile and closes the data source again. An
 * error found by parse() ends run() before anything is opened.
 */
#include "csv/csvcommand.h"

#include "csv/csvexport.h"
#include "data/datasource.h"

#include <QSaveFile>
#include <QTextStream>

namespace mercanta::CsvCommand {

namespace {

const QLatin1String Option("--export-csv");

bool isHelp(const QString &a)
{
    return a == QLatin1String("--help") || a == QLatin1String("-h");
}

} // namespace

std::optional<CsvExportCommand> parse(const QStringList &arguments)
{
    const bool asked = std::any_of(arguments.begin(), arguments.end(), [](const QString &a) {
        return a == Option || a.startsWith(Option + QLatin1Char('='));
    });
    if (!asked || std::any_of(arguments.begin(), arguments.end(), isHelp))
        return std::nullopt;
    // Past the test above the list holds at least one argument, so front() below is valid.
    CsvExportCommand c;
    QStringList rest = arguments;
    QString what;
    // Both "--export-csv=products FILE" and "--export-csv products FILE" are read. In the first,
    // mid(13) drops the 12 characters of the option and the "=", leaving "products".
    if (rest.front().startsWith(Option + QLatin1Char('='))) {
        what = rest.takeFirst().mid(Option.size() + 1);
    } else if (rest.front() == Option && rest.size() >= 2) {
        rest.removeFirst();
        what = rest.takeFirst();
    } else {
        c.error = QStringLiteral("%1 comes first: %1 products|recipients FILE.").arg(Option);
        return c;
    }
    if (what == QLatin1String("products")) {
        c.target = CsvTarget::Products;
    } else if (what == QLatin1String("recipients")) {
        c.target = CsvTarget::Recipients;
    } else {
        c.error = QStringLiteral("%1 exports \"products\" or \"recipients\", not \"%2\".").arg(Option, what);
        return c;
    }
    if (rest.isEmpty()) {
        c.error = QStringLiteral("%1 %2 needs the file to write.").arg(Option, what);
        return c;
    }
    if (rest.size() > 1) {
        c.error = QStringLiteral("Unknown argument \"%1\": %2 takes only what to export and the file.")
                      .arg(rest.at(1), Option);
        return c;
    }
    c.file = rest.front();
    // An empty argument, such as "" from a script, counts as no file.
    if (c.file.isEmpty())
        c.error = QStringLiteral("%1 %2 needs the file to write.").arg(Option, what);
    return c;
}

int run(const CsvExportCommand &command, const QString &programDir, QTextStream &err)
{
    if (!command.error.isEmpty()) {
        err << command.error << '\n';
        return 2;
    }
    QString message;
    bool ok = false;
    {
        DataSource::Outcome opened = DataSource::openMainToRead(programDir);
        if (opened.status != DataSource::Status::Ok) {
            err << opened.message << '\n';
            DataSource::closeAll();
            return 1;
        }
        // A file already there is replaced only once the export is whole.
        QSaveFile out(command.file);
        if (!out.open(QIODevice::WriteOnly)) {
            // Both texts go into one arg() call, so a "%2" in the file name is not replaced.
            message = QStringLiteral("%1 cannot be written: %2").arg(command.file, out.errorString());
        } else if (!csvexport::writeTable(DataSource::main(), command.target, QString(), &out, &message)) {
            // Drops the rows written so far; a file already there stays as it was.
            out.cancelWriting();
            message = QStringLiteral("%1 was not written: %2").arg(command.file, message);
        } else if (!out.commit()) {
            message = QStringLiteral("%1 was not written: %2").arg(command.file, out.errorString());
        } else {
            ok = true;
        }
    }
    // The block above has ended, so the file object is gone before the connections close.
    DataSource::closeAll();
    if (!ok) {
        err << message << '\n';
        return 1;
    }
    return 0;
}

} // namespace mercanta::CsvCommand
