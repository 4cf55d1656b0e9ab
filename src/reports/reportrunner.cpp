/*
 * Turns a request for a named report into a PreparedReport and writes such a report as a PDF file.
 * prepareReport finds the definition, gathers the arguments, loads the template and runs the
 * statement; binding comes last, as it needs both the template and the columns. Painting takes a
 * source from rows() and hands it to ReportLayout. The shorter PDF overloads end in the one with
 * progress, which paints into a QSaveFile.
 */
#include "reports/reportrunner.h"

#include "reports/reportprompts.h"
#include "reports/reportsql.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <utility>

namespace mercanta {

// Held rows are copied into a new source at each call. Otherwise the first call takes over the
// source opened by prepareReport and leaves m_opened null, so later calls run the statement anew;
// m_opened is mutable for that reason.
std::shared_ptr<ReportRows> PreparedReport::rows() const
{
    if (held)
        return std::make_shared<HeldRows>(std::make_shared<const ReportData>(data));
    if (m_opened)
        return std::exchange(m_opened, nullptr);
    return std::make_shared<StatementRows>(db, query);
}

bool PreparedReport::paint(QPagedPaintDevice *device, QString *error, const ReportProgress &progress) const
{
    // The layout keeps references to the template and the context, so it must not outlive this
    // report. Without "this->" the name would mean the new object itself.
    ReportLayout layout(this->layout, rows(), context);
    return layout.paint(device, error, progress);
}

std::optional<PreparedReport> prepareReport(const QSqlDatabase &db, const QString &programDir,
                                            const QString &companyName, const ReportRequest &request,
                                            QString *error)
{
    PreparedReport r;
    r.def = ReportCatalogue::find(request.name);
    if (!r.def) {
        *error = ReportCatalogue::unknownNameMessage();
        return std::nullopt;
    }
    ReportSql::Arguments args;
    // Qt binds a null QString as SQL NULL, which equals no stored name, so a null name is swapped
    // for a text that is not null.
    args.companyName = companyName.isNull() ? QStringLiteral("") : companyName;
    r.context.reportName = r.def->name;
    r.context.companyName = companyName;
    r.context.printed = QDate::currentDate();
    r.context.from = request.from.value_or(QDate());
    r.context.to = request.to.value_or(QDate());
    switch (r.def->kind) {
    case ReportDef::Kind::Transaction: {
        const std::optional<qint32> type = ReportPrompts::typeCode(request.type);
        if (!type) {
            *error = ReportPrompts::invalidTypeMessage();
            return std::nullopt;
        }
        // 0 is what ReportRequest holds when no number was given.
        if (request.number == 0) {
            *error = QStringLiteral("The transaction report needs a transaction number.");
            return std::nullopt;
        }
        args.type = *type;
        args.number = request.number;
        break;
    }
    case ReportDef::Kind::Period: {
        const auto [first, today] = ReportPrompts::defaultPeriod(QDate::currentDate());
        // Each bound falls back on its own: a request with only a first day runs from there to
        // today. The context and the statement get the same days.
        r.context.from = request.from.value_or(first);
        r.context.to = request.to.value_or(today);
        args.from = r.context.from;
        args.to = r.context.to;
        break;
    }
    case ReportDef::Kind::Plain:
        break;
    }

    std::optional<tmpl::Template> t = tmpl::load(ReportCatalogue::templatePath(programDir, *r.def), error);
    if (!t)
        return std::nullopt;
    r.layout = std::move(*t);

    QString dbError;
    r.db = db;
    r.query = ReportSql::forReport(r.def->id, args);
    // Captures dbError by reference, so the message holds what the failed read has put there by
    // the time this is called.
    auto readFailed = [&] {
        *error = QStringLiteral("The rows of the %1 could not be read: %2").arg(r.def->name, dbError);
        return std::nullopt;
    };
    if (r.def->kind == ReportDef::Kind::Transaction) {
        // The document's totals are worked out over all its lines first.
        if (!ReportData::read(db, r.query, &r.data, &dbError))
            return readFailed();
        addDocumentFigures(r.data);
        r.held = true;
    } else {
        // Opening here makes a refused statement an error of preparing rather than of painting,
        // and yields the column names that bind needs.
        auto rows = std::make_shared<StatementRows>(db, r.query);
        if (!rows->open(&dbError))
            return readFailed();
        r.data.columns = rows->columns();
        r.m_opened = rows;
    }
    if (!tmpl::bind(r.layout, r.data, error))
        return std::nullopt;
    return r;
}

QString pdfTargetProblem(const QString &path)
{
    const QFileInfo target(path);
    if (!target.exists() || target.isFile())
        return QString();
    return QStringLiteral("\"%1\" is not a file: a report is written only to a new or a regular file.")
        .arg(QDir::toNativeSeparators(path));
}

bool writeReportPdf(const PreparedReport &report, const QString &path, QString *error)
{
    const tmpl::Template &t = report.layout;
    const QPageLayout page(QPageSize(t.pageSize), t.orientation,
                           QMarginsF(t.marginLeft, t.marginTop, t.marginRight, t.marginBottom), QPageLayout::Millimeter);
    return writeReportPdf(report, path, page, error);
}

bool writeReportPdf(const PreparedReport &report, const QString &path, const QPageLayout &page, QString *error)
{
    return writeReportPdf(report, path, page, error, {});
}

bool writeReportPdf(const PreparedReport &report, const QString &path, const QPageLayout &page, QString *error,
                    const ReportProgress &progress)
{
    auto failed = [&](const QString &why) {
        *error = QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    if (const QString problem = pdfTargetProblem(path); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    {
        // The block destroys the writer before the commit, so it cannot touch the file afterwards.
        QPdfWriter writer(&file);
        writer.setResolution(ReportPdfResolution);
        writer.setTitle(report.def->name);
        writer.setCreator(QStringLiteral("Mercanta"));
        writer.setPageLayout(page);
        // paint has already set the error. Cancelling the writing keeps the partial file from ever
        // replacing the target.
        if (!report.paint(&writer, error, progress)) {
            file.cancelWriting();
            return false;
        }
    }
    // A write that failed on the way (the disk full, a size limit) is
    // remembered by the file and refuses the commit, which then drops the
    // partial file.
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

} // namespace mercanta
