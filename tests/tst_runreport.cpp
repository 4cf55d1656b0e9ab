/*
 * Runs reports from start to end against a seeded database and checks the boxes that appear, the
 * preview windows that open and the PDF files that are written. Most tests call the runner with
 * answers queued for its modal boxes and compare the texts of those boxes in order; others prepare
 * a report directly, to look at its rows, its PDF or its saving. All share one session, whose
 * program directory, templates and data are set up once before the first test. A test that damages
 * a template or a table must therefore put it back before it ends. Open previews are closed after
 * each test, so that counts start from zero.
 */
#include "common/session.h"
#include "data/datasource.h"
#include "reports/reportlayout.h"
#include "reports/reportprompts.h"
#include "reports/ui/reportpreview.h"
#include "reports/ui/runreport.h"
#include "support/modalresponder.h"
#include "support/reportfixture.h"
#include "support/programfiles.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;

namespace {

// Counts visible windows only, so a preview that has been closed but not yet deleted is not taken
// for an open one.
QList<ReportPreview *> previews()
{
    QList<ReportPreview *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<ReportPreview *>(w); p && p->isVisible())
            out << p;
    }
    return out;
}

void closePreviews()
{
    // The loop works on a list made beforehand, so closing a window does not disturb it. Pending
    // events are then handled before the next count.
    for (ReportPreview *p : previews())
        p->close();
    QApplication::processEvents();
}

} // namespace

// The report runner's prompts, messages, preview and direct printing.
class tst_RunReport : public QObject
{
    Q_OBJECT

    Session m_session;

    // Runs a report and returns what the boxes said, answering them in turn.
    QStringList runWith(const QList<ModalResponder::Answer> &answers, const QString &name, bool direct = false,
                        qint32 number = 0, const QString &type = QString())
    {
        // The responder has to exist and hold its answers before the run starts, because a modal
        // box blocks inside RunReport until it is answered.
        ModalResponder responder;
        for (const ModalResponder::Answer &a : answers)
            responder.queue(a);
        ReportRequest request = ReportRequest::named(name);
        // With the defaults, 0 and an empty type, the Transaction Report asks for both; given
        // values take the place of the prompts.
        request.number = number;
        request.type = type;
        RunReport(m_session, request, nullptr, direct ? ReportOutput::Printer : ReportOutput::Preview);
        return responder.texts();
    }
    // With accept false the text is typed but the box is cancelled, which shows that typed text
    // alone does not count as an answer.
    static ModalResponder::Answer text(const QString &t, bool accept = true) { return {QMessageBox::Ok, t, accept}; }

private slots:
    // The order matters: the templates go into the new program directory, the database is opened
    // from that same directory, and seeding needs the open database.
    void initTestCase()
    {
        m_session.programDir = TestEnv::newProgramDir();
        test::copyReportTemplates(m_session.programDir);
        m_session.companyName = QStringLiteral("O'Brien & Daughters");
        QCOMPARE(DataSource::openMain(m_session.programDir).status, DataSource::Status::Ok);
        QVERIFY(test::seedReportData());
    }
    // Qt Test calls this after each test and each data row, also after a failed one, so a preview
    // left open cannot spoil the next count.
    void cleanup() { closePreviews(); }

    // The type is asked first, then the number; the answer's case does not matter.
    void transactionReportAsksTypeThenNumber()
    {
        // The type is given in lower case and must be taken like a capital C.
        const QStringList said = runWith({text("c"), text("7")}, "Transaction Report");
        QCOMPARE(said, QStringList({ReportPrompts::typePrompt(), ReportPrompts::numberPrompt()}));
        QCOMPARE(previews().size(), 1);
        ReportPreview *p = previews().first();
        QCOMPARE(p->windowTitle(), QStringLiteral("Transaction Report"));
        QVERIFY(p->parentWidget() == nullptr);
        // Waits for the count instead of reading it once, since the pages may be laid out after
        // the window has opened.
        QTRY_COMPARE(p->pageCount(), 1);
        // Looks through the actions at any depth below the window; none may offer an export.
        for (QAction *a : p->findChildren<QAction *>())
            QVERIFY2(!a->text().contains("Export", Qt::CaseInsensitive), qPrintable(a->text()));
    }

    void promptsRefused_data()
    {
        // One column holds the answers in the order they are given, the other all the texts that
        // must appear, including the closing message if there is one.
        QTest::addColumn<QList<ModalResponder::Answer>>("answers");
        QTest::addColumn<QStringList>("said");
        const QString type = ReportPrompts::typePrompt();
        const QString number = ReportPrompts::numberPrompt();
        const QString invalid = ReportPrompts::invalidTypeMessage();
        // A refused type ends the run at once: the number prompt is not among the expected texts.
        QTest::newRow("X as type") << QList{text("X")} << QStringList{type, invalid};
        QTest::newRow("type cancelled") << QList{text("I", false)} << QStringList{type, invalid};
        QTest::newRow("empty type") << QList{text("")} << QStringList{type, invalid};
        // Zero is the one number that ends the run without a message, so the list stops at the
        // prompt.
        QTest::newRow("number 0 ends silently") << QList{text("I"), text("0")} << QStringList{type, number};
        QTest::newRow("number not a number") << QList{text("I"), text("seven")}
                                             << QStringList{type, number, "\"seven\" is not a transaction number."};
        // Cancelling gets its own message although a usable 3 was typed, and is thus told apart
        // from entering 0.
        QTest::newRow("number cancelled") << QList{text("O"), text("3", false)}
                                          << QStringList{type, number, "No transaction number was entered."};
    }
    void promptsRefused()
    {
        QFETCH(QList<ModalResponder::Answer>, answers);
        QFETCH(QStringList, said);
        QCOMPARE(runWith(answers, "Transaction Report"), said);
        QCOMPARE(previews().size(), 0);
    }

    // A caller that knows the document asks nothing; one that does not
    // exist still opens, showing that there is nothing to print.
    void givenTypeAndNumberAskNothing()
    {
        QCOMPARE(runWith({}, "Transaction Report", false, 7, "1"), QStringList());
        QCOMPARE(previews().size(), 1);
        // Closes the first preview so that the count of 1 below can only mean the second one.
        closePreviews();
        QCOMPARE(runWith({}, "Transaction Report", false, 999, "1"), QStringList());
        QCOMPARE(previews().size(), 1);
        // Even without lines the document has one page, which carries the notice.
        QTRY_COMPARE(previews().first()->pageCount(), 1);
    }

    void failuresAreShown()
    {
        // A name outside the catalogue is refused with a message and no prompt comes first.
        QCOMPARE(runWith({}, "Stock Report"), QStringList{"Please check your report filename."});
        QCOMPARE(previews().size(), 0);

        const QString path = m_session.programDir + "/Reports/Customer.rpt";
        QVERIFY(QFile::rename(path, path + ".away"));
        const QStringList said = runWith({}, "Customer Listing");
        // The template is put back before the result is checked. A failed check returns from the
        // test at once and would leave the later tests without the file.
        QVERIFY(QFile::rename(path + ".away", path));
        QCOMPARE(said.size(), 1);
        // The message starts with a path that changes from run to run, so just its fixed end is
        // compared.
        QVERIFY2(said[0].contains("Customer.rpt\" is missing"), qPrintable(said[0]));
        QCOMPARE(previews().size(), 0);
    }

    // A broken template, a field of no column and a refused query each end
    // the run with one plain box that says what is wrong; nothing opens.
    void brokenReportsAreShown_data()
    {
        // The first column picks what gets broken in the test below, the second is a part of the
        // message that must name the fault.
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("says");
        QTest::newRow("template syntax") << "syntax" << "Customer.rpt, line 2: [detial] is not a section";
        QTest::newRow("field of no column") << "field"
                                            << "Customer.rpt, line 3: no column of this report is named \"Recipients.Colour\"";
        QTest::newRow("refused query") << "query" << "The rows of the Customer Listing could not be read";
    }
    void brokenReportsAreShown()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, says);
        const QString path = m_session.programDir + "/Reports/Customer.rpt";
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Kept in memory as raw bytes so that the template can be written back exactly as it was.
        const QByteArray original = f.readAll();
        f.close();
        // Runs on any way out of the test, a failed check included. It is set up before the damage
        // is done, and it restores the template and, for the query case, the table name as well.
        auto restore = qScopeGuard([&] {
            QFile w(path);
            if (w.open(QIODevice::WriteOnly | QIODevice::Truncate))
                w.write(original);
            if (breakage == "query")
                test::exec("ALTER TABLE RECIPIENTS_GONE RENAME TO RECIPIENTS");
        });
        if (breakage == "query") {
            // The template stays intact here; with the table under another name it is the report's
            // query that fails.
            QVERIFY(test::exec("ALTER TABLE RECIPIENTS RENAME TO RECIPIENTS_GONE"));
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(breakage == "syntax" ? "columns c *<\n[detial]\n" : "columns c *<\n[detail]\nrow c: {Recipients.Colour}\n");
            f.close();
        }
        // No answers are queued, as a single message box is expected and no prompt.
        ModalResponder responder;
        RunReport(m_session, ReportRequest::named("Customer Listing"));
        // Exactly one box: the failure must not be reported a second time by a caller further up.
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts()[0].contains(says), qPrintable(responder.texts()[0]));
        QCOMPARE(responder.icons(), QList{QMessageBox::NoIcon});
        QCOMPARE(responder.titles(), QStringList{"Mercanta"});
        QCOMPARE(responder.buttons(), QList<QMessageBox::StandardButtons>{QMessageBox::Ok});
        QCOMPARE(responder.waitPointers(), QList{0});
        QCOMPARE(previews().size(), 0);
    }

    // A document that does not exist is laid out as the template's
    // "no rows" section says.
    void missingDocumentShowsNoLines()
    {
        ReportRequest request;
        request.name = "Transaction Report";
        request.type = "-1";
        request.number = 999;
        QString error;
        // Goes round the runner and its window, so the rows and the finished PDF can be looked at
        // directly. An empty result would mean failure, with the reason in error.
        const std::optional<PreparedReport> r =
            prepareReport(m_session.db(), m_session.programDir, m_session.companyName, request, &error);
        QVERIFY2(r, qPrintable(error));
        // Finding no rows is not an error: the report is still prepared and can be written.
        QVERIFY(r->data.rows.isEmpty());
        const QString pdf = TestEnv::rootDir() + "/missing-document.pdf";
        QVERIFY2(writeReportPdf(*r, pdf, &error), qPrintable(error));
        const QString text = test::pdfText(pdf);
        QVERIFY(text.contains("There are no lines to print for this transaction."));
        // The notice fills a complete page, with the page count in place, and not a blank sheet.
        QVERIFY(!test::lineWith(text, {"Page 1 of 1"}).isEmpty());
    }

    // Amounts, counts and dates too wide for their column are narrowed, never
    // cut; other text is cut with an ellipsis; what fits is left alone.
    void cellTextIsFittedToItsColumn_data()
    {
        QTest::addColumn<QString>("text");
        // True for text that must be narrowed and kept whole, false for text that may be cut.
        QTest::addColumn<bool>("figure");
        QTest::newRow("amount") << QStringLiteral("1,234,567.50") << true;
        QTest::newRow("negative amount") << QStringLiteral("-98,765.4321") << true;
        QTest::newRow("bracketed amount") << QStringLiteral("(12 345,60)") << true;
        QTest::newRow("rate") << QStringLiteral("15.125 %") << true;
        QTest::newRow("short date") << QStringLiteral("22/12/2026") << true;
        QTest::newRow("description") << QStringLiteral("Deodorant Roll-on Fresh Scent") << false;
        // Digits alone do not make a figure: this row and the next contain words too and are
        // treated as ordinary text.
        QTest::newRow("words and digits") << QStringLiteral("Page 12 of 14") << false;
        QTest::newRow("long date") << QStringLiteral("22 December 2026") << false;
    }
    void cellTextIsFittedToItsColumn()
    {
        QFETCH(QString, text);
        QFETCH(bool, figure);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(8);
        const QFontMetricsF m(font);
        const double full = m.horizontalAdvance(text);
        // Makes sure that the font gives real widths; with widths near zero the comparisons below
        // would prove nothing.
        QVERIFY(full > 20);

        // One unit to spare, so nothing may change: same text, scale 1 and the measured width.
        const FittedText roomy = fitCellText(text, m, full + 1);
        QCOMPARE(roomy.text, text);
        QCOMPARE(roomy.scale, 1.0);
        QCOMPARE(roomy.width, full);

        // Leaves 70 percent of the room. A figure 50 wide gets 35, so its scale should come out
        // near 0.7, which the bounds of 0.6 and 1 below allow for.
        const double narrow = full * 0.7;
        const FittedText fit = fitCellText(text, m, narrow);
        // The small allowance covers rounding in the floating-point width.
        QVERIFY(fit.width <= narrow + 1e-9);
        if (figure) {
            QCOMPARE(fit.text, text);
            QVERIFY(fit.scale < 1 && fit.scale > 0.6);
            // The width returned must be the one after scaling, because it is what places the text
            // within its column.
            QVERIFY(qAbs(fit.width - full * fit.scale) < 1e-6);
        } else {
            QCOMPARE(fit.scale, 1.0);
            QVERIFY(fit.text != text);
            QVERIFY(fit.text.endsWith(QChar(0x2026)));
            // For cut text the width is that of the shortened string, ellipsis included, at full
            // scale.
            QCOMPARE(fit.width, m.horizontalAdvance(fit.text));
        }
    }

    void everyReportPreviews()
    {
        for (const ReportDef &r : ReportCatalogue::all()) {
            // Type and number are passed for each report, so that those which would ask for them
            // open without a box.
            QCOMPARE(runWith({}, r.name, false, 7, "1"), QStringList());
            QCOMPARE(previews().size(), 1);
            QCOMPARE(previews().first()->windowTitle(), r.name);
            QTRY_VERIFY(previews().first()->pageCount() >= 1);
            // Closed inside the loop, or the count would be 2 at the second report.
            closePreviews();
        }
    }

    // Without a printer, printing directly offers the preview instead.
    void printDirectlyWithoutPrinter()
    {
        // The message under test appears only when no printer is found, so on a machine that has
        // one there is nothing to check.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is set up here");
        // Declining leaves nothing open. Accepting, further down, opens the preview although
        // direct printing was asked for.
        QCOMPARE(runWith({{QMessageBox::No, {}, true}}, "Sales Report", true), QStringList{noPrinterMessage("Sales Report")});
        QCOMPARE(previews().size(), 0);
        QCOMPARE(runWith({{QMessageBox::Yes, {}, true}}, "Sales Report", true), QStringList{noPrinterMessage("Sales Report")});
        QCOMPARE(previews().size(), 1);
        QCOMPARE(previews().first()->windowTitle(), QStringLiteral("Sales Report"));
    }

    // The preview's print to a PDF file: written whole on the page the
    // print dialog set, or not at all with a message, the older file kept.
    void previewSavesWholeOrNothing_data()
    {
        // The target says what stands at the output path or what hinders the write; older says
        // whether a file is already there.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("older");
        QTest::newRow("saved") << "file" << false;
        QTest::newRow("saved over an older file") << "file" << true;
        QTest::newRow("full device") << "device" << false;
        QTest::newRow("pipe") << "fifo" << false;
        QTest::newRow("size limit") << "limit" << false;
        QTest::newRow("size limit, older file") << "limit" << true;
    }
    void previewSavesWholeOrNothing()
    {
        QFETCH(QString, target);
        QFETCH(bool, older);
        // Each row gets a directory of its own, emptied first, so the listing at the end shows
        // just what this row left behind.
        const QString dir = TestEnv::rootDir() + "/save-" + QTest::currentDataTag();
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        QString out = dir + "/listing.pdf";
        const QByteArray path = QFile::encodeName(out);
        // Writes to /dev/full fail for lack of space. Where no node can be made, the system's
        // device is used and the row's directory stays empty, which the last check takes into
        // account.
        if (target == "device") {
            // Our own node where we may make one, never the system's.
            if (::geteuid() != 0 || ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
                out = "/dev/full";
        } else if (target == "fifo") {
            // Opening a pipe for writing normally waits for a reader, and none is there, so the
            // save has to turn it down before opening it.
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (older) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("older") == 5);
        }
        // Taken before the save and compared afterwards, to show that the device or pipe was not
        // replaced by an ordinary file.
        struct stat before {};
        const bool special = target == "device" || target == "fifo";
        QVERIFY(!special || ::stat(QFile::encodeName(out).constData(), &before) == 0);

        const ReportRequest request = ReportRequest::named("Customer Listing");
        QString error;
        std::optional<PreparedReport> report =
            prepareReport(m_session.db(), m_session.programDir, m_session.companyName, request, &error);
        QVERIFY2(report, qPrintable(error));
        ReportPreview preview(std::move(*report));
        // The preview lives on the stack here, so it must not delete itself when it closes.
        preview.setAttribute(Qt::WA_DeleteOnClose, false);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        // Checked again at the end through the page size of the saved PDF.
        printer.setPageOrientation(QPageLayout::Landscape); // as chosen in the print dialog
        // The rest of the test makes sense only if the preview treats this printer as a file to be
        // saved.
        QVERIFY(ReportPreview::savesToFile(&printer));
        ModalResponder responder;
        {
            // A limit below the report's size, as a nearly full disk; its
            // signal ignored so the write just fails.
            rlimit was{};
            QVERIFY(::getrlimit(RLIMIT_FSIZE, &was) == 0);
            // Left alone, this signal would end the whole test program at the first write past the
            // limit.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            if (target == "limit") {
                rlimit small = was;
                // Only the soft limit is lowered. The hard one stays, so the process may raise the
                // limit again afterwards.
                small.rlim_cur = 4096;
                QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
            }
            // Sends the signal that the print preview sends when its pages are to be printed. The
            // save has to be over when this returns, as the limit is lifted on the next line.
            emit preview.paintRequested(&printer);
            // The limit holds for the whole process, so it is put back at once, before anything
            // else needs to write.
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &was) == 0);
            std::signal(SIGXFSZ, oldHandler);
        }
        // The dialog closes after a save, and stays for another try after a failed one.
        QSignalSpy finished(&preview, &QDialog::finished);
        preview.accept();
        QCOMPARE(finished.size(), target == "file" ? 1 : 0);
        if (target == "file") {
            QCOMPARE(responder.texts(), QStringList());
            QVERIFY(test::pdfText(out).contains("Customer Listing"));
            // The page size is read back with the pdfinfo tool, so it comes from the file itself
            // and not from the printer's settings.
            QProcess info;
            info.start("pdfinfo", {out});
            QVERIFY(info.waitForFinished(30000));
            const QRegularExpressionMatch size =
                QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(QString::fromUtf8(info.readAllStandardOutput()));
            QVERIFY(size.hasMatch());
            // Wider than high means the landscape choice reached the file; A4 gives about 842 x
            // 595.
            QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());
        } else {
            QCOMPARE(responder.count(), 1);
            // A device or pipe is turned down for what it is, whereas the size limit shows up as a
            // failed write.
            QVERIFY2(responder.texts().first().contains(special ? "is not a file" : "cannot be written"),
                     qPrintable(responder.texts().first()));
        }
        if (special) {
            struct stat after {};
            QVERIFY(::stat(QFile::encodeName(out).constData(), &after) == 0);
            // The mode holds the file type as well as the permissions, so a regular file put in
            // the node's place would be noticed.
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_rdev, before.st_rdev);
        } else if (target == "limit" && older) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The failed save must not have touched the five bytes written at the start.
            QCOMPARE(f.readAll(), QByteArray("older"));
        }
        // Hidden and system entries are listed too: the first would reveal a temporary file left
        // behind, the second include the pipe and the device node.
        const QStringList left = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // One entry should remain after a good save, where an older file was there, or where the
        // pipe or node was made in this directory. A failed save with nothing there before must
        // leave the directory empty.
        const bool kept = target == "file" || older || (special && out.startsWith(dir));
        QCOMPARE(left, kept ? QStringList{"listing.pdf"} : QStringList{});
    }
};

MERCANTA_TEST_MAIN(tst_RunReport)
#include "tst_runreport.moc"
