// Opening the preview of the inventory report, as the explorer's Reports
// list does, until its first page is shown.
//   preview_probe DIR   prints the milliseconds and, on stderr, the pages
#include "common/session.h"
#include "data/datasource.h"
#include "reports/ui/reportpreview.h"
#include "reports/ui/runreport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace mercanta;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Session session;
    session.programDir = QString::fromLocal8Bit(argv[1]);
    session.companyName = QStringLiteral("Bench Trading");
    if (DataSource::openMain(session.programDir).status != DataSource::Status::Ok)
        return 1;
    QElapsedTimer timer;
    timer.start();
    RunReport(session, ReportRequest::named(QStringLiteral("Inventory Report")), nullptr);
    ReportPreview *preview = nullptr;
    while (timer.elapsed() < 600000) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<ReportPreview *>(w); p && p->isVisible() && p->pageCount() > 0)
                preview = p;
        }
        if (preview)
            break;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!preview) {
        std::fprintf(stderr, "no preview page was shown\n");
        return 1;
    }
    QApplication::processEvents(); // the first page is drawn
    preview->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.3f\n", ms);
    std::fprintf(stderr, "%d pages\n", preview->pageCount());
    preview->close();
    DataSource::closeAll();
    return 0;
}
