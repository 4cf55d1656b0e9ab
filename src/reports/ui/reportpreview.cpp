#include "reports/ui/reportpreview.h"

#include "common/programinfo.h"

#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPrinter>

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

void ReportPreview::paintPages(QPrinter *printer)
{
    QString error;
    if (!m_report.paint(printer, &error) && !m_failureShown) {
        m_failureShown = true;
        QMessageBox::warning(this, QLatin1String(ProgramInfo::title), error);
    }
}

} // namespace mercanta
