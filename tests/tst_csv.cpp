// CSV files: the reader on the hard cases, the writer's quoting, and imports
// that show exactly what they would do and then do all of it or nothing.
#include "csv/csvexport.h"
#include "csv/csvimport.h"
#include "csv/csvreader.h"
#include "csv/csvwriter.h"
#include "common/settings.h"
#include "data/datasource.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

// Test columns and QFETCH carry their values through QMetaType, so the records column of
// readsHardCases needs this nested list type declared to it.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Strips each record to its fields and keeps their order, so that one QCOMPARE covers the whole
// table. Line numbers and problems are lost here and have to be checked on the records themselves.
QList<QStringList> fieldsOf(const CsvTable &t)
{
    QList<QStringList> out;
    for (const CsvRecord &r : t.records)
        out << r.fields;
    return out;
}

// Runs a file through read, matchColumns and plan as one step. The empty third argument of
// matchColumns means no remembered choices, so only headers that name a field are matched. The
// plan compares against the main database as it stands at the call, so products must be added
// before it. With the default C locale "." is the decimal point and "," groups thousands.
CsvImportPlan planOf(const QByteArray &file, CsvTarget target = CsvTarget::Products,
                     const QLocale &locale = QLocale::c())
{
    const CsvTable t = csv::read(file);
    return csvimport::plan(DataSource::main(), t, csvimport::matchColumns(t.header, target, {}), target, locale);
}

// A product's price in another database file, read without changing it.
QVariant priceIn(const QString &file, int code)
{
    // Gives each call a connection name of its own ("kept1", "kept2" and so on), so a test can
    // look into several files one after another.
    static int counter = 0;
    const QString name = QStringLiteral("kept%1").arg(++counter);
    QVariant price;
    {
        // The inner block ends the life of the QSqlDatabase handle before removeDatabase runs
        // below; Qt warns that a connection is still in use while a handle to it exists. The price
        // is declared outside the block so that it outlives the connection.
        QSqlError e;
        QSqlDatabase db =
            DataSource::openConnection(DataSource::fileConnectText(file, DataSource::FileAccess::Examine), name, &e);
        // If the file does not open, the result stays an invalid QVariant. Its text is empty, so a
        // caller comparing it with "10" fails, and the warning tells why.
        if (db.isOpen())
            price = mercanta::test::scalar(db, QStringLiteral("SELECT DP FROM PRODUCTS WHERE Code = %1").arg(code));
        else
            qWarning() << file << e.text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return price;
}

// Puts each refusal on one line as the file's line number, a space and the reason, such as "10 no
// product code", so a test checks place and cause together.
QStringList refusedLines(const CsvImportPlan &p)
{
    QStringList out;
    for (const CsvRefusal &r : p.refused)
        out << QString::number(r.line) + QLatin1Char(' ') + r.reason;
    return out;
}

} // namespace

// Each test, and each data row of a test, runs between init and cleanup on a program folder and
// main database of its own. Most import tests follow one path: add rows with SQL, build a plan
// from a CSV text with planOf, check what the plan shows, then apply it and read the tables again.
// The plan is the preview, so its counts and the database contents have to agree after apply.
class tst_Csv : public QObject
{
    Q_OBJECT

    QString m_dir;
    // Handed to apply, which announces a finished import through its changed signal. It lives as
    // long as the test object, so a test that counts signals makes its own QSignalSpy just before
    // the apply it is about.
    DataEvents m_events;

    // The case lot is fixed at 6, which is why the files below give 6 where CaseLot should count
    // as unchanged. QVERIFY leaves only this helper when the insert fails: the calling test is
    // marked as failed but goes on running.
    void addProduct(int code, const QString &category, const QString &description, const QString &dp)
    {
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, DP) VALUES (?, ?, ?, 6, ?)",
                     {code, category, description, dp}));
    }

private slots:
    // Settings are reset first because tests here write some, such as the backup folder and the
    // remembered columns, and these must not reach the next test. If opening the database fails,
    // Qt Test skips the test function itself.
    void init()
    {
        TestEnv::resetSettings();
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
    }
    // Runs after a failed test too, so the next init does not meet connections that are still open
    // on the old folder.
    void cleanup() { DataSource::closeAll(); }

    void readsHardCases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("plain") << QByteArray("a,b\n1,2\n") << QStringList{"a", "b"}
                               << QList<QStringList>{{"1", "2"}} << QList<int>{2};
        // The last record counts even though the file stops without a line end.
        QTest::newRow("CRLF, no last line end") << QByteArray("a,b\r\n1,2\r\n3,4") << QStringList{"a", "b"}
                                                << QList<QStringList>{{"1", "2"}, {"3", "4"}} << QList<int>{2, 3};
        // The byte order mark must not stick to the first header, or "Code" would match no field.
        // The literal is split in two because "C" is a hex digit and would otherwise be read as
        // part of the \xBF escape.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF" "Code,DP\n1,2\n") << QStringList{"Code", "DP"}
                             << QList<QStringList>{{"1", "2"}} << QList<int>{2};
        // The separator is not passed in; the semicolon in the header settles it, so the comma in
        // "1,5" stays part of the value.
        QTest::newRow("semicolons") << QByteArray("a;b\n1,5;2\n") << QStringList{"a", "b"}
                                    << QList<QStringList>{{"1,5", "2"}} << QList<int>{2};
        QTest::newRow("quoted separator and quote")
            << QByteArray("a,b\n\"x,y\",\"say \"\"hi\"\"\"\n") << QStringList{"a", "b"}
            << QList<QStringList>{{"x,y", "say \"hi\""}} << QList<int>{2};
        QTest::newRow("line break in a field counts lines")
            << QByteArray("a,b\r\n\"one\r\ntwo\",2\r\n3,4\r\n") << QStringList{"a", "b"}
            << QList<QStringList>{{"one\ntwo", "2"}, {"3", "4"}} << QList<int>{2, 4};
        // A line of separators alone is a record of three empty fields, not a blank line. A quoted
        // empty field reads the same as an unquoted one, and a separator at the end of the line
        // adds one more empty field.
        QTest::newRow("empty fields") << QByteArray("a,b,c\n,,\n\"\",x,\n") << QStringList{"a", "b", "c"}
                                      << QList<QStringList>{{"", "", ""}, {"", "x", ""}} << QList<int>{2, 3};
        QTest::newRow("blank lines left out") << QByteArray("a\n\n1\n\n") << QStringList{"a"}
                                              << QList<QStringList>{{"1"}} << QList<int>{3};
        // The semicolon inside the quotes must not be taken for the separator; the comma outside
        // them is.
        QTest::newRow("quoted header with separator")
            << QByteArray("\"a;b\",c\n1,2\n") << QStringList{"a;b", "c"} << QList<QStringList>{{"1", "2"}}
            << QList<int>{2};
        // A quote opens a quoted field only as its first character. In ab"c and 5" x it is plain
        // text and is kept, while "" at the start of a field is an empty quoted field.
        QTest::newRow("quote inside a plain field is text")
            << QByteArray("a,b,c\nab\"c,5\" x,\"\"\n") << QStringList{"a", "b", "c"}
            << QList<QStringList>{{"ab\"c", "5\" x", ""}} << QList<int>{2};
        QTest::newRow("UTF-8 text") << QByteArray("a\n\xC3\xA9t\xC3\xA9\n") << QStringList{"a"}
                                    << QList<QStringList>{{QString::fromUtf8("\xC3\xA9t\xC3\xA9")}} << QList<int>{2};
    }
    void readsHardCases()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, header);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        const CsvTable t = csv::read(file);
        QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
        QCOMPARE(t.header, header);
        QCOMPARE(fieldsOf(t), records);
        QList<int> got;
        for (const CsvRecord &r : t.records) {
            // A record with a problem stays in the list, so its fields could match while it is
            // faulty; the problem text has to be checked for each record.
            QVERIFY2(r.problem.isEmpty(), qPrintable(r.problem));
            got << r.line;
        }
        QCOMPARE(got, lines);
    }

    void faultyFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        // The byte E9 announces a longer UTF-8 sequence, but the "t" after it cannot continue one.
        // In Latin-1 the same byte is an accented e.
        QTest::newRow("not UTF-8") << QByteArray("a\n\xE9t\xE9\n") << "not UTF-8";
        QTest::newRow("open quote") << QByteArray("a,b\n1,2\n\"3,4\n5,6\n") << "Line 3: a quoted field is not closed";
        // A byte order mark and a blank line leave nothing that could serve as the header.
        QTest::newRow("empty") << QByteArray("\xEF\xBB\xBF\r\n") << "needs a header row";
    }
    void faultyFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        const CsvTable t = csv::read(file);
        QVERIFY2(t.error.contains(error), qPrintable(t.error));
        QVERIFY(t.records.isEmpty());
    }

    // Unlike a file error, a fault in one record leaves t.error empty. The record stays in its
    // place with a problem text, and reading goes on with the next line.
    void faultyRecordsKeepTheirLine()
    {
        const CsvTable t = csv::read("a,b\n1\n\"x\"y,2\n3,4,5\n6,7\n");
        QVERIFY(t.error.isEmpty());
        QCOMPARE(t.records.size(), 4);
        QVERIFY(t.records[0].problem.contains("1 fields where the header has 2"));
        QVERIFY(t.records[1].problem.contains("closing quote"));
        // Text after a closing quote is joined to the field, so "x"y is kept as xy, and the record
        // is marked with a problem.
        QCOMPARE(t.records[1].fields, (QStringList{"xy", "2"}));
        QVERIFY(t.records[2].problem.contains("3 fields"));
        QVERIFY(t.records[3].problem.isEmpty());
        QCOMPARE(t.records[3].line, 5);
    }

    void writesWhatItReads()
    {
        // A comma, a quote, a line break and a leading space make the writer put quotes around a
        // field. An empty field and one with a semicolon go out bare.
        const QStringList fields{"plain", "a,b", "say \"hi\"", "two\nlines", "", " padded", "x;y"};
        QCOMPARE(csv::line(fields),
                 QByteArray("plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",,\" padded\",x;y\r\n"));
        // The reader takes the first line as the header, so one with seven names goes in front;
        // with another number of names the record would carry a problem. Its commas also make the
        // bare "x;y" read back as one field.
        const CsvTable t = csv::read(csv::line({"h1", "h2", "h3", "h4", "h5", "h6", "h7"}) + csv::line(fields));
        QCOMPARE(t.records.size(), 1);
        QCOMPARE(t.records[0].fields, fields);
    }

    void writesShownList()
    {
        QStandardItemModel model(3, 2);
        model.setHorizontalHeaderLabels({"Description", "Code"});
        model.setItem(0, 0, new QStandardItem("Soap, large"));
        model.setItem(0, 1, new QStandardItem("12"));
        model.setItem(1, 0, new QStandardItem(QString::fromUtf8("Cr\xC3\xA8me")));
        model.setItem(1, 1, new QStandardItem("13"));
        // The third row has one item with empty text and no item at all in the second column. The
        // expected output has no line for it, so a row without any text is left out.
        model.setItem(2, 0, new QStandardItem(""));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(csv::writeModel(model, &out));
        QCOMPARE(out.data(), QByteArray("Description,Code\r\n\"Soap, large\",12\r\nCr\xC3\xA8me,13\r\n"));
    }

    // A price list: only prices of existing codes change, shown old -> new.
    void priceListPlansChanges()
    {
        addProduct(100, "AA", "Soap", "10.5");
        addProduct(101, "AA", "Shampoo", "20");
        addProduct(102, "AB", "Cleaner", "7.25");
        // The file is written the German way, with semicolons between fields and decimal commas.
        // The header "code" in lower case still finds its field, and the plan's columns give the
        // field's own spelling.
        const CsvImportPlan p = planOf("code;DP;SRP\n100;11,50;0\n101;20;0\n102;7,2500;1,5\n",
                                       CsvTarget::Products, QLocale(QLocale::German));
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(p.columns, (QStringList{"Code", "DP", "SRP"}));
        QVERIFY(p.added.isEmpty());
        QVERIFY2(p.refused.isEmpty(), qPrintable(refusedLines(p).join('\n')));
        // Product 101 keeps its price of 20, and its SRP, which addProduct never sets, compares
        // equal to 0.
        QCOMPARE(p.unchanged, 1);
        QCOMPARE(p.changed.size(), 2);
        QCOMPARE(p.changed[0].code.toInt(), 100);
        // A change lists only the columns that differ: for product 100 the SRP of 0 is no change,
        // so DP stands alone.
        QCOMPARE(p.changed[0].changes.size(), 1);
        QCOMPARE(p.changed[0].changes[0].column, QString("DP"));
        // The plan shows amounts with two decimals in its own locale, while the stored value keeps
        // four, as the 11.5000 further down shows.
        QCOMPARE(p.changed[0].changes[0].beforeText(p.locale), QString("10,50"));
        QCOMPARE(p.changed[0].changes[0].afterText(p.locale), QString("11,50"));
        QCOMPARE(p.changed[1].line, 4);
        QCOMPARE(p.changed[1].changes[0].column, QString("SRP"));

        QSignalSpy told(&m_events, &DataEvents::changed);
        const CsvApplyResult r = csvimport::apply(DataSource::main(), &m_events, p);
        QVERIFY2(r.applied, qPrintable(r.error));
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 100"), QString("11.5000"));
        QCOMPARE(test::amountOf("SELECT SRP FROM PRODUCTS WHERE Code = 102"), QString("1.5000"));
        QCOMPARE(scalar("SELECT Description FROM PRODUCTS WHERE Code = 101").toString(), QString("Shampoo"));
        // Two products changed, but the import is announced once as a whole.
        QCOMPARE(told.size(), 1);
        // Applied once, the same file changes nothing more.
        const CsvImportPlan again = planOf("Code;DP;SRP\n100;11.50;0\n101;20;0\n102;7.25;1.5\n");
        QCOMPARE(again.unchanged, 3);
        QVERIFY(again.changed.isEmpty());
    }

    // Every faulty line is shown with its reason and none of it is written;
    // the good lines around them are imported.
    void faultyLinesAreRefusedAlone()
    {
        addProduct(1, "AA", "Soap", "10");
        addProduct(2, "AA", "Shampoo", "10");
        const QByteArray file = "Code,Category,Description,DP,CaseLot,OnHand\n"   // 1
                                "1,AA,Soap,11,6,0\n"                                // 2 changed
                                "3,ZZ,Unknown category,1,1,0\n"                     // 3
                                "4,AA,Bad price,12.3.4,1,0\n"                       // 4
                                "5,AA,Huge price,100000000000,1,0\n"                // 5
                                "1,AA,Soap again,12,6,0\n"                          // 6 duplicate
                                "6,AA," + QByteArray(51, 'x') + ",1,1,0\n"          // 7 too long
                                "7,AA,Half a case,1,1.5,0\n"                        // 8
                                "8,AA,Too many,1,1,40000\n"                         // 9
                                ",AA,No code,1,1,0\n"                               // 10
                                "9,AA,,1,1,0\n"                                     // 11 no description
                                "10,AA,Short line\n"                                // 12
                                "11,Home Care,New by description,\"1,234.5\",12,0\n" // 13 new
                                "2,AA,Shampoo,10,6,0\n";                            // 14 unchanged
        const CsvImportPlan p = planOf(file);
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        const QStringList refused = refusedLines(p);
        QCOMPARE(refused.size(), 10);
        const QStringList expected{"3 unknown category \"ZZ\"",
                                   "4 DP \"12.3.4\" is not a number",
                                   "5 DP \"100000000000\" is too large",
                                   "6 code 1 is given again (first on line 2)",
                                   "7 Description is 51 characters long, at most 50 fit",
                                   "8 CaseLot \"1.5\" is not a whole number",
                                   "9 OnHand \"40000\" is not from -32,768 to 32,767",
                                   "10 no product code",
                                   "11 a new product needs Description",
                                   "12 3 fields where the header has 6"};
        // Only the start of each reason is compared, so more text may follow it. The size check
        // above must come first, as it keeps refused[i] within the list.
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(refused[i].startsWith(expected[i]), qPrintable(refused[i] + " / " + expected[i]));
        QCOMPARE(p.changed.size(), 1);
        QCOMPARE(p.added.size(), 1);
        QCOMPARE(p.unchanged, 1);

        const CsvApplyResult r = csvimport::apply(DataSource::main(), &m_events, p);
        QVERIFY2(r.applied, qPrintable(r.error));
        // Products 1 and 2 were there before and 11 is the only new one, so three rows mean that
        // no refused line was written.
        QCOMPARE(scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 3);
        // The file gave the category by its description, "Home Care"; what is stored is its code.
        QCOMPARE(scalar("SELECT Category FROM PRODUCTS WHERE Code = 11").toString(), QString("AB"));
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 11"), QString("1234.5000"));
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 1"), QString("11.0000"));
    }

    // Where "," groups thousands, "12,5" is no amount: it is refused, not read as 125.
    void misplacedGroupSeparatorIsRefused()
    {
        addProduct(1, "AA", "Soap", "10");
        const CsvImportPlan p = planOf("Code;DP;SRP;CSRP\n1;12,5;1,234.50;-1,000\n2;1,5;0;0\n");
        QCOMPARE(refusedLines(p), (QStringList{"2 DP \"12,5\" is not a number", "3 DP \"1,5\" is not a number"}));
        // The same amounts without the faulty DP column, to show that it alone caused the refusal.
        const CsvImportPlan good = planOf("Code;SRP;CSRP\n1;1,234.50;-1,000\n");
        QVERIFY(good.refused.isEmpty());
        QCOMPARE(good.changed.size(), 1);
        QCOMPARE(good.changed[0].changes[0].afterText(good.locale), QString("1,234.50"));
        QCOMPARE(good.changed[0].changes[1].afterText(good.locale), QString("-1,000.00"));
        // Where "." groups thousands, "12.5" is no amount either; "1.234,5" is.
        const QLocale german(QLocale::German);
        const CsvImportPlan dotted = planOf("Code;DP;SRP\n1;12.5;1.234,5\n", CsvTarget::Products, german);
        QCOMPARE(refusedLines(dotted), QStringList{"2 DP \"12.5\" is not a number"});
        const CsvImportPlan grouped = planOf("Code;SRP\n1;1.234,5\n", CsvTarget::Products, german);
        QCOMPARE(grouped.changed.size(), 1);
        // The value in the plan does not depend on the locale: "1.234,5" has become 1234.5000,
        // with a decimal point and four places.
        QCOMPARE(grouped.changed[0].changes[0].value.toString(), QString("1234.5000"));
    }

    // A file that cannot be matched to products sets the plan's error and plans no line at all,
    // unlike a faulty line, which only adds to the refusals.
    void fileWithoutCodeIsRefused()
    {
        const CsvImportPlan p = planOf("Description,DP\nSoap,1\n");
        QVERIFY(p.error.contains("Code"));
        QVERIFY(p.changed.isEmpty() && p.added.isEmpty());
        // One field chosen for two columns: which would it take?
        const CsvTable t = csv::read("Code,Preis,DP\n1,2,3\n");
        // Calls plan directly with a hand-made column list, because planOf would take whatever
        // matchColumns makes of the headers.
        const CsvImportPlan twice = csvimport::plan(DataSource::main(), t, {"Code", "DP", "DP"}, CsvTarget::Products,
                                                    QLocale::c());
        QVERIFY2(twice.error.startsWith("DP is chosen for more than one column"), qPrintable(twice.error));
    }

    // A case lot moves the stock figures of open documents; the import leaves
    // such a product's case lot to its sheet.
    void caseLotOfHeldProductIsRefused()
    {
        // The product starts with a case lot of 6. The three inserts after it build a document
        // that holds it: the recipient, the transaction for that recipient, and the item that
        // names both the transaction and the product.
        addProduct(1, "AA", "Soap", "10");
        QVERIFY(exec("INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (1, 'CA', 'Customer')"));
        QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxID, TrxNumber, TrxType, TrxRecipient, TRXSTATUS) "
                     "VALUES (1, 1, 1, 1, 0)"));
        QVERIFY(exec("INSERT INTO TRXITEMS (TrxID, Code, CaseQty, Quantity) VALUES (1, 1, 1, 2)"));
        const CsvImportPlan p = planOf("Code,CaseLot,DP\n1,12,10\n");
        QCOMPARE(p.refused.size(), 1);
        QVERIFY(p.refused[0].reason.startsWith("CaseLot cannot change"));
        // The refusal covers the whole line, so the product does not turn up among the changes
        // either.
        QVERIFY(p.changed.isEmpty());
    }

    // Recipients: a code updates that recipient, no code adds one.
    void recipientsByCode()
    {
        QVERIFY(exec("INSERT INTO RECIPIENTS (Code, Category, Company, Contact) VALUES (5, 'CA', 'Old Co', 'Ann')"));
        // Code 77 is refused, where an unknown code in a product file adds a product. "AA" is a
        // category of products but not of recipients, so the two tables do not share their
        // categories. "Member Customers" is a description and is stored as CB.
        const QByteArray file = "Code,Category,Company,Contact,Telephone\n"
                                "5,CA,New Co,Ann,555\n"
                                ",Member Customers,Fresh Ltd,Bob,\n"
                                "77,CA,Nobody,Cy,\n"
                                ",CA,No contact,,\n"
                                ",AA,Wrong kind,Dee,\n";
        const CsvImportPlan p = planOf(file, CsvTarget::Recipients);
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        const QStringList refused = refusedLines(p);
        QCOMPARE(refused, (QStringList{"4 no recipient has code 77", "5 a new recipient needs Contact",
                                       "6 unknown category \"AA\""}));
        QCOMPARE(p.changed.size(), 1);
        // Contact is "Ann" in both the table and the file and so is not listed.
        QCOMPARE(p.changed[0].changes.size(), 2); // Company, Telephone
        QCOMPARE(p.added.size(), 1);
        const CsvApplyResult r = csvimport::apply(DataSource::main(), &m_events, p);
        QVERIFY2(r.applied, qPrintable(r.error));
        QCOMPARE(scalar("SELECT Company FROM RECIPIENTS WHERE Code = 5").toString(), QString("New Co"));
        QCOMPARE(scalar("SELECT Category FROM RECIPIENTS WHERE Company = 'Fresh Ltd'").toString(), QString("CB"));
        // One recipient was updated and one added; the three refused lines left no row.
        QCOMPARE(scalar("SELECT COUNT(*) FROM RECIPIENTS").toInt(), 2);
    }

    // The sheet sets no limit on a recipient's Status; the file keeps any
    // length, the server's column 50 characters. A longer one must be refused
    // in the preview, not stop the whole import when it is applied.
    void textLongerThanTheServerHoldsIsRefusedInPlan()
    {
        // Fifty accented letters take 100 bytes in UTF-8, so this text fits only if the limit
        // counts characters and not bytes.
        const QString fits(50, QChar(0xE9));
        // Sixty characters, ten over the limit; the reason given below has to say 60 and not the
        // 61 bytes the text takes in the file.
        const QString over = QString(59, 'x') + QChar(0xE9);
        const QByteArray file = "Category,Company,Contact,Status\n"
                                "CA,Fits Ltd,Ann," + fits.toUtf8() + "\n"
                                "CA,Long Ltd,Bob," + over.toUtf8() + "\n";
        const CsvImportPlan p = planOf(file, CsvTarget::Recipients);
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        // The limit comes from the database in use, so the same file gives a different plan on
        // each: on the server the long line is refused, in a database file both recipients are
        // added.
        if (TestEnv::isServer()) {
            QCOMPARE(refusedLines(p), QStringList{"3 Status is 60 characters long, at most 50 fit"});
            QCOMPARE(p.added.size(), 1);
        } else {
            QVERIFY2(p.refused.isEmpty(), qPrintable(refusedLines(p).join('\n')));
            QCOMPARE(p.added.size(), 2);
        }
        const CsvApplyResult r = csvimport::apply(DataSource::main(), &m_events, p);
        QVERIFY2(r.applied, qPrintable(r.error));
        QCOMPARE(scalar("SELECT Status FROM RECIPIENTS WHERE Company = 'Fits Ltd'").toString(), fits);
        QCOMPARE(scalar("SELECT COUNT(*) FROM RECIPIENTS").toInt(), TestEnv::isServer() ? 1 : 2);
    }

    // Headers that name no field take the column the user chose before.
    void rememberedMapping()
    {
        const QStringList header{"Artikel", "Preis", "Bemerkung"};
        // Nothing has been remembered yet and no header names a field, so all three columns stay
        // unassigned, which is written as an empty string.
        QCOMPARE(csvimport::matchColumns(header, CsvTarget::Products,
                                         csvimport::rememberedMapping(CsvTarget::Products, header)),
                 (QStringList{"", "", ""}));
        // The empty entry keeps "Bemerkung" out of the import; the later match returns it as empty
        // again.
        csvimport::rememberMapping(CsvTarget::Products, header, {"Code", "DP", ""});
        QCOMPARE(csvimport::matchColumns(header, CsvTarget::Products,
                                         csvimport::rememberedMapping(CsvTarget::Products, header)),
                 (QStringList{"Code", "DP", ""}));
        // A header that names a field wins over a remembered choice for the same field.
        const QStringList other{"Preis", "dp"};
        QCOMPARE(csvimport::matchColumns(other, CsvTarget::Products,
                                         csvimport::rememberedMapping(CsvTarget::Products, other)),
                 (QStringList{"", "DP"}));
        // The other table's choices are its own.
        QCOMPARE(csvimport::rememberedMapping(CsvTarget::Recipients, header).size(), 0);
    }

    // A failure on the way (or a stop) leaves nothing of the import behind.
    void stoppedApplyWritesNothing()
    {
        QByteArray file = "Code,Category,Description,DP\n";
        for (int i = 1; i <= 2000; ++i)
            file += QByteArray::number(i) + ",AA,Item " + QByteArray::number(i) + ",1\n";
        const CsvImportPlan p = planOf(file);
        QCOMPARE(p.added.size(), 2000);
        // The callback's false asks apply to stop. It comes once done has reached 1000 of the 2000
        // products, so the stop falls in the middle of the work.
        const CsvApplyResult r = csvimport::apply(DataSource::main(), &m_events, p,
                                                  [](qint64 done, qint64) { return done < 1000; });
        // A stop is reported as cancelled, which sets it apart from a failure, and applied stays
        // false because the table is left as empty as it was.
        QVERIFY(r.cancelled);
        QVERIFY(!r.applied);
        QCOMPARE(scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 0);
    }

    // What the export writes, the import reads back as unchanged.
    void exportReadsBackUnchanged()
    {
        // The two descriptions hold a comma, quotes and a line break, which come back unchanged
        // only if writer and reader agree on quoting.
        addProduct(1, "AA", "Soap, \"large\"", "10.1234");
        addProduct(2, "AB", "Line\nbreak", "0");
        QVERIFY(exec("UPDATE PRODUCTS SET CPV = 2.5, OnHand = 7 WHERE Code = 1"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QString error;
        QVERIFY2(csvexport::writeTable(DataSource::main(), CsvTarget::Products, QString(), &out, &error),
                 qPrintable(error));
        QVERIFY(out.data().startsWith("Code,Category,Description,CaseLot,CSRP"));
        // The export has to write all four decimals. With the two that the preview shows, 10.12
        // would come back as a change of price.
        QVERIFY(out.data().contains("10.1234"));
        // The export's headers are the field names, so the columns are matched without any
        // remembered choice.
        const CsvImportPlan p = planOf(out.data());
        QVERIFY2(p.refused.isEmpty(), qPrintable(refusedLines(p).join('\n')));
        QCOMPARE(p.unchanged, 2);
        QVERIFY(p.changed.isEmpty());

        QBuffer one;
        one.open(QIODevice::WriteOnly);
        // The third argument limits the export to one category, where the empty string above took
        // them all. The one product in "AB" has a line break in its description, so the records
        // are counted with the reader and not by lines.
        QVERIFY(csvexport::writeTable(DataSource::main(), CsvTarget::Products, "AB", &one, &error));
        QCOMPARE(csv::read(one.data()).records.size(), 1);
    }

    // An import keeps the data as it was first, in the automatic-backup
    // folder; two imports in the same second keep a copy each.
    void importKeepsTheDataFirst()
    {
        addProduct(1, "AA", "Soap", "10");
        const QString folder = TestEnv::rootDir() + "/csv-kept";
        // The folder is removed, not just emptied, so apply has to create it, and the count of
        // files at the end covers this test's copies alone.
        QDir(folder).removeRecursively();
        QVERIFY(settings::AutomaticBackupFolder.write(folder));
        const QRegularExpression name("^Mercanta-\\d{4}-\\d{2}-\\d{2}-\\d{6}-before-import\\.mdb$");

        const CsvApplyResult first = csvimport::apply(DataSource::main(), &m_events, planOf("Code,DP\n1,12.5\n"));
        QVERIFY2(first.applied, qPrintable(first.error));
        QCOMPARE(QFileInfo(first.keptCopy).absolutePath(), folder);
        QVERIFY2(name.match(QFileInfo(first.keptCopy).fileName()).hasMatch(), qPrintable(first.keptCopy));
        // The copy still has the old price while the main database has the new one, so it was
        // taken before the import wrote anything.
        QCOMPARE(priceIn(first.keptCopy, 1).toString(), QString("10"));
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 1"), QString("12.5000"));

        const CsvApplyResult second = csvimport::apply(DataSource::main(), &m_events, planOf("Code,DP\n1,13\n"));
        QVERIFY2(second.applied, qPrintable(second.error));
        QVERIFY2(second.keptCopy != first.keptCopy, qPrintable(second.keptCopy));
        QCOMPARE(QFileInfo(second.keptCopy).absolutePath(), folder);
        // The name carries the time to the second. A second copy within the same second gets a
        // number at the end, and one taken a moment later does not, so the pattern accepts both.
        QVERIFY2(QRegularExpression("^Mercanta-\\d{4}-\\d{2}-\\d{2}-\\d{6}-before-import(-\\d+)?\\.mdb$")
                     .match(QFileInfo(second.keptCopy).fileName())
                     .hasMatch(),
                 qPrintable(second.keptCopy));
        QCOMPARE(priceIn(second.keptCopy, 1).toString(), QString("12.5"));
        // The first copy is read again after the second import to show that it was not
        // overwritten.
        QCOMPARE(priceIn(first.keptCopy, 1).toString(), QString("10"));
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 1"), QString("13.0000"));

        // A file that changes nothing writes nothing, and keeps no copy.
        const CsvApplyResult none = csvimport::apply(DataSource::main(), &m_events, planOf("Code,DP\n1,13\n"));
        QVERIFY(none.keptCopy.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // Without that copy nothing is imported, and the user is told why.
    void importWithoutBackupWritesNothing_data()
    {
        QTest::addColumn<QString>("folder"); // below the root; "file" is a regular file there
        // The parent of the wanted folder is a regular file, so the folder cannot be created,
        // whatever rights the user has.
        QTest::newRow("folder below a file") << "file/inside";
        // Here the folder's own path is already taken by a regular file, so no copy can be put
        // below it.
        QTest::newRow("folder is a file") << "file";
    }
    void importWithoutBackupWritesNothing()
    {
        QFETCH(QString, folder);
        addProduct(1, "AA", "Soap", "10");
        const QString root = TestEnv::rootDir() + "/csv-blocked";
        QDir(root).removeRecursively();
        QVERIFY(QDir().mkpath(root));
        // This empty file is what stands in the way. It has to be there before the setting points
        // at it or below it.
        QFile blocker(root + "/file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(settings::AutomaticBackupFolder.write(root + "/" + folder));

        // Planning needs no backup and succeeds. The plan holds one change and one new product, so
        // a write of either kind would show in the checks below.
        const CsvImportPlan p = planOf("Code,Category,Description,DP\n1,AA,Soap,12.5\n2,AA,Shampoo,20\n");
        QCOMPARE(p.changed.size(), 1);
        QCOMPARE(p.added.size(), 1);
        QSignalSpy told(&m_events, &DataEvents::changed);
        const CsvApplyResult r = csvimport::apply(DataSource::main(), &m_events, p);
        // A backup that fails is an error and not a stop by the user, so both applied and
        // cancelled are false and the reason is in the error text.
        QVERIFY(!r.applied);
        QVERIFY(!r.cancelled);
        QVERIFY(r.keptCopy.isEmpty());
        QVERIFY2(r.error.startsWith("Nothing was imported: the backup of the data as it is, which an import takes "
                                    "first, could not be written."),
                 qPrintable(r.error));
        // The message names the folder from the setting, with the platform's own path separators.
        QVERIFY2(r.error.contains(QDir::toNativeSeparators(root + "/" + folder)), qPrintable(r.error));
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 1"), QString("10.0000"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 1);
        QCOMPARE(told.size(), 0);
        // Hidden entries are listed as well, so a half-written copy left behind would be noticed.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"file"});
    }

    // A whole catalogue completes: preview, then apply.
    void hundredThousandProducts()
    {
        QByteArray file = "Code,Category,Description,DP,SRP\n";
        // Reserves 4 MiB, so that the text, a little over 3 MB, grows without being copied again
        // and again.
        file.reserve(4 << 20);
        for (int i = 1; i <= 100000; ++i)
            file += QByteArray::number(i) + ",AA,Product " + QByteArray::number(i) + "," + QByteArray::number(i % 977)
                    + ".25,3\n";
        CsvImportPlan p = planOf(file);
        QCOMPARE(p.added.size(), 100000);
        QVERIFY(csvimport::apply(DataSource::main(), &m_events, p).applied);
        QCOMPARE(scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 100000);
        // The price list of the same codes.
        file = "Code,DP\n";
        // Each price is one higher than in the first file: code 976 goes from 976.25 to 977.25,
        // and code 977 from 0.25 to 1.25. No line is unchanged, so the update has to touch all
        // 100,000 products.
        for (int i = 1; i <= 100000; ++i)
            file += QByteArray::number(i) + "," + QByteArray::number(i % 977 + 1) + ".25\n";
        p = planOf(file);
        QCOMPARE(p.changed.size(), 100000);
        QVERIFY(csvimport::apply(DataSource::main(), &m_events, p).applied);
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 976"), QString("977.2500"));
    }
};

// The class has Q_OBJECT and is defined in a source file, so the output of moc is included below
// it, where the full class is known.
MERCANTA_TEST_MAIN(tst_Csv)
#include "tst_csv.moc"
