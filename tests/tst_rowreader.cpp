#include "data/datasource.h"
#include "data/money.h"
#include "data/rowreader.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>

#include <clocale>

using namespace mercanta;
using mercanta::test::TestEnv;

namespace {

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Beyond the first plane: two UTF-16 units each, one character of a column's width.
const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
const QString mixed = QString::fromUtf8("caf\xC3\xA9 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC ")
                      + grin + QStringLiteral(" {}\\\t\"'");

} // namespace

class tst_RowReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_dir = TestEnv::newProgramDir();
        const auto out = DataSource::openMain(m_dir);
        QCOMPARE(out.status, DataSource::Status::Ok);
        m_db = out.connection;
    }

    void cleanupTestCase()
    {
        m_db = QSqlDatabase();
        DataSource::closeAll();
    }

    void cleanup() { QVERIFY(test::exec(m_db, "DELETE FROM PRODUCTS WHERE Code >= 900")); }

    // Texts of every kind come back character for character, those that fit
    // their column without asking the driver for them one by one.
    void textsComeBackWhole_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("maxCalls"); // driver requests for the cell
        QTest::newRow("plain") << QVariant(QStringLiteral("Shower Gel")) << 0;
        QTest::newRow("empty") << QVariant(QStringLiteral("")) << 0;
        QTest::newRow("null") << nullText() << 0;
        QTest::newRow("accents, scripts, a face, quotes") << QVariant(mixed) << 0;
        QTest::newRow("faces to the declared width") << QVariant(grin.repeated(50)) << 0;
        QTest::newRow("declared width of letters") << QVariant(QString(50, QLatin1Char('x'))) << 0;
        // The file keeps what it is given, whatever the declared width.
        QTest::newRow("longer than its binding") << QVariant(mixed.repeated(300)) << 2;
        QTest::newRow("faces past the binding") << QVariant(grin.repeated(130)) << 2;
    }
    void textsComeBackWhole()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, maxCalls);
        const QString text = stored.toString();
        if (TestEnv::isServer() && text.size() > 100)
            QSKIP("the server refuses a text longer than its column");
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description, OnHand) VALUES (900, 'AA', ?, 7)",
                    {stored}));
        RowReader r(m_db);
        QVERIFY2(r.execBound("SELECT OnHand, Description, Code FROM PRODUCTS WHERE Code = ?", {900}),
                 qPrintable(r.error()));
        QVERIFY(r.next());
        // Read out of order, the last column first.
        QCOMPARE(r.value(2), QVariant(qlonglong(900)));
        const int before = r.dataCalls();
        QString read = QStringLiteral("kept:");
        QCOMPARE(r.appendCell(1, read), !stored.isNull());
        QVERIFY2(r.dataCalls() - before <= maxCalls, qPrintable(QString::number(r.dataCalls() - before)));
        QVERIFY(!r.hasError());
        QVERIFY(read == QStringLiteral("kept:") + text);
        QCOMPARE(r.value(0), QVariant(qlonglong(7)));
        QVERIFY(!r.next());
        QVERIFY(!r.hasError());
    }

    // A computed text of no declared width may outgrow what its binding
    // holds on either back end.
    void computedTextsComeBackWhole()
    {
        const QString head = mixed.repeated(60);
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (905, 'AA', ?)", {grin}));
        RowReader r(m_db);
        QVERIFY2(r.execBound("SELECT CAST(? || Description AS VARCHAR), Code FROM PRODUCTS WHERE Code = ?",
                             {head, 905}),
                 qPrintable(r.error()));
        QVERIFY(r.next());
        QVERIFY(r.cell(0) == head + grin);
        QVERIFY(r.dataCalls() <= 2);
        QCOMPARE(r.value(1), QVariant(qlonglong(905)));
        QVERIFY(!r.hasError());
    }

    // Amounts come as the driver's decimal text, exact to the fourth
    // decimal; whole numbers and points as numbers.
    void numbersComeBackExact_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fileText");   // the file keeps the amount as it was given
        QTest::addColumn<QString>("serverText"); // the server's NUMERIC(19,4)
        QTest::newRow("cents") << "12.25" << "12.25" << "12.2500";
        QTest::newRow("fourth decimal") << "0.0001" << "0.0001" << "0.0001";
        QTest::newRow("negative") << "-4.5" << "-4.5" << "-4.5000";
        QTest::newRow("largest stored") << "-99999999999.9999" << "-99999999999.9999" << "-99999999999.9999";
    }
    void numbersComeBackExact()
    {
        QFETCH(QString, amount);
        QFETCH(QString, fileText);
        QFETCH(QString, serverText);
        const Money money = *Money::parse(amount);
        QVERIFY(test::exec(m_db,
                    "INSERT INTO PRODUCTS (Code, Category, Description, SRP, PV, OnHand, CaseLot) "
                    "VALUES (901, 'AA', 'Amounts', ?, ?, ?, NULL)",
                    {money.toSqlText(), 1.0e300, qlonglong(-2147483648)}));
        RowReader r(m_db);
        QVERIFY2(r.execBound("SELECT SRP, PV, OnHand, CaseLot FROM PRODUCTS WHERE Code = ?", {901}),
                 qPrintable(r.error()));
        QVERIFY(r.next());
        const QString text = r.cell(0);
        QCOMPARE(r.dataCalls(), 0);
        QCOMPARE(Money::fromVariant(text), std::optional<Money>(money));
        if (TestEnv::isServer())
            QCOMPARE(text, serverText);
        else
            QCOMPARE(text, fileText);
        QCOMPARE(r.value(1).toDouble(), 1.0e300);
        QCOMPARE(r.value(2), QVariant(qlonglong(-2147483648)));
        QString none;
        QVERIFY(!r.appendCell(3, none));
        QVERIFY(none.isEmpty());
        QVERIFY(r.value(3).isNull());
        QCOMPARE(r.dataCalls(), 0);
    }

    // The file keeps whatever a number column is given; its text comes back
    // as it is, however long and in whatever script.
    void textInNumberColumnsComesBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("accents and a face") << mixed;
        QTest::newRow("longer than a number's binding") << QString(100, QLatin1Char('x'));
        QTest::newRow("long and not ASCII") << mixed.repeated(10);
    }
    void textInNumberColumnsComesBack()
    {
        if (TestEnv::isServer())
            QSKIP("the server's number columns hold numbers only");
        QFETCH(QString, text);
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP, OnHand) VALUES (906, 'AA', 'T', ?, ?)",
                    {text, text}));
        RowReader r(m_db);
        QVERIFY(r.execBound("SELECT SRP, OnHand FROM PRODUCTS WHERE Code = ?", {906}));
        QVERIFY(r.next());
        QVERIFY(r.cell(1) == text);
        QVERIFY(r.cell(0) == text);
        QVERIFY(!r.hasError());
    }

    // Bytes the file holds that are not UTF-8 (an old import's) read as the
    // driver's own conversion reads them.
    void bytesThatAreNotUtf8ReadAsBefore()
    {
        if (TestEnv::isServer())
            QSKIP("the server keeps only valid text");
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP) "
                          "VALUES (907, 'AA', CAST(X'43616EE76F6E' AS TEXT), CAST(X'31E9' AS TEXT))"));
        QSqlQuery q(m_db);
        QVERIFY(q.exec("SELECT Description, SRP FROM PRODUCTS WHERE Code = 907") && q.next());
        RowReader r(m_db);
        QVERIFY(r.execBound("SELECT Description, SRP FROM PRODUCTS WHERE Code = ?", {907}));
        QVERIFY(r.next());
        const QString description = r.cell(0);
        QCOMPARE(description, q.value(0).toString());
        QVERIFY(description.startsWith(QStringLiteral("Can")));
        // The driver reads a stray byte as the character of that number.
        QCOMPARE(r.cell(1), QStringLiteral("1") + QChar(0xE9));
    }

    // Under a locale whose encoding is not UTF-8 every text still comes
    // whole: the server's driver would make narrow text of that encoding.
    void textsComeWholeUnderOtherLocales()
    {
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description, OnHand) VALUES (908, 'AA', ?, 3)",
                    {mixed}));
        const QByteArray locale = setlocale(LC_ALL, nullptr);
        QVERIFY(setlocale(LC_ALL, "C"));
        QString read;
        QString error;
        {
            QSqlError opened;
            QSqlDatabase db = DataSource::openPrivateConnection(m_dir, &opened);
            if (!db.isOpen()) {
                error = opened.text();
            } else {
                RowReader r(db);
                if (r.execBound("SELECT Description, OnHand FROM PRODUCTS WHERE Code = ?", {908}) && r.next())
                    read = r.cell(0) + QLatin1Char('|') + r.cell(1);
                error = r.error();
            }
            const QString name = db.connectionName();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        setlocale(LC_ALL, locale.constData());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(read == mixed + QStringLiteral("|3"));
    }

    // Each row's cells are its own: a long value, a null or a short one in
    // one row leaves nothing behind for the next.
    void rowsDoNotShareCells()
    {
        const QString longText = TestEnv::isServer() ? grin.repeated(50) : mixed.repeated(40);
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP) VALUES (902, 'AA', ?, 1.5)",
                    {longText}));
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP) VALUES (903, 'AA', NULL, NULL)"));
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP) VALUES (904, 'AA', 'ab', 2)"));
        RowReader r(m_db);
        QVERIFY(r.execBound("SELECT Code, Description, SRP FROM PRODUCTS WHERE Code >= ? ORDER BY Code", {902}));
        QStringList seen;
        while (r.next()) {
            QString row;
            for (int c = 0; c < r.columnCount(); ++c) {
                row += QLatin1Char('|');
                if (!r.appendCell(c, row))
                    row += QStringLiteral("<null>");
            }
            seen << row;
        }
        QVERIFY(!r.hasError());
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen.at(0).startsWith(QStringLiteral("|902|") + longText + QLatin1Char('|')));
        QCOMPARE(Money::fromVariant(seen.at(0).section(QLatin1Char('|'), -1)), Money::fromVariant(1.5));
        QCOMPARE(seen.at(1), QStringLiteral("|903|<null>|<null>"));
        QVERIFY(seen.at(2).startsWith(QStringLiteral("|904|ab|2")));
    }

    // Many rows, read some at a time by the driver: every row comes once and
    // in order, its nulls null, and a value longer than its binding is read
    // from its own row, also past the first rows fetched together.
    void manyRowsComeInOrder()
    {
        QSqlDatabase db = m_db;
        QVERIFY(db.transaction());
        for (int code = 1000; code < 1150; ++code) {
            const QVariant description = code % 3 ? QVariant(QStringLiteral("P%1 ").arg(code) + grin) : nullText();
            QVERIFY(test::exec(db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP) VALUES (?, 'AA', ?, ?)",
                        {code, description, QStringLiteral("%1.25").arg(code)}));
        }
        QVERIFY(db.commit());
        const QString head = QString(600, QLatin1Char('h'));
        RowReader r(m_db);
        QVERIFY2(r.execBound("SELECT Code, Description, CAST(? || Description AS VARCHAR), SRP FROM PRODUCTS "
                             "WHERE Code >= ? ORDER BY Code",
                             {head, 1000}),
                 qPrintable(r.error()));
        int expected = 1000;
        while (r.next()) {
            QCOMPARE(r.value(0), QVariant(qlonglong(expected)));
            const QString description = QStringLiteral("P%1 ").arg(expected) + grin;
            if (expected % 3) {
                QCOMPARE(r.cell(1), description);
                QVERIFY(r.cell(2) == head + description);
            } else {
                QVERIFY(r.value(1).isNull());
                QVERIFY(r.value(2).isNull());
            }
            QCOMPARE(Money::fromVariant(r.cell(3)), Money::parse(QStringLiteral("%1.25").arg(expected)));
            ++expected;
        }
        QVERIFY2(!r.hasError(), qPrintable(r.error()));
        QCOMPARE(expected, 1150);
    }

private:
    QString m_dir;
    QSqlDatabase m_db;
};

MERCANTA_TEST_MAIN(tst_RowReader)
#include "tst_rowreader.moc"
