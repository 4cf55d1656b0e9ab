#pragma once

#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QDate>
#include <QLocale>

class QFontMetricsF;
class QPagedPaintDevice;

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

// Lays a bound template's sections out on pages and paints them. The pages
// are counted before the first is painted, so every page can say "Page N
// of M".
class ReportLayout
{
public:
    ReportLayout(const tmpl::Template &t, const ReportData &data, const ReportContext &context);

    // The template's paper, orientation and margins, for a device that
    // has not been set up otherwise.
    static bool applyPage(const tmpl::Template &t, QPagedPaintDevice *device);

    // Paints every page onto the device, whose page layout decides the
    // paper. False, with a message, when painting could not start.
    bool paint(QPagedPaintDevice *device, QString *error);

    int pageCount() const { return m_pageCount; }

private:
    const tmpl::Template &m_t;
    const ReportData &m_data;
    const ReportContext &m_context;
    int m_pageCount = 0;
};

} // namespace mercanta
