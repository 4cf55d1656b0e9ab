#pragma once

#include "reports/reportcatalogue.h"
#include "reports/reportdata.h"
#include "reports/reportsql.h"
#include "reports/reportlayout.h"
#include "reports/reporttemplate.h"

#include <QDate>
#include <QPageLayout>
#include <QSqlDatabase>
#include <optional>

class QPagedPaintDevice;

namespace mercanta {

// What a caller asks for; absent values are those the runner defaults.
struct ReportRequest {
    QString name;
    std::optional<QDate> from, to;
    qint32 number = 0;
    QString type; // "1", "-1" or "0"

    static ReportRequest named(const QString &reportName)
    {
        ReportRequest r;
        r.name = reportName;
        return r;
    }
    // A period report over the given days.
    static ReportRequest period(const QString &reportName, const QDate &first, const QDate &last)
    {
        ReportRequest r = named(reportName);
        r.from = first;
        r.to = last;
        return r;
    }
    // The transaction report of one document.
    static ReportRequest document(qint32 documentNumber, const QString &typeCode)
    {
        ReportRequest r = named(ReportCatalogue::TransactionReport);
        r.number = documentNumber;
        r.type = typeCode;
        return r;
    }
};

// A report with its statement taken by the database and its template bound
// to the columns: ready to be painted as often as a preview asks. Its rows
// are read as the layout goes, each time it is painted; only a report that
// works out figures over all its rows (the transaction report) holds them,
// in data.
struct PreparedReport {
    const ReportDef *def = nullptr;
    tmpl::Template layout;
    ReportData data; // the columns; the rows only when held
    ReportContext context;
    QSqlDatabase db;
    BoundQuery query;
    bool held = false;

    // A source of the rows of its own: the statement already run when the
    // report was prepared, the first time.
    std::shared_ptr<ReportRows> rows() const;

    bool paint(QPagedPaintDevice *device, QString *error, const ReportProgress &progress = {}) const;

private:
    mutable std::shared_ptr<ReportRows> m_opened;
    friend std::optional<PreparedReport> prepareReport(const QSqlDatabase &, const QString &, const QString &,
                                                       const ReportRequest &, QString *);
};

// Reads the template and the rows. On failure the error says what is
// wrong in the user's words: an unknown name, a missing or broken
// template, a refused query.
std::optional<PreparedReport> prepareReport(const QSqlDatabase &db, const QString &programDir,
                                            const QString &companyName, const ReportRequest &request,
                                            QString *error);

// The resolution a report's PDF file is laid out at; the preview lays its
// pages out at it too, so that it shows the pages the file will have.
inline constexpr int ReportPdfResolution = 600;

// Why a report may not be written to path, or empty when it may: a new
// file or an existing regular one. A device, pipe or folder there would be
// replaced by the renamed file, or never see the whole of it.
QString pdfTargetProblem(const QString &path);

// Writes the report as a PDF file on the template's page, or on the given
// one. The file appears whole or not at all: it is written beside the
// target and renamed over it once every byte is on the disk, so a failed
// write (a full disk, say) keeps an older file at that path as it was.
bool writeReportPdf(const PreparedReport &report, const QString &path, QString *error);
bool writeReportPdf(const PreparedReport &report, const QString &path, const QPageLayout &page, QString *error);
// The same, telling progress on the way; a progress that returns false
// cancels the write, which leaves no file (and no temporary one) behind.
bool writeReportPdf(const PreparedReport &report, const QString &path, const QPageLayout &page, QString *error,
                    const ReportProgress &progress);

} // namespace mercanta
