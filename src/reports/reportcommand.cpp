#include "reports/reportcommand.h"

#include "data/datasource.h"
#include "reports/reportcatalogue.h"
#include "reports/reportprompts.h"
#include "reports/reportrunner.h"

#include <QTextStream>

namespace mercanta {

namespace {

enum Status { Done = 0, Failed = 1, Usage = 2 };

} // namespace

bool ReportCommand::requested(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == QLatin1String("--report") || a.startsWith(QLatin1String("--report=")))
            return true;
    }
    return false;
}

QString ReportCommand::usage()
{
    return QStringLiteral("Usage: mercanta --report \"<report name>\" [--from YYYY-MM-DD --to YYYY-MM-DD] "
                          "[--type 1|-1|0 --number N] --pdf <file>");
}

ReportCommand ReportCommand::parse(const QStringList &arguments)
{
    ReportCommand c;
    bool typeGiven = false, numberGiven = false;
    for (int i = 0; i < arguments.size() && c.error.isEmpty(); ++i) {
        QString option = arguments[i];
        QString value;
        bool inlineValue = false;
        if (const qsizetype eq = option.indexOf(QLatin1Char('=')); option.startsWith(QLatin1String("--")) && eq > 0) {
            value = option.mid(eq + 1);
            option = option.left(eq);
            inlineValue = true;
        }
        static const QStringList known = {QStringLiteral("--report"), QStringLiteral("--pdf"), QStringLiteral("--from"),
                                          QStringLiteral("--to"), QStringLiteral("--type"), QStringLiteral("--number")};
        if (!known.contains(option)) {
            c.error = QStringLiteral("Unknown argument \"%1\".").arg(arguments[i]);
            break;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                c.error = QStringLiteral("%1 needs a value.").arg(option);
                break;
            }
            value = arguments[++i];
        }
        if (option == QLatin1String("--report")) {
            c.name = value;
        } else if (option == QLatin1String("--pdf")) {
            c.pdf = value;
        } else if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
            const QDate d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                c.error = QStringLiteral("%1 \"%2\" is not a date of the form YYYY-MM-DD.").arg(option, value);
            else if (option == QLatin1String("--from"))
                c.from = d;
            else
                c.to = d;
        } else if (option == QLatin1String("--type")) {
            typeGiven = true;
            c.type = ReportPrompts::typeCode(value) ? value : ReportPrompts::typeFromAnswer(value);
            if (c.type.isEmpty())
                c.error = QStringLiteral("--type \"%1\" is not a transaction type: 1 (invoice), -1 (credit note) "
                                         "or 0 (purchase order).").arg(value);
        } else {
            numberGiven = true;
            bool ok = false;
            c.number = value.toInt(&ok);
            if (!ok || c.number <= 0)
                c.error = QStringLiteral("--number \"%1\" is not a transaction number.").arg(value);
        }
    }
    if (!c.error.isEmpty())
        return c;
    const ReportDef *def = ReportCatalogue::find(c.name);
    if (c.name.isEmpty())
        c.error = QStringLiteral("--report needs the name of a report.");
    else if (!def)
        c.error = QStringLiteral("\"%1\" is not a report. %2").arg(c.name, ReportCatalogue::unknownNameMessage());
    else if (c.pdf.isEmpty())
        c.error = QStringLiteral("--pdf needs the file to write.");
    else if (def->kind == ReportDef::Kind::Transaction && (!typeGiven || !numberGiven))
        c.error = QStringLiteral("The %1 needs --type and --number.").arg(c.name);
    else if (def->kind != ReportDef::Kind::Transaction && (typeGiven || numberGiven))
        c.error = QStringLiteral("--type and --number belong to the %1 only.").arg(ReportCatalogue::TransactionReport);
    else if (c.from && c.to && *c.from > *c.to)
        c.error = QStringLiteral("The period starts (%1) after it ends (%2).")
                      .arg(c.from->toString(Qt::ISODate), c.to->toString(Qt::ISODate));
    return c;
}

int ReportCommand::run(const QString &programDir, const QString &company, QTextStream &err) const
{
    if (!error.isEmpty()) {
        err << error << '\n' << usage() << '\n';
        return Usage;
    }
    {
        // The outcome holds a handle on the connection, which must be gone
        // before the connections close.
        DataSource::Outcome opened = DataSource::openMain(programDir);
        // A report only reads: a file or folder that cannot be written is
        // opened for viewing, as start-up offers, without asking.
        if (opened.status == DataSource::Status::ReadOnly)
            opened = DataSource::openMain(programDir, DataSource::Access::ViewOnly);
        if (opened.status != DataSource::Status::Ok) {
            err << opened.message << '\n';
            return Failed;
        }
    }
    ReportRequest request;
    request.name = name;
    request.from = from;
    request.to = to;
    request.number = number;
    request.type = type;
    QString message;
    std::optional<PreparedReport> report = prepareReport(DataSource::main(), programDir, company, request, &message);
    if (report && report->def->kind == ReportDef::Kind::Transaction && report->data.rows.isEmpty()) {
        static const char *const kinds[] = {"credit note", "purchase order", "invoice"};
        message = QStringLiteral("There is no %1 number %2 with lines to print.")
                      .arg(QLatin1String(kinds[type.toInt() + 1]))
                      .arg(number);
        report.reset();
    }
    const bool ok = report && writeReportPdf(*report, pdf, &message);
    report.reset();
    DataSource::closeAll();
    if (!ok) {
        err << message << '\n';
        return Failed;
    }
    return Done;
}

} // namespace mercanta
