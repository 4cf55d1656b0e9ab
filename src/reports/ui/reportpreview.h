#pragma once

#include "reports/reportrunner.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QResizeEvent;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QWidget;

namespace mercanta {

class ReportPages;

// The preview of one report: the report's name as its title, the pages as
// the report lays them out on its paper, and printing (to a printer or a PDF
// file) through the print dialog. It holds its own report, so it outlives
// the window that opened it.
//
// The pages are counted in short steps while the window stays live, with a
// progress bar and Cancel; the first page shows as soon as it is laid out.
// Only the pages looked at are drawn, and only the last few drawn are kept,
// so a long report costs what is on screen.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // The pages laid out so far; all of them once counting has ended.
    int pageCount() const;
    bool isCounting() const;
    int currentPage() const; // from 1; 0 before the first is shown
    void showPage(int number);
    // Drawn pages kept for showing again: at most keptPagesLimit.
    int keptPages() const { return int(m_kept.size()); }
    static constexpr int keptPagesLimit = 3;

    // The printer the print dialog sets up, on the report's paper.
    QPrinter *printer();

    // Whether the printer writes a PDF file rather than drawing on paper.
    static bool savesToFile(QPrinter *printer);

    void done(int result) override;

signals:
    // Asks for the report to be printed on the printer, or written as the
    // PDF file it is set to.
    void paintRequested(QPrinter *printer);

private:
    void countStep();
    void countEnded();
    void cancelCount();
    void print();
    void paintPages(QPrinter *printer);
    void zoom(double factor);
    void updateControls();
    void updateView(); // the controls and the page shown
    void resizeEvent(QResizeEvent *event) override;
    const QImage *page(int index);

    PreparedReport m_report;
    std::unique_ptr<QPrinter> m_printer;
    QImage m_metrics;
    std::unique_ptr<ReportPages> m_pages;
    QList<std::pair<int, QImage>> m_kept; // most recently shown last
    QTimer *m_timer = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_progressRow = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_view = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_ofPages = nullptr;
    QAction *m_first = nullptr, *m_previous = nullptr, *m_next = nullptr, *m_last = nullptr;
    QAction *m_print = nullptr;
    int m_current = 0;
    double m_zoom = 1; // 1: the page's width fits the window
    bool m_failureShown = false;
    bool m_stayOpen = false;
};

} // namespace mercanta
