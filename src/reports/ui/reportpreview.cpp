#include "reports/ui/reportpreview.h"

#include "common/programinfo.h"

#include <QMessageBox>
#include <QPaintEngine>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <utility>

namespace mercanta {

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent)
    : QPrintPreviewDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_report.def->name);
    printer()->setDocName(m_report.def->name);
    ReportLayout::applyPage(m_report.layout, printer());
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paintPages);
}

int ReportPreview::pageCount() const
{
    const auto *w = findChild<QPrintPreviewWidget *>();
    return w ? w->pageCount() : 0;
}

bool ReportPreview::savesToFile(QPrinter *printer)
{
    // While the preview draws its pages the printer paints into pictures;
    // only the print dialog's "print to file" reaches the PDF engine.
    return printer->outputFormat() == QPrinter::PdfFormat && printer->paintEngine()
        && printer->paintEngine()->type() != QPaintEngine::Picture;
}

void ReportPreview::done(int result)
{
    // The dialog closes once it has printed; after a failed save it stays,
    // so that another file can be chosen.
    if (std::exchange(m_saveFailed, false))
        return;
    QPrintPreviewDialog::done(result);
}

void ReportPreview::paintPages(QPrinter *printer)
{
    QString error;
    if (savesToFile(printer)) {
        // Qt's PDF printer writes straight into the file and keeps quiet
        // about a full disk; the runner writes it whole or not at all.
        m_saveFailed = !writeReportPdf(m_report, printer->outputFileName(), printer->pageLayout(), &error);
        if (m_saveFailed)
            QMessageBox::warning(this, QLatin1String(ProgramInfo::title), error);
        return;
    }
    if (!m_report.paint(printer, &error) && !m_failureShown) {
        m_failureShown = true;
        QMessageBox::warning(this, QLatin1String(ProgramInfo::title), error);
    }
}

} // namespace mercanta
