#pragma once

#include "reports/reportlayout.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace mercanta {

// The progress window of PrintProgress: once it may no longer be cancelled,
// neither Escape nor closing it takes it away while the work goes on.
class PrintProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    using QProgressDialog::QProgressDialog;
    void lock();
    bool isLocked() const { return m_locked; }
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_locked = false;
};

// The progress of printing or saving a whole report, for a window: shown
// once the work takes a moment, with Cancel. A file can be cancelled until
// it is written; paper only while the pages are counted, since pages already
// drawn for a printer cannot be taken back from its job.
class PrintProgress
{
public:
    enum class Target { File, Printer };
    PrintProgress(QWidget *parent, Target target);

    // For ReportLayout::paint and writeReportPdf; false once cancelled.
    ReportProgress callback();
    bool wasCancelled() const { return m_cancelled; }

    // What the window says while counting and while drawing.
    static QString countingText(int pagesSoFar);
    static QString drawingText(Target target, int page, int pages);

private:
    bool step(int done, int all, bool counting);

    PrintProgressDialog m_dialog;
    Target m_target;
    QElapsedTimer m_sinceShown;
    bool m_cancelled = false;
    bool m_drawing = false;
};

} // namespace mercanta
