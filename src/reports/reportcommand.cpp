/*
 * Turns the program's arguments into a CommandLine and carries out the one that asks for a report.
 * parse() settles the cases in turn: Qt's arguments, help, a backup or restore, then a report
 * request, which it checks against the catalogue. run() opens the data source, prepares the
 * report, writes the PDF and closes the connections, with messages on err and the outcome as exit
 * status. Ctrl+C reaches the PDF writer through a flag that the signal handler sets and the
 * progress callback reads.
 */
#include "reports/reportcommand.h"

#include "data/datasource.h"
#include "reports/reportcatalogue.h"
#include "reports/reportprompts.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace mercanta::ReportCommand {

namespace {

const QStringList &valueOptions()
{
    static const QStringList o = {QStringLiteral("--report"), QStringLiteral("--pdf"), QStringLiteral("--from"),
                                  QStringLiteral("--to"),     QStringLiteral("--type"), QStringLiteral("--number")};
    return o;
}

// Each of these stands alone: the whole command is the option and its file.
const QStringList &dataOptions()
{
    static const QStringList o = {QStringLiteral("--backup"), QStringLiteral("--restore")};
    return o;
}

bool isHelp(const QString &a)
{
    return a == QLatin1String("--help") || a == QLatin1String("-h");
}

// "--pdf" or "--pdf=file".
bool isOwnOption(const QString &a)
{
    if (isHelp(a))
        return true;
    // The "=" belongs to the test: without it "--pdfx" would pass for "--pdf". The order of the
    // two lists has no effect here.
    for (const QString &o : valueOptions() + dataOptions()) {
        if (a == o || a.startsWith(o + QLatin1Char('=')))
            return true;
    }
    return false;
}

// The option a "--name" or "--name=value" argument gives; empty for others.
QString dataOptionOf(const QString &a)
{
    for (const QString &o : dataOptions()) {
        if (a == o || a.startsWith(o + QLatin1Char('=')))
            return o;
    }
    return QString();
}

// A value given on its own may not begin with "-": "--report --pdf a.pdf"
// forgot the name, "--pdf -reverse" meant Qt's option. "-1" is a type code.
bool readsAsOption(const QString &v)
{
    // A lone "-" and "-reverse" read as options, while "-1" does not, because a digit follows the
    // dash. The size is tested first so that v[1] exists.
    return v.startsWith(QLatin1Char('-')) && (v.size() == 1 || !v[1].isDigit());
}

QString periodReports()
{
    QStringList names;
    for (const ReportDef &d : ReportCatalogue::all()) {
        if (d.kind == ReportDef::Kind::Period)
            names << d.name;
    }
    return names.join(QStringLiteral(", "));
}

QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

CommandLine refused(const QString &why)
{
    CommandLine c;
    c.action = CommandLine::Action::Refused;
    c.error = why;
    return c;
}

// "--backup FILE" or "--restore FILE", given once and alone.
CommandLine parseData(const QStringList &arguments, qsizetype at)
{
    // The caller has found a data option at this index, so the option is never empty here.
    const QString option = dataOptionOf(arguments[at]);
    QString file;
    qsizetype end = at + 1;
    // An argument longer than its option must be the "=" form; the extra 1 skips the "=".
    // "--backup=" leaves the file empty, which is refused further down.
    if (arguments[at].size() > option.size()) {
        file = arguments[at].mid(option.size() + 1);
    } else {
        if (at + 1 >= arguments.size())
            return refused(QStringLiteral("%1 needs a value.").arg(option));
        file = arguments[at + 1];
        if (readsAsOption(file))
            return refused(QStringLiteral("%1 needs a value, and \"%2\" reads as an option. A value that begins "
                                          "with \"-\" is written %1=%2.").arg(option, file));
        // Marks that the value was an argument of its own, so that the loop below passes over it
        // as well.
        end = at + 2;
    }
    // The first argument that is not part of the option ends the loop with a refusal, and the
    // tests only choose the message. With "--backup a --backup b" the arguments 0 and 1 are passed
    // over and argument 2 gives "given twice". With "--backup=a b" only argument 0 is passed over,
    // so "b" is one too many.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i == at || (i == at + 1 && end == at + 2))
            continue;
        const QString other = dataOptionOf(arguments[i]);
        if (other == option)
            return refused(QStringLiteral("%1 is given twice.").arg(option));
        if (!other.isEmpty())
            return refused(QStringLiteral("--backup and --restore cannot be given together."));
        return refused(QStringLiteral("%1 takes no other arguments; \"%2\" is one too many.").arg(option, arguments[i]));
    }
    if (file.isEmpty())
        return refused(QStringLiteral("%1 needs the file to %2.")
                           .arg(option, option == QLatin1String("--backup") ? QStringLiteral("write")
                                                                           : QStringLiteral("restore from")));
    // A C string ends at its first NUL, so the system would see only the part of the name before
    // it.
    if (file.contains(QChar(0)))
        return refused(QStringLiteral("%1: a file name cannot hold a NUL character.").arg(option));
    CommandLine c;
    c.action = option == QLatin1String("--backup") ? CommandLine::Action::Backup : CommandLine::Action::Restore;
    c.file = file;
    return c;
}

// Written by the signal handler and read by the progress callback. A handler may do very little,
// and setting a variable of this type is among the things it may do.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

// Ctrl+C while the report is written stops it between two pages, so that
// the half-written file beside the target is removed rather than left.
class InterruptGuard
{
public:
    InterruptGuard()
    {
        // Cleared before the handler is in place, so that an interrupt during an earlier report
        // does not stop this one at its first page.
        interrupted = 0;
        // Zeroed, which also leaves sa_flags without SA_RESTART: a blocking system call may return
        // early when the signal comes.
        struct sigaction a {};
        a.sa_handler = onInterrupt;
        sigemptyset(&a.sa_mask);
        ::sigaction(SIGINT, &a, &m_old);
    }
    // Puts back whatever handled SIGINT before, so the flag is set by Ctrl+C only while a guard
    // lives.
    ~InterruptGuard() { ::sigaction(SIGINT, &m_old, nullptr); }
    // A copy would put the old handler back a second time, perhaps while the first guard is still
    // needed.
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;

private:
    struct sigaction m_old {};
};

// How far a long report is, on one line that overwrites itself; only for a
// person watching a terminal, never into a log.
ReportProgress progressLine(QTextStream &err, bool shown, bool *written)
{
    // Held by pointer so that copies of the callback share one clock, and so that the callback can
    // restart it although its captures are const. The stream and the flag are not owned: both must
    // outlive the callback.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [&err, shown, written, timer](int done, int all, bool counting) {
        // Tested before the clock, so an interrupt is noticed at every call and not just when a
        // line is due. Returning false asks the writer to stop.
        if (interrupted)
            return false;
        // At most five updates a second; a report finished within the first 200 ms leaves no line
        // at all.
        if (shown && timer->elapsed() >= 200) {
            timer->restart();
            // The page in hand is one more than the pages done: with done at 0 the line reads
            // "Writing page 1". The blanks after it cover what is left of a longer line, since
            // "\r" moves back without erasing.
            if (counting)
                err << "\rLaying out the report: " << done << " pages";
            else
                err << "\rWriting page " << done + 1 << " of " << all << "          ";
            // No line end is written, so the text could otherwise stay in the buffer.
            err.flush();
            *written = true;
        }
        return true;
    };
}

} // namespace

CommandLine parse(const QStringList &arguments, const QDate &today)
{
    // An empty list counts as well: the default CommandLine has the action Window.
    if (std::none_of(arguments.begin(), arguments.end(), isOwnOption))
        return {};
    // Asked for help, wherever it stands, the rest does not matter.
    if (std::any_of(arguments.begin(), arguments.end(), isHelp)) {
        CommandLine help;
        help.action = CommandLine::Action::Help;
        return help;
    }
    // A data option anywhere takes over the whole line, even behind report options. "--report X
    // --backup f" therefore ends in parseData() with the message that --backup takes no other
    // arguments.
    if (const auto data = std::find_if(arguments.begin(), arguments.end(),
                                       [](const QString &a) { return !dataOptionOf(a).isEmpty(); });
        data != arguments.end())
        return parseData(arguments, data - arguments.begin());
    CommandLine c;
    c.action = CommandLine::Action::Report;
    ReportRequest &r = c.request;
    QStringList given;
    // Presence is kept apart from the values, so that the checks after the loop can tell an option
    // left out from one given.
    bool typeGiven = false, numberGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        bool inlineValue = false;
        // Cut at the first "=" only: "--pdf=a=b.pdf" gives the option "--pdf" and the value
        // "a=b.pdf".
        if (const qsizetype eq = option.indexOf(QLatin1Char('=')); option.startsWith(QLatin1String("--")) && eq > 0) {
            value = option.mid(eq + 1);
            option = option.left(eq);
            inlineValue = true;
        }
        if (!valueOptions().contains(option))
            return refused(QStringLiteral("Unknown argument \"%1\".").arg(arguments[i]));
        // Comes after the cut, so "--pdf a.pdf --pdf=b.pdf" is caught too.
        if (given.contains(option))
            return refused(QStringLiteral("%1 is given twice.").arg(option));
        given << option;
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                return refused(QStringLiteral("%1 needs a value.").arg(option));
            // Moving i on takes the value out of the loop, which would otherwise read it as the
            // next option. The "=" form skips the test below, which is what lets a value begin
            // with "-".
            value = arguments[++i];
            if (readsAsOption(value))
                return refused(QStringLiteral("%1 needs a value, and \"%2\" reads as an option. A value that begins "
                                              "with \"-\" is written %1=%2.").arg(option, value));
        }
        if (option == QLatin1String("--report")) {
            r.name = value;
        } else if (option == QLatin1String("--pdf")) {
            c.pdf = value;
        } else if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
            // A day that does not exist, such as 30 February, is as invalid as text that does not
            // fit the pattern.
            const QDate d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                return refused(QStringLiteral("%1 \"%2\" is not a date of the form YYYY-MM-DD.").arg(option, value));
            (option == QLatin1String("--from") ? r.from : r.to) = d;
        } else if (option == QLatin1String("--type")) {
            typeGiven = true;
            // A value that is a type code already is kept as written; other text gets a second
            // chance through typeFromAnswer(), and an empty result from that means it was not
            // understood.
            r.type = ReportPrompts::typeCode(value) ? value : ReportPrompts::typeFromAnswer(value);
            if (r.type.isEmpty())
                return refused(QStringLiteral("--type \"%1\" is not a transaction type: 1 (invoice), -1 (credit "
                                              "note) or 0 (purchase order).").arg(value));
        } else {
            numberGiven = true;
            bool ok = false;
            // A number too large for an int fails here just as letters do. "-5" gets this far,
            // since a digit follows its dash, and is refused for not being positive.
            r.number = value.toInt(&ok);
            if (!ok || r.number <= 0)
                return refused(QStringLiteral("--number \"%1\" is not a transaction number.").arg(value));
        }
    }
    const ReportDef *def = ReportCatalogue::find(r.name);
    // Tested before the lookup's result, so that a missing name gets a message of its own and not
    // that of an unknown report.
    if (r.name.isEmpty())
        return refused(QStringLiteral("--report needs the name of a report."));
    if (!def)
        return refused(QStringLiteral("\"%1\" is not a report. %2").arg(r.name, ReportCatalogue::unknownNameMessage()));
    if (c.pdf.isEmpty())
        return refused(QStringLiteral("--pdf needs the file to write."));
    // From here on the options are held against the report's kind: what it needs must be there,
    // and what it has no use for is refused, not silently ignored.
    if (def->kind == ReportDef::Kind::Transaction && (!typeGiven || !numberGiven))
        return refused(QStringLiteral("The %1 needs --type and --number.").arg(r.name));
    if (def->kind != ReportDef::Kind::Transaction && (typeGiven || numberGiven))
        return refused(QStringLiteral("--type and --number belong to the %1 only.").arg(ReportCatalogue::TransactionReport));
    if (def->kind != ReportDef::Kind::Period && (r.from || r.to))
        return refused(QStringLiteral("The %1 has no period; --from and --to belong to the %2.")
                           .arg(r.name, periodReports()));
    if (def->kind == ReportDef::Kind::Period) {
        // The runner's defaults, filled in here so that a period one bound
        // leaves running backwards is refused like one given so.
        const auto [first, last] = ReportPrompts::defaultPeriod(today);
        // Each bound falls back on its own. Say today is 10 May: "--from" 20 May alone gives 20
        // May to 10 May and the advice to add --to, while "--to" 15 April alone gives 1 May to 15
        // April and the advice to add --from.
        const QDate from = r.from.value_or(first), to = r.to.value_or(last);
        if (from > to) {
            if (!r.to)
                return refused(QStringLiteral("The period starts (%1) after it ends (%2, today); give --to as well.")
                                   .arg(iso(from), iso(to)));
            if (!r.from)
                return refused(QStringLiteral("The period starts (%1, the first of this month) after it ends (%2); "
                                              "give --from as well.").arg(iso(from), iso(to)));
            return refused(QStringLiteral("The period starts (%1) after it ends (%2).").arg(iso(from), iso(to)));
        }
        // Written back so that the report covers exactly the period checked here, even if the day
        // changes before it is run.
        r.from = from;
        r.to = to;
    }
    return c;
}

QString usage()
{
    // Both lists come from the catalogue and are filled in by one call with two values, so a "%"
    // inside a report name would not be replaced in turn.
    return QStringLiteral(
               "Usage: mercanta [Qt options]\n"
               "       mercanta --report \"<report name>\" [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
               "                [--type 1|-1|0 --number N] --pdf <file>\n"
               "       mercanta --backup <file>\n"
               "       mercanta --restore <file>\n"
               "       mercanta --export-csv products|recipients <file>\n"
               "       mercanta --init-database\n"
               "       mercanta --help\n"
               "\n"
               "Without options Mercanta opens its main window; Qt's own options (-style, -platform, ...)\n"
               "apply to it. With --report it writes one report as a PDF file, without a window or a\n"
               "display, and ends:\n"
               "  --report NAME    %1\n"
               "  --from, --to     the period of the %2;\n"
               "                   by default the first of this month to today\n"
               "  --type, --number the document of the Transaction Report: type 1 (invoice),\n"
               "                   -1 (credit note) or 0 (purchase order), and its number\n"
               "  --pdf FILE       the file to write; a file already there is replaced only once the\n"
               "                   report is written whole\n"
               "  --backup FILE    writes a checked copy of the whole database to FILE\n"
               "  --restore FILE   replaces the data in use with the backup FILE, asking nothing, after\n"
               "                   keeping the data it replaces in the automatic-backup folder; refused\n"
               "                   while Mercanta runs\n"
               "With --export-csv it writes every product or recipient, with every column, to a CSV\n"
               "file (UTF-8, comma-separated, a header row) and ends.\n"
               "With --init-database it sets up an empty server database of the data source (its\n"
               "tables, categories and version) without asking, or brings an older one up to date,\n"
               "and ends.\n"
               "Each option is given once; a value that begins with \"-\" is written --pdf=-file.\n"
               "Exit status: 0 done, 1 the report, backup, restore or set-up could not be done, 2 wrong\n"
               "arguments.\n")
        .arg(ReportCatalogue::listOrder().join(QStringLiteral(", ")), periodReports());
}

int run(const CommandLine &command, const QString &programDir, const QString &company, QTextStream &err)
{
    // parse() fills the error only for a refused command; any other action that comes here prints
    // an empty line and gives the same status.
    if (command.action != CommandLine::Action::Report) {
        err << command.error << '\n';
        return Usage;
    }
    // Checked before the database is opened: an unusable target counts as a wrong argument, status
    // 2, and costs no connection.
    if (const QString problem = pdfTargetProblem(command.pdf); !problem.isEmpty()) {
        err << problem << '\n';
        return Usage;
    }
    {
        // The outcome holds a handle on the connection, which must be gone
        // before the connections close.
        DataSource::Outcome opened = DataSource::openMainToRead(programDir);
        if (opened.status != DataSource::Status::Ok) {
            err << opened.message << '\n';
            return Failed;
        }
        // An upgrade that changed the user's data is told here too: a report
        // may be the first run after an update, and no window follows it.
        if (!opened.notice.isEmpty()) {
            err << opened.notice << '\n';
            if (!opened.noticeDetails.isEmpty())
                err << '\n' << opened.noticeDetails << '\n';
        }
    }
    const ReportRequest &request = command.request;
    QString message;
    std::optional<PreparedReport> report = prepareReport(DataSource::main(), programDir, company, request, &message);
    // A transaction without rows is a failure with a message, not a PDF with an empty form.
    // Reports of the other kinds may be empty.
    if (report && report->def->kind == ReportDef::Kind::Transaction && report->data.rows.isEmpty()) {
        // Indexed by the type plus one: -1 gives 0, "credit note"; 0 gives 1, "purchase order"; 1
        // gives 2, "invoice". A type outside these three would read past the array.
        static const char *const kinds[] = {"credit note", "purchase order", "invoice"};
        message = QStringLiteral("There is no %1 number %2 with lines to print.")
                      .arg(QLatin1String(kinds[request.type.toInt() + 1]))
                      .arg(request.number);
        report.reset();
    }
    bool ok = false;
    if (report) {
        // Lives only while the PDF is written, so Ctrl+C has its former effect during the
        // preparation before and the closing after.
        InterruptGuard guard;
        bool lineWritten = false;
        const tmpl::Template &t = report->layout;
        // Size, orientation and margins are the template's own, the margins in millimetres.
        const QPageLayout page(QPageSize(t.pageSize), t.orientation,
                               QMarginsF(t.marginLeft, t.marginTop, t.marginRight, t.marginBottom),
                               QPageLayout::Millimeter);
        ok = writeReportPdf(*report, command.pdf, page, &message,
                            progressLine(err, ::isatty(STDERR_FILENO) == 1, &lineWritten));
        // Blanks the progress line and goes back to its start, so that a message or the shell's
        // prompt does not run into it.
        if (lineWritten) {
            err << "\r" << QString(60, QLatin1Char(' ')) << "\r";
            err.flush();
        }
    }
    // Dropped before the connections close, for the same reason as the outcome above: its rows may
    // still hold a query.
    report.reset();
    DataSource::closeAll();
    // Reached alike when the report was not prepared, had no lines or was not written; the message
    // is from whichever step failed.
    if (!ok) {
        err << message << '\n';
        return Failed;
    }
    return Done;
}

} // namespace mercanta::ReportCommand
