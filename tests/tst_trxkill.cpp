// A program killed in the middle of saving leaves each document whole or
// absent. The test runs itself as the saving program and kills it.
#include "data/datasource.h"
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

namespace {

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

} // namespace

class tst_TrxKill : public QObject
{
    Q_OBJECT

private slots:
    void killedSaveIsAllOrNothing()
    {
        const QString dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxRate) VALUES (1, 'Kill Trading', 14)"));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (1, 'CA', 'Customer')"));
        for (int code = 1; code <= Products; ++code)
            QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, CaseLot, CSRP, SRP, OnHand) "
                         "VALUES (?, 'AA', 4, 40, 10, 10000)",
                         {code}));
        DataSource::closeAll();

        // At least MinRounds kills, and more until enough of them landed
        // inside a save: on a loaded machine fewer do, so it takes more
        // rounds, never a weaker check.
        constexpr int MinRounds = 8, MaxRounds = 60, WantedMidway = 4;
        QRandomGenerator rng(7);
        int killedMidway = 0;
        int round = 0;
        for (; round < MinRounds || (killedMidway < WantedMidway && round < MaxRounds); ++round) {
            QProcess child;
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--save-loop"), dir});
            child.start();
            QVERIFY(child.waitForStarted(60000));
            // Let it finish a few saves, then kill it at some moment of the next.
            // The deadline only catches a saving program that hangs.
            QByteArray dots;
            QDeadlineTimer deadline(120000);
            while (dots.count('.') < 2 && child.state() == QProcess::Running && !deadline.hasExpired()) {
                child.waitForReadyRead(1000);
                dots += child.readAllStandardOutput();
            }
            QVERIFY2(child.state() == QProcess::Running,
                     qPrintable(QStringLiteral("the saving program ended with %1 after \"%2\"")
                                    .arg(child.exitCode())
                                    .arg(QString::fromLatin1(dots))));
            QVERIFY2(dots.count('.') >= 2, "the saving program stored no two documents in two minutes");
            QTest::qWait(int(rng.bounded(60)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(60000));
            dots += child.readAllStandardOutput();

            QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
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
            // A kill between two saves proves less: count those inside one.
            if (dots.endsWith('s'))
                ++killedMidway;
            DataSource::closeAll();
        }
        qInfo("%d of %d kills landed inside a save", killedMidway, round);
        QVERIFY2(killedMidway >= WantedMidway, "too few kills landed inside a save");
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
