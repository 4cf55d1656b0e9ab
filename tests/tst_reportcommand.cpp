/*
 * Runs the built program as a child process to write reports as PDF, turns the PDF into text and
 * compares that text with the seeded database. initTestCase prepares one shared program directory,
 * opens its database in this process and seeds it; report() runs against that directory, while
 * pagesOf() and run() can be pointed at another. Tests that change shared rows put them back
 * before they end, and tests that need many rows, altered templates or a locked database work in a
 * directory of their own. Most runs write to the same output path, so the old file is removed
 * before a run whose output is read.
 */
#include "common/companyname.h"
#include "data/datasource.h"
#include "data/documentmath.h"
#include "reports/reportcatalogue.h"
#include "reports/reportformat.h"
#include "transactions/trxdocument.h"
#include "support/reportfixture.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::lineWith;
using mercanta::test::money;
using mercanta::test::pdfText;

namespace {

// What one run of the program left behind. A status of -1 means it did not end normally; exit
// codes are not negative here, so a crash cannot be mistaken for a reported failure.
struct Run {
    int status = -1;
    QString out, err;
};

// Formats a count as the report should show it, with the locale's digit grouping: 1200 reads
// "1,200" in a locale that groups by commas. This works because run() hands the child this
// process's environment, locale settings included.
QString qty(int n)
{
    return QLocale().toString(n);
}

// A PDF's text lines, blank ones included, as pdftotext lays them out.
QStringList pdfLines(const QString &text)
{
    // Blank lines must stay in the list, because follow() and the distance checks count lines;
    // dropping them would make separated lines look adjacent.
    return text.split(QLatin1Char('\n'));
}

// Whether the needles stand on consecutive lines, the first on the first
// line that holds it.
bool follow(const QStringList &lines, const QStringList &needles)
{
    // The search is settled at the first line holding needles[0]; a later line with the same text
    // is not tried. For lines a, b, c the needles b, c succeed and a, c fail. The needles must not
    // be empty, since the first is read without a check.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(needles[0]))
            continue;
        for (qsizetype k = 1; k < needles.size(); ++k) {
            // The bound is tested before the line is read, so needles that run past the last line
            // give false.
            if (i + k >= lines.size() || !lines[i + k].contains(needles[k]))
                return false;
        }
        return true;
    }
    return false;
}

QString date(int y, int m, int d)
{
    return reportDate(QDate(y, m, d), QLocale());
}

// A template's text without its continued sections: what it was before
// they existed.
QByteArray withoutContinuedSections(const QByteArray &text)
{
    QByteArray out;
    // The flag is decided afresh at each line that starts with a bracket and holds until the next
    // one, so a continued section goes together with its heading and its rows. Lines before the
    // first section are kept.
    bool skipping = false;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray t = line.trimmed().toLower();
        if (t.startsWith('['))
            skipping = t.startsWith("[continued header") || t.startsWith("[group continued");
        if (!skipping)
            out += line + '\n';
    }
    return out;
}

// The lines of one page that hold every needle, in order.
int linesWith(const QString &page, const QStringList &needles)
{
    // Each line is given to lineWith by itself, so needles spread over two lines do not count, and
    // a line that matches adds one however often it holds them.
    int n = 0;
    for (const QString &line : page.split(QLatin1Char('\n')))
        n += !lineWith(line, needles).isEmpty();
    return n;
}

// The index of the first line at or after from holding the needle, or -1.
qsizetype lineOf(const QStringList &lines, const QString &needle, qsizetype from = 0)
{
    // Passing a later start finds the next occurrence; a start past the end gives -1, as does a
    // needle that is not there.
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines[i].contains(needle))
            return i;
    }
    return -1;
}

} // namespace

// The reports written as PDF from the command line, by the program itself,
// with no display, read back with pdftotext and compared with the database.
class tst_ReportCommand : public QObject
{
    Q_OBJECT

    QString m_dir;
    // The shared output path. report() and pagesOf() delete the file before they run the program,
    // so a run that writes nothing cannot pass on the PDF of an earlier test.
    QString m_out;

    // Starts the program found in dir, or in the shared directory when dir is empty, and waits for
    // it to end. inChild, when given, is run in the child process after the fork and before the
    // program starts, so what it changes does not touch the test process.
    Run run(const QStringList &args, const QString &dir = QString(), const std::function<void()> &inChild = {})
    {
        QProcess p;
        if (inChild)
            p.setChildProcessModifier(inChild);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables the child has no display to connect to and does not inherit a
        // platform plugin chosen for the test run, so the report must be written with what the
        // program sets up itself.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        const QString in = dir.isEmpty() ? m_dir : dir;
        // Points the ODBC driver manager at the settings kept for this directory, so a run in a
        // copied directory does not follow the settings of the shared one.
        env.insert(QStringLiteral("ODBCINI"), TestEnv::odbcIniFor(in));
        p.setProcessEnvironment(env);
        p.start(in + QStringLiteral("/mercanta"), args);
        if (!p.waitForFinished(60000))
            p.kill();
        // The exit code has a meaning only after a normal exit. A crash becomes -1, which fails
        // the checks for 0, for a given status and for a status above 0 alike.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // A program directory with the program, its templates and the seeded database.
    QString programDir()
    {
        const QString dir = TestEnv::newProgramDir();
        // QTest::qFail is called directly because QVERIFY and QFAIL contain a plain return, which
        // does not compile in a function that returns a value. It records the failure but does not
        // leave the function, so the directory is still returned.
        if (!TestEnv::placeProgram(dir))
            QTest::qFail("the program could not be put into its folder", __FILE__, __LINE__);
        QDir().mkpath(dir + QStringLiteral("/Reports"));
        // The templates are copied file by file, so a test may delete or overwrite one in its
        // directory without changing those of the build.
        for (const QString &f : QDir(TestEnv::buildAppDir() + QStringLiteral("/Reports")).entryList(QDir::Files))
            QFile::copy(TestEnv::buildAppDir() + QStringLiteral("/Reports/") + f, dir + QStringLiteral("/Reports/") + f);
        return dir;
    }

    // A program directory with its own copy of the seeded database.
    QString programDirWithData()
    {
        const QString dir = TestEnv::copyProgramDir(m_dir);
        // What proves the copy depends on where the data lives: on a server the new directory must
        // have a database name of its own, otherwise the database file must be there. The program
        // itself is checked in both cases.
        const bool copied = TestEnv::isServer() ? !TestEnv::serverDatabase(dir).isEmpty()
                                                : QFile::exists(dir + QStringLiteral("/Mercanta.mdb"));
        if (!copied || !QFile::exists(dir + QStringLiteral("/mercanta")))
            QTest::qFail("the seeded program directory could not be copied", __FILE__, __LINE__);
        return dir;
    }

    // The report's pages from that directory, as pdftotext reads them.
    QStringList pagesOf(const QStringList &args, const QString &dir)
    {
        // pdftotext ends each page with a form feed, so splitting there gives one entry per page,
        // and skipping empty parts drops the piece after the last one. A failed run is only logged
        // here; callers notice it through the pages they expect.
        QFile::remove(m_out);
        const Run r = run(args + QStringList{QStringLiteral("--pdf"), m_out}, dir);
        if (r.status != 0 || !r.err.isEmpty())
            qWarning() << args << r.status << r.err;
        return pdfText(m_out).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    }

    // The report's whole text from the shared directory. Unlike pagesOf(), anything on either
    // output stream counts as a failure, even with status 0, and gives a null string. A check that
    // some text is absent would pass on that, so pair it with one for text that must be there.
    QString report(const QStringList &args)
    {
        QFile::remove(m_out);
        const Run r = run(args + QStringList{QStringLiteral("--pdf"), m_out});
        if (r.status != 0 || !r.err.isEmpty() || !r.out.isEmpty()) {
            qWarning() << args << r.status << r.err << r.out;
            return QString();
        }
        return pdfText(m_out);
    }

private slots:
    // The order matters: the directory must exist before its database is opened, and the database
    // must be open before it is seeded. The name in use has an apostrophe and an ampersand, so a
    // query that pasted it in unquoted would break at the apostrophe.
    void initTestCase()
    {
        m_dir = programDir();
        m_out = TestEnv::rootDir() + QStringLiteral("/out/report.pdf");
        QDir().mkpath(QFileInfo(m_out).path());
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        QVERIFY(test::seedReportData());
        CompanyName::store(QStringLiteral("O'Brien & Daughters"));
    }

    // An invoice and a credit note share number 7, so type and number together pick the document.
    // Each of the two is checked for its own lines and recipient and for the absence of the
    // other's.
    void transactionReportIsTheDocument()
    {
        const QString text = report({"--report", "Transaction Report", "--type", "1", "--number", "7"});
        QVERIFY(!text.isEmpty());
        // The company's own details, the document and its recipient.
        QVERIFY(!lineWith(text, {"O'Brien & Daughters", "Invoice No. 7"}).isEmpty());
        QVERIFY(!lineWith(text, {"Date:", date(2026, 3, 10)}).isEmpty());
        QVERIFY(text.contains("Registration No. 1999/012345/07"));
        QVERIFY(text.contains("VAT Registration No. 4150199999"));
        for (const char *s : {"Acme Retail", "3 Long Street", "Gardens", "8001"})
            QVERIFY2(text.contains(s), s);
        QVERIFY(!lineWith(text, {"Reference:", "REF-1"}).isEmpty());
        QVERIFY(!lineWith(text, {"Remark:", "Note 1"}).isEmpty());
        QVERIFY(!text.contains("Elsewhere") && !text.contains("Bee's Knees"));
        // One row per line, with its figures as stored and its total.
        QVERIFY(!lineWith(text, {"101", "Aloe Shampoo", "Case", "3", money("120"), "10 %", money("324")}).isEmpty());
        QVERIFY(!lineWith(text, {"150", "Floor Polish", "Single", "4", money("12.35"), "0", "%", money("49.40")}).isEmpty());
        QVERIFY(!text.contains("Herbal Soap")); // on the credit note of the same number
        // The totals, as the document computes them: 5 % off, 14 % contained.
        // The window's own arithmetic over the stored lines.
        const documentmath::Totals t =
            documentmath::totals({{3, *Money::parse("120"), Decimal4::whole(10)}, {4, *Money::parse("12.35"), Decimal4()}},
                                 Decimal4::whole(5), Decimal4::whole(14));
        // Worked through: 3 x 120 less 10 % is 324, and 4 x 12.35 is 49.40, together 373.40. Five
        // per cent off is 18.67, leaving 354.73. The tax is contained in that amount, so it is
        // 354.73 x 14 / 114 = 43.56 and is not added on top.
        QCOMPARE(t.total.format(QLocale()), money("354.73"));
        QCOMPARE(t.tax.format(QLocale()), money("43.56"));
        QVERIFY(!lineWith(text, {"Lines after their discounts", money("373.40")}).isEmpty());
        QVERIFY(!lineWith(text, {"Document discount 5 %", money("18.67")}).isEmpty());
        QVERIFY(!lineWith(text, {"Total", t.total.format(QLocale())}).isEmpty());
        QVERIFY(!lineWith(text, {"VAT included at 14 %", t.tax.format(QLocale())}).isEmpty());
        QVERIFY(!lineWith(text, {"Page 1 of 1"}).isEmpty());

        const QString credit = report({"--report", "Transaction Report", "--type", "-1", "--number", "7"});
        QVERIFY(!lineWith(credit, {"O'Brien & Daughters", "Credit Note"}).isEmpty());
        QVERIFY(!lineWith(credit, {"102", "Herbal Soap", "Single", "1", money("10"), money("10")}).isEmpty());
        QVERIFY(credit.contains("Bee's Knees Cafe"));
        QVERIFY(!credit.contains("Aloe Shampoo"));
    }

    // A detail the company or the recipient lacks takes its label and its
    // line with it; the lines around it close up.
    void missingDetailsLeaveNoLabelsOrGaps()
    {
        const QString company = QStringLiteral("O'Brien & Daughters");
        // Read before the details are blanked, as the measure for the second half: it shows the
        // lines are normally there, and its distance to the date is what the shorter order is
        // compared with.
        const QStringList full = pdfLines(report({"--report", "Transaction Report", "--type", "1", "--number", "7"}));
        QVERIFY2(follow(full, {"12 Harbour Road", "Seapoint", "Cape Town", "8005", "Tel. 021 555 0101",
                               "Fax 021 555 0102", "Registration No. 1999/012345/07", "VAT Registration No. 4150199999"}),
                 qPrintable(full.join('\n')));
        QVERIFY(follow(full, {"Acme Retail", "3 Long Street", "Gardens", "Cape Town", "8001"}));
        const QStringList prices = pdfLines(report({"--report", "Customer Price List"}));
        QVERIFY(follow(prices, {"12 Harbour Road", "Seapoint", "Cape Town", "8005", "Tel. 021 555 0101",
                                "Fax 021 555 0102", "Registration No. 1999/012345/07"}));

        // Covers the three ways a detail can be lacking: NULL, an empty string and blanks alone.
        // All must count as missing, or a label or an empty line would remain.
        QVERIFY(exec("UPDATE SYSTEMINFO SET Address2 = NULL, Address3 = '  ', Facsimile = NULL, CompanyReg = '', "
                     "TaxReg = NULL WHERE CompanyName = ?", {company}));
        // Later tests read the same row, so it must be put back even when a check fails and
        // returns early. The guard does that on every way out of the function.
        auto restore = qScopeGuard([&] {
            exec("UPDATE SYSTEMINFO SET Address2 = 'Seapoint', Address3 = 'Cape Town', Facsimile = '021 555 0102', "
                 "CompanyReg = '1999/012345/07', TaxReg = '4150199999' WHERE CompanyName = ?", {company});
        });
        const QStringList bare = pdfLines(report({"--report", "Transaction Report", "--type", "1", "--number", "7"}));
        // With Address2 and Address3 gone the postal code must stand directly under the street,
        // and the telephone directly under the code; follow() fails if a blank line is left
        // between them.
        QVERIFY2(follow(bare, {"O'Brien & Daughters", "12 Harbour Road", "8005", "Tel. 021 555 0101"}),
                 qPrintable(bare.join('\n')));
        const QStringList barePrices = pdfLines(report({"--report", "Customer Price List"}));
        QVERIFY(follow(barePrices, {"12 Harbour Road", "8005", "Tel. 021 555 0101"}));
        for (const QStringList &text : {bare, barePrices}) {
            for (const QString &line : text) {
                QVERIFY2(!line.contains("Fax") && !line.contains("Registration"), qPrintable(line));
            }
        }
        // The order's supplier has only its first address line: the date
        // follows it as closely as it follows a full address.
        const QStringList order = pdfLines(report({"--report", "Transaction Report", "--type", "0", "--number", "1"}));
        QVERIFY(follow(order, {"Orvel Supply Centre", "9 Main Reef Road"}));
        // Counts the lines from the one holding the given text down to the "Date:" line, or gives
        // -1 when either is missing.
        auto gap = [](const QStringList &lines, const QString &from) {
            // indexOf with a regular expression has to match the whole line, hence the .* on both
            // sides. The text is escaped so that its own punctuation is taken literally.
            const qsizetype at = lines.indexOf(QRegularExpression(".*" + QRegularExpression::escape(from) + ".*"));
            const qsizetype date = lines.indexOf(QRegularExpression("^\\s*Date:.*"));
            return at < 0 || date < 0 ? -1 : date - at;
        };
        // Rules out -1 and a date above the address; without it, two missing lines would compare
        // as equal below.
        QVERIFY(gap(full, "8001") > 0);
        QCOMPARE(gap(order, "9 Main Reef Road"), gap(full, "8001"));
    }

    // A name in use that matches no company row: the document and the
    // customer price list still print it, as the other reports do, with
    // no one's details under it.
    void nameInUseWithoutDetailsIsPrinted()
    {
        const QString company = QStringLiteral("O'Brien & Daughters");
        // Renames the row, not the name in use, so the stored name no longer finds any details.
        // The guard finds the row again by its new name.
        QVERIFY(exec("UPDATE SYSTEMINFO SET CompanyName = 'Renamed Ltd' WHERE CompanyName = ?", {company}));
        auto restore = qScopeGuard([&] { exec("UPDATE SYSTEMINFO SET CompanyName = ? WHERE CompanyName = 'Renamed Ltd'", {company}); });
        const QList<QStringList> reports = {{"--report", "Transaction Report", "--type", "1", "--number", "7"},
                                            {"--report", "Customer Price List"},
                                            {"--report", "Inventory Report"}};
        for (const QStringList &args : reports) {
            const QString text = report(args);
            QVERIFY2(!text.isEmpty(), qPrintable(args[1]));
            const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
            // The name is asked for at the head of each page, so a report that ran onto a second
            // page could not lose it there unnoticed.
            for (const QString &page : pages) {
                const QStringList lines = pdfLines(page);
                const qsizetype first = lines.indexOf(QRegularExpression("\\S.*"));
                QVERIFY2(first >= 0 && lines[first].trimmed().startsWith(company), qPrintable(args[1] + "\n" + page));
            }
            if (args[1] != "Inventory Report") // the page foot names it too
                QVERIFY2(!lineWith(text, {company, "Page 1 of"}).isEmpty(), qPrintable(text));
            // None of these may show up: the first is the row's new name, and the address and
            // registration number belong to a row that no longer matches the name in use.
            for (const char *other : {"Renamed", "Elsewhere", "Harbour Road", "Registration No."})
                QVERIFY2(!text.contains(other), other);
        }
    }

    // The figures the transaction window shows for the same document, at the
    // rate it shows them at, after the company's rate has changed.
    void transactionReportMatchesTheWindow_data()
    {
        QTest::addColumn<int>("processed");
        QTest::addColumn<QString>("rate");
        QTest::newRow("not processed: the rate now") << 0 << "15";
        QTest::newRow("processed: the rate billed at") << 1 << "14";
    }
    void transactionReportMatchesTheWindow()
    {
        QFETCH(int, processed);
        QFETCH(QString, rate);
        const QString company = QStringLiteral("O'Brien & Daughters");
        // The company's rate goes from 14 to 15 while the invoice stays as it is. An unprocessed
        // invoice must follow the new rate and a processed one must keep 14. On a total of 354.73
        // that is a contained tax of 46.27 against 43.56.
        QVERIFY(exec("UPDATE SYSTEMINFO SET TaxRate = 15 WHERE CompanyName = ?", {company}));
        QVERIFY(exec("UPDATE TRANSACTIONS SET TRXSTATUS = ? WHERE TrxID = 1", {processed}));
        // Sets both the rate and the status back, so the next row and the later tests start from
        // the seeded values again.
        auto restore = qScopeGuard([&] {
            exec("UPDATE SYSTEMINFO SET TaxRate = 14 WHERE CompanyName = ?", {company});
            exec("UPDATE TRANSACTIONS SET TRXSTATUS = 0 WHERE TrxID = 1");
        });
        TrxDocument window;
        // Opens the same invoice, type 1 number 7, through the document class in this process. The
        // expected figures come from there and not from constants, so report and document must
        // agree with each other.
        QCOMPARE(window.open(DataSource::main(), 1, 7, company), TrxDocument::OpenResult::Opened);
        // Checks the document's own rate first; otherwise the two sides could agree on the wrong
        // rate and still pass.
        QCOMPARE(window.header().taxRate, *Decimal4::parse(rate));
        const DocumentTotals shown = window.totals();
        const QString text = report({"--report", "Transaction Report", "--type", "1", "--number", "7"});
        QVERIFY(!lineWith(text, {"Total", shown.total.format(QLocale())}).isEmpty());
        QVERIFY2(!lineWith(text, {"VAT included at " + rate + " %", shown.tax.format(QLocale())}).isEmpty(),
                 qPrintable(text));
    }

    // The company's details join each row once: a second row of the same
    // name prints no line twice, and a company without details still gets
    // its documents and price list.
    void companyDetailsJoinEachRowOnce_data()
    {
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("details stored twice") << true;
        QTest::newRow("no details") << false;
    }
    void companyDetailsJoinEachRowOnce()
    {
        QFETCH(bool, duplicate);
        const QString company = QStringLiteral("O'Brien & Daughters");
        // The true row stores a second company of the same name; the false row leaves the table
        // alone and switches the name in use to one that has no row.
        if (duplicate)
            QVERIFY(exec("INSERT INTO SYSTEMINFO (CompanyName, Address1, TaxRate) VALUES (?, 'Second Address', 14)",
                         {company}));
        else
            CompanyName::store(QStringLiteral("Nobody's Business"));
        // One guard serves both rows: the delete finds nothing when no second address was added,
        // and storing the name again changes nothing when it was not switched.
        auto restore = qScopeGuard([&] {
            exec("DELETE FROM SYSTEMINFO WHERE Address1 = 'Second Address'");
            CompanyName::store(company);
        });
        const QString document = report({"--report", "Transaction Report", "--type", "1", "--number", "7"});
        // A plain join with two matching company rows would print each document line twice, so the
        // count has to be exactly one. The total is checked as well, since doubled lines would
        // raise it.
        QCOMPARE(document.count("Aloe Shampoo"), 1);
        QCOMPARE(document.count("Floor Polish"), 1);
        QVERIFY(!lineWith(document, {"Total", money("354.73")}).isEmpty());
        QVERIFY(!document.contains("Second Address"));
        // The flag doubles as the expected answer: with stored details the first row's address is
        // printed, without them there is none to print. The document's lines must be there either
        // way.
        QCOMPARE(document.contains("12 Harbour Road"), duplicate);
        const QString prices = report({"--report", "Customer Price List"});
        QCOMPARE(prices.count("Aloe Shampoo"), 1);
        QVERIFY(!lineWith(prices, {"150", "Floor Polish", "4", money("49.40"), money("12.35")}).isEmpty());
        QCOMPARE(prices.contains("O'Brien & Daughters"), duplicate);
    }

    // Reads four list reports in turn into the same variable. Comparing the positions of headings
    // and rows in the text shows that a group's heading comes before its products or recipients.
    void listsAndTheirGroups()
    {
        QString text = report({"--report", "Customer Price List"});
        QVERIFY(!lineWith(text, {"O'Brien & Daughters", "Price List"}).isEmpty());
        QVERIFY(!lineWith(text, {"101", "Aloe Shampoo", "12", money("120"), money("10")}).isEmpty());
        QVERIFY(!lineWith(text, {"150", "Floor Polish", "4", money("49.40"), money("12.35")}).isEmpty());
        QVERIFY(text.indexOf("Personal Care") < text.indexOf("Aloe Shampoo"));
        QVERIFY(text.indexOf("Herbal Soap") < text.indexOf("Home Care"));
        QVERIFY2(!text.contains("Starter Brochure"), "B categories are not on the customer price list");

        text = report({"--report", "Distributor Price List"});
        QVERIFY(!lineWith(text, {"101", "Aloe Shampoo", "12", money("96"), money("102"), money("120"), "30.00",
                                 money("60"), money("8"), money("8.50"), money("10"), "2.50", money("5")})
                     .isEmpty());
        QVERIFY(!lineWith(text, {"201", "Starter Brochure"}).isEmpty());
        QVERIFY(text.indexOf("Product Brochures") < text.indexOf("Starter Brochure"));

        text = report({"--report", "Inventory Report"});
        QVERIFY(!lineWith(text, {"O'Brien & Daughters", "Inventory Report"}).isEmpty());
        QVERIFY(!lineWith(text, {"101", "Aloe Shampoo", "12", "5", "5", "24", "48", "12", "3", qty(1200), "300", "25"}).isEmpty());
        // The group's count and sums, and the report's.
        QVERIFY(!lineWith(text, {"Products: 2", "11", "12", "3", qty(1250), "320", "27"}).isEmpty());
        QVERIFY(!lineWith(text, {"All products: 4", "28", "12", "7", qty(1257), "327", "34"}).isEmpty());
        QVERIFY(text.contains("Printed " + reportDate(QDate::currentDate(), QLocale())));

        text = report({"--report", "Customer Listing"});
        QVERIFY(!lineWith(text, {"1", "Acme Retail", "Ann Smith", "021 111", "021 112"}).isEmpty());
        QVERIFY(!lineWith(text, {"3", "Bee's Knees Cafe", "Bea"}).isEmpty());
        QVERIFY(text.indexOf("Retail Customers") < text.indexOf("Acme Retail"));
        QVERIFY(text.indexOf("Member Customers") < text.indexOf("Bee's Knees"));
        // The blank after "Centre" matters: without it the search would also match inside the
        // heading "Orvel Supply Centres", both positions would be equal, and the comparison would
        // fail.
        QVERIFY(text.indexOf("Orvel Supply Centres") < text.indexOf("Orvel Supply Centre "));
    }

    // A price too wide for its column is printed whole, not cut to "1,234,5...".
    void wideAmountsArePrintedWhole()
    {
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, CDP, CMP, SRP, BV, PV, DP, "
                     "MP) VALUES (990, 'AC', 'Grand Hamper', 6, 1234567.5, 617283.75, 12, 987654.32, 999999.99, "
                     "205761.25, 102880.63, 2, 164609.05, 166666.67)"));
        // The other price list checks count on the seeded products alone, so the extra one is
        // removed even when a check below returns early.
        const auto removed = qScopeGuard([] { exec("DELETE FROM PRODUCTS WHERE Code = 990"); });
        const QString text = report({"--report", "Distributor Price List"});
        QVERIFY(!lineWith(text, {"990", "Grand Hamper", "6", money("987654.32"), money("999999.99"), money("1234567.50"),
                                 "12.00", money("617283.75"), money("164609.05"), money("166666.67"), money("205761.25"),
                                 "2.00", money("102880.63")})
                     .isEmpty());
        // The character is the ellipsis that shortened text ends in, so finding it anywhere in the
        // report means that something was cut.
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(lineWith(text, {"990"})));
    }

    // Both bounds take in their whole day; a day outside is left out.
    void periodReports()
    {
        // The seeded documents lie on both sides of each bound: orders on 1 and 31 March belong to
        // the period, while 28 February and 1 April do not. A bound that left out its own day
        // would lose an order.
        const QStringList march = {"--from", "2026-03-01", "--to", "2026-03-31"};
        QString text = report(QStringList{"--report", "Points & Business Value"} + march);
        QVERIFY(!lineWith(text, {"Purchase orders from " + date(2026, 3, 1) + " to " + date(2026, 3, 31)}).isEmpty());
        QVERIFY(!lineWith(text, {"1", date(2026, 3, 1), "Orvel Supply Centre", money("960")}).isEmpty());
        QVERIFY(!lineWith(text, {"2", date(2026, 3, 31), "Orvel Supply Centre", money("96")}).isEmpty());
        QVERIFY(!lineWith(text, {"Order 1: 2 lines", "305.00", money("610")}).isEmpty());
        QVERIFY2(!lineWith(text, {"Order 2: 1 line", "30.00", money("60")}).isEmpty(), qPrintable(text));
        // The check above would also accept "1 lines", as it holds "1 line", so the plural is
        // ruled out here. This search would match "11 lines" too, so no order in the period may
        // grow to eleven lines.
        QVERIFY(!text.contains("1 lines"));
        QVERIFY(!lineWith(text, {"All orders of the period", "335.00", money("670")}).isEmpty());
        QVERIFY(!text.contains(date(2026, 2, 28)) && !text.contains(date(2026, 4, 1)));
        QVERIFY(!text.contains("Acme")); // invoices are not orders

        text = report(QStringList{"--report", "Sales Report"} + march);
        QVERIFY(!lineWith(text, {"7", date(2026, 3, 10), "Acme Retail", money("354.73")}).isEmpty());
        QVERIFY(!lineWith(text, {"8", date(2026, 3, 31), "Bee's Knees Cafe", money("42")}).isEmpty());
        QVERIFY(!lineWith(text, {"7", date(2026, 3, 12), "Bee's Knees Cafe", money("10")}).isEmpty());
        QVERIFY(text.indexOf("Invoices") < text.indexOf("Credit Notes"));
        // 354.73 and 42 make 396.73; the credit note's 10 is not taken into the sum of the
        // invoices.
        QVERIFY(!lineWith(text, {"Invoices: 2", money("396.73")}).isEmpty());
        QVERIFY(!text.contains("Orvel") && !text.contains(date(2026, 4, 1)));

        text = report(QStringList{"--report", "Transaction Summary"} + march);
        QVERIFY(text.indexOf("Invoices") < text.indexOf("Purchase Orders"));
        QVERIFY(text.indexOf("Purchase Orders") < text.indexOf("Credit Notes"));
        // The two orders inside the period, 960 and 96, make 1056. An order let in from outside
        // would change both the count and the sum.
        QVERIFY(!lineWith(text, {"Purchase Orders: 2", money("1056")}).isEmpty());
        QVERIFY(!lineWith(text, {"Credit Notes: 1", money("10")}).isEmpty());
        QVERIFY(!text.contains(date(2026, 2, 28)));

        // Without dates: from the first of this month to today.
        exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxDate, TrxRecipient, TrxTotal) VALUES (50, 1, ?, 1, 5)",
             {QDate::currentDate()});
        text = report({"--report", "Sales Report"});
        const QDate today = QDate::currentDate();
        QVERIFY(!lineWith(text, {"From " + reportDate(QDate(today.year(), today.month(), 1), QLocale()) + " to "
                                 + reportDate(today, QLocale())})
                     .isEmpty());
        // This row is dated on the last day of the default period, so it also shows that today
        // itself is included.
        QVERIFY(!lineWith(text, {"50", reportDate(today, QLocale()), "Acme Retail"}).isEmpty());
        exec("DELETE FROM TRANSACTIONS WHERE TrxNumber = 50");
    }

    // Every report is headed with the company name in use and, but for the
    // document itself, the day it was printed; each page counts the pages.
    void everyReportCarriesCompanyAndPages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("printedDay");
        // The rows come from the catalogue, so a report added there is tested without a change
        // here, as long as its kind needs no further arguments.
        for (const ReportDef &r : ReportCatalogue::all()) {
            QStringList args{"--report", r.name};
            if (r.kind == ReportDef::Kind::Transaction)
                args << QStringList{"--type", "0", "--number", "1"};
            if (r.kind == ReportDef::Kind::Period)
                args << QStringList{"--from", "2026-03-01", "--to", "2026-03-31"};
            // The document carries its own date, so a day of printing is expected on all the other
            // kinds and must be absent on this one.
            QTest::newRow(qPrintable(r.name)) << args << (r.kind != ReportDef::Kind::Transaction);
        }
    }
    void everyReportCarriesCompanyAndPages()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, printedDay);
        const QString text = report(args);
        QVERIFY(!text.isEmpty());
        // Only the first three lines are searched, so the name in a page foot does not count as a
        // heading.
        QVERIFY(text.section(QLatin1Char('\n'), 0, 2).contains("O'Brien & Daughters"));
        QVERIFY(!text.contains("Elsewhere"));
        // Holds while the seeded data fits on a single page. Seeding many more rows would break
        // this for reasons that have nothing to do with the headings.
        QVERIFY(!lineWith(text, {"Page 1 of 1"}).isEmpty());
        QCOMPARE(text.contains("Printed " + reportDate(QDate::currentDate(), QLocale())), printedDay);
        if (args.contains("--from"))
            QVERIFY(!lineWith(text, {date(2026, 3, 1), "to", date(2026, 3, 31)}).isEmpty());
    }

    void pagesAreNumberedOfTheirCount()
    {
        const QString dir = programDir();
        {
            // A separate database: the shared one keeps its few products.
            QSqlDatabase db = DataSource::openPrivateConnection(dir, nullptr);
            QSqlQuery q(db);
            // One transaction saves a commit for each of the 600 rows. It must be committed before
            // the program is started, because another process sees only committed rows.
            QVERIFY(db.transaction());
            QVERIFY(q.prepare("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, OnHand) VALUES (?, ?, ?, 1, ?)"));
            for (int i = 1; i <= 600; ++i) {
                q.addBindValue(i);
                q.addBindValue(i <= 300 ? QStringLiteral("AA") : QStringLiteral("BB"));
                q.addBindValue(QStringLiteral("Item %1").arg(i));
                q.addBindValue(i % 7);
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
        }
        QFile::remove(m_out);
        const Run r = run({"--report", "Inventory Report", "--pdf", m_out}, dir);
        QCOMPARE(r.status, 0);
        const QStringList pages = pdfText(m_out).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() > 5);
        for (int i = 0; i < pages.size(); ++i) {
            // The total can be known only after the last page is laid out, yet it must be right on
            // the first page too. Hence every page is checked against the number of pages found.
            QVERIFY2(!lineWith(pages[i], {QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())}).isEmpty(),
                     qPrintable(QString::number(i)));
            QVERIFY(pages[i].contains("Code") && pages[i].contains("On Hand")); // the heading on every page
        }
        // Rebuilds the first category's stock from the same i % 7 used for the rows: 1 to 294 are
        // 42 full rounds of 21, that is 882, and 295 to 300 add 21 more, giving 903.
        int sum = 0;
        for (int i = 1; i <= 300; ++i)
            sum += i % 7;
        QVERIFY(!lineWith(pdfText(m_out), {"Products: 300", qty(sum)}).isEmpty());
        QVERIFY(pages.last().contains("All products: 600"));
    }

    // A document over three pages: the column headings stand once on each,
    // on the first under the recipient, on the others under the page
    // header; the recipient is on the first page only.
    void longDocumentHeadsEveryPage()
    {
        // Works on a copy because the 88 extra lines are added to the invoice that other tests
        // expect to have two.
        const QString dir = programDirWithData();
        {
            QSqlDatabase db = DataSource::openPrivateConnection(dir, nullptr);
            QSqlQuery q(db);
            QVERIFY(db.transaction());
            QVERIFY(q.prepare("INSERT INTO TRXITEMS (TrxID, Code, CaseQty, Quantity, Discount, Price) VALUES (1, ?, 0, ?, 0, 1)"));
            for (int i = 1; i <= 88; ++i) {
                // Alternates between two seeded products, so each added line has a description
                // that the count further down can find.
                q.addBindValue(i % 2 ? 101 : 150);
                q.addBindValue(100 + i);
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
        }
        const QStringList pages = pagesOf({"--report", "Transaction Report", "--type", "1", "--number", "7"}, dir);
        QCOMPARE(pages.size(), 3);
        // The copy's lines are its own: the seeded directory's document is
        // as it was, for the program run there and for this process.
        QCOMPARE(pagesOf({"--report", "Transaction Report", "--type", "1", "--number", "7"}, m_dir).size(), 1);
        // Asks through this process's own connection, which is open on the shared directory, that
        // the inserts went to the copy alone.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM TRXITEMS WHERE TrxID = 1").toInt(), 2);
        const QStringList headings = {"Code", "Description", "Unit", "Qty", "Price", "Disc.", "Line Total"};
        int items = 0;
        for (int i = 0; i < pages.size(); ++i) {
            const QString at = QStringLiteral("page %1").arg(i + 1);
            const QStringList lines = pdfLines(pages[i]);
            QVERIFY2(linesWith(pages[i], headings) == 1, qPrintable(at + "\n" + pages[i]));
            QVERIFY2(lineOf(lines, "Invoice No. 7") >= 0, qPrintable(at));
            // Compares two truths: the recipient must be found on the first page and must not be
            // found on the others.
            QCOMPARE(lineOf(lines, "Acme Retail") >= 0, i == 0);
            // lineWith gives the full text of the heading line, and indexOf looks that text up to
            // get its position. The check above has already made sure there is exactly one such
            // line.
            const qsizetype heading = lines.indexOf(lineWith(pages[i], headings));
            const qsizetype firstItem = lines.indexOf(QRegularExpression(".*(Aloe Shampoo|Floor Polish).*"));
            QVERIFY2(heading >= 0 && firstItem > heading, qPrintable(at));
            if (i > 0) // right under the company's details
                QVERIFY2(heading - lineOf(lines, "VAT Registration No.") <= 3, qPrintable(at + "\n" + pages[i]));
            items += linesWith(pages[i], {"Aloe Shampoo"}) + linesWith(pages[i], {"Floor Polish"});
        }
        // The 2 seeded lines and the 88 added ones. A line lost or printed twice at a page break
        // would change the sum.
        QCOMPARE(items, 90);
        QVERIFY(pages[2].contains("Lines after their discounts"));
    }

    // A category that goes on onto a new page is named again at its top,
    // marked as continued; one that starts on the page has its own heading.
    void groupGoingOnIsNamedAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("customer price list") << "Customer Price List";
        QTest::newRow("distributor price list") << "Distributor Price List";
        QTest::newRow("inventory") << "Inventory Report";
    }
    void groupGoingOnIsNamedAgain()
    {
        QFETCH(QString, name);
        const QString dir = programDirWithData();
        {
            QSqlDatabase db = DataSource::openPrivateConnection(dir, nullptr);
            QSqlQuery q(db);
            QVERIFY(db.transaction());
            QVERIFY(q.prepare("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, SRP) VALUES (?, ?, ?, 1, 2, 2)"));
            // Personal Care runs over two pages and more; Home Care follows.
            for (int i = 1; i <= 160; ++i) {
                q.addBindValue(1000 + i);
                // Puts codes 1001 to 1130 into Personal Care and 1131 to 1160 into Home Care. The
                // category function below repeats this border, so the two must be changed
                // together.
                q.addBindValue(i <= 130 ? QStringLiteral("AA") : QStringLiteral("AB"));
                q.addBindValue(QStringLiteral("Item %1").arg(1000 + i));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
        }
        const QStringList pages = pagesOf({"--report", name}, dir);
        QVERIFY(pages.size() >= 3);
        // Recognises a product row by its code and a known description, and captures the code. The
        // brochures are not among them, so their rows are passed over.
        const QRegularExpression item(QStringLiteral("^\\s*(\\d+)\\s+(Item \\d+|Aloe Shampoo|Herbal Soap|Floor Polish)"));
        auto category = [](int code) { return code == 150 || code > 1130 ? QStringLiteral("Home Care") : QStringLiteral("Personal Care"); };
        // Carries the category across the page break. It is empty at the start, so the first page
        // is expected to open with a plain heading.
        QString before; // the category of the last row on the page before
        int continuedPages = 0;
        for (int i = 0; i < pages.size(); ++i) {
            const QString at = QStringLiteral("page %1:\n").arg(i + 1) + pages[i];
            const QStringList lines = pdfLines(pages[i]);
            qsizetype first = -1, last = -1;
            for (qsizetype k = 0; k < lines.size(); ++k) {
                if (item.match(lines[k]).hasMatch()) {
                    first = first < 0 ? k : first;
                    last = k;
                }
            }
            // A page without a known product row, such as one holding just totals, is skipped and
            // leaves the remembered category as it was.
            if (first < 0)
                continue;
            const QString opens = category(item.match(lines[first]).captured(1).toInt());
            // Say a page ends with code 1040 and the next begins with 1041: both are Personal
            // Care, so the new page must say "Personal Care (continued)". If it began with 1131
            // instead, the heading would be plain "Home Care".
            const bool goesOn = opens == before;
            // Between the column headings and the first row: one heading of
            // the row's category, marked as continued when it goes on.
            const qsizetype heading = lineOf(lines, "Description");
            QVERIFY2(heading >= 0 && heading < first, qPrintable(at));
            QStringList between;
            for (qsizetype k = heading + 1; k < first; ++k) {
                if (!lines[k].trimmed().isEmpty())
                    between << lines[k].trimmed();
            }
            QCOMPARE(between, QStringList{goesOn ? opens + " (continued)" : opens});
            // Counts over the whole page, so a category that starts further down must not be
            // marked as continued.
            QCOMPARE(pages[i].count("(continued)"), goesOn ? 1 : 0);
            continuedPages += goesOn;
            before = category(item.match(lines[last]).captured(1).toInt());
        }
        // Makes sure the case was really met: without it the test would also pass if no page began
        // in the middle of a category.
        QVERIFY(continuedPages >= 2);
    }

    // On one page there is nothing to go on from: every report prints as it
    // did before its template had continued sections.
    void onePageReportsAreUnchanged_data()
    {
        QTest::addColumn<QStringList>("args");
        for (const ReportDef &r : ReportCatalogue::all()) {
            QStringList args{"--report", r.name};
            // Invoice 7 stands for the document here, with the dates of March for the period
            // reports, so that each report has rows to print.
            if (r.kind == ReportDef::Kind::Transaction)
                args << QStringList{"--type", "1", "--number", "7"};
            if (r.kind == ReportDef::Kind::Period)
                args << QStringList{"--from", "2026-03-01", "--to", "2026-03-31"};
            QTest::newRow(qPrintable(r.name)) << args;
        }
    }
    void onePageReportsAreUnchanged()
    {
        QFETCH(QStringList, args);
        const QString dir = programDirWithData();
        int stripped = 0;
        // Rewrites the templates in the copied directory alone. The shared directory keeps its
        // continued sections, which makes it the other side of the comparison.
        for (const QString &f : QDir(dir + "/Reports").entryList(QDir::Files)) {
            QFile file(dir + "/Reports/" + f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            file.close();
            const QByteArray old = withoutContinuedSections(text);
            stripped += old != text;
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(old);
        }
        QCOMPARE(stripped, 8);
        const QStringList now = pagesOf(args, m_dir);
        const QStringList before = pagesOf(args, dir);
        // The comparison says something only about reports that stay on one page, so that is
        // checked before the texts are compared.
        QCOMPARE(now.size(), 1);
        QVERIFY(!now[0].contains("(continued)"));
        QCOMPARE(now, before);
    }

    // A report only reads: a database file or folder that cannot be written
    // still gives its report and is left exactly as it was.
    void readOnlyDatabaseStillReports_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }
    void readOnlyDatabaseStillReports()
    {
        QFETCH(bool, folder);
        if (TestEnv::isServer() && folder)
            QSKIP("the server's data has no folder of its own");
        const QString dir = programDir();
        const QString path = dir + "/Mercanta.mdb";
        {
            // removeDatabase wants no QSqlDatabase object left that uses the connection. The name
            // is therefore kept outside, and the object dies with the inner block before the
            // connection is removed.
            QString name;
            {
                QSqlDatabase db = DataSource::openPrivateConnection(dir, nullptr);
                name = db.connectionName();
                QVERIFY(exec(db, "INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (41, 'CA', 'Fixed Fittings')"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        if (TestEnv::isServer()) {
            // On a server: a login that may only read, which refuses any write.
            const QString reader = QStringLiteral("mt%1_reportreader").arg(QCoreApplication::applicationPid());
            // Replaces the directory's settings with an entry for a login that may only read, so
            // the program connects as that user. The process id in the name keeps test runs that
            // go on at the same time apart.
            QVERIFY(TestEnv::serverLogin(reader, TestEnv::serverDatabase(dir)));
            QFile ini(TestEnv::odbcIniFor(dir));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(TestEnv::serverEntry(TestEnv::serverDatabase(dir), reader));
            ini.close();
            QFile::remove(m_out);
            const Run r = run({"--report", "Customer Listing", "--pdf", m_out}, dir);
            QVERIFY2(r.status == 0 && r.err.isEmpty(), qPrintable(r.err));
            QVERIFY(!lineWith(pdfText(m_out), {"41", "Fixed Fittings"}).isEmpty());
            return;
        }
        // With no write-ahead log beside it, the database file holds all the data, so comparing
        // its bytes covers everything that is stored.
        QVERIFY(!QFile::exists(path + "-wal"));
        auto bytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        // The reader gives empty bytes when the file cannot be opened; this keeps two failed reads
        // from counting as an unchanged file.
        QVERIFY(!before.isEmpty());
        // Permissions do not stop a super-user; the immutable attribute does.
        const QString target = folder ? dir : path;
        const bool root = ::geteuid() == 0;
        const QFileDevice::Permissions was = QFile::permissions(target);
        // The folder keeps its read and execute rights so that it can still be entered and its
        // files opened, but no new file can be made in it. A file keeps its read right alone.
        QVERIFY(root ? QProcess::execute("chattr", {"+i", target}) == 0
                     : QFile::setPermissions(target, folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));
        // Made only once the lock has succeeded. It must be undone on every way out, or the
        // directory could not be cleared away afterwards; the immutable attribute stops even the
        // super-user.
        auto undo = qScopeGuard([&] {
            if (root)
                QProcess::execute("chattr", {"-i", target});
            else
                QFile::setPermissions(target, was);
        });
        QFile::remove(m_out);
        const Run r = run({"--report", "Customer Listing", "--pdf", m_out}, dir);
        QVERIFY2(r.status == 0 && r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(!lineWith(pdfText(m_out), {"41", "Fixed Fittings"}).isEmpty());
        QCOMPARE(bytes(), before);
        // SQLite creates these two files beside the database in write-ahead mode, so finding them
        // would mean that the report had left something behind.
        QVERIFY(!QFile::exists(path + "-wal") && !QFile::exists(path + "-shm"));
    }

    // A report may be the first run after an update: documents the upgrade
    // renumbered are told on standard error, and the report is still written.
    void upgradeNoticeIsTold()
    {
        if (TestEnv::isServer())
            QSKIP("the database file's own history");
        const QString dir = programDir();
        const QString path = dir + "/Mercanta.mdb";
        // QFile::copy does not overwrite, so a database already in the directory has to go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(MERCANTA_FIRST_RELEASE_DB), path));
        // The copy takes over the source's permissions. The upgrade has to write, so a read-only
        // source must not leave a read-only copy.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The rows go in through the sqlite3 tool, so the report run below is the first to open
        // the file with the program's own code and has the upgrade still to do. The two invoices
        // share number 3 on purpose.
        const int seeded = QProcess::execute(
            "sqlite3", {path, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Acme');"
                              "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxDate, TrxRecipient) VALUES "
                              "(3, 1, '2003-04-01', 1), (3, 1, '2003-04-02', 1);"});
        QCOMPARE(seeded, 0);
        QFile::remove(m_out);
        const Run r = run({"--report", "Customer Listing", "--pdf", m_out}, dir);
        QCOMPARE(r.status, 0);
        // The second invoice 3 takes the next free number. Text on standard error comes with
        // status 0 here, which report() would treat as a failure, so run() is called directly.
        QVERIFY2(r.err.contains("Invoice 3 is now number 4"), qPrintable(r.err));
        QVERIFY(!lineWith(pdfText(m_out), {"Acme"}).isEmpty());
        // Told once: the next run finds nothing to renumber.
        const Run again = run({"--report", "Customer Listing", "--pdf", m_out}, dir);
        QCOMPARE(again.status, 0);
        // An empty error stream on the second run shows that the new number was stored and not
        // just reported.
        QCOMPARE(again.err, QString());
    }

    // Every failure: a message on standard error, a non-zero status and no file.
    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("says");
        // Ends with "--number", so each row that uses it has to add the value.
        const QStringList trx = {"--report", "Transaction Report", "--type", "1", "--number"};
        QTest::newRow("unknown name") << QStringList{"--report", "Stock Report"} << "" << "Please check your report filename.";
        QTest::newRow("wrong case") << QStringList{"--report", "inventory report"} << "" << "is not a report";
        QTest::newRow("missing template") << QStringList{"--report", "Inventory Report"} << "missing" << "is missing";
        QTest::newRow("broken template") << QStringList{"--report", "Inventory Report"} << "broken"
                                         << "Inventory.rpt, line 3: [detial] is not a section";
        QTest::newRow("field of no column") << QStringList{"--report", "Inventory Report"} << "field"
                                            << "Inventory.rpt, line 3: no column of this report is named \"Products.Colour\"";
        QTest::newRow("failed query") << QStringList{"--report", "Customer Listing"} << "query" << "could not be read";
        QTest::newRow("unwritable file") << QStringList{"--report", "Inventory Report"} << "unwritable" << "cannot be written";
        QTest::newRow("no such transaction") << trx + QStringList{"999"} << "" << "There is no invoice number 999";
        QTest::newRow("number not a number") << trx + QStringList{"seven"} << "" << "is not a transaction number";
        QTest::newRow("bad type") << QStringList{"--report", "Transaction Report", "--type", "X", "--number", "7"} << ""
                                  << "is not a transaction type";
        QTest::newRow("no number") << QStringList{"--report", "Transaction Report", "--type", "1"} << ""
                                   << "needs --type and --number";
        QTest::newRow("bad date") << QStringList{"--report", "Sales Report", "--from", "2026-13-01"} << ""
                                  << "is not a date of the form YYYY-MM-DD";
        QTest::newRow("period backwards") << QStringList{"--report", "Sales Report", "--from", "2026-03-02", "--to", "2026-03-01"}
                                          << "" << "starts (2026-03-02) after it ends";
        QTest::newRow("unknown argument") << QStringList{"--report", "Sales Report", "--landscape"} << ""
                                          << "Unknown argument";
        QTest::newRow("no output") << QStringList{"--report", "Sales Report"} << "nopdf" << "--pdf needs";
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, breakage);
        QFETCH(QString, says);
        // Rows with a breakage get a directory of their own, since most of them damage a template
        // or the database there. The others can use the shared one, as nothing in it is changed.
        const QString dir = breakage.isEmpty() ? m_dir : programDir();
        const QString inventory = dir + "/Reports/Inventory.rpt";
        if (breakage == "missing")
            QVERIFY(QFile::remove(inventory));
        if (breakage == "broken" || breakage == "field") {
            QFile f(inventory);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(breakage == "broken" ? "columns c *<\n# a remark\n[detial]\n" : "columns c *<\n[detail]\nrow c: {Products.Colour}\n");
        }
        if (breakage == "query") {
            QSqlDatabase db = DataSource::openPrivateConnection(dir, nullptr);
            // A column, not the table: the server's open checks its tables are there.
            QVERIFY(exec(db, "ALTER TABLE RECIPIENTS RENAME COLUMN Company TO CompanyGone"));
        }
        const QString outDir = TestEnv::rootDir() + "/fail-" + QTest::currentDataTag();
        QDir().mkpath(outDir);
        // A folder that is not there: not writable, also for a superuser.
        const QString out = outDir + (breakage == "unwritable" ? "/missing/report.pdf" : "/report.pdf");
        const Run r = run(breakage == "nopdf" ? args : args + QStringList{"--pdf", out}, dir);
        // Above zero, not merely different from zero: a crash gives -1 and must not pass as a
        // failure that was reported.
        QVERIFY(r.status > 0);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // noticed.
        QCOMPARE(QDir(outDir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A write that cannot be done keeps the file that was there and leaves
    // nothing beside it: a device or a pipe at the path is refused untouched,
    // a file size limit (as a full disk) fails the write part way.
    void writeFailuresKeepTheOlderFile_data()
    {
        // The status tells two failures apart: 2 when the path holds something that is not a file,
        // 1 when the writing itself fails. The older column matters only to the size limit rows.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("older");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("full device") << "device" << false << 2 << "is not a file";
        QTest::newRow("pipe") << "fifo" << false << 2 << "is not a file";
        QTest::newRow("size limit, new file") << "limit" << false << 1 << "cannot be written";
        QTest::newRow("size limit, older file") << "limit" << true << 1 << "cannot be written";
    }
    void writeFailuresKeepTheOlderFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, older);
        QFETCH(int, status);
        QFETCH(QString, says);
        const QString outDir = TestEnv::rootDir() + "/keep-" + QTest::currentDataTag();
        QDir(outDir).removeRecursively();
        QVERIFY(QDir().mkpath(outDir));
        QString out = outDir + "/report.pdf";
        // Taken before the path may be switched to /dev/full below, so the node or pipe is made
        // inside the test's own folder.
        const QByteArray path = QFile::encodeName(out);
        std::function<void()> inChild;
        QString dir = m_dir;
        constexpr rlim_t limit = 48 * 1024;
        if (target == "device") {
            // A device node of our own where we may make one: were it ever
            // renamed over, the system's /dev/full would be gone.
            if (::geteuid() != 0 || ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
                out = "/dev/full";
        } else if (target == "fifo") {
            // Opening a pipe for writing waits until someone reads from it, and nobody does here.
            // A program that did not look at the path first would hang.
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else {
            // Enough rows that the report outgrows the limit, which the
            // database's own files stay under.
            dir = programDir();
            QSqlDatabase db = DataSource::openPrivateConnection(dir, nullptr);
            QSqlQuery q(db);
            QVERIFY(db.transaction());
            QVERIFY(q.prepare("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, OnHand) VALUES (?, 'AA', ?, 1, 1)"));
            for (int i = 1; i <= 600; ++i) {
                q.addBindValue(i);
                q.addBindValue(QStringLiteral("Item %1").arg(i));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
            db.close();
            const QString whole = TestEnv::rootDir() + "/keep-whole.pdf";
            // Writes the same report once without the limit, to show that it really is larger than
            // 48 KB. If it were smaller, the limited run would succeed and test nothing.
            QCOMPARE(run({"--report", "Inventory Report", "--pdf", whole}, dir).status, 0);
            QVERIFY(QFileInfo(whole).size() > qint64(limit));
            if (older) {
                QFile f(out);
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write("older") == 5);
            }
            // Applies the limit in the child alone, so this process can still write files of any
            // size. A write past it raises SIGXFSZ, which ends a program that neither ignores nor
            // handles it, so the expected status 1 also shows that the program survives the
            // signal.
            inChild = [] {
                const rlimit l{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &l);
            };
        }
        struct stat before {};
        const bool special = target != "limit";
        // The path is looked at only when it is a device or a pipe; for a plain file the first
        // half is already true and stat is not called.
        QVERIFY(!special || ::stat(QFile::encodeName(out).constData(), &before) == 0);
        const Run r = run({"--report", "Inventory Report", "--pdf", out}, dir, inChild);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        if (special) {
            struct stat after {};
            QVERIFY(::stat(QFile::encodeName(out).constData(), &after) == 0);
            // The mode holds the file type as well as the permissions, so a device or pipe
            // replaced by a regular file shows up here. The device number tells one device from
            // another.
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_rdev, before.st_rdev);
        } else if (older) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("older"));
        }
        // QDir::System is needed to list pipes and device nodes, which the plain file filter
        // leaves out.
        const QStringList left = QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The report's name may remain in three cases: our own device node, the pipe, or the older
        // file. After a failed new file, or when /dev/full was used, the folder must be empty.
        QCOMPARE(left, (special && out.startsWith(outDir)) || older ? QStringList{"report.pdf"} : QStringList{});
    }
};

// A main of its own, so that the process is set up before the application object exists;
// QGuiApplication reads its platform settings from the environment while it is being constructed.
int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QGuiApplication app(argc, argv);
    tst_ReportCommand tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_reportcommand.moc"
