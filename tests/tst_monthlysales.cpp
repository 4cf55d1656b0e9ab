// Sales, points and business value per month, and a product's units per
// month, from stored documents with hand-checked figures.
#include "common/ui/barchart.h"
#include "data/datasource.h"
#include "editors/monthlyunits.h"
#include "editors/ui/frmproducts.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"
#include "support/programfiles.h"
#include "support/modalresponder.h"
#include "support/whenshown.h"
#include "wizards/ui/frmsaleschart.h"
#include "wizards/ui/frmstatswizard.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/trxdocument.h"
#include "wizards/monthlysales.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;
using mercanta::test::ModalResponder;
using mercanta::test::whenShown;

namespace {

// The same name goes into the SYSTEMINFO row, the session and each document opened by store.
const QString Company = QStringLiteral("Test Trading");

// For amounts written in the tests. The text must be one that parse accepts, as the optional is
// dereferenced unchecked.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// "Jan 2024 218.93 66.50 133.00; Feb 2024 ...", in the C locale.
QString describe(const QList<MonthFigures> &months)
{
    // A month is written as year and month, value, points and business value, for example "2024-01
    // 218.9300 66.5 133.0000", and months are joined by "; ". The amounts show four decimals, so a
    // difference below a cent is seen as well.
    QStringList out;
    for (const MonthFigures &m : months)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(m.month.toString(QStringLiteral("yyyy-MM")), m.value.format(QLocale::c(), 4),
                        m.points.toText(), m.busValue.format(QLocale::c(), 4));
    return out.join(QStringLiteral("; "));
}

// The sales chart window's chart, drawn by the chart module.
QChart *chartOf(const frmSalesChart &w)
{
    // Gives null when the window's chart view is not a QChartView; bars turns that into a readable
    // mismatch.
    auto *view = qobject_cast<QChartView *>(w.chartView());
    return view ? view->chart() : nullptr;
}

// Each bar set of the chart: "Value Sold 218.93 0 -5".
QStringList bars(QChart *chart)
{
    // Returned as an entry instead of dereferencing null, so the comparison that follows fails
    // with this text.
    if (!chart)
        return {QStringLiteral("no chart")};
    QStringList out;
    for (QAbstractSeries *s : chart->series()) {
        auto *bars = qobject_cast<QBarSeries *>(s);
        if (!bars)
            continue;
        for (QBarSet *set : bars->barSets()) {
            QStringList values{set->label()};
            // QString::number writes up to six significant digits and no trailing zeros, so 133.00
            // shows as "133" and -5.00 as "-5".
            for (int i = 0; i < set->count(); ++i)
                values << QString::number(set->at(i));
            out << values.join(QLatin1Char(' '));
        }
    }
    return out;
}

// The first n bytes of a file, fewer if it is shorter, and an empty array if it cannot be opened,
// which then fails the comparison.
QByteArray head(const QString &path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

} // namespace

// Each test starts from a new program folder with the same products, recipients and documents,
// which init stores through TrxDocument just as a user's entry would be saved. The first tests ask
// the calculating functions directly; those below the windows heading open the chart, the wizard
// and the product sheet on the same data. The expected figures are worked out by hand from the
// documents in init, so a change there means going through the tables below.
class tst_MonthlySales : public QObject
{
    Q_OBJECT

    QString m_dir;
    // Handed to the windows, which need the program folder and company name that init puts here.
    Session m_session;

    // Asked for anew at each use, since init opens the database and cleanup closes it around each
    // test.
    QSqlDatabase db() const { return DataSource::main(); }

    // Recipients are inserted without a code, so the tests look the code up by the company's name.
    int recipient(const char *company) const
    {
        return scalar("SELECT Code FROM RECIPIENTS WHERE Company = ?", {QString::fromLatin1(company)}).toInt();
    }

    ProductFacts product(int code)
    {
        ProductFacts p;
        QString error;
        trxsql::readProduct(db(), code, &p, &error);
        return p;
    }

    // One line of a stored document. The quantity counts cases when byCase is set and single items
    // otherwise; the discount is a whole percentage, and 0 leaves the line's discount untouched.
    struct Line {
        int code;
        bool byCase;
        int qty;
        const char *price; // nullptr: the catalogue's
        int discount;
    };
    // Stores one document. In the data below type 1 is an invoice, 0 an order and -1 a credit, and
    // lines hold positive quantities in all three. A failing check in here leaves only this
    // helper, not the test that called it.
    void store(int type, const QDate &date, const char *who, int documentDiscount, const QList<Line> &lines,
               bool process = true)
    {
        TrxDocument d;
        QCOMPARE(d.open(db(), type, 0, Company), TrxDocument::OpenResult::Opened);
        d.setRecipient(recipient(who));
        d.setDate(date);
        d.setDiscount(Decimal4::whole(documentDiscount));
        for (const Line &l : lines) {
            d.appendLine(product(l.code));
            // appendLine puts the new line last, so its row is the count less one.
            const int row = d.lineCount() - 1;
            // Whether a new line counts cases is settled when it is appended, so it is toggled
            // only if it differs from what the test wants. Toggling without asking could turn a
            // right setting into a wrong one.
            if (d.line(row).caseQty != l.byCase)
                d.toggleLineCase(row);
            d.setLineQuantity(row, l.qty);
            // Without a price of its own the line keeps the one it got from the product.
            if (l.price)
                d.setLinePrice(row, money(l.price));
            if (l.discount)
                d.setLineDiscount(row, Decimal4::whole(l.discount));
        }
        // Decides whether the saved document counts as processed. Figures are taken from processed
        // ones, so a document stored with false must stay out.
        d.setProcessTicked(process);
        const auto out = d.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
    }

    // The figures as one text, for the first quarter of 2024 unless the test says otherwise. A
    // failure comes back as text too, so the comparison shows the reason instead of an empty
    // result.
    QString sales(const ChartFilter &filter, const QDate &from = {2024, 1, 1}, const QDate &to = {2024, 3, 31})
    {
        QList<MonthFigures> months;
        QString error;
        if (!monthlySales(db(), {from, to}, filter, &months, &error))
            return QStringLiteral("failed: ") + error;
        return describe(months);
    }

private slots:
    void init()
    {
        // A new folder for every test, so documents that one test adds cannot change the figures
        // of another. The database has to be open before the inserts and store calls below.
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        m_session.programDir = m_dir;
        m_session.companyName = Company;
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxReg, TaxRate, TaxName, NEXTINVOICE, NEXTCREDIT, "
                     "NEXTORDER) VALUES (1, ?, 'VAT 123', 14, 'VAT', 1, 1, 1)",
                     {Company}));
        const QString insert = QStringLiteral(
            "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, SRP, BV, PV, OnHand) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // A case of lotion holds 6 and has prices and points of its own: 120, 60 and 30 for the
        // case against 20, 10 and 5 for one item. A wrong choice between case and single figures
        // therefore changes the totals.
        QVERIFY(exec(insert, {100, "AA", "Lotion", 6, "120", "60", "30", "20", "10", "5", 100}));
        // With a case lot of 1 and equal figures for case and item, sponges come out the same
        // either way.
        QVERIFY(exec(insert, {300, "AB", "Sponge", 1, "5", "1", "0.5", "5", "1", "0.5", 100}));
        // Abbot Stores is inserted first and Abel Traders second; the customer row of
        // salesPerMonth counts on Abel Traders having code 2.
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores'), ('CA', 'Abel Traders'), "
                     "('SA', 'Supply Centre')"));

        // January: 2 cases of lotion at 108 less 10 % (194.40) and 3 sponges
        // (15), 5 % off the document: 184.68 + 14.25; points 60 + 1.5, value
        // 120 + 3. On the 31st, one lotion at 20: points 5, value 10.
        store(1, {2024, 1, 15}, "Abbot Stores", 5, {{100, true, 2, "108", 10}, {300, true, 3, nullptr, 0}});
        // Dated on the last day of January, so a period that left out its end day would lose these
        // 20.
        store(1, {2024, 1, 31}, "Abel Traders", 0, {{100, false, 1, nullptr, 0}});
        // Not sales: an unprocessed invoice and a processed order.
        store(1, {2024, 2, 1}, "Abbot Stores", 0, {{300, true, 5, nullptr, 0}}, false);
        // 50 sponges would stand out at once if an order were counted as a sale.
        store(0, {2024, 2, 2}, "Supply Centre", 0, {{300, true, 50, nullptr, 0}});
        // The last day of March: one sponge comes back.
        store(-1, {2024, 3, 31}, "Abbot Stores", 0, {{300, true, 1, nullptr, 0}});
        // After the period.
        store(1, {2024, 4, 1}, "Abel Traders", 0, {{300, true, 7, nullptr, 0}});
    }

    // Runs after each test, a failed one included, so that the next init can open its own
    // database.
    void cleanup() { DataSource::closeAll(); }

    void monthsOfAPeriod_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("months");
        QTest::newRow("one day") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << 1;
        // November, December, January and February: the days within the first and last month do
        // not matter, only the months touched.
        QTest::newRow("across a year") << QDate(2023, 11, 30) << QDate(2024, 2, 1) << 4;
        QTest::newRow("ten years") << QDate(2015, 1, 1) << QDate(2024, 12, 31) << 120;
        // A period that ends before it begins gives an empty list, not an error or an endless
        // loop.
        QTest::newRow("backwards") << QDate(2024, 2, 1) << QDate(2024, 1, 1) << 0;
    }

    void monthsOfAPeriod()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, months);
        const QList<QDate> list = monthsOf({from, to});
        QCOMPARE(list.size(), qsizetype(months));
        // An empty list has no first or last entry, so these are checked only when months are
        // expected. Each month is given as its first day.
        if (months > 0) {
            QCOMPARE(list.first(), QDate(from.year(), from.month(), 1));
            QCOMPARE(list.last(), QDate(to.year(), to.month(), 1));
        }
    }

    void salesPerMonth_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("figures");
        // January is 184.68 + 14.25 + 20 = 218.93, with points 60 + 1.5 + 5 and business value 120
        // + 3 + 10. February has no sales but keeps its place with zeros, and the credit in March
        // counts as negative.
        QTest::newRow("whole business") << int(ChartScope::Business) << QString()
                                        << "2024-01 218.9300 66.5 133.0000; 2024-02 0.0000 0 0.0000; "
                                           "2024-03 -5.0000 -0.5 -1.0000";
        // Lotion is the only product in "AA": 184.68 + 20 = 204.68. The 5 % off the whole document
        // is shared out to its lines, or this would be 214.40.
        QTest::newRow("a category") << int(ChartScope::Category) << "AA"
                                    << "2024-01 204.6800 65 130.0000; 2024-02 0.0000 0 0.0000; "
                                       "2024-03 0.0000 0 0.0000";
        // Three sponges at 5 less the document's 5 % make 14.25. Points and business value are not
        // reduced by discounts: 3 times 0.5 and 3 times 1.
        QTest::newRow("a product") << int(ChartScope::Product) << "300"
                                   << "2024-01 14.2500 1.5 3.0000; 2024-02 0.0000 0 0.0000; "
                                      "2024-03 -5.0000 -0.5 -1.0000";
        QTest::newRow("a customer") << int(ChartScope::Customer) << "2"
                                    << "2024-01 20.0000 5 10.0000; 2024-02 0.0000 0 0.0000; "
                                       "2024-03 0.0000 0 0.0000";
    }

    void salesPerMonth()
    {
        QFETCH(int, scope);
        QFETCH(QString, key);
        QFETCH(QString, figures);
        ChartFilter f;
        f.scope = ChartScope(scope);
        // A category is looked up by its text key, a product or customer by its number, so the key
        // must have the matching type. For the whole business it stays unset.
        if (f.scope == ChartScope::Category)
            f.key = key;
        else if (f.scope != ChartScope::Business)
            f.key = key.toInt();
        QCOMPARE(sales(f), figures);
    }

    // The value sold is what the documents came to: their stored totals.
    void valueSoldIsTheDocumentsTotal()
    {
        QList<MonthFigures> months;
        QString error;
        QVERIFY(monthlySales(db(), {{2024, 1, 1}, {2024, 1, 31}}, {}, &months, &error));
        QCOMPARE(months.size(), qsizetype(1));
        // The date limit is the first day after the month, so the 31st counts even if a time is
        // stored with it. The sum is dereferenced unchecked and relies on init having stored
        // invoices in January.
        const Money stored = *Money::fromVariant(
            scalar("SELECT SUM(TrxTotal) FROM TRANSACTIONS WHERE TrxType = 1 AND TRXSTATUS = 1 "
                   "AND TrxDate < '2024-02-01'"));
        QCOMPARE(months.first().value, stored);
    }

    void periodWithoutSales()
    {
        QList<MonthFigures> months;
        QString error;
        QVERIFY(monthlySales(db(), {{2023, 1, 1}, {2023, 12, 31}}, {}, &months, &error));
        // A period without sales still has an entry for each month, all of them zero; nothingSold
        // looks at the figures and not at the length of the list.
        QCOMPARE(months.size(), qsizetype(12));
        QVERIFY(nothingSold(months));
        QVERIFY(monthlySales(db(), {{2024, 1, 1}, {2024, 1, 31}}, {}, &months, &error));
        QVERIFY(!nothingSold(months));
    }

    void tableHasATotalRow()
    {
        QList<MonthFigures> months;
        QString error;
        QVERIFY(monthlySales(db(), {{2024, 1, 1}, {2024, 3, 31}}, {}, &months, &error));
        MonthlySalesModel model;
        // The total row comes with the months: an empty model has no rows at all, and three months
        // make four.
        QCOMPARE(model.rowCount(), 0);
        model.setMonths(months);
        QCOMPARE(model.rowCount(), 4);
        // 218.93 for January less the 5 credited in March.
        QCOMPARE(model.total().value, money("213.93"));
        QCOMPARE(model.index(3, MonthlySalesModel::Month).data().toString(), QStringLiteral("Total"));
        QCOMPARE(model.headerData(MonthlySalesModel::Value, Qt::Horizontal).toString(), QStringLiteral("Value Sold"));
    }

    void unitsPerMonthOfAProduct_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("units"); // month:units where not 0
        // 2 cases of 6 and 1 single item in January.
        QTest::newRow("lotion") << 100 << QDate(2024, 3, 15) << "2024-01:13";
        // 3 sold in January, 1 back in March; April's 7 lie after today.
        QTest::newRow("sponge") << 300 << QDate(2024, 3, 15) << "2024-01:3 2024-03:-1";
        // Today is the first of April, the date of the invoice for 7, so sales of the current day
        // are included.
        QTest::newRow("sponge in April") << 300 << QDate(2024, 4, 1) << "2024-01:3 2024-03:-1 2024-04:7";
        // Twelve months back from January 2025: January 2024 is out.
        QTest::newRow("a year on") << 300 << QDate(2025, 1, 31) << "2024-03:-1 2024-04:7";
    }

    void unitsPerMonthOfAProduct()
    {
        QFETCH(int, code);
        QFETCH(QDate, today);
        QFETCH(QString, units);
        QList<std::pair<QDate, qint64>> months;
        QString error;
        QVERIFY2(monthlyUnits(db(), code, today, &months, &error), qPrintable(error));
        // Always twelve months, the last being the one that holds today. For 15 March 2024 they
        // run from April 2023 to March 2024.
        QCOMPARE(months.size(), qsizetype(12));
        QCOMPARE(months.last().first, QDate(today.year(), today.month(), 1));
        QStringList shown;
        for (const auto &[month, n] : months) {
            // Only months with units are written out, which keeps the expected texts short; the
            // length check above covers the empty ones.
            if (n != 0)
                shown << QStringLiteral("%1:%2").arg(month.toString(QStringLiteral("yyyy-MM"))).arg(n);
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), units);
    }

    // --- The windows ----------------------------------------------------------------

    // Whole-number labels on ticks between whole numbers repeat ("2, 1, 1,
    // 0, 0" over a range of two units).
    void wholeNumberScalesTickOnWholeNumbers_data()
    {
        QTest::addColumn<long long>("span");
        QTest::addColumn<int>("ticks");
        // The number of ticks is one more than the number of equal steps. A span of 8 gets 5
        // ticks, 2 apart, and 70 gets 6 ticks, 14 apart. 13 is prime and too long for steps of
        // one, so only its two ends are marked; a span of 0 still gets two ticks.
        for (const auto &[span, ticks] : std::initializer_list<std::pair<long long, int>>{
                 {0, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {7, 8}, {8, 5}, {10, 6}, {12, 5}, {100, 5},
                 {13, 2}, {70, 6}})
            QTest::addRow("%lld", span) << span << ticks;
    }

    void wholeNumberScalesTickOnWholeNumbers()
    {
        QFETCH(long long, span);
        QFETCH(int, ticks);
        QCOMPARE(wholeNumberTicks(span), ticks);
        // The rule behind the table: the steps must divide the span without a rest. A span of 0 is
        // left out, since it would pass with any number of ticks.
        if (span > 0)
            QCOMPARE(span % (ticks - 1), 0);
    }

    void chartModuleIsLoadedFromBesideTheProgram()
    {
        QVERIFY2(BarChartView::loadProblem().isEmpty(), qPrintable(BarChartView::loadProblem()));
        // The path has no file ending; finding the library's full name is left to the loader.
        QVERIFY(BarChartView::loadModule(QCoreApplication::applicationDirPath() + "/mercanta-charts", nullptr));
        // Missing, or not a library: nothing loaded, and the file named.
        QTemporaryDir dir;
        const QString missing = dir.filePath("mercanta-charts");
        const QString text = dir.filePath("mercanta-charts.so");
        // The first pass asks for a name with no file behind it. The second finds a text file,
        // which is written only then, because its presence would spoil the first pass.
        for (const QString &file : {missing, text}) {
            if (file == text) {
                QFile f(text);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("not a library\n");
            }
            QString problem;
            QVERIFY(!BarChartView::loadModule(file, &problem));
            // Both passes must name the same file with its ".so" ending, even though the first one
            // asked without it.
            QVERIFY2(problem.startsWith("Charts cannot be drawn: the program's chart module \"" + text + "\""),
                     qPrintable(problem));
        }
    }

    void chartShowsTheMonthsAndTheirTable()
    {
        frmSalesChart w(m_session, {{2024, 1, 1}, {2024, 3, 31}}, nullptr);
        w.show();
        // The order is fixed: value, points, business value, each with one bar per month. An empty
        // month has a bar of 0, which keeps the bars lined up with the months.
        QCOMPARE(bars(chartOf(w)), (QStringList{"Value Sold 218.93 0 -5", "Points 66.5 0 -0.5",
                                               "Business Value 133 0 -1"}));
        QVERIFY2(chartOf(w)->title().startsWith(QStringLiteral("Sales per month, 1 Jan 2024 to 31 Mar 2024, for the whole business")),
                 qPrintable(chartOf(w)->title()));
        QCOMPARE(w.table().rowCount(), 4);
        // The table writes amounts in the user's locale, so the expected text is built with
        // QLocale and not written out.
        QCOMPARE(w.table().index(3, MonthlySalesModel::Value).data().toString(), QLocale().toString(213.93, 'f', 2));

        // One customer: Abel Traders bought one lotion in January.
        w.cmbScope->setCurrentIndex(int(ChartScope::Customer));
        // Setting the index in code does not emit activated, so the choice is announced by hand,
        // as for the item box below.
        emit w.cmbScope->activated(int(ChartScope::Customer));
        // The second box is usable only for a scope that needs an item; it is disabled again for
        // the whole business.
        QVERIFY(w.cmbItem->isEnabled());
        const int abel = w.cmbItem->findText(QStringLiteral("Abel Traders"));
        QVERIFY(abel >= 0);
        QCOMPARE(w.cmbItem->findText(QStringLiteral("Supply Centre")), -1); // suppliers buy nothing
        w.cmbItem->setCurrentIndex(abel);
        emit w.cmbItem->activated(abel);
        QCOMPARE(w.filter().scope, ChartScope::Customer);
        QCOMPARE(bars(chartOf(w)).first(), QStringLiteral("Value Sold 20 0 0"));
        QVERIFY(w.caption().contains(QStringLiteral("the customer Abel Traders")));

        // Back to the whole business.
        w.cmbScope->setCurrentIndex(0);
        emit w.cmbScope->activated(0);
        QVERIFY(!w.cmbItem->isEnabled());
        QCOMPARE(bars(chartOf(w)).first(), QStringLiteral("Value Sold 218.93 0 -5"));

        // The help book must lie in the session's program folder before F1 is pressed, as help is
        // opened from there.
        QVERIFY(test::copyHelpBook(m_dir));
        QTest::keyClick(&w, Qt::Key_F1);
        // The help window is found as a child of the chart window, and it has to open at the
        // chart's own topic.
        auto *help = w.findChild<frmHelp *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentTopic(), QString::fromLatin1(HelpTopic::SalesChart));
        help->close();
    }

    void chartOfAPeriodWithoutSalesIsEmptyNotAnError()
    {
        // Set up before the window, so that a message box opened while it loads would be recorded;
        // an empty list of texts means that none came.
        ModalResponder responder;
        frmSalesChart w(m_session, {{2023, 1, 1}, {2023, 12, 31}}, nullptr);
        w.show();
        QVERIFY(responder.texts().isEmpty());
        QVERIFY(chartOf(w));
        QCOMPARE(chartOf(w)->title(), QStringLiteral("No sales from 1 Jan 2023 to 31 Dec 2023 for the whole business."));
        // Twelve zeros, one for each month: the bars are there although the title says that
        // nothing was sold.
        QCOMPARE(bars(chartOf(w)).first(), QStringLiteral("Value Sold 0 0 0 0 0 0 0 0 0 0 0 0"));
        QCOMPARE(w.table().rowCount(), 13);
    }

    void chartIsSavedWholeAsPictureOrDocument()
    {
        frmSalesChart w(m_session, {{2024, 1, 1}, {2024, 3, 31}}, nullptr);
        w.show();
        QTemporaryDir dir;
        QString error;
        const QString png = dir.filePath(QStringLiteral("sales.png"));
        QVERIFY2(w.saveTo(png, &error), qPrintable(error));
        // The first bytes show that a real PNG was written, not merely a file with that name. The
        // length is given so that the array is exactly the 8 bytes read.
        QCOMPARE(head(png, 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        const QString pdf = dir.filePath(QStringLiteral("sales.pdf"));
        QVERIFY2(w.saveTo(pdf, &error), qPrintable(error));
        QCOMPARE(head(pdf, 5), QByteArray("%PDF-"));
        // A folder that is not there: refused, and nothing left behind.
        const QString missing = dir.filePath(QStringLiteral("none/sales.pdf"));
        QVERIFY(!w.saveTo(missing, &error));
        QVERIFY(error.contains(QDir::toNativeSeparators(missing)));
        QVERIFY(!QFile::exists(missing));
        // A folder in the file's place is not replaced.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.png")));
        // The target name is taken by a folder. Saving must fail and leave the folder as it is.
        QVERIFY(!w.saveTo(dir.filePath(QStringLiteral("taken.png")), &error));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.png"))).isDir());
        // Neither refused save may leave a partly written or temporary file, so exactly the two
        // good ones remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"sales.pdf", "sales.png"}));
    }

    void statisticsWizardOffersTheChart()
    {
        frmStatsWizard w(m_session, nullptr);
        QCOMPARE(w.radType[frmStatsWizard::ChartOption]->text(), QStringLiteral("Chart"));
        // A fixed day makes "this year to date" the same on whatever day the test runs.
        w.setToday(QDate(2024, 4, 15));
        w.radPeriod[0]->click(); // custom: today in both boxes
        w.radPeriod[1]->click(); // this year to date: 1 January to 15 April 2024
        w.cmdNext->click();
        w.radType[frmStatsWizard::ChartOption]->click();
        QVERIFY(w.cmdFinish->isEnabled());
        QStringList seen;
        // Registered before the click, because the chart is read and closed from inside this
        // callback while the wizard is finishing. The bars are copied out, as the window may be
        // gone afterwards.
        whenShown<frmSalesChart>([&](frmSalesChart *chart) {
            seen = bars(chartOf(*chart));
            chart->accept();
        });
        w.cmdFinish->click();
        // April: 7 sponges at 5.
        QCOMPARE(seen.first(), QStringLiteral("Value Sold 218.93 0 -5 35"));
        QVERIFY(!w.isVisible());
    }

    void productSheetShowsUnitsPerMonth()
    {
        // Sold this month: 2 cases of 6; one back last month.
        const QDate today = QDate::currentDate();
        store(1, today, "Abbot Stores", 0, {{100, true, 2, nullptr, 0}});
        // addMonths goes to the last day of a shorter month: from 31 March it gives the end of
        // February. The credit thus always falls in the month before, never in the current one.
        store(-1, today.addMonths(-1), "Abbot Stores", 0, {{100, false, 1, nullptr, 0}});
        QStringList seen;
        QString title;
        // A failing check in this callback leaves only the callback. The list then stays empty,
        // and the size check after ShowProduct reports it before first() is called.
        whenShown<frmProducts>([&](frmProducts *sheet) {
            auto *view = sheet->findChild<QChartView *>(QStringLiteral("chtMonthlyUnits"));
            QVERIFY(view);
            QVERIFY(view->parentWidget()->objectName() == QStringLiteral("fraStatistics"));
            seen = bars(view->chart());
            title = view->chart()->title();
        });
        frmProducts sheet(m_session, nullptr);
        sheet.ShowProduct(QStringLiteral("100"));
        QCOMPARE(seen.size(), qsizetype(1));
        const QStringList values = seen.first().split(QLatin1Char(' '));
        QCOMPARE(values.size(), qsizetype(2 + 12)); // "Units", "sold", then twelve months
        // This month's 2 cases count as 12 items, and the single item returned last month as -1 in
        // the place before.
        QCOMPARE(values.last(), QStringLiteral("12"));
        QCOMPARE(values.at(values.size() - 2), QStringLiteral("-1"));
        QCOMPARE(title, QStringLiteral("Units sold per month, last 12 months"));
    }
};

MERCANTA_TEST_MAIN(tst_MonthlySales)
#include "tst_monthlysales.moc"
