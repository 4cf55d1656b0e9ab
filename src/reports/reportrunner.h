#pragma once

#include "reports/reportcatalogue.h"
#include "reports/reportdata.h"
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

// A report with its rows read and its template bound to them: ready to be
// painted as often as a preview asks.
struct PreparedReport {
    const ReportDef *def = nullptr;
    tmpl::Template layout;
    ReportData data;
    ReportContext context;

    bool paint(QPagedPaintDevice *device, QString *error) const;
};

// Reads the template and the rows. On failure the error says what is
// wrong in the user's words: an unknown name, a missing or broken
// template, a refused query.
std::optional<PreparedReport> prepareReport(const QSqlDatabase &db, const QString &programDir,
                                            const QString &companyName, const ReportRequest &request,
                                            QString *error);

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

} // namespace mercanta
