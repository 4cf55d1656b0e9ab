#include "data/datasource.h"
#include "reports/reportsql.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSqlError>
#include <QTest>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// The document numbers a period report selects, in its order.
QList<int> numbersOf(ReportDef::Id report, const QDate &from, const QDate &to)
{
    ReportSql::Arguments args;
    args.from = from;
    args.to = to;
    const BoundQuery bq = ReportSql::forReport(report, args);
    QSqlQuery q(DataSource::main());
    q.setForwardOnly(true);
    if (!q.prepare(bq.text))
        return {-1};
    for (const QVariant &v : bq.values)
        q.addBindValue(v);
    if (!q.exec())
        return {-1};
    QList<int> out;
    while (q.next())
        if (!out.contains(q.value(0).toInt()))
            out << q.value(0).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// How the engine would run a statement, one line per step.
QString planOf(const BoundQuery &bq)
{
    QSqlQuery q(DataSource::main());
    q.setForwardOnly(true);
    if (!q.prepare((TestEnv::isServer() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + bq.text))
        return QStringLiteral("not prepared: ") + q.lastError().text();
    for (const QVariant &v : bq.values)
        q.addBindValue(v);
    if (!q.exec())
        return QStringLiteral("not run: ") + q.lastError().text();
    QStringList steps;
    while (q.next())
        steps << q.value(TestEnv::isServer() ? 0 : 3).toString();
    return steps.join(QLatin1Char('\n'));
}

} // namespace

class tst_PeriodFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString dir = TestEnv::newProgramDir();
        const auto out = DataSource::openMain(dir);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (1, 'CA', 'Acme')"));
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
    }
    void cleanupTestCase() { DataSource::closeAll(); }
    void cleanup()
    {
        QVERIFY(exec("DELETE FROM TRXITEMS"));
        QVERIFY(exec("DELETE FROM TRANSACTIONS"));
    }

    // Every form a date may be stored in counts on its own day, whichever
    // period report asks, and both bounds are inclusive.
    void storedFormsCountOnTheirDay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("inMarch");
        QTest::addColumn<bool>("onTheLastDay");
        // As a document is saved: a date value bound through the driver.
        QTest::newRow("date value, first day") << QVariant(QDate(2026, 3, 1)) << true << false;
        QTest::newRow("date value, last day") << QVariant(QDate(2026, 3, 31)) << true << true;
        QTest::newRow("date value, day before") << QVariant(QDate(2026, 2, 28)) << false << false;
        QTest::newRow("date value, day after") << QVariant(QDate(2026, 4, 1)) << false << false;
        QTest::newRow("date and time value, last day")
            << QVariant(QDateTime(QDate(2026, 3, 31), QTime(17, 45))) << true << true;
        // Texts as other writers leave them.
        QTest::newRow("text, first day") << QVariant("2026-03-01") << true << false;
        QTest::newRow("text, last day") << QVariant("2026-03-31") << true << true;
        QTest::newRow("text with midnight, first day") << QVariant("2026-03-01 00:00:00") << true << false;
        QTest::newRow("text with time, last day") << QVariant("2026-03-31 14:30:00") << true << true;
        QTest::newRow("text, last second of the last day") << QVariant("2026-03-31 23:59:59") << true << true;
        QTest::newRow("text with fraction, last day") << QVariant("2026-03-31 23:59:59.999") << true << true;
        QTest::newRow("text with T, last day") << QVariant("2026-03-31T08:00:00") << true << true;
        QTest::newRow("text, last second before") << QVariant("2026-02-28 23:59:59") << false << false;
        QTest::newRow("text, midnight after") << QVariant("2026-04-01 00:00:00") << false << false;
        QTest::newRow("no date") << QVariant(QMetaType(QMetaType::QString)) << false << false;
    }
    void storedFormsCountOnTheirDay()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, inMarch);
        QFETCH(bool, onTheLastDay);
        // An invoice (sales report, summary) and a purchase order (points
        // report) with the same date.
        QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxDate) VALUES (7, 1, 1, ?)",
                     {stored}));
        QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxDate) VALUES (8, 0, 1, ?)",
                     {stored}));
        QVERIFY(exec("INSERT INTO TRXITEMS (TrxID, Code) SELECT TrxID, 1 FROM TRANSACTIONS WHERE TrxNumber = 8"));

        using I = ReportDef::Id;
        const QDate first(2026, 3, 1), last(2026, 3, 31);
        const QList<int> invoice = inMarch ? QList<int>{7} : QList<int>{};
        const QList<int> order = inMarch ? QList<int>{8} : QList<int>{};
        const QList<int> both = inMarch ? QList<int>{7, 8} : QList<int>{};
        QCOMPARE(numbersOf(I::Sales, first, last), invoice);
        QCOMPARE(numbersOf(I::PointsAndBusinessValue, first, last), order);
        QCOMPARE(numbersOf(I::TransactionSummary, first, last), both);
        // A period of the last day alone.
        const QList<int> lastDay = onTheLastDay ? QList<int>{7, 8} : QList<int>{};
        QCOMPARE(numbersOf(I::TransactionSummary, last, last), lastDay);
        // Stored with the day's own form: the first day alone.
        const bool onTheFirstDay = inMarch && !onTheLastDay;
        QCOMPARE(numbersOf(I::Sales, first, first), onTheFirstDay ? QList<int>{7} : QList<int>{});
    }

    // A period report reads the documents of its period through the date's
    // index, not every document ever written.
    void periodReportsUseTheDateIndex_data()
    {
        QTest::addColumn<int>("report");
        QTest::newRow("points") << int(ReportDef::Id::PointsAndBusinessValue);
        QTest::newRow("sales") << int(ReportDef::Id::Sales);
        QTest::newRow("summary") << int(ReportDef::Id::TransactionSummary);
    }
    void periodReportsUseTheDateIndex()
    {
        QFETCH(int, report);
        // Enough history that a scan would cost more than the index.
        QVERIFY(DataSource::main().transaction());
        for (int i = 1; i <= 3000; ++i)
            QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxDate) VALUES (?, ?, 1, ?)",
                         {i, i % 3 - 1, QDate(2016, 1, 1).addDays(i)}));
        QVERIFY(DataSource::main().commit());
        ReportSql::Arguments args;
        args.from = QDate(2020, 3, 1);
        args.to = QDate(2020, 3, 31);
        const QString plan = planOf(ReportSql::forReport(ReportDef::Id(report), args));
        // The server's planner says the same in its own words; a bitmap
        // scan over the date index counts as reading through it.
        if (TestEnv::isServer()) {
            QVERIFY2(plan.contains(QRegularExpression("(Index (Only )?Scan using|Bitmap Index Scan on) transactions_(type)?date\\b.*\n\\s*Index Cond: .*trxdate >= .*trxdate < ", QRegularExpression::CaseInsensitiveOption)), qPrintable(plan));
            QVERIFY2(!plan.contains(QRegularExpression("Seq Scan on transactions\\b", QRegularExpression::CaseInsensitiveOption)), qPrintable(plan));
            return;
        }
        QVERIFY2(plan.contains(QRegularExpression("INDEX TRANSACTIONS_(Type)?Date \\(.*TrxDate>\\? AND TrxDate<\\?\\)")), qPrintable(plan));
        QVERIFY2(!plan.contains(QRegularExpression("SCAN (TRANSACTIONS|Transactions)\\b")), qPrintable(plan));
    }
};

MERCANTA_TEST_MAIN(tst_PeriodFilter)
#include "tst_periodfilter.moc"
