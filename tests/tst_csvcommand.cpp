// "--export-csv": the arguments it takes, and the real program writing the
// file without a display.
#include "csv/csvcommand.h"
#include "csv/csvreader.h"
#include "data/datasource.h"
#include "support/sqlhelpers.h"
#include "support/programrun.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::exec;

// Two kinds of test share this class: parses() calls CsvCommand::parse in this process, while the
// later ones start the program from m_dir and judge it by its exit status, its error text and the
// files it leaves.
class tst_CsvCommand : public QObject
{
    Q_OBJECT

    QString m_dir;

    using Run = test::ProgramRun;

    Run run(const QStringList &args) { return test::runWithoutDisplay(m_dir, args); }

private slots:
    // Runs once, so the later tests share this one product and one recipient; a test that changed
    // them would upset the counts in the others.
    void initTestCase()
    {
        m_dir = TestEnv::newProgramDir();
        QVERIFY(TestEnv::placeProgram(m_dir));
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        // The comma and the quotation marks in the description force the export to quote and
        // double them; writesWithoutDisplay() reads the text back unchanged.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, DP) VALUES (7, 'AA', 'Soap, \"mild\"', 12.5)"));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company, Contact) VALUES ('CA', 'Acme', 'Ann')"));
        // Closed here because the program opens the same database from a process of its own.
        DataSource::closeAll();
    }

    void parses_data()
    {
        QTest::addColumn<QStringList>("args");
        // Tells whether parse() returns a command at all. A returned command can still carry an
        // error: the export was wanted but wrongly given.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("error"); // part of it; empty: accepted
        QTest::addColumn<QString>("file");
        QTest::newRow("no export") << QStringList{"-style", "fusion"} << false << "" << "";
        QTest::newRow("report") << QStringList{"--report", "Sales Report", "--pdf", "a.pdf"} << false << "" << "";
        // A complete export request yields no command once "--help" is among the arguments.
        QTest::newRow("help wins") << QStringList{"--export-csv", "products", "a.csv", "--help"} << false << "" << "";
        QTest::newRow("products") << QStringList{"--export-csv", "products", "a.csv"} << true << "" << "a.csv";
        QTest::newRow("recipients=") << QStringList{"--export-csv=recipients", "b.csv"} << true << "" << "b.csv";
        QTest::newRow("no file") << QStringList{"--export-csv", "products"} << true << "needs the file" << "";
        QTest::newRow("no kind") << QStringList{"--export-csv"} << true << "comes first" << "";
        QTest::newRow("wrong kind") << QStringList{"--export-csv", "orders", "a.csv"} << true << "not \"orders\""
                                    << "";
        QTest::newRow("more") << QStringList{"--export-csv", "products", "a.csv", "--pdf", "x"} << true
                              << "Unknown argument \"--pdf\"" << "";
        // Behind another argument the switch still counts as asked for, so the user gets an error
        // instead of having it ignored.
        QTest::newRow("not first") << QStringList{"-reverse", "--export-csv", "products", "a.csv"} << true
                                   << "comes first" << "";
    }
    void parses()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, asked);
        QFETCH(QString, error);
        QFETCH(QString, file);
        const auto c = CsvCommand::parse(args);
        QCOMPARE(c.has_value(), asked);
        // Without a command there is nothing more to compare, and the lines below dereference c.
        if (!c)
            return;
        if (error.isEmpty()) {
            QVERIFY2(c->error.isEmpty(), qPrintable(c->error));
            QCOMPARE(c->file, file);
        } else {
            QVERIFY2(c->error.contains(error), qPrintable(c->error));
        }
    }

    void writesWithoutDisplay()
    {
        const QString file = m_dir + QStringLiteral("/products.csv");
        Run r = run({"--export-csv", "products", file});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const CsvTable t = csv::read(f.readAll());
        QCOMPARE(t.header.size(), 24);
        QCOMPARE(t.records.size(), 1);
        QCOMPARE(t.records[0].fields.mid(0, 3), (QStringList{"7", "AA", "Soap, \"mild\""}));
        // DP went in as 12.5 and is written with two decimals; index 12 is the thirteenth of the
        // 24 columns.
        QCOMPARE(t.records[0].fields[12], QString("12.50"));

        r = run({"--export-csv", "recipients", m_dir + QStringLiteral("/r.csv")});
        QCOMPARE(r.status, 0);
        QFile g(m_dir + QStringLiteral("/r.csv"));
        QVERIFY(g.open(QIODevice::ReadOnly));
        // Compares the start of the header alone, so columns after Contact are left open.
        QVERIFY(g.readAll().startsWith("Code,Category,Company,Status,Contact"));
    }

    void refusesAndFails()
    {
        // The exit status tells the failures apart: 2 for arguments that are refused, 1 for a file
        // that cannot be written.
        Run r = run({"--export-csv", "orders", "x.csv"});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains("not \"orders\""));
        r = run({"--export-csv", "products", m_dir + QStringLiteral("/no/such/folder/x.csv")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("cannot be written"), qPrintable(r.err));
    }
};

MERCANTA_TEST_MAIN(tst_CsvCommand)
#include "tst_csvcommand.moc"
