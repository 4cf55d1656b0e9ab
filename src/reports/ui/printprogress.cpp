#include "reports/ui/printprogress.h"

#include "common/programinfo.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace mercanta {

namespace {
// The window is brought up to date this often; doing it for every page
// doubled the time a long report took to write.
constexpr int UpdateMs = 60;
} // namespace

void PrintProgressDialog::lock()
{
    m_locked = true;
    setCancelButton(nullptr);
}

void PrintProgressDialog::reject()
{
    if (!m_locked)
        QProgressDialog::reject();
}

void PrintProgressDialog::closeEvent(QCloseEvent *event)
{
    if (m_locked)
        event->ignore();
    else
        QProgressDialog::closeEvent(event);
}

PrintProgress::PrintProgress(QWidget *parent, Target target)
    : m_dialog(countingText(0), QStringLiteral("Cancel"), 0, 0, parent), m_target(target)
{
    m_dialog.setObjectName(QStringLiteral("PrintProgress"));
    m_dialog.setWindowTitle(QLatin1String(ProgramInfo::title));
    // Nothing else may print or close the report while it is being drawn.
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setMinimumDuration(400);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setValue(0);
    m_sinceShown.start();
}

ReportProgress PrintProgress::callback()
{
    return [this](int done, int all, bool counting) { return step(done, all, counting); };
}

QString PrintProgress::countingText(int pagesSoFar)
{
    return QStringLiteral("Laying out the pages: %1 so far...").arg(pagesSoFar);
}

QString PrintProgress::drawingText(Target target, int page, int pages)
{
    return (target == Target::File ? QStringLiteral("Writing page %1 of %2...")
                                   : QStringLiteral("Sending page %1 of %2 to the printer..."))
        .arg(page)
        .arg(pages);
}

bool PrintProgress::step(int done, int all, bool counting)
{
    if (m_dialog.wasCanceled())
        m_cancelled = true;
    if (m_cancelled)
        return false;
    const bool starting = !counting && !m_drawing;
    if (starting) {
        m_drawing = true;
        // From the first page drawn for a printer, the job holds it.
        if (m_target == Target::Printer)
            m_dialog.lock();
        m_dialog.setRange(0, std::max(all, 1));
    }
    if (!starting && m_sinceShown.elapsed() < UpdateMs)
        return true;
    m_sinceShown.restart();
    if (counting) {
        m_dialog.setLabelText(countingText(done));
    } else {
        m_dialog.setLabelText(drawingText(m_target, done + 1, all));
        m_dialog.setValue(done);
    }
    // A busy bar (counting) does not give the events their turn by itself.
    QCoreApplication::processEvents();
    if (m_dialog.wasCanceled())
        m_cancelled = true;
    return !m_cancelled;
}

} // namespace mercanta
