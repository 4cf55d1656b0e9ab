// A program killed in the middle of saving leaves each document whole or
// absent. The test runs itself as the saving program and kills it.
#include "data/datasource.h"
#include "data/dbtransaction.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/transactionsql.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>
#include <cstdio>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;
using mercanta::test::storedState;

namespace {

bool onServer()
{
    return qEnvironmentVariableIsSet("MERCANTA_TEST_SERVER");
}

constexpr int LinesPerDocument = 150;
constexpr int Products = 40;

// Saves invoices of LinesPerDocument lines for ever, processing every other
// one; prints "s" as each save starts and "." when it is done.
int saveLoop(const QString &dir)
{
    if (DataSource::openMain(dir).status != DataSource::Status::Ok)
        return 3;
    QSqlDatabase db = DataSource::main();
    QList<ProductFacts> products;
    for (int code = 1; code <= Products; ++code) {
        ProductFacts p;
        QString error;
        if (trxsql::readProduct(db, code, &p, &error) != trxsql::ReadStatus::Found)
            return 4;
        products << p;
    }
    for (int n = 0;; ++n) {
        TrxDocument d;
        d.open(db, TrxType::Invoice, 0, QStringLiteral("Kill Trading"));
        d.setRecipient(1);
        for (int i = 0; i < LinesPerDocument; ++i) {
            d.appendLine(products.at(i % Products));
            d.setLineQuantity(i, 1 + i % 3);
        }
        d.setProcessTicked(n % 2 == 1);
        std::fputc('s', stdout);
        std::fflush(stdout);
        if (!d.save(db).saved)
            return 5;
        std::fputc('.', stdout);
        std::fflush(stdout);
    }
}

// The saving program started from the test.
class SaveLoop
{
public:
    explicit SaveLoop(const QString &dir)
    {
        m_child.setProgram(QCoreApplication::applicationFilePath());
        m_child.setArguments({QStringLiteral("--save-loop"), dir});
        m_child.start();
    }
    ~SaveLoop()
    {
        if (m_child.state() != QProcess::NotRunning) {
            m_child.kill();
            m_child.waitForFinished(10000);
        }
    }
    bool started() { return m_child.waitForStarted(60000); }
    bool running() const { return m_child.state() == QProcess::Running; }
    int exitCode() const { return m_child.exitCode(); }
    // What it printed so far: "s" as each save starts, "." as it ends.
    QByteArray output()
    {
        m_output += m_child.readAllStandardOutput();
        return m_output;
    }
    void waitForOutput(int ms) { m_child.waitForReadyRead(ms); }
    bool killNow()
    {
        ::kill(pid_t(m_child.processId()), SIGKILL);
        const bool ended = m_child.waitForFinished(60000);
        output();
        return ended;
    }

private:
    QProcess m_child;
    QByteArray m_output;
};

} // namespace

class tst_TrxKill : public QObject
{
    Q_OBJECT

    QString m_dir;

    // Every stored document has all its lines, the counter follows the
    // documents and the stock agrees with them.
    void checkWholeDocumentsOnly()
    {
        // On a server the killed program's session may outlive it a moment,
        // with a commit under way: it must have ended before anything is
        // counted.
        if (onServer())
            QVERIFY2(QTest::qWaitFor(
                         [] {
                             return scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                           "current_database() AND pid <> pg_backend_pid() AND backend_type = "
                                           "'client backend'")
                                        .toInt()
                                    == 0;
                         },
                         30000),
                     "the killed program's session did not end");
        // Under the write lock, so that all is read as of one moment.
        DbTransaction reading(DataSource::main(), nullptr);
        QVERIFY2(reading.isActive(), qPrintable(reading.lastError().text()));
        const int headers = scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt();
        const int whole = scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS t WHERE (SELECT COUNT(*) FROM "
                                                "TRXITEMS i WHERE i.TrxID = t.TrxID) = %1")
                                     .arg(LinesPerDocument))
                              .toInt();
        QCOMPARE(whole, headers);
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRXITEMS").toInt(), headers * LinesPerDocument);
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO").toInt(), headers + 1);
        // Stock agrees with the documents stored: reserved by the open
        // ones, taken out by the processed ones.
        const int reserved = scalar("SELECT SUM(Reserved) FROM PRODUCTS").toInt();
        const int openUnits = scalar("SELECT COALESCE(SUM(i.Quantity * 4), 0) FROM TRXITEMS i INNER JOIN "
                                     "TRANSACTIONS t ON t.TrxID = i.TrxID WHERE t.TRXSTATUS = 0")
                                  .toInt();
        const int soldUnits = scalar("SELECT COALESCE(SUM(i.Quantity * 4), 0) FROM TRXITEMS i INNER JOIN "
                                     "TRANSACTIONS t ON t.TrxID = i.TrxID WHERE t.TRXSTATUS = 1")
                                  .toInt();
        QCOMPARE(reserved, openUnits);
        QCOMPARE(scalar("SELECT SUM(HTD) FROM PRODUCTS").toInt(), soldUnits);
        QCOMPARE(scalar("SELECT SUM(OnHand) FROM PRODUCTS").toInt(), Products * 10000 - soldUnits);
    }

private slots:
    void init()
    {
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxRate) VALUES (1, 'Kill Trading', 14)"));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (1, 'CA', 'Customer')"));
        for (int code = 1; code <= Products; ++code)
            QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, CaseLot, CSRP, SRP, OnHand) "
                         "VALUES (?, 'AA', 4, 40, 10, 10000)",
                         {code}));
        DataSource::closeAll();
    }

    void cleanup() { DataSource::closeAll(); }

    void killedSaveIsAllOrNothing()
    {
        const QString dir = m_dir;
        // At least MinRounds kills, and more until enough of them landed
        // inside a save: on a loaded machine fewer do, so it takes more
        // rounds, never a weaker check.
        constexpr int MinRounds = 8, MaxRounds = 60, WantedMidway = 4;
        QRandomGenerator rng(7);
        int killedMidway = 0;
        int round = 0;
        for (; round < MinRounds || (killedMidway < WantedMidway && round < MaxRounds); ++round) {
            SaveLoop child(dir);
            QVERIFY(child.started());
            // Let it finish a few saves, then kill it at some moment of the next.
            // The deadline only catches a saving program that hangs.
            QDeadlineTimer deadline(120000);
            while (child.output().count('.') < 2 && child.running() && !deadline.hasExpired())
                child.waitForOutput(1000);
            QVERIFY2(child.running(), qPrintable(QStringLiteral("the saving program ended with %1 after \"%2\"")
                                                     .arg(child.exitCode())
                                                     .arg(QString::fromLatin1(child.output()))));
            QVERIFY2(child.output().count('.') >= 2, "the saving program stored no two documents in two minutes");
            QTest::qWait(int(rng.bounded(60)));
            QVERIFY(child.killNow());
            const QByteArray dots = child.output();

            QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
            checkWholeDocumentsOnly();
            if (QTest::currentTestFailed())
                return;
            // A kill between two saves proves less: count those inside one.
            if (dots.endsWith('s'))
                ++killedMidway;
            DataSource::closeAll();
        }
        qInfo("%d of %d kills landed inside a save", killedMidway, round);
        QVERIFY2(killedMidway >= WantedMidway, "too few kills landed inside a save");
    }

    // On a server the save is held midway by a row another session holds
    // (the counter before the header is stored, or a product's figures after
    // the header and all lines are), killed there, and leaves nothing.
    void killedWhileHeldMidwayLeavesNothing_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::newRow("at the counter") << "UPDATE SYSTEMINFO SET NEXTINVOICE = NEXTINVOICE WHERE ID = 1";
        QTest::newRow("at the first product") << "UPDATE PRODUCTS SET OnHand = OnHand WHERE Code = 1";
        QTest::newRow("at the last product")
            << QStringLiteral("UPDATE PRODUCTS SET OnHand = OnHand WHERE Code = %1").arg(Products);
    }

    void killedWhileHeldMidwayLeavesNothing()
    {
        QFETCH(QString, hold);
        if (!onServer())
            QSKIP("On the file a save takes the write lock as it begins, so nothing can hold it midway; "
                  "killedSaveIsAllOrNothing kills it at random moments instead.");
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        const QString before = storedState();
        // A plain transaction of the test's own, not a save: it holds one
        // row and nothing else.
        QSqlDatabase db = DataSource::main();
        QVERIFY(db.transaction());
        QVERIFY(exec(hold));

        SaveLoop child(m_dir);
        QVERIFY(child.started());
        QDeadlineTimer deadline(60000);
        while (child.output().isEmpty() && child.running() && !deadline.hasExpired())
            child.waitForOutput(200);
        QCOMPARE(child.output(), QByteArray("s"));
        // The save waits for the row: a session of this database waits on a
        // lock (asked of the server itself; other tests may share it).
        QVERIFY2(QTest::qWaitFor(
                     [] {
                         return scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND wait_event_type = 'Lock'")
                                    .toInt()
                                > 0;
                     },
                     30000),
                 "the save never came to wait for the held row");
        QVERIFY(child.running());
        QCOMPARE(child.output(), QByteArray("s"));
        QVERIFY(child.killNow());
        QVERIFY(db.rollback());

        checkWholeDocumentsOnly();
        QCOMPARE(storedState(), before);
    }
};

int main(int argc, char **argv)
{
    // The saving program inherits the test's sandbox.
    if (argc == 3 && qstrcmp(argv[1], "--save-loop") == 0) {
        QCoreApplication app(argc, argv);
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    }
    mercanta::test::TestEnv::setUpProcess();
    QApplication app(argc, argv);
    tst_TrxKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_trxkill.moc"
