/*
 * Checks that reports laid out from streamed rows give the right pages and files, and that
 * stopping them part way leaves nothing behind. A request is prepared into a layout and a query,
 * then written as PDF, painted page by page or handed to a preview; one case starts the real
 * program instead. initTestCase makes the program folder and the database once, and the slots
 * share them in the order they are declared. That order counts: the preview slots add 30,000
 * products that stay, while an earlier slot expects an exact number of rows. The slots that look
 * for leftover files each list a folder used for nothing else.
 */
#include "data/datasource.h"
#include "reports/reportcatalogue.h"
#include "reports/reportlayout.h"
#include "reports/reportrunner.h"
#include "reports/ui/reportpreview.h"
#include "support/programfiles.h"
#include "support/reportfixture.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace mercanta;
using mercanta::test::TestEnv;

// QTest keeps table values in a QVariant, so the type is declared before addColumn and QFETCH use
// it, and outside any namespace as the macro requires.
Q_DECLARE_METATYPE(mercanta::ReportRequest)

namespace {

// Holds an apostrophe and an ampersand, which SQL text and markup both treat as special.
const QString Company = QStringLiteral("O'Brien & Daughters");

// Products and recipients enough for lists of many pages, their groups
// running on from one page onto the next.
bool addRows(int products, int firstCode, int recipients)
{
    // The recursion starts at 0 and stops at products - 1, so 1500 and 10000 give codes 10000 to
    // 11499, 500 in each of three categories. Products must be at least 1, as the starting row is
    // there whatever the limit. The blank after each modulo sign matters: without it arg() would
    // take the sign and digit for a place marker.
    bool ok = test::exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, CDP, CMP, SRP, BV, PV, DP, MP, "
        "OnHand, ReOrderLvl, ReOrderQty, Maximum, OnOrder, Reserved, HTD, YTD, MTD) "
        "SELECT %2 + i, CASE i % 3 WHEN 0 THEN 'AA' WHEN 1 THEN 'AB' ELSE 'BA' END, 'Product ' || i, 6, "
        "12.5, 3, 1.5, 10, 11, 2.25, 0.5, 0.25, 1.75, 1.8, i % 40, 5, 12, 60, i % 7, i % 3, i, i % 100, i % 9 FROM n")
                                 .arg(products - 1)
                                 .arg(firstCode));
    // Zero has to skip the statement, since the recursion would still yield its first row.
    // Recipient codes start at 1000 on every call, so a second call with recipients would repeat
    // them.
    if (recipients > 0) {
        ok = ok && test::exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO RECIPIENTS (Code, Category, Company, Contact, Telephone) "
            "SELECT 1000 + i, CASE i % 2 WHEN 0 THEN 'CA' ELSE 'CB' END, 'Client ' || i, 'Contact ' || i, '021 ' || i "
            "FROM n").arg(recipients - 1));
    }
    return ok;
}

// Hidden and system entries are listed too, so that a temporary file with a leading dot counts as
// a leftover.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Whether the process holds a file in the folder open: the file it writes,
// named or (where the system allows) not yet named.
bool writesInto(qint64 pid, const QString &dir)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // An open file without a name shows here as a link to nothing, which QDir lists only with the
    // System filter. Where there is no /proc the list is empty and the answer is false.
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        char target[4096];
        // readlink puts no zero at the end, so the length it returns bounds the text. It gives -1
        // when the descriptor was closed since the listing, and that entry is passed over.
        const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target, sizeof target);
        if (n > 0 && QString::fromLocal8Bit(target, n).startsWith(dir + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Draws one page on a fresh image with the resolution the layout was measured at, so text takes
// the same room. A null image means the page could not be painted.
QImage pageImage(ReportPages &pages, int index, const QImage &metrics, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(metrics.dotsPerMeterX());
    image.setDotsPerMeterY(metrics.dotsPerMeterY());
    // A new QImage has undefined contents; without the fill two drawings of the same page could
    // differ where nothing is printed.
    image.fill(Qt::white);
    QPainter p(&image);
    if (!pages.paintPage(p, index))
        return QImage();
    return image;
}

} // namespace

// Reports read their rows as they lay them out: the same pages as with
// every row held, while holding no more than a few sections at a time.
class tst_ReportStream : public QObject
{
    Q_OBJECT

    QString m_dir;

    std::optional<PreparedReport> prepare(const ReportRequest &request)
    {
        QString error;
        // The reason goes to the test log, as the caller only sees an empty optional.
        std::optional<PreparedReport> r = prepareReport(DataSource::main(), m_dir, Company, request, &error);
        if (!r)
            qWarning() << error;
        return r;
    }

private slots:
    void initTestCase()
    {
        // The steps build on each other: the program and templates go into the folder, the
        // database there is opened, and only then can rows be put in. The copied program is the
        // one interruptedCommandLeavesNoFile starts.
        m_dir = TestEnv::newProgramDir();
        QVERIFY(TestEnv::placeProgram(m_dir));
        QVERIFY(test::copyReportTemplates(m_dir));
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        QVERIFY(test::seedReportData());
        QVERIFY(addRows(1500, 10000, 400));
    }

    void streamedReportsReadAsHeld_data()
    {
        QTest::addColumn<ReportRequest>("request");
        QTest::addColumn<int>("atLeastPages");
        const QDate first(2026, 3, 1), last(2026, 3, 31);
        for (const ReportDef &d : ReportCatalogue::all()) {
            // A report by name alone is the default; a period report needs its two dates and a
            // transaction report the document it prints.
            ReportRequest r = ReportRequest::named(d.name);
            if (d.kind == ReportDef::Kind::Period)
                r = ReportRequest::period(d.name, first, last);
            else if (d.kind == ReportDef::Kind::Transaction)
                r = ReportRequest::document(7, QStringLiteral("1"));
            // Plain lists must run to five pages, so that groups and headings cross page breaks;
            // the other kinds need only print something.
            const bool list = d.kind == ReportDef::Kind::Plain;
            QTest::newRow(qPrintable(d.name)) << r << (list ? 5 : 1);
        }
    }
    void streamedReportsReadAsHeld()
    {
        QFETCH(ReportRequest, request);
        QFETCH(int, atLeastPages);
        std::optional<PreparedReport> streamed = prepare(request);
        QVERIFY(streamed);
        // The same report with every row read first, as it was laid out
        // before the rows were streamed.
        PreparedReport held = *streamed;
        // A report may come with its rows already held, and then there is nothing to read.
        // Otherwise the flag is set only after the same query has filled the data.
        if (!held.held) {
            QString error;
            QVERIFY2(ReportData::read(DataSource::main(), held.query, &held.data, &error), qPrintable(error));
            held.held = true;
        }
        QString error;
        const QString dir = TestEnv::rootDir() + QStringLiteral("/same");
        QDir().mkpath(dir);
        QVERIFY2(writeReportPdf(*streamed, dir + QStringLiteral("/streamed.pdf"), &error), qPrintable(error));
        QVERIFY2(writeReportPdf(held, dir + QStringLiteral("/held.pdf"), &error), qPrintable(error));
        const QString a = test::pdfText(dir + QStringLiteral("/streamed.pdf"));
        const QString b = test::pdfText(dir + QStringLiteral("/held.pdf"));
        // Two empty texts would compare equal, so an extraction that gave nothing has to fail
        // first.
        QVERIFY(!a.isEmpty());
        QCOMPARE(a, b);
        // The extracted text has one form feed for each page, which makes their number the page
        // count.
        const int pages = int(a.count(QLatin1Char('\f')));
        QVERIFY2(pages >= atLeastPages, qPrintable(QString::number(pages)));
        // Both markers take the same number: a report of 5 pages must hold a line with "Page 5 of
        // 5", so the total worked out beforehand agrees with the pages written.
        QVERIFY(!test::lineWith(a, {QStringLiteral("Page %1 of %1").arg(pages)}).isEmpty());
    }

    // A preview draws a page on its own, from where it begins: the same
    // page as drawn after the one before, group sums, continued headings
    // and all. Neither way holds more than a few sections.
    void pagesDrawnAloneAsInOrder()
    {
        std::optional<PreparedReport> r = prepare(ReportRequest::named(QStringLiteral("Inventory Report")));
        QVERIFY(r);
        // One pixel is enough, as this image only supplies the resolution: 60 dots per 25.4 mm are
        // 2362 per metre. The paint rectangle below is taken at the same 60.
        QImage metrics(1, 1, QImage::Format_RGB32);
        metrics.setDotsPerMeterX(2362); // 60 dpi
        metrics.setDotsPerMeterY(2362);
        const QPageLayout layout(QPageSize(r->layout.pageSize), r->layout.orientation,
                                 QMarginsF(r->layout.marginLeft, r->layout.marginTop, r->layout.marginRight,
                                           r->layout.marginBottom), QPageLayout::Millimeter);
        const QSize size = layout.paintRectPixels(60).size();
        // Two separate readers are handed over, so going back to draw an early page need not
        // disturb the one named for the count.
        std::shared_ptr<ReportRows> countRows = r->rows();
        ReportPages pages(r->layout, r->context, std::move(countRows), &metrics, size, r->rows());
        // Counting goes in shares and returns true at the end. The error is looked at afterwards,
        // because the end of the loop alone does not prove that the rows were read.
        while (!pages.count(100)) {
        }
        QVERIFY2(pages.error().isEmpty(), qPrintable(pages.error()));
        // The 1,500 added products and four seeded ones. This holds only while no slot before this
        // one adds products.
        QCOMPARE(pages.rowsRead(), qsizetype(1504));
        const int n = pages.pageCount();
        QVERIFY2(n >= 20, qPrintable(QString::number(n)));
        QList<QImage> inOrder;
        for (int i = 0; i < n; ++i) {
            inOrder << pageImage(pages, i, metrics, size);
            QVERIFY(!inOrder.last().isNull());
        }
        // Going back in threes means no page is drawn right after the one before it: of 20 pages
        // the indexes are 19, 16, 13 and so on to 1.
        for (int i = n - 1; i >= 0; i -= 3)
            QVERIFY2(pageImage(pages, i, metrics, size) == inOrder[i], qPrintable(QString::number(i)));
        // A page of its group's heading and footer, a detail and the
        // continued heading at most; never the 1,504 rows.
        QVERIFY2(pages.mostHeldSections() <= 6, qPrintable(QString::number(pages.mostHeldSections())));
        QPainter p(&metrics);
        QVERIFY(!pages.paintPage(p, n)); // past the end
    }

    void cancelledWriteLeavesNoFile_data()
    {
        QTest::addColumn<bool>("whileCounting");
        QTest::addColumn<bool>("older");
        QTest::newRow("counting, new file") << true << false;
        QTest::newRow("drawing, new file") << false << false;
        QTest::newRow("counting, older file kept") << true << true;
        QTest::newRow("drawing, older file kept") << false << true;
    }
    void cancelledWriteLeavesNoFile()
    {
        QFETCH(bool, whileCounting);
        QFETCH(bool, older);
        std::optional<PreparedReport> r = prepare(ReportRequest::named(QStringLiteral("Inventory Report")));
        QVERIFY(r);
        const QString dir = TestEnv::rootDir() + QStringLiteral("/cancel-%1-%2").arg(whileCounting).arg(older);
        QDir().mkpath(dir);
        const QString out = dir + QStringLiteral("/listing.pdf");
        if (older) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("older") == 5);
        }
        bool asked = false;
        // Returning false cancels. With whileCounting true, counting goes on for done 0 and 1 and
        // stops from 2. With it false, each counting call returns true and the drawing stops from
        // 2 instead.
        const ReportProgress progress = [&](int done, int, bool counting) {
            asked = true;
            return counting != whileCounting || done < 2;
        };
        QString error;
        const QPageLayout page(QPageSize(r->layout.pageSize), r->layout.orientation, QMarginsF(10, 10, 10, 10),
                               QPageLayout::Millimeter);
        QVERIFY(!writeReportPdf(*r, out, page, &error, progress));
        // Tells a cancelled write from one that failed before it ever reported progress.
        QVERIFY(asked);
        QCOMPARE(error, ReportLayout::cancelledMessage());
        // Finding only the older file, or none, also rules out a partly written file under another
        // name.
        QCOMPARE(filesIn(dir), older ? QStringList{QStringLiteral("listing.pdf")} : QStringList());
        if (older) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The old contents must survive whole, so the output may not be opened for writing in
            // place before the report is complete.
            QCOMPARE(f.readAll(), QByteArray("older"));
        }
    }

    // The first page shows while the rest are still counted; moving
    // through the pages keeps only the last few drawn.
    void previewShowsFirstPageWhileCounting()
    {
        // Enough rows that the count is still going when the first page appears. Codes from 100000
        // stay clear of the 10000 to 11499 added at the start.
        QVERIFY(addRows(30000, 100000, 0));
        std::optional<PreparedReport> r = prepare(ReportRequest::named(QStringLiteral("Inventory Report")));
        QVERIFY(r);
        auto *preview = new ReportPreview(std::move(*r));
        // The preview deletes itself after closing; the guarded pointer turns null then, which is
        // how the test sees it happen.
        QPointer<ReportPreview> alive(preview);
        preview->show();
        QTRY_VERIFY(preview->currentPage() == 1);
        // No events are handled between the wait above and this check, so a count driven by the
        // event loop cannot finish in between.
        QVERIFY(preview->isCounting());
        QVERIFY(!preview->findChild<QAction *>(QStringLiteral("Print"))->isEnabled());
        // The count of some 31,500 rows gets a minute, as the usual five seconds of QTRY_VERIFY
        // may be too short on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isCounting(), 60000);
        QVERIFY(preview->findChild<QAction *>(QStringLiteral("Print"))->isEnabled());
        const int pages = preview->pageCount();
        QVERIFY2(pages > 100, qPrintable(QString::number(pages)));
        {
            // The pages the preview shows are those its PDF file has.
            std::optional<PreparedReport> again = prepare(ReportRequest::named(QStringLiteral("Inventory Report")));
            QVERIFY(again);
            const QString pdf = TestEnv::rootDir() + QStringLiteral("/previewed.pdf");
            QString error;
            QVERIFY2(writeReportPdf(*again, pdf, &error), qPrintable(error));
            QCOMPARE(int(test::pdfText(pdf).count(QLatin1Char('\f'))), pages);
        }
        // Seven different pages, since a count above 100 puts pages / 2 at 50 or more. Those
        // visits must fill the store to its limit and not beyond it, ending on page 1.
        for (int n : {2, 3, 4, 5, pages, pages / 2, 1})
            preview->showPage(n);
        QCOMPARE(preview->currentPage(), 1);
        QCOMPARE(preview->keptPages(), ReportPreview::keptPagesLimit);
        preview->close();
        QTRY_VERIFY(!alive);

        // Cancel stops the count and closes the preview.
        r = prepare(ReportRequest::named(QStringLiteral("Inventory Report")));
        QVERIFY(r);
        preview = new ReportPreview(std::move(*r));
        alive = preview;
        preview->show();
        QTRY_VERIFY(preview->currentPage() == 1);
        QVERIFY(preview->isCounting());
        // The button is found by its object name, so renaming it in the preview leaves a null
        // pointer here.
        preview->findChild<QPushButton *>(QStringLiteral("CancelLayout"))->click();
        QTRY_VERIFY(!alive);
    }

    // Saving a long report from the preview tells its progress; Cancel
    // leaves no file and keeps the preview open for another try, and a
    // save let run writes the whole file and closes it.
    void previewSaveShowsProgressAndCancels()
    {
        // The products are there already when the slot before has run; adding them again would
        // repeat their codes. Run alone, this slot adds them itself.
        if (test::scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE Code >= 100000")).toInt() == 0)
            QVERIFY(addRows(30000, 100000, 0));
        std::optional<PreparedReport> r = prepare(ReportRequest::named(QStringLiteral("Inventory Report")));
        QVERIFY(r);
        auto *preview = new ReportPreview(std::move(*r));
        QPointer<ReportPreview> alive(preview);
        preview->show();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isCounting(), 60000);
        const QString dir = TestEnv::rootDir() + QStringLiteral("/saved");
        QDir().mkpath(dir);
        const QString out = dir + QStringLiteral("/inventory.pdf");
        // Format and file name are set on the preview's own printer, so that painting goes
        // straight to the file.
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(out);

        QStringList seen;
        bool cancelled = false;
        // Saving does not return until it is done or cancelled. The timer fires whenever the save
        // lets events be handled, and so can look at the progress dialog and cancel it meanwhile.
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!progress || progress->objectName() != QLatin1String("PrintProgress"))
                return;
            // The first word names the stage: a label starting "Writing page " gives "Writing".
            const QString word = progress->labelText().section(QLatin1Char(' '), 0, 0);
            if (!seen.contains(word))
                seen << word;
            // Cancels just once, which lets the second save below run to its end with the timer
            // still going.
            if (!cancelled && progress->labelText().startsWith(QLatin1String("Writing page "))) {
                cancelled = true;
                progress->cancel();
            }
        });
        watch.start();
        // The preview lives in this thread, so the call runs at once and not later from the queue.
        // After a cancelled save, accept() must leave the preview open.
        QMetaObject::invokeMethod(preview, [preview] {
            emit preview->paintRequested(preview->printer());
            preview->accept();
        });
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, 60000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(filesIn(dir), QStringList());
        QVERIFY(alive && preview->isVisible());
        QVERIFY2(seen.contains(QLatin1String("Writing")), qPrintable(seen.join(QLatin1Char(','))));

        // Let run: the whole report, and the preview's work is done.
        emit preview->paintRequested(preview->printer());
        // The same call that left the preview open after the cancelled save closes it now that the
        // file is whole.
        preview->accept();
        watch.stop();
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("inventory.pdf")});
        QCOMPARE(int(test::pdfText(out).count(QLatin1Char('\f'))), preview->pageCount());
        // A closed preview may be hidden or already deleted; testing the pointer first keeps a
        // deleted one from being used.
        QTRY_VERIFY(!alive || !preview->isVisible());
        if (alive)
            preview->deleteLater();
    }

    // Ctrl+C while --report writes: the process stops and leaves neither
    // the file nor the one it was writing beside it.
    void interruptedCommandLeavesNoFile()
    {
        const QString dir = TestEnv::rootDir() + QStringLiteral("/interrupted");
        QDir().mkpath(dir);
        const QString out = dir + QStringLiteral("/inventory.pdf");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a display or a chosen Qt platform in its environment, the command has to manage
        // with no screen at all.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(m_dir + QStringLiteral("/mercanta"), {"--report", "Inventory Report", "--pdf", out});
        QVERIFY(p.waitForStarted());
        // The file is open for writing once the layout has begun.
        QElapsedTimer t;
        t.start();
        // Ends when the file is open, the process has stopped or a minute has gone by. A signal
        // sent before the file is open would prove nothing about cleaning up.
        while (!writesInto(p.processId(), dir) && p.state() == QProcess::Running && t.elapsed() < 60000)
            QTest::qWait(2);
        QVERIFY2(p.state() == QProcess::Running, "the report was written before it could be interrupted");
        QVERIFY(::kill(pid_t(p.processId()), SIGINT) == 0);
        QVERIFY(p.waitForFinished(60000));
        // A process killed by SIGINT itself would count as CrashExit, so a normal exit with code 1
        // shows that the program caught the signal and wound up on its own.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardError()).contains(ReportLayout::cancelledMessage()));
        QCOMPARE(filesIn(dir), QStringList());
    }

    void cleanupTestCase() { DataSource::closeAll(); }
};

// The previews are widgets and need the QApplication this main makes. The moc file follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_ReportStream)
#include "tst_reportstream.moc"
