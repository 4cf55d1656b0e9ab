// A program killed while it applies an import leaves the database as it was
// or fully updated. The test runs itself as the importing program.
#include "csv/csvimport.h"
#include "data/datasource.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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

// Sets how long an apply lasts and with it how wide the target for a kill is. Seeding, the import
// file and the final counts all use it.
constexpr int Products = 50000;

// Sets every product's distributor price to the value through an import;
// prints "s" when the apply starts and "." when it is done.
int applyOnce(const QString &dir, const QString &price)
{
    // Each failure has its own exit code: 3 for opening, 4 for a plan that does not change every
    // product, 5 for an apply that did not go through.
    if (DataSource::openMain(dir).status != DataSource::Status::Ok)
        return 3;
    QByteArray file = "Code,DP\n";
    for (int code = 1; code <= Products; ++code)
        file += QByteArray::number(code) + ',' + price.toLatin1() + '\n';
    const CsvTable t = csv::read(file);
    // The C locale fixes how the prices are read, whatever the machine is set to.
    const CsvImportPlan p = csvimport::plan(DataSource::main(), t, csvimport::matchColumns(t.header, CsvTarget::Products, {}),
                                            CsvTarget::Products, QLocale::c());
    // Products that already hold the price would not count as changed, so each call needs a price
    // that is not stored yet.
    if (p.changed.size() != Products)
        return 4;
    std::fputc('s', stdout);
    // Output to a pipe is buffered; without the flush the parent would see the "s" late and time
    // its kill wrongly.
    std::fflush(stdout);
    if (!csvimport::apply(DataSource::main(), nullptr, p).applied)
        return 5;
    std::fputc('.', stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

class tst_CsvKill : public QObject
{
    Q_OBJECT

    QString m_dir;

    // The child's output; applyMs: from its "s" to its end.
    QByteArray runChild(int price, int killAfterMs, qint64 *applyMs = nullptr)
    {
        QProcess child;
        // Starts this same executable; main() sends "--apply-once" to applyOnce() instead of the
        // tests.
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--apply-once"), m_dir, QString::number(price)});
        child.start();
        if (!child.waitForStarted(60000))
            return "not started";
        QByteArray out;
        QDeadlineTimer deadline(120000);
        // Ends when the "s" arrives, the child ends or two minutes are over. Each wait is limited
        // to a second so that the conditions are looked at again.
        while (!out.contains('s') && child.state() == QProcess::Running && !deadline.hasExpired()) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        QElapsedTimer applying;
        applying.start();
        // A negative delay means no kill, and the child runs to its end.
        if (killAfterMs >= 0) {
            // Waits with the event loop running, so that child.state() can notice a child that
            // ends meanwhile.
            QTest::qWait(killAfterMs);
            // Not when it has ended: a pid of 0 would stand for the test's own group.
            if (const qint64 pid = child.processId(); pid > 0 && child.state() == QProcess::Running)
                ::kill(pid_t(pid), SIGKILL);
        }
        child.waitForFinished(120000);
        if (applyMs)
            *applyMs = applying.elapsed();
        // Picks up a "." printed after the loop ended; it separates a finished apply from an
        // interrupted one.
        out += child.readAllStandardOutput();
        return out;
    }

private slots:
    void killedApplyIsAllOrNothing()
    {
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        // One transaction around all inserts, as committing 50,000 of them singly would take far
        // longer.
        QVERIFY(exec("BEGIN"));
        for (int code = 1; code <= Products; ++code)
            QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, DP) VALUES (?, 'AA', 'P', 1)", {code}));
        QVERIFY(exec("COMMIT"));
        DataSource::closeAll();

        // How long one apply takes here, so that kills land inside one.
        qint64 applyMs = 0;
        QCOMPARE(runChild(2, -1, &applyMs), QByteArray("s."));
        int previous = 2;
        int killedMidway = 0;
        // The fixed seed repeats the same random sequence, though the delays still scale with the
        // measured time.
        QRandomGenerator rng(11);
        for (int round = 0; round < 8; ++round) {
            // Prices run from 3 to 10 and none was stored before, so old and new products can be
            // told apart by price alone.
            const int price = 3 + round;
            // The delay lies between 0 and applyMs - 1; qMax keeps the bound positive when the
            // measured time is 0.
            const QByteArray out = runChild(price, int(rng.bounded(int(qMax<qint64>(applyMs, 2)))));
            QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
            const int atNew = scalar("SELECT COUNT(*) FROM PRODUCTS WHERE DP = ?", {price}).toInt();
            const int atOld = scalar("SELECT COUNT(*) FROM PRODUCTS WHERE DP = ?", {previous}).toInt();
            DataSource::closeAll();
            // Both counts are needed: 10 new and 49,990 old would be a half-applied import, and
            // products with neither price would show as well.
            QVERIFY2((atNew == Products && atOld == 0) || (atNew == 0 && atOld == Products),
                     qPrintable(QStringLiteral("%1 new, %2 old after \"%3\"").arg(atNew).arg(atOld).arg(QString::fromLatin1(out))));
            // Moves on only when the import went through. If price 3 was rolled back, the next
            // round still expects 2 as the old price.
            if (atNew == Products)
                previous = price;
            // An "s" without "." and with the old prices means the apply had begun and was undone.
            if (out == "s" && atNew == 0)
                ++killedMidway;
        }
        qInfo("%d kills landed inside an apply", killedMidway);
        // Without this the test could pass with kills that came too early or too late to prove
        // anything.
        QVERIFY2(killedMidway > 0, "no kill landed inside an apply");
    }
};

int main(int argc, char **argv)
{
    // Handled before setUpProcess(), so the child keeps the environment inherited from the parent.
    if (argc == 4 && qstrcmp(argv[1], "--apply-once") == 0) {
        QCoreApplication app(argc, argv);
        return applyOnce(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    }
    mercanta::test::TestEnv::setUpProcess();
    QApplication app(argc, argv);
    tst_CsvKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_csvkill.moc"
