#pragma once

#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QDate>
#include <QLocale>
#include <QSizeF>

#include <functional>
#include <memory>

class QFontMetricsF;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace mercanta {

// What a report shows besides its rows.
struct ReportContext {
    QString reportName;
    QString companyName;
    QDate from, to; // absent for reports without a period
    QDate printed;
    QLocale locale;
};

// A cell's text fitted into its width. A figure is never cut, since a cut
// amount reads as another (or not at all): it is narrowed to fit; other text
// is cut with an ellipsis. Painted at its full size when scale is 1.
struct FittedText {
    QString text;
    double scale = 1; // horizontal
    double width = 0; // as painted
};
FittedText fitCellText(const QString &text, const QFontMetricsF &metrics, double width);

// A bound template's pages over rows read one at a time. Counting reads the
// rows once and keeps, of each page, only where it begins (the running
// group sums and the row to go on from), so "Page N of M" is known before a
// page is drawn; a page is then drawn by reading its rows again from there.
// Neither keeps more than a few rows' sections at once, whatever the
// number of rows.
class ReportPages
{
public:
    // Laid out for the metrics device's resolution on a paint area of
    // pageSize device pixels. Pages are drawn from drawRows when given, so
    // that a page can be shown while the count still reads rows.
    ReportPages(const tmpl::Template &t, const ReportContext &context, std::shared_ptr<ReportRows> rows,
                const QPaintDevice *metrics, const QSizeF &pageSize, std::shared_ptr<ReportRows> drawRows = {});
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    // Counts on through at most rows more rows. True once the count is
    // over, whole or failed.
    bool count(int rows);
    bool counted() const;
    QString error() const; // why the count or a drawing failed
    // The pages counted so far: all of them once counted, otherwise those
    // already known to end.
    int pageCount() const;
    qsizetype rowsRead() const;

    // Paints one counted page (from 0) in device pixels with the paint
    // area's top left at the painter's origin. While the count runs the
    // number of pages shows as "…". Pages drawn in order read the rows on
    // from the last; any other page reads them again from where it begins.
    bool paintPage(QPainter &p, int index);
    // Lets go of the rows' open read until the next page is painted.
    void pause();
    // Lets go of every open read; a count still running ends, cancelled.
    void release();

    // The most sections, waiting to be placed or drawn, held at any one
    // time: with the first page's, kept to show it at once, a bound on what
    // a report keeps in memory.
    int mostHeldSections() const;

private:
    struct Engine;
    std::unique_ptr<Engine> d;
};

// What a long output reports while it runs: the pages counted, or drawn of
// all. Returning false cancels it.
using ReportProgress = std::function<bool(int pagesDone, int pagesInAll, bool counting)>;

// Lays a bound template's sections out on pages and paints them. The pages
// are counted before the first is painted, so every page can say "Page N
// of M".
class ReportLayout
{
public:
    ReportLayout(const tmpl::Template &t, const ReportData &data, const ReportContext &context);
    // Over rows read one at a time.
    ReportLayout(const tmpl::Template &t, std::shared_ptr<ReportRows> rows, const ReportContext &context);

    // The template's paper, orientation and margins, for a device that
    // has not been set up otherwise.
    static bool applyPage(const tmpl::Template &t, QPagedPaintDevice *device);

    // Paints every page onto the device, whose page layout decides the
    // paper. False, with a message, when painting could not start, the rows
    // could not be read, or progress cancelled it.
    bool paint(QPagedPaintDevice *device, QString *error, const ReportProgress &progress = {});

    int pageCount() const { return m_pageCount; }

    static QString cancelledMessage();

private:
    const tmpl::Template &m_t;
    std::shared_ptr<ReportRows> m_rows;
    const ReportContext &m_context;
    int m_pageCount = 0;
};

} // namespace mercanta
