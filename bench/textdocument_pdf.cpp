// The baseline for report_10k_pdf_vs_qtextdocument: the inventory report's
// rows as one HTML table through a bare QTextDocument into a PDF file.
//   textdocument_pdf <database file> <pdf file>

#include "reports/reportsql.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocument>

int main(int argc, char **argv)
{
    // Must be set before the application object is made, because Qt picks its platform plugin
    // there; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"));
    db.setDatabaseName(QStringLiteral("DRIVER=SQLite3;Database=%1;NoCreat=1").arg(QString::fromLocal8Bit(argv[1])));
    if (!db.open())
        return 1;
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    {
        const mercanta::BoundQuery query = mercanta::ReportSql::forReport(mercanta::ReportDef::Id::Inventory, {});
        QSqlQuery q(db);
        // The rows are read once from first to last, so Qt need not keep those already passed.
        q.setForwardOnly(true);
        if (!q.exec(query.text))
            return 1;
        // The column count comes from the executed query, not from a row, so an empty inventory
        // still gives a table with its heading row.
        const int n = q.record().count();
        for (int i = 0; i < n; ++i)
            html += QStringLiteral("<th>") + q.record().fieldName(i).toHtmlEscaped() + QStringLiteral("</th>");
        html += QStringLiteral("</tr>");
        while (q.next()) {
            html += QStringLiteral("<tr>");
            for (int i = 0; i < n; ++i)
                html += QStringLiteral("<td>") + q.value(i).toString().toHtmlEscaped() + QStringLiteral("</td>");
            html += QStringLiteral("</tr>");
        }
    }
    html += QStringLiteral("</table>");
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    // Set before printing, since print breaks the document into pages by the writer's layout. A4
    // on its side is 297 by 210 mm, so the 12 mm margins leave 273 by 186 mm.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                     QPageLayout::Millimeter));
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    doc.setHtml(html);
    doc.print(&writer);
    return 0;
}
