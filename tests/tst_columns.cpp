/*
 * Checks how a string of column letters becomes a SELECT statement with matching list headers, and
 * how raw cell values become the text shown. A letter is a position in the table's column order, A
 * being the first; the column's ODBC type then decides alignment, width factor and cell kind. Most
 * statements are built from a fixed column list, and one test repeats the path over a real
 * catalogue. The formatting tests stand apart and need no database.
 */
#include "data/catalogue.h"
#include "data/datasource.h"
#include "explorer/listcolumns.h"
#include "support/testenv.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;

namespace {

// The first columns of PRODUCTS as a catalogue reports them.
QList<ColumnInfo> productColumns()
{
    // The order gives the letters: A is Code, B Category, C Description, D CaseLot, E CSRP, F CPV
    // and G the nameless one. Inserting a column here shifts the letters in the expectations
    // below. The number after the type is the size from which widths are worked out.
    return {
        {QStringLiteral("Code"), OdbcType::Integer, 10, QStringLiteral("INTEGER")},
        {QStringLiteral("Category"), OdbcType::VarChar, 2, QStringLiteral("VARCHAR(2)")},
        {QStringLiteral("Description"), OdbcType::VarChar, 50, QStringLiteral("VARCHAR(50)")},
        {QStringLiteral("CaseLot"), OdbcType::Integer, 10, QStringLiteral("INTEGER")},
        {QStringLiteral("CSRP"), OdbcType::Numeric, 19, QStringLiteral("NUMERIC(19,4)")},
        {QStringLiteral("CPV"), OdbcType::Double, 15, QStringLiteral("DOUBLE")},
        {QString(), OdbcType::Integer, 10, QStringLiteral("INTEGER")}, // a column without a name
    };
}

QString headerTexts(const SelectStatement &s)
{
    QStringList out;
    for (const ListColumn &c : s.headers)
        out.append(c.text);
    return out.join(QLatin1Char(','));
}

QString headerKeys(const SelectStatement &s)
{
    QString out;
    for (const ListColumn &c : s.headers)
        out += c.key;
    return out;
}

// Anything other than right alignment is written as L, so a type without a known layout also
// counts as left here.
QString alignments(const SelectStatement &s)
{
    QString out;
    for (const ListColumn &c : s.headers)
        out += c.alignment == Qt::AlignRight ? QLatin1Char('R') : QLatin1Char('L');
    return out;
}

} // namespace

class tst_Columns : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { DataSource::closeAll(); }

    // A layout is an alignment and a factor with a bar between them. The factor times the column
    // size gives the header width: a VARCHAR of 50 with "Left|30" is 50 * 30 = 1500 wide.
    void columnLayout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("layout");
        using namespace OdbcType;
        QTest::newRow("CHAR") << Char << "Left|30";
        QTest::newRow("DATE") << Date << "Left|30";
        QTest::newRow("TIME") << Time << "Left|30";
        QTest::newRow("TIMESTAMP") << Timestamp << "Left|30";
        QTest::newRow("VARCHAR") << VarChar << "Left|30";
        QTest::newRow("LONGVARCHAR") << LongVarChar << "Left|30";
        QTest::newRow("NUMERIC") << Numeric << "Right|25";
        QTest::newRow("DECIMAL") << Decimal << "Right|25";
        QTest::newRow("FLOAT") << Float << "Right|25";
        QTest::newRow("DOUBLE") << Double << "Right|25";
        QTest::newRow("INTEGER") << Integer << "Right|105";
        QTest::newRow("REAL") << Real << "Right|105";
        QTest::newRow("SMALLINT") << SmallInt << "Right|105";
        QTest::newRow("BIGINT") << BigInt << "Right|105";
        QTest::newRow("TINYINT") << TinyInt << "Right|250";
        QTest::newRow("BIT") << Bit << "Right|250";
        QTest::newRow("BINARY") << Binary << "Right|250";
        QTest::newRow("VARBINARY") << VarBinary << "Right|250";
        QTest::newRow("LONGVARBINARY") << LongVarBinary << "Right|250";
        // Types outside the table give an empty alignment and factor 0, which BuildSelect turns
        // into a left-aligned column of width 0.
        QTest::newRow("unknown 0") << 0 << "|0";
        QTest::newRow("unknown -8 (WCHAR)") << -8 << "|0";
        QTest::newRow("unknown 93") << 93 << "|0";
    }

    void columnLayout()
    {
        QFETCH(int, type);
        QTEST(ColumnLayout(type), "layout");
    }

    // A row holds the letters, condition and order to pass in, then the expected SQL, header
    // texts, keys and alignments. Keys are the letters that were accepted, in the order listed.
    void buildSelect_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("align");
        const QString cond = QStringLiteral("CATEGORY= 'AA'");
        const QString code = QStringLiteral("CODE");
        // A is the first column and C the third, so B in between is left out. Code is an integer
        // but stands first, as the item text, and is therefore left-aligned.
        QTest::newRow("AC") << "AC" << cond << code
                            << "SELECT Code, Description FROM Products WHERE CATEGORY= 'AA' ORDER BY CODE;"
                            << "Code,Description" << "AC" << "LL";
        // The letters set the order of the columns: Category comes last here although the table
        // has it second.
        QTest::newRow("ACB") << "ACB" << cond << code
                             << "SELECT Code, Description, Category FROM Products WHERE CATEGORY= 'AA' ORDER BY CODE;"
                             << "Code,Description,Category" << "ACB" << "LLL";
        // A number is right-aligned unless it is the item text; text after a number stays left.
        QTest::newRow("CAEDF") << "CAEDF" << cond << code
                               << "SELECT Description, Code, CSRP, CaseLot, CPV FROM Products WHERE CATEGORY= 'AA' "
                                  "ORDER BY CODE;"
                               << "Description,Code,CSRP,CaseLot,CPV" << "CAEDF" << "LRRRR";
        QTest::newRow("EC: money first, text after") << "EC" << cond << code
                                                     << "SELECT CSRP, Description FROM Products WHERE CATEGORY= "
                                                        "'AA' ORDER BY CODE;"
                                                     << "CSRP,Description" << "EC" << "LL";
        // No letters means the whole table in its own order. The nameless seventh column is still
        // dropped, so the keys stop at F.
        QTest::newRow("empty: every column") << "" << cond << code
                                             << "SELECT Code, Category, Description, CaseLot, CSRP, CPV FROM "
                                                "Products WHERE CATEGORY= 'AA' ORDER BY CODE;"
                                             << "Code,Category,Description,CaseLot,CSRP,CPV" << "ABCDEF"
                                             << "LLLRRR";
        // An empty condition or order drops its whole clause, keyword included; the closing
        // semicolon stays.
        QTest::newRow("no condition, no order") << "CA" << "" << "" << "SELECT Description, Code FROM Products;"
                                                << "Description,Code" << "CA" << "LR";
        QTest::newRow("order only") << "A" << "" << code << "SELECT Code FROM Products ORDER BY CODE;" << "Code"
                                    << "A" << "L";
        // Z would be the 26th column of a table with seven. It is skipped and the letters after it
        // are still read.
        QTest::newRow("letter beyond the table") << "AZC" << cond << code
                                                 << "SELECT Code, Description FROM Products WHERE CATEGORY= 'AA' "
                                                    "ORDER BY CODE;"
                                                 << "Code,Description" << "AC" << "LL";
        // The first C counts and the second is ignored, so a column is listed once and its key
        // stays unique.
        QTest::newRow("repeated letter") << "CAC" << cond << code
                                         << "SELECT Description, Code FROM Products WHERE CATEGORY= 'AA' ORDER BY "
                                            "CODE;"
                                         << "Description,Code" << "CA" << "LR";
        // A lower case "a" is not taken for A, or Code would appear. The capital C is the one
        // character accepted.
        QTest::newRow("lower case, digits and signs") << "a1@C-" << cond << code
                                                      << "SELECT Description FROM Products WHERE CATEGORY= 'AA' "
                                                         "ORDER BY CODE;"
                                                      << "Description" << "C" << "L";
        // G lies within the table but has no name to select. With it gone, Description becomes the
        // first column.
        QTest::newRow("column without a name") << "GC" << cond << code
                                               << "SELECT Description FROM Products WHERE CATEGORY= 'AA' ORDER BY "
                                                  "CODE;"
                                               << "Description" << "C" << "L";
        // Letters that are all refused do not fall back to the whole table, as an empty string
        // does: the column list and the headers stay empty.
        QTest::newRow("nothing valid") << "ZZ" << cond << code
                                       << "SELECT  FROM Products WHERE CATEGORY= 'AA' ORDER BY CODE;" << ""
                                       << "" << "";
    }

    void buildSelect()
    {
        QFETCH(QString, letters);
        QFETCH(QString, condition);
        QFETCH(QString, order);
        // Kept to show that BuildSelect leaves the caller's letters as they were, even when it
        // skips some of them.
        const QString before = letters;
        const SelectStatement s = BuildSelect(productColumns(), letters, QStringLiteral("Products"), condition, order);
        QTEST(s.sql, "sql");
        QTEST(headerTexts(s), "texts");
        QTEST(headerKeys(s), "keys");
        QTEST(alignments(s), "align");
        QCOMPARE(letters, before);
    }

    void buildSelectWidthsAndKinds()
    {
        const SelectStatement s =
            BuildSelect(productColumns(), QStringLiteral("CAEF"), QStringLiteral("Products"), {}, {});
        QCOMPARE(s.headers.size(), 4);
        // Size times the factor of the type: Description 50 * 30 = 1500, Code 10 * 105 = 1050,
        // CSRP 19 * 25 = 475, CPV 15 * 25 = 375.
        QCOMPARE(s.headers[0].width, 50 * 30);
        QCOMPARE(s.headers[1].width, 10 * 105);
        QCOMPARE(s.headers[2].width, 19 * 25);
        QCOMPARE(s.headers[3].width, 15 * 25);
        QCOMPARE(s.headers[0].kind, CellKind::Plain); // the item text is never formatted
        // The code is shown as it is (a code of 0 is still a code), aligned as a number.
        QCOMPARE(s.headers[1].kind, CellKind::Plain);
        QCOMPARE(s.headers[1].alignment, Qt::AlignRight);
        // NUMERIC is treated as money and DOUBLE as a plain number, which decides between two
        // fixed decimals and the digits as they come.
        QCOMPARE(s.headers[2].kind, CellKind::Money);
        QCOMPARE(s.headers[3].kind, CellKind::Number);

        // A type the list does not know: present, without width, left.
        QList<ColumnInfo> odd = productColumns();
        // Index 1 is Category, reached by the letter B below. Only its type is changed, so its
        // name and size stay valid.
        odd[1].odbcType = -8;
        const SelectStatement t = BuildSelect(odd, QStringLiteral("AB"), QStringLiteral("Products"), {}, {});
        QCOMPARE(t.headers.size(), 2);
        QCOMPARE(t.headers[1].width, 0);
        QCOMPARE(t.headers[1].alignment, Qt::AlignLeft);
    }

    // Repeats the build with columns read from the opened database, so a change in the table's
    // column order shows up as a wrong letter.
    void buildSelectOverTheCatalogue()
    {
        // The letters index the table's definition order as the data source reports it.
        const auto out = DataSource::openMain(TestEnv::newProgramDir());
        QCOMPARE(out.status, DataSource::Status::Ok);
        const QList<ColumnInfo> products = Catalogue::columns(out.connection, QStringLiteral("Products"));
        QCOMPARE(products.size(), 24);
        // J is the tenth letter, so SRP has to be the tenth column of the table.
        const SelectStatement s = BuildSelect(out.connection, QStringLiteral("CAJ"), QStringLiteral("Products"),
                                              QStringLiteral("CATEGORY= 'AA'"), QStringLiteral("CODE"));
        QCOMPARE(s.sql, QStringLiteral("SELECT Description, Code, SRP FROM Products WHERE CATEGORY= 'AA' ORDER BY CODE;"));
        QCOMPARE(alignments(s), QStringLiteral("LRR"));
        QCOMPARE(s.headers[0].width, 50 * 30);
        // The size of Code is taken from the catalogue, since it may differ between data sources;
        // the factor 105 for integers is fixed.
        QCOMPARE(s.headers[1].width, products[0].size * 105);
        QCOMPARE(s.headers[2].kind, CellKind::Money);
        // An empty letter string lists the whole table. Its 18 columns run from A to R, so the
        // last one, Status, carries the key R.
        const SelectStatement r = BuildSelect(out.connection, QString(), QStringLiteral("Recipients"), {}, {});
        QCOMPARE(r.headers.size(), 18);
        QCOMPARE(r.headers.last().text, QStringLiteral("Status"));
        QCOMPARE(r.headers.last().key, QStringLiteral("R"));
    }

    // The kind follows from the type alone. The exception for the item text and the code, which
    // stay Plain, is made in BuildSelect and checked above.
    void cellKinds()
    {
        using namespace OdbcType;
        QCOMPARE(cellKindForType(VarChar), CellKind::Text);
        QCOMPARE(cellKindForType(Char), CellKind::Text);
        QCOMPARE(cellKindForType(Numeric), CellKind::Money);
        QCOMPARE(cellKindForType(Decimal), CellKind::Money);
        QCOMPARE(cellKindForType(Integer), CellKind::Number);
        QCOMPARE(cellKindForType(Double), CellKind::Number);
        QCOMPARE(cellKindForType(Bit), CellKind::Number);
        QCOMPARE(cellKindForType(Date), CellKind::Date);
        // Both type codes for a date have to give the same kind.
        QCOMPARE(cellKindForType(TypeDate), CellKind::Date);
        QCOMPARE(cellKindForType(Timestamp), CellKind::Timestamp);
    }

    // Money and numbers are blank at zero, below zero and when unreadable. Text and item text are
    // shown as read, and dates follow the locale.
    void formatting_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("raw"); // a null string stands for NULL
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        // The data column is an int, so the enum values are cast here and cast back in
        // formatting().
        const int money = int(CellKind::Money), number = int(CellKind::Number), text = int(CellKind::Text),
                  plain = int(CellKind::Plain), date = int(CellKind::Date), stamp = int(CellKind::Timestamp);
        QTest::newRow("money") << money << "1234.5" << "en_US" << "1,234.50";
        QTest::newRow("money, millions") << money << "1234567.891" << "en_US" << "1,234,567.89";
        QTest::newRow("money, small") << money << "7" << "en_US" << "7.00";
        // As a binary double 2.675 lies slightly below its written value, so rounding that double
        // directly would give 2.67. The result has to follow the decimal digits.
        QTest::newRow("money, rounds to two decimals") << money << "2.675" << "en_US" << "2.68";
        // The blank depends on the value before rounding: 0.004 is above zero, so it is shown
        // although it rounds to 0.00.
        QTest::newRow("money, below a cent but above zero") << money << "0.004" << "en_US" << "0.00";
        QTest::newRow("money, German") << money << "1234.5" << "de_DE" << "1.234,50";
        QTest::newRow("money, zero") << money << "0" << "en_US" << "";
        QTest::newRow("money, zero with decimals") << money << "0.0" << "en_US" << "";
        QTest::newRow("money, negative") << money << "-12.5" << "en_US" << "";
        QTest::newRow("money, null") << money << QString() << "en_US" << "";
        QTest::newRow("money, not a number") << money << "abc" << "en_US" << "";
        // Text with an exponent is read as a number: 1.5e+03 is 1500.
        QTest::newRow("money, exponent") << money << "1.5e+03" << "en_US" << "1,500.00";
        QTest::newRow("integer") << number << "12" << "en_US" << "12";
        // Numbers get no thousands separator, unlike money.
        QTest::newRow("integer, no grouping") << number << "12345" << "en_US" << "12345";
        QTest::newRow("integer, zero") << number << "0" << "en_US" << "";
        QTest::newRow("integer, negative") << number << "-3" << "en_US" << "";
        QTest::newRow("integer, null") << number << QString() << "en_US" << "";
        QTest::newRow("double") << number << "1.5" << "en_US" << "1.5";
        // The decimal sign still follows the locale.
        QTest::newRow("double, German decimal comma") << number << "1.5" << "de_DE" << "1,5";
        QTest::newRow("double, tiny positive") << number << "0.001" << "en_US" << "0.001";
        // Text that does not parse as a number leaves the cell blank, while an unreadable date
        // further down is shown as it stands.
        QTest::newRow("number column holding text") << number << "n/a" << "en_US" << "";
        QTest::newRow("text") << text << "Lavender soap" << "en_US" << "Lavender soap";
        // The blank for zero and negative values belongs to number kinds; in a text column they
        // are ordinary content.
        QTest::newRow("text, zero is shown") << text << "0" << "en_US" << "0";
        QTest::newRow("text, negative is shown") << text << "-1" << "en_US" << "-1";
        QTest::newRow("text, empty") << text << "" << "en_US" << "";
        QTest::newRow("text, null") << text << QString() << "en_US" << "";
        QTest::newRow("item text as read") << plain << "-5" << "en_US" << "-5";
        // Plain skips formatting altogether, so neither grouping nor a second decimal is added.
        QTest::newRow("item text, money as read") << plain << "1234.5" << "en_US" << "1234.5";
        // The expected text is asked of QLocale because short date forms can change with the
        // locale data Qt carries.
        QTest::newRow("date") << date << "2024-03-01" << "en_US" << QLocale(QStringLiteral("en_US")).toString(QDate(2024, 3, 1), QLocale::ShortFormat);
        QTest::newRow("date, German") << date << "2024-03-01" << "de_DE" << QLocale(QStringLiteral("de_DE")).toString(QDate(2024, 3, 1), QLocale::ShortFormat);
        QTest::newRow("date, unreadable kept") << date << "sometime" << "en_US" << "sometime";
        // A time of exactly midnight is taken as no time, so the date alone is shown.
        QTest::newRow("timestamp at midnight") << stamp << "2024-03-01 00:00:00" << "en_US" << QLocale(QStringLiteral("en_US")).toString(QDate(2024, 3, 1), QLocale::ShortFormat);
    }

    void formatting()
    {
        QFETCH(int, kind);
        QFETCH(QString, raw);
        QFETCH(QString, locale);
        // A null string is passed on as a null view, so a NULL reaches formatCell as such and not
        // as empty text.
        QTEST(formatCell(CellKind(kind), raw.isNull() ? QStringView() : QStringView(raw), QLocale(locale)), "shown");
    }
};

MERCANTA_TEST_MAIN(tst_Columns)
#include "tst_columns.moc"
