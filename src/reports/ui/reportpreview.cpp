#include "reports/ui/reportpreview.h"

#include "reports/ui/printprogress.h"

#include "common/programinfo.h"
#include "common/ui/waitcursor.h"
#include "reports/reportlayout.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace mercanta {

namespace {

// The resolution pages are drawn at for the screen: sharp when the page's
// width fills a window, small enough that a few kept pages cost little.
constexpr int PreviewDpi = 120;
// How long one counting step may hold the window before it answers again.
constexpr int StepMs = 30;

} // namespace

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_report.def->name);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    m_printer->setDocName(m_report.def->name);
    ReportLayout::applyPage(m_report.layout, m_printer.get());
    connect(this, &ReportPreview::paintRequested, this, &ReportPreview::paintPages);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    auto action = [&](const QString &name, const QString &text, QKeySequence key, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        a->setShortcut(key);
        return a;
    };
    m_first = action(QStringLiteral("FirstPage"), tr("First Page"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                     [this] { showPage(1); });
    m_previous = action(QStringLiteral("PreviousPage"), tr("Previous Page"), QKeySequence(Qt::Key_PageUp),
                        [this] { showPage(m_current - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageNumber"));
    m_pageBox->setRange(1, 1);
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) { showPage(n); });
    m_ofPages = new QLabel(bar);
    m_ofPages->setObjectName(QStringLiteral("PageCount"));
    bar->addWidget(m_ofPages);
    m_next = action(QStringLiteral("NextPage"), tr("Next Page"), QKeySequence(Qt::Key_PageDown),
                    [this] { showPage(m_current + 1); });
    m_last = action(QStringLiteral("LastPage"), tr("Last Page"), QKeySequence(Qt::CTRL | Qt::Key_End),
                    [this] { showPage(pageCount()); });
    bar->addSeparator();
    action(QStringLiteral("ZoomIn"), tr("Zoom In"), QKeySequence::ZoomIn, [this] { zoom(1.25); });
    action(QStringLiteral("ZoomOut"), tr("Zoom Out"), QKeySequence::ZoomOut, [this] { zoom(0.8); });
    action(QStringLiteral("FitWidth"), tr("Fit Width"), QKeySequence(), [this] { zoom(0); });
    bar->addSeparator();
    m_print = action(QStringLiteral("Print"), tr("&Print..."), QKeySequence::Print, [this] { print(); });
    action(QStringLiteral("ClosePreview"), tr("Close"), QKeySequence(), [this] { close(); });

    m_progressRow = new QWidget(this);
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(6, 2, 6, 2);
    m_progressText = new QLabel(tr("Laying out the pages..."), m_progressRow);
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setObjectName(QStringLiteral("LayoutProgress"));
    m_progress->setRange(0, 0); // how many rows are still to come is not known
    m_cancel = new QPushButton(tr("Cancel"), m_progressRow);
    m_cancel->setObjectName(QStringLiteral("CancelLayout"));
    connect(m_cancel, &QPushButton::clicked, this, &ReportPreview::cancelCount);
    progressLayout->addWidget(m_progressText);
    progressLayout->addWidget(m_progress, 1);
    progressLayout->addWidget(m_cancel);

    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("PageView"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_progressRow);
    layout->addWidget(m_scroll, 1);
    resize(900, 700);

    // Laid out at the PDF file's resolution, so that the preview has the
    // pages the file will have (text measures a little differently at
    // another), and drawn scaled down to the screen's.
    const QPageLayout page = m_printer->pageLayout();
    m_metrics = QImage(1, 1, QImage::Format_RGB32);
    m_metrics.setDotsPerMeterX(qRound(ReportPdfResolution / 0.0254));
    m_metrics.setDotsPerMeterY(qRound(ReportPdfResolution / 0.0254));
    // The count goes on from the statement run when the report was
    // prepared; pages are drawn from a statement of their own.
    std::shared_ptr<ReportRows> countRows = m_report.rows();
    std::shared_ptr<ReportRows> drawRows = m_report.rows();
    m_pages = std::make_unique<ReportPages>(m_report.layout, m_report.context, std::move(countRows), &m_metrics,
                                            page.paintRectPixels(ReportPdfResolution).size(), std::move(drawRows));
    m_timer = new QTimer(this);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &ReportPreview::countStep);
    m_timer->start();
    updateControls();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return m_pages->pageCount();
}

bool ReportPreview::isCounting() const
{
    return !m_pages->counted();
}

int ReportPreview::currentPage() const
{
    return m_current;
}

QPrinter *ReportPreview::printer()
{
    return m_printer.get();
}

void ReportPreview::countStep()
{
    QElapsedTimer slice;
    slice.start();
    bool over = false;
    // The first page is shown the moment it is laid out.
    const bool shown = m_current > 0;
    while (!over && slice.elapsed() < StepMs && (shown || m_pages->pageCount() == 0))
        over = m_pages->count(200);
    if (over) {
        countEnded();
        return;
    }
    m_progressText->setText(tr("Laying out the pages: %1 so far...").arg(pageCount()));
    if (m_current == 0 && pageCount() > 0)
        showPage(1);
    else
        updateControls();
}

void ReportPreview::countEnded()
{
    m_timer->stop();
    m_progressRow->hide();
    if (!m_pages->error().isEmpty() && isVisible()) {
        m_failureShown = true;
        QMessageBox::warning(this, QLatin1String(ProgramInfo::title),
                             tr("The rows of the %1 could not be read: %2").arg(m_report.def->name, m_pages->error()));
        close();
        return;
    }
    // The pages drawn so far could not yet say how many there are.
    m_kept.clear();
    m_pages->pause();
    showPage(std::max(1, m_current));
}

void ReportPreview::cancelCount()
{
    // Without all its pages the report cannot be shown as it prints.
    m_timer->stop();
    close();
}

void ReportPreview::showPage(int number)
{
    const int pages = pageCount();
    if (pages == 0)
        return;
    m_current = std::clamp(number, 1, pages);
    updateView();
}

const QImage *ReportPreview::page(int index)
{
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        if (m_kept[i].first == index) {
            m_kept.move(i, m_kept.size() - 1);
            return &m_kept.last().second;
        }
    }
    const QPageLayout layout = m_printer->pageLayout();
    const QRect full = layout.fullRectPixels(PreviewDpi);
    const QRect paint = layout.paintRectPixels(ReportPdfResolution);
    // The image claims the layout's resolution, so that fonts take the
    // sizes they were measured at; the painter scales them to its pixels.
    QImage image(full.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(m_metrics.dotsPerMeterX());
    image.setDotsPerMeterY(m_metrics.dotsPerMeterY());
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(double(PreviewDpi) / ReportPdfResolution, double(PreviewDpi) / ReportPdfResolution);
    p.translate(paint.topLeft());
    const bool ok = m_pages->paintPage(p, index);
    p.end();
    // No statement is left open while the user works on beside the
    // preview; the next page reads its rows again.
    if (!isCounting())
        m_pages->pause();
    if (!ok) {
        if (!m_failureShown) {
            m_failureShown = true;
            QMessageBox::warning(this, QLatin1String(ProgramInfo::title),
                                 tr("The rows of the %1 could not be read: %2").arg(m_report.def->name, m_pages->error()));
        }
        return nullptr;
    }
    if (m_kept.size() >= keptPagesLimit)
        m_kept.removeFirst();
    m_kept << std::pair{index, image};
    return &m_kept.last().second;
}

void ReportPreview::zoom(double factor)
{
    m_zoom = factor == 0 ? 1 : std::clamp(m_zoom * factor, 0.25, 4.0);
    updateView();
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_current > 0)
        updateView();
}

void ReportPreview::updateControls()
{
    const int pages = pageCount();
    const bool counting = isCounting();
    m_ofPages->setText(counting ? tr(" of %1 so far ").arg(pages) : tr(" of %1 ").arg(pages));
    {
        const QSignalBlocker quiet(m_pageBox);
        m_pageBox->setRange(std::min(1, std::max(pages, 1)), std::max(pages, 1));
        m_pageBox->setValue(std::max(m_current, 1));
    }
    m_first->setEnabled(m_current > 1);
    m_previous->setEnabled(m_current > 1);
    m_next->setEnabled(m_current > 0 && m_current < pages);
    m_last->setEnabled(!counting && m_current > 0 && m_current < pages);
    // Printing lays the report out again on the printer's paper, once the
    // count has ended.
    m_print->setEnabled(!counting);
}

void ReportPreview::updateView()
{
    updateControls();
    if (m_current == 0)
        return;
    const QImage *image = page(m_current - 1);
    if (!image)
        return;
    const int room = std::max(200, m_scroll->viewport()->width() - 24);
    const int width = std::max(100, int(room * m_zoom));
    const QPixmap shown = QPixmap::fromImage(image->scaledToWidth(width, Qt::SmoothTransformation));
    m_view->setPixmap(shown);
    m_view->resize(shown.size());
}

void ReportPreview::print()
{
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    emit paintRequested(m_printer.get());
    accept();
}

bool ReportPreview::savesToFile(QPrinter *printer)
{
    // A printer that paints into pictures (a preview's) does not write the
    // file; only the print dialog's "print to file" reaches the PDF engine.
    return printer->outputFormat() == QPrinter::PdfFormat && printer->paintEngine()
        && printer->paintEngine()->type() != QPaintEngine::Picture;
}

void ReportPreview::done(int result)
{
    // The dialog closes once it has printed; after a failed or cancelled
    // save it stays, so that another file can be chosen.
    if (std::exchange(m_stayOpen, false))
        return;
    m_timer->stop();
    // The rows' statements end with the window, not when it is deleted
    // later, which may be after the connection has closed.
    m_pages->release();
    QDialog::done(result);
}

void ReportPreview::paintPages(QPrinter *printer)
{
    QString error;
    if (savesToFile(printer)) {
        // Qt's PDF printer writes straight into the file and keeps quiet
        // about a full disk; the runner writes it whole or not at all.
        PrintProgress progress(this, PrintProgress::Target::File);
        m_stayOpen = !writeReportPdf(m_report, printer->outputFileName(), printer->pageLayout(), &error,
                                     progress.callback());
        if (m_stayOpen && !progress.wasCancelled())
            QMessageBox::warning(this, QLatin1String(ProgramInfo::title), error);
        return;
    }
    PrintProgress progress(this, PrintProgress::Target::Printer);
    const bool printed = m_report.paint(printer, &error, progress.callback());
    // Cancelled while counting: nothing reached the printer.
    m_stayOpen = progress.wasCancelled();
    if (!printed && !progress.wasCancelled() && !m_failureShown) {
        m_failureShown = true;
        QMessageBox::warning(this, QLatin1String(ProgramInfo::title), error);
    }
}

} // namespace mercanta
