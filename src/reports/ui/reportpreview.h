#pragma once

#include "reports/reportrunner.h"

#include <QPrintPreviewDialog>

namespace mercanta {

// The preview of one report: the report's name as its title, the pages as
// the report lays them out on the chosen printer's paper, and printing
// (to a printer or a PDF file) through the print dialog. It holds its own
// copy of the rows, so it outlives the window that opened it.
class ReportPreview : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr);

    int pageCount() const;

    // Whether the printer writes a PDF file rather than drawing the preview.
    static bool savesToFile(QPrinter *printer);

    void done(int result) override;

private:
    void paintPages(QPrinter *printer);

    PreparedReport m_report;
    bool m_failureShown = false;
    bool m_saveFailed = false;
};

} // namespace mercanta
