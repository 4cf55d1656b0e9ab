/*
 * Tests the explorer's info pane and the layers below it against a small database of three
 * products and two recipients. A row is read by RowReader and InfoPage::fetch(), turned into RTF
 * by InfoPage::compose(), read back by RtfReader and shown by InfoPane in a tab bar and a text
 * box. The database is opened and filled once, and tests that add rows remove them again. The
 * widgets are made anew for each test. The caption passed to FillInfoView() goes both ways: it
 * brings in the wanted tab and takes away the one really shown.
 */
#include "data/datasource.h"
#include "explorer/infopage.h"
#include "data/money.h"
#include "data/rowreader.h"
#include "explorer/rtfreader.h"
#include "explorer/ui/infopane.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;

namespace {

// The head that compose() puts before its pages. It ends in the control word "\b" without a space,
// which is why the expected pages start with one: that space ends the control word and is not
// shown. The outer group stays open here.
const QString prolog = QStringLiteral(
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
    "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\froman Times New Roman;}{\\f3\\fswiss\\fprq2 Arial;}}"
    "{\\colortbl\\red0\\green0\\blue0;}\\deflang1033\\pard\\plain\\f3\\fs20\\b");
// Closes the group opened by the head. Its two paragraph marks are the two line breaks at the end
// of the plain texts expected below.
const QString tail = QStringLiteral("\\par \\plain\\f2\\fs20 \\par }");

// A QVariantMap runs in key order, so the fields stand alphabetically and not as in the table.
// Values have to be looked up by name, not by position.
QSqlRecord record(const QVariantMap &values)
{
    QSqlRecord r;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // The field takes its type from the value, which works for a null too because null()
        // carries a type.
        QSqlField f(it.key(), it.value().metaType());
        f.setValue(it.value());
        r.append(f);
    }
    return r;
}

// An empty database cell: a null that still has the type QString, unlike a default QVariant, which
// has no type.
QVariant null()
{
    return QVariant(QMetaType::fromType<QString>());
}

QStringList captions(const QTabBar &bar)
{
    QStringList list;
    for (int i = 0; i < bar.count(); ++i) {
        list << bar.tabText(i);
        // The key stored with a tab has to equal its text. A differing key is added as an extra
        // entry, so comparing the list checks both.
        if (bar.tabData(i).toString() != bar.tabText(i))
            list << QStringLiteral("(key %1)").arg(bar.tabData(i).toString());
    }
    return list;
}

// The characters that are hard on RTF: a backslash, braces in pairs and out of order, and Greek,
// Cyrillic and Japanese letters. The emoji lies beyond 16 bits, so QString holds it as two units;
// the whole text has 45.
const QString awkward = QString::fromUtf8("Back\\slash {brace} }{ \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
                                          "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC "
                                          "\xF0\x9F\x98\x80 caf\xC3\xA9");

} // namespace

class tst_InfoPane : public QObject
{
    Q_OBJECT

    QString m_dir;
    // One connection for all tests, opened in initTestCase() and released in cleanupTestCase().
    QSqlDatabase m_db;
    QWidget *m_window = nullptr;
    QTabBar *m_tabs = nullptr;
    QTextEdit *m_view = nullptr;

    // A selected list row as the pane receives it, with the code as text. The tests use a default
    // InfoItem for no selection, and one with std::nullopt for a row whose code is not known.
    InfoItem item(int code) const { return {true, QStringLiteral("item %1").arg(code), QString::number(code)}; }

private slots:
    void initTestCase()
    {
        // Keeps the expected amounts, such as "1,234.50", independent of the regional settings of
        // the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_dir = TestEnv::newProgramDir();
        const auto out = DataSource::openMain(m_dir);
        QCOMPARE(out.status, DataSource::Status::Ok);
        m_db = out.connection;
        const QString insertProduct = QStringLiteral(
            "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, CDP, CMP, SRP, BV, PV, DP, MP) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Sold by the case, with points on single items.
        QVERIFY(test::exec(m_db, insertProduct,
                     {101, "AA", "Shower Gel", 6, 1234.5, 60, 36, 999.999, 900, 250.5, 10, 6, 180.25, 160, }));
        // Sold singly without points: no "Single" page.
        QVERIFY(test::exec(m_db, insertProduct, {102, "AB", "Sponge", 1, 20, 0, 0, 15, 14, 20, 0, 0, 15, 14}));
        // Stored without prices or points, and with the awkward text as its description.
        QVERIFY(test::exec(m_db, insertProduct, {103, "BA", awkward, 12, null(), null(), null(), null(), null(), null(),
                                           null(), null(), null(), null()}));
        // No code is given here, so the database numbers the recipients itself. The tests rely on
        // this order: the first is 1, the second 2.
        QVERIFY(test::exec(m_db, QStringLiteral("INSERT INTO RECIPIENTS (Category, Company, Contact, Name, Telephone, "
                                          "Facsimile, MobilePhone, CellularPhone, Address1, Address2, Address3, "
                                          "AddressCode, Postal1, Postal2, Postal3, PostalCode) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {"CA", "O'Neil's Naturals", "Mary O'Neil", "Mary", "011 555 0101", "011 555 0102",
                      "082 555 0103", "083 555 0104", "12 Main Road", "Greenside", null(), "2193", "PO Box 7",
                      "Parkview", "Johannesburg", "2122"}));
        QVERIFY(test::exec(m_db, QStringLiteral("INSERT INTO RECIPIENTS (Category, Company, Contact) VALUES (?, ?, ?)"),
                     {"DA", awkward, "Ω"}));
    }

    void init()
    {
        m_window = new QWidget;
        m_window->setWindowTitle(QStringLiteral("Mercanta 1.0.0 - Test"));
        auto *layout = new QVBoxLayout(m_window);
        m_tabs = new QTabBar;
        m_tabs->setObjectName(QStringLiteral("tbsInfo"));
        m_view = new QTextEdit;
        m_view->setObjectName(QStringLiteral("rtfInfo"));
        // The layout hands both widgets to m_window, which deletes them together with itself.
        layout->addWidget(m_tabs);
        layout->addWidget(m_view);
    }

    void cleanup()
    {
        // The pane under test is a local of the test function, so it is already gone when its tab
        // bar and text box are deleted here.
        delete m_window;
        m_window = nullptr;
    }

    void cleanupTestCase()
    {
        // The handle has to be let go first, because Qt expects no copies of a connection to be in
        // use when it is removed.
        m_db = QSqlDatabase();
        DataSource::closeAll();
    }

    void tabsPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("products") << "Products" << QStringList{"General", "Information", "Cases", "Single"};
        QTest::newRow("recipients") << "Recipients" << QStringList{"General", "Contact", "Address", "Postal"};
        QTest::newRow("reports") << "Reports" << QStringList{"General"};
        QTest::newRow("root") << "Root" << QStringList{};
        QTest::newRow("setup") << "Setup" << QStringList{};
        QTest::newRow("none") << "" << QStringList{};
        // Kinds are compared exactly as written; a small first letter is an unknown kind and gets
        // no tabs.
        QTest::newRow("case matters") << "products" << QStringList{};
    }
    void tabsPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, tabs);
        QCOMPARE(InfoPane::tabCaptions(kind), tabs);
    }

    void composesPages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("page"); // between prolog and tail

        // The values cover the cases of number formatting. 999.999 rounds to 1,000.00 and
        // 2000000.125 to 2,000,000.13. The text "17.3" is treated as an amount and gives 17.30.
        // The null shows nothing, while a real 0 shows 0.00.
        const QVariantMap product = {
            {"Code", 12},          {"Category", "AA"},     {"Description", "Soap"}, {"CaseLot", 6},
            {"CSRP", 1234.5},      {"CBV", 10},            {"CPV", 12.5},           {"CDP", 999.999},
            {"CMP", null()},       {"SRP", 2000000.125},   {"BV", -3.5},            {"PV", 2.0},
            {"DP", "17.3"},        {"MP", 0},
        };
        QTest::newRow("products general")
            << "Products" << "General" << product
            << " Code:\\tab \\tab 12\\par Description:\\tab Soap\\par Category:\\tab AA";
        // The point value is not written as an amount: 12.5 stays 12.5 here, and 2.0 becomes 2 on
        // the "Single" page.
        QTest::newRow("products cases")
            << "Products" << "Cases" << product
            << " Quantity:\\tab \\tab \\tab 6\\par Suggested Retail Price:\\tab 1,234.50\\par Business Volume:\\tab "
               "\\tab 10.00\\par Point Value:\\tab \\tab \\tab 12.5\\par Distributor Price: \\tab \\tab 1,000.00\\par "
               "Member Price:\\tab \\tab \\tab ";
        QTest::newRow("products single")
            << "Products" << "Single" << product
            << " Suggested Retail Price:\\tab 2,000,000.13\\par Business Volume:\\tab \\tab -3.50\\par Point "
               "Value:\\tab \\tab \\tab 2\\par Distributor Price: \\tab \\tab 17.30\\par Member Price:\\tab \\tab "
               "\\tab 0.00";

        const QVariantMap recipient = {
            {"Code", 7},           {"Category", "CA"},        {"Company", "Acme {Ltd}"}, {"Contact", "Jo"},
            {"Name", "Jo Smith"},  {"Telephone", "011 1"},    {"Facsimile", null()},     {"MobilePhone", "082"},
            {"CellularPhone", "083"}, {"Address1", "1 Road"}, {"Address2", "Town"},      {"Address3", null()},
            {"AddressCode", "2000"}, {"Postal1", "Box 5"},    {"Postal2", "City"},       {"Postal3", ""},
            {"PostalCode", "2001"},
        };
        // The braces of the company name have to be escaped, or they would open and close an RTF
        // group.
        QTest::newRow("recipients general")
            << "Recipients" << "General" << recipient
            << " Code:\\tab \\tab 7\\par Company:\\tab Acme \\{Ltd\\}\\par Category:\\tab CA";
        QTest::newRow("recipients contact")
            << "Recipients" << "Contact" << recipient
            << " Contact:\\tab Jo\\par Name: \\tab \\tab Jo Smith\\par Telephone: \\tab 011 1\\par Facsimile: "
               "\\tab \\par Mobile: \\tab 082\\par Cellular: \\tab 083";
        // The empty third address line keeps its place as a line of tabs; the lines below do not
        // move up.
        QTest::newRow("recipients address")
            << "Recipients" << "Address" << recipient
            << " Address:\\tab 1 Road\\par \\tab \\tab Town\\par \\tab \\tab \\par \\tab \\tab 2000";
        QTest::newRow("recipients postal runs on after the colon")
            << "Recipients" << "Postal" << recipient
            << " Postal Address:Box 5\\par \\tab \\tab City\\par \\tab \\tab \\par \\tab \\tab 2001";
    }
    void composesPages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tab);
        QFETCH(QVariantMap, row);
        QFETCH(QString, page);
        const auto rtf = InfoPage::compose(kind, tab, record(row), QLocale(QLocale::English, QLocale::UnitedStates));
        // compose() gives an optional, so this has to hold before the result is used.
        QVERIFY(rtf);
        QCOMPARE(*rtf, prolog + page + tail);
        // Every page reads back as bold 10-point Arial lines.
        const RtfText text = RtfReader::parse(*rtf);
        QVERIFY(!text.runs.isEmpty());
        // The reader has to find the third font of the table, and 20 half-points for the size.
        QCOMPARE(text.runs.first().font, QStringLiteral("Arial"));
        QCOMPARE(text.runs.first().halfPoints, 20);
        QVERIFY(text.runs.first().bold);
        QCOMPARE(text.defaultTabTwips, 720);
    }

    void informationPageIsEmpty()
    {
        const auto rtf = InfoPage::compose("Products", "Information", record({{"Code", 1}}));
        QVERIFY(rtf);
        // The head is closed at once, without the tail. With the tail the page would read back as
        // two line breaks instead of empty text.
        QCOMPARE(*rtf, prolog + "}");
        QCOMPARE(RtfReader::parse(*rtf).plainText(), QString());
    }

    void captionsThatAreNoPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tab");
        QTest::newRow("recipient tab on products") << "Products" << "Contact";
        QTest::newRow("product tab on recipients") << "Recipients" << "Cases";
        QTest::newRow("recipients information") << "Recipients" << "Information";
        // "Reports" does have a "General" tab, but its page is not composed from a row; the pane
        // shows the report's name instead.
        QTest::newRow("reports") << "Reports" << "General";
        QTest::newRow("empty caption") << "Products" << "";
        QTest::newRow("caption case matters") << "Products" << "general";
    }
    void captionsThatAreNoPage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tab);
        // No page at all is a different answer from the empty "Information" page, which does
        // return a value.
        QVERIFY(!InfoPage::compose(kind, tab, record({{"Code", 1}})));
    }

    void valuesInTheUsersNumberFormat()
    {
        const QLocale de(QLocale::German, QLocale::Germany);
        // The second argument marks an amount: two decimals and grouped thousands. Without it a
        // number keeps the decimals it has and is not grouped, so a million stays "1000000".
        QCOMPARE(InfoPage::valueText(1234.5, true, de), QStringLiteral("1.234,50"));
        QCOMPARE(InfoPage::valueText(12.5, false, de), QStringLiteral("12,5"));
        QCOMPARE(InfoPage::valueText(1000000.0, false, de), QStringLiteral("1000000"));
        QCOMPARE(InfoPage::valueText(QVariant(qlonglong(123456)), false, de), QStringLiteral("123456"));
        QCOMPARE(InfoPage::valueText(null(), true, de), QString());
        // Text that cannot be read as a number is passed on unchanged.
        QCOMPARE(InfoPage::valueText("not money", true, de), QStringLiteral("not money"));
        // Amounts below a cent's hundredth, as doubles or exponent texts.
        QCOMPARE(InfoPage::valueText(1e-05, true, de), QStringLiteral("0,00"));
        QCOMPARE(InfoPage::valueText(1e-308, true, de), QStringLiteral("0,00"));
        // The text is read as a number in spite of its exponent, so it is rounded like the doubles
        // above and not passed through.
        QCOMPARE(InfoPage::valueText(QStringLiteral("1e-05"), true, de), QStringLiteral("0,00"));
    }

    void singleTabRule_data()
    {
        QTest::addColumn<QVariant>("caseLot");
        QTest::addColumn<QVariant>("pv");
        QTest::addColumn<bool>("single");
        // The one combination without a "Single" page: a case lot of exactly 1 together with
        // points of exactly 0. An empty cell counts as neither, so the last two rows keep the
        // page.
        QTest::newRow("case lot 1, no points") << QVariant(1) << QVariant(0.0) << false;
        QTest::newRow("case lot 6, no points") << QVariant(6) << QVariant(0.0) << true;
        QTest::newRow("case lot 1 with points") << QVariant(1) << QVariant(2.5) << true;
        QTest::newRow("case lot empty") << null() << QVariant(0.0) << true;
        QTest::newRow("points empty") << QVariant(1) << null() << true;
    }
    void singleTabRule()
    {
        QFETCH(QVariant, caseLot);
        QFETCH(QVariant, pv);
        QFETCH(bool, single);
        QCOMPARE(InfoPage::hasSingleTab(record({{"CaseLot", caseLot}, {"PV", pv}})), single);
    }

    void fetchesByBoundCode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key"); // the found row's code
        QTest::newRow("product") << "Products" << "101" << int(InfoPage::Fetch::Found) << "101";
        // Blanks around the code are ignored: " 102 " finds product 102.
        QTest::newRow("blanks around the code") << "Products" << " 102 " << int(InfoPage::Fetch::Found) << "102";
        QTest::newRow("recipient") << "Recipients" << "1" << int(InfoPage::Fetch::Found) << "1";
        QTest::newRow("no such product") << "Products" << "999" << int(InfoPage::Fetch::NotFound) << "";
        QTest::newRow("empty code cell") << "Products" << "" << int(InfoPage::Fetch::NotFound) << "";
        // Text that is not a plain whole number counts as a code that does not exist, not as a
        // failure. Were it placed in the statement instead, this condition would match all rows.
        QTest::newRow("not a number") << "Recipients" << "1 OR 1=1" << int(InfoPage::Fetch::NotFound) << "";
        QTest::newRow("formatted number") << "Products" << "1,01" << int(InfoPage::Fetch::NotFound) << "";
        // Reports have no table to read from, so the request itself fails and has to bring an
        // error text.
        QTest::newRow("no item table") << "Reports" << "1" << int(InfoPage::Fetch::Failed) << "";
    }
    void fetchesByBoundCode()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, key);
        const InfoPage::Row row = InfoPage::fetch(m_db, kind, code);
        // The status travels through the data table as an int and is therefore compared as one.
        QCOMPARE(int(row.status), status);
        if (row.status == InfoPage::Fetch::Found)
            QCOMPARE(row.record.value("Code").toString(), key);
        if (row.status == InfoPage::Fetch::Failed)
            QVERIFY(!row.error.isEmpty());
    }

    void sandboxRowsComposeAsStored()
    {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const InfoPage::Row gel = InfoPage::fetch(m_db, "Products", "101");
        QCOMPARE(gel.status, InfoPage::Fetch::Found);
        QVERIFY(InfoPage::hasSingleTab(gel.record));
        // The stored 999.999 is shown as 1,000.00: rounding happens when the page is made, not in
        // the table.
        QCOMPARE(RtfReader::parse(*InfoPage::compose("Products", "Cases", gel.record, us)).plainText(),
                 QStringLiteral("Quantity:\t\t\t6\nSuggested Retail Price:\t1,234.50\nBusiness Volume:\t\t60.00\n"
                                "Point Value:\t\t\t36\nDistributor Price: \t\t1,000.00\nMember Price:\t\t\t900.00\n\n"));
        QCOMPARE(RtfReader::parse(*InfoPage::compose("Products", "Single", gel.record, us)).plainText(),
                 QStringLiteral("Suggested Retail Price:\t250.50\nBusiness Volume:\t\t10.00\nPoint Value:\t\t\t6\n"
                                "Distributor Price: \t\t180.25\nMember Price:\t\t\t160.00\n\n"));
        const InfoPage::Row sponge = InfoPage::fetch(m_db, "Products", "102");
        // Product 102 has a case lot of 1 and no points, which is the case without the page.
        QVERIFY(!InfoPage::hasSingleTab(sponge.record));
        // Empty columns show nothing.
        const InfoPage::Row empty = InfoPage::fetch(m_db, "Products", "103");
        // Empty prices leave their labels and tabs in place, so the page keeps its six lines.
        QCOMPARE(RtfReader::parse(*InfoPage::compose("Products", "Cases", empty.record, us)).plainText(),
                 QStringLiteral("Quantity:\t\t\t12\nSuggested Retail Price:\t\nBusiness Volume:\t\t\nPoint Value:\t\t\t\n"
                                "Distributor Price: \t\t\nMember Price:\t\t\t\n\n"));

        const InfoPage::Row client = InfoPage::fetch(m_db, "Recipients", "1");
        // The third address line is null in the table and shows as a line of two tabs.
        QCOMPARE(RtfReader::parse(*InfoPage::compose("Recipients", "Address", client.record, us)).plainText(),
                 QStringLiteral("Address:\t12 Main Road\n\t\tGreenside\n\t\t\n\t\t2193\n\n"));
        QCOMPARE(RtfReader::parse(*InfoPage::compose("Recipients", "Postal", client.record, us)).plainText(),
                 QStringLiteral("Postal Address:PO Box 7\n\t\tParkview\n\t\tJohannesburg\n\t\t2122\n\n"));
        QCOMPARE(RtfReader::parse(*InfoPage::compose("Recipients", "General", client.record, us)).plainText(),
                 QStringLiteral("Code:\t\t1\nCompany:\tO'Neil's Naturals\nCategory:\tCA\n\n"));
    }

    void escapingSurvivesComposeAndRead()
    {
        const InfoPage::Row product = InfoPage::fetch(m_db, "Products", "103");
        QCOMPARE(product.status, InfoPage::Fetch::Found);
        // The text has to come out of the database unchanged first, so that a difference found
        // further down can be blamed on the RTF.
        QCOMPARE(product.record.value("Description").toString(), awkward);
        const QString rtf = *InfoPage::compose("Products", "General", product.record);
        // The RTF has to be pure 7-bit text, which means that characters beyond that are written
        // as escapes.
        for (QChar c : rtf)
            QVERIFY(c.unicode() < 0x80);
        QCOMPARE(RtfReader::parse(rtf).plainText(),
                 QStringLiteral("Code:\t\t103\nDescription:\t") + awkward + QStringLiteral("\nCategory:\tBA\n\n"));

        // Through the pane into the rich-text box.
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption = QStringLiteral("General");
        // Recipient 2 carries the same awkward text as its company name.
        QCOMPARE(pane.FillInfoView("Recipients", item(2), caption), InfoFill::Page);
        QCOMPARE(m_view->toPlainText(), QStringLiteral("Code:\t\t2\nCompany:\t") + awkward
                                            + QStringLiteral("\nCategory:\tDA\n\n"));
    }

    void longTextsReadAndShowWhole_data()
    {
        QTest::addColumn<QString>("text");
        // The limit is 2 for a text of any length: one request for the first chunk and one for all
        // the rest.
        QTest::addColumn<int>("maxCalls"); // driver requests for the one cell
        QTest::newRow("1 MB of backslashes") << QString(1 << 20, QLatin1Char('\\')) << 2;
        QTest::newRow("1 MB of one letter") << QString(1 << 20, QLatin1Char('a')) << 2;
        // The division rounds down: 400,000 / 45 gives 8,888 copies, which are 399,960 characters.
        QTest::newRow("braces and non-ASCII, 400,000 characters") << awkward.repeated(400000 / awkward.size()) << 2;
        QTest::newRow("fits the first chunk") << awkward << 1;
        // The border between one request and two: 511 characters still fit the first chunk, 512 do
        // not.
        QTest::newRow("exactly the first chunk") << QString(511, QLatin1Char('x')) << 1;
        QTest::newRow("one past the first chunk") << QString(512, QLatin1Char('x')) << 2;
        QTest::newRow("empty") << QString(QLatin1String("")) << 1;
    }
    void longTextsReadAndShowWhole()
    {
        // Each driver request converts the whole value, so the number of
        // requests, not their speed, decides whether reading is linear.
        QFETCH(QString, text);
        QFETCH(int, maxCalls);
        // On the server just the empty row gets past this, since even the awkward text has 45
        // characters.
        if (TestEnv::isServer() && text.size() > 30)
            QSKIP("the server refuses a text longer than its column at the insert");
        // Code 900 is used by this test alone. The row is deleted again below, so the next data
        // row can insert it anew.
        QVERIFY(test::exec(m_db, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (900, 'AA', ?)", {text}));
        {
            // The reader lives in its own block, so its statement is finished before the row is
            // fetched again and deleted.
            RowReader reader(m_db);
            QVERIFY2(reader.execBound("SELECT Description, Code FROM PRODUCTS WHERE Code = ?", QVariantList{900}),
                     qPrintable(reader.error()));
            QVERIFY(reader.next());
            // Taken after next(), so the difference counts just the requests made for this one
            // cell.
            const int before = reader.dataCalls();
            // The text already in the string shows that appendCell() adds to it and does not
            // replace it; these are the 5 characters added to the size below.
            QString read = QStringLiteral("kept:");
            QVERIFY(reader.appendCell(0, read));
            QVERIFY(!reader.hasError());
            QVERIFY(reader.dataCalls() - before <= maxCalls);
            QCOMPARE(read.size(), text.size() + 5);
            QVERIFY(read == QStringLiteral("kept:") + text);
            // The column after the long one has to be readable still, although the long one was
            // fetched in pieces.
            QCOMPARE(reader.value(1), QVariant(qlonglong(900)));
        }
        const InfoPage::Row row = InfoPage::fetch(m_db, "Products", "900");
        QCOMPARE(row.status, InfoPage::Fetch::Found);
        QVERIFY(row.record.value("Description").toString() == text);
        const QString page = *InfoPage::compose("Products", "General", row.record);
        const QString expected = QStringLiteral("Code:\t\t900\nDescription:\t") + text + QStringLiteral("\nCategory:\tAA\n\n");
        // The comparison covers the whole text, so a loss at any chunk border along the way would
        // show.
        QVERIFY(RtfReader::parse(page).plainText() == expected);
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption = QStringLiteral("General");
        QCOMPARE(pane.FillInfoView("Products", item(900), caption), InfoFill::Page);
        QVERIFY(m_view->toPlainText() == expected);
        // The box breaks lines at word boundaries only: the mode that breaks
        // inside an over-long word measures the rest of that word again for
        // every line it makes.
        QCOMPARE(m_view->wordWrapMode(), QTextOption::WordWrap);
        QVERIFY(test::exec(m_db, "DELETE FROM PRODUCTS WHERE Code = 900"));

        // A recipient row holds several such columns, all read for its pages.
        QVERIFY(test::exec(m_db, "DELETE FROM RECIPIENTS WHERE Code = 900"));
        // The same text goes into three columns of one row, to check that one long column does not
        // disturb the next.
        QVERIFY(test::exec(m_db, "INSERT INTO RECIPIENTS (Code, Category, Company, Address1, Address2) "
                           "VALUES (900, 'CA', ?, ?, ?)",
                     {text, text, text}));
        QCOMPARE(pane.FillInfoView("Recipients", item(900), caption), InfoFill::Page);
        QVERIFY(m_view->toPlainText() == QStringLiteral("Code:\t\t900\nCompany:\t") + text
                                             + QStringLiteral("\nCategory:\tCA\n\n"));
        const InfoPage::Row recipient = InfoPage::fetch(m_db, "Recipients", "900");
        QCOMPARE(recipient.status, InfoPage::Fetch::Found);
        // The third address line and the code were not inserted, so after the two long lines come
        // two lines of tabs alone.
        QVERIFY(RtfReader::parse(*InfoPage::compose("Recipients", "Address", recipient.record)).plainText()
                == QStringLiteral("Address:\t") + text + QStringLiteral("\n\t\t") + text
                       + QStringLiteral("\n\t\t\n\t\t\n\n"));
        QVERIFY(test::exec(m_db, "DELETE FROM RECIPIENTS WHERE Code = 900"));
    }

    void readerTypesAndBindsValues()
    {
        RowReader reader(m_db);
        // Values are bound to the question marks in order, with a number and a text in one
        // statement.
        QVERIFY2(reader.execBound("SELECT Code, Description, CaseLot, SRP, PV, CBV FROM PRODUCTS "
                             "WHERE Code = ? AND Description = ?",
                             QVariantList{101, QStringLiteral("Shower Gel")}),
                 qPrintable(reader.error()));
        // The server folds an unquoted name to lower case; records look names up either way.
        if (TestEnv::isServer())
            QCOMPARE(reader.columnName(1), QStringLiteral("description"));
        else
            QCOMPARE(reader.columnName(1), QStringLiteral("Description"));
        QVERIFY(reader.next());
        const QSqlRecord r = reader.record();
        // Whole numbers arrive as 64-bit integers, whatever type was inserted.
        QCOMPARE(r.value("Code"), QVariant(qlonglong(101)));
        QCOMPARE(r.value("Description"), QVariant(QStringLiteral("Shower Gel")));
        QCOMPARE(r.value("PV"), QVariant(6.0));
        // Amounts stay the driver's text: no binary rounding on the way.
        QCOMPARE(Money::fromVariant(r.value("SRP")), Money::parse("250.5"));
        // One row matches, so the second call has to report the end.
        QVERIFY(!reader.next());
        // A value that tries to change the statement is only a value.
        RowReader other(m_db);
        QVERIFY(other.execBound("SELECT Code FROM PRODUCTS WHERE Description = ?", QVariantList{QStringLiteral("x' OR '1'='1")}));
        QVERIFY(!other.next());
        // next() returns false at the end of the rows, so hasError() is asked as well to rule out
        // a failed read.
        QVERIFY(!other.hasError());
        RowReader nulls(m_db);
        QVERIFY(nulls.execBound("SELECT SRP FROM PRODUCTS WHERE Code = ?", QVariantList{103}));
        QVERIFY(nulls.next());
        // An empty amount has to stay null and not turn into 0, because the pages show the two
        // differently.
        QVERIFY(nulls.record().value(0).isNull());
    }

    void switchingKindRebuildsTabs()
    {
        InfoPane pane(m_tabs, m_view, m_db);
        QSignalSpy chosen(&pane, &InfoPane::tabSelected);
        // Empty on the first call: the pane picks "General" and writes it back.
        QString caption;
        QCOMPARE(pane.FillInfoView("Products", item(101), caption), InfoFill::Page);
        QCOMPARE(caption, QStringLiteral("General"));
        QCOMPARE(pane.tabKind(), QStringLiteral("Products"));
        QCOMPARE(captions(*m_tabs), (QStringList{"General", "Information", "Cases", "Single"}));
        QVERIFY(m_view->toPlainText().startsWith("Code:\t\t101\nDescription:\tShower Gel"));
        // Building the tabs changes the current tab of the bar, but this must not be announced as
        // a choice of the user.
        QCOMPARE(chosen.count(), 0);

        // The user picks "Cases".
        m_tabs->setCurrentIndex(2);
        // To the pane a change of index from outside looks the same as a click, so it is announced
        // once.
        QCOMPARE(chosen.count(), 1);
        // Taking the entry out empties the spy, so the zero expected at the end covers all that
        // follows.
        caption = chosen.takeFirst().at(0).toString();
        QCOMPARE(caption, QStringLiteral("Cases"));
        // The signal only carries the caption. The page changes when the caller passes that
        // caption back to FillInfoView().
        QCOMPARE(pane.FillInfoView("Products", item(101), caption), InfoFill::Page);
        QVERIFY(m_view->toPlainText().startsWith("Quantity:\t\t\t6\n"));

        // Another category of products keeps the tabs and the chosen one.
        QCOMPARE(pane.FillInfoView("Products", item(103), caption), InfoFill::Page);
        // Both rows are products, so the chosen tab stays and the new row is shown on its "Cases"
        // page.
        QCOMPARE(m_tabs->currentIndex(), 2);
        QVERIFY(m_view->toPlainText().startsWith("Quantity:\t\t\t12\n"));

        // A recipients category: its own tabs, on "General" whatever was chosen.
        QCOMPARE(pane.FillInfoView("Recipients", item(1), caption), InfoFill::Page);
        // "Cases" is no tab of the recipients, so the caption is set back for the caller as well.
        QCOMPARE(caption, QStringLiteral("General"));
        QCOMPARE(captions(*m_tabs), (QStringList{"General", "Contact", "Address", "Postal"}));
        QCOMPARE(m_tabs->currentIndex(), 0);
        QCOMPARE(m_view->toPlainText(), QStringLiteral("Code:\t\t1\nCompany:\tO'Neil's Naturals\nCategory:\tCA\n\n"));
        QCOMPARE(chosen.count(), 0); // rebuilding is no choice of the user
    }

    void singleTabComesAndGoes()
    {
        InfoPane pane(m_tabs, m_view, m_db);
        QSignalSpy chosen(&pane, &InfoPane::tabSelected);
        QString caption;
        // Product 102 comes first, so the tab is seen to be added for 101 without a change of
        // kind.
        QCOMPARE(pane.FillInfoView("Products", item(102), caption), InfoFill::Page);
        QCOMPARE(captions(*m_tabs), (QStringList{"General", "Information", "Cases"}));
        QCOMPARE(pane.FillInfoView("Products", item(101), caption), InfoFill::Page);
        QCOMPARE(captions(*m_tabs), (QStringList{"General", "Information", "Cases", "Single"}));

        // "Single" chosen, then a product without it: "Cases" instead.
        m_tabs->setCurrentIndex(3);
        caption = chosen.takeLast().at(0).toString();
        QCOMPARE(caption, QStringLiteral("Single"));
        QCOMPARE(pane.FillInfoView("Products", item(101), caption), InfoFill::Page);
        QVERIFY(m_view->toPlainText().startsWith("Suggested Retail Price:\t250.50\n"));
        // "Single" is asked for, but 102 has no such tab; the caption comes back changed.
        QCOMPARE(pane.FillInfoView("Products", item(102), caption), InfoFill::Page);
        QCOMPARE(caption, QStringLiteral("Cases"));
        QCOMPARE(pane.selectedCaption(), QStringLiteral("Cases"));
        QCOMPARE(captions(*m_tabs), (QStringList{"General", "Information", "Cases"}));
        QVERIFY(m_view->toPlainText().startsWith("Quantity:\t\t\t1\nSuggested Retail Price:\t20.00\n"));
        // Removing the current tab makes the tab bar choose another by itself, and that change
        // must not be announced either.
        QCOMPARE(chosen.count(), 0);
        // Back to a product with single items: the tab returns, "Cases" stays chosen.
        QCOMPARE(pane.FillInfoView("Products", item(101), caption), InfoFill::Page);
        QCOMPARE(captions(*m_tabs), (QStringList{"General", "Information", "Cases", "Single"}));
        // The earlier choice of "Single" is not remembered once it has been replaced.
        QCOMPARE(pane.selectedCaption(), QStringLiteral("Cases"));
    }

    void informationTabShowsEmptyPage()
    {
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption;
        // Fills the pane once, so the tabs already exist when "Information" is asked for.
        pane.FillInfoView("Products", item(101), caption);
        caption = QStringLiteral("Information");
        QCOMPARE(pane.FillInfoView("Products", item(101), caption), InfoFill::Page);
        QCOMPARE(pane.pageRtf(), prolog + "}");
        QCOMPARE(m_view->toPlainText(), QString());
    }

    void reportsShowTheirName()
    {
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption = QStringLiteral("Cases");
        // A report has no code, which is no error for this kind. Its name contains RTF characters
        // to check that they are escaped.
        const InfoItem report{true, QStringLiteral("Customer {Listing} \\ Ω"), std::nullopt};
        QCOMPARE(pane.FillInfoView("Reports", report, caption), InfoFill::Page);
        // "Cases" does not exist for reports, so the caption falls back to "General".
        QCOMPARE(caption, QStringLiteral("General"));
        QCOMPARE(captions(*m_tabs), QStringList{"General"});
        // Exactly the name, without the two line breaks that end the item pages.
        QCOMPARE(m_view->toPlainText(), report.text);
    }

    void otherKindsAskToClose_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("root") << "Root";
        QTest::newRow("setup") << "Setup";
        QTest::newRow("none") << "";
    }
    void otherKindsAskToClose()
    {
        QFETCH(QString, kind);
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption = QStringLiteral("General");
        // Fills the pane first, so that the empty tabs, caption and text below are the work of the
        // next call.
        pane.FillInfoView("Products", item(101), caption);
        // The pane does not hide itself; it empties itself and leaves the hiding to the caller
        // through this result.
        QCOMPARE(pane.FillInfoView(kind, item(101), caption), InfoFill::HidePane);
        QCOMPARE(m_tabs->count(), 0);
        QCOMPARE(caption, QString());
        QCOMPARE(m_view->toPlainText(), QString());
    }

    void noSelectionLeavesPaneEmpty()
    {
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption;
        pane.FillInfoView("Products", item(101), caption);
        // A default item means that no row is selected. The page goes, but the tabs of the kind
        // stay.
        QCOMPARE(pane.FillInfoView("Products", InfoItem{}, caption), InfoFill::Empty);
        QCOMPARE(m_view->toPlainText(), QString());
        QCOMPARE(pane.pageRtf(), QString());
        QCOMPARE(m_tabs->count(), 4);
        // Not even the root asks to close without a selection.
        QCOMPARE(pane.FillInfoView("Root", InfoItem{}, caption), InfoFill::Empty);
    }

    void missingCodeColumnIsReportedEveryTime()
    {
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption;
        pane.FillInfoView("Products", item(101), caption);
        // A row is selected but its code is not known, as when the list does not show that column.
        const InfoItem noCode{true, QStringLiteral("Shower Gel"), std::nullopt};
        QStringList texts;
        QList<QMessageBox::Icon> icons;
        // Two kinds in a row check that the message is not held back after its first appearance.
        for (const char *kind : {"Products", "Recipients"}) {
            // One responder per box: a later box may reuse the first one's address.
            ModalResponder responder;
            QCOMPARE(pane.FillInfoView(kind, noCode, caption), InfoFill::NoCodeColumn);
            QCOMPARE(m_view->toPlainText(), QString());
            texts += responder.texts();
            icons += responder.icons();
        }
        // Two texts in all, so each of the two calls showed its box exactly once.
        QCOMPARE(texts, QStringList(2, "The Code column needs to be present. Please check your column settings."));
        QCOMPARE(icons, (QList<QMessageBox::Icon>{QMessageBox::NoIcon, QMessageBox::NoIcon}));
        QCOMPARE(InfoPane::codeColumnMissingMessage(), texts.first());
    }

    void unknownCodeAndFailuresStayInThePane()
    {
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption;
        pane.FillInfoView("Products", item(101), caption);
        // A code without a row is reported by the result and an empty page, while the tabs stay.
        QCOMPARE(pane.FillInfoView("Products", item(4242), caption), InfoFill::NotFound);
        QCOMPARE(m_view->toPlainText(), QString());
        QCOMPARE(captions(*m_tabs), (QStringList{"General", "Information", "Cases", "Single"}));

        QTabBar otherTabs;
        QTextEdit otherView;
        // A default QSqlDatabase is not a usable connection, so reading fails without touching the
        // shared one. Separate widgets keep this apart from the pane above.
        InfoPane broken(&otherTabs, &otherView, QSqlDatabase());
        QString c;
        QCOMPARE(broken.FillInfoView("Products", item(101), c), InfoFill::Failed);
        // The failure is described in the text box of the pane; no message box is expected here.
        QVERIFY(!otherView.toPlainText().isEmpty());
    }

    void controlTabCyclesTabs_data()
    {
        QTest::addColumn<bool>("onText"); // keys pressed in rtfInfo rather than tbsInfo
        QTest::newRow("tab strip") << false;
        QTest::newRow("rich-text box") << true;
    }
    void controlTabCyclesTabs()
    {
        QFETCH(bool, onText);
        InfoPane pane(m_tabs, m_view, m_db);
        QString caption;
        pane.FillInfoView("Recipients", item(1), caption);
        // Created after the fill, so it records just the changes made by the keys.
        QSignalSpy chosen(&pane, &InfoPane::tabSelected);
        // The cast gives both branches the same type, which the conditional operator needs.
        QWidget *target = onText ? static_cast<QWidget *>(m_view) : m_tabs;

        // Returns the index after the key press, so each line below checks one step from where the
        // last one ended.
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
            QTest::keyClick(target, key, mods);
            return m_tabs->currentIndex();
        };
        QCOMPARE(press(Qt::Key_Tab, Qt::ControlModifier), 1);
        // Alt held together with Ctrl makes no difference, while Alt without Ctrl leaves the tab
        // alone further down.
        QCOMPARE(press(Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier), 2);
        QCOMPARE(press(Qt::Key_Tab, Qt::ControlModifier), 3);
        QCOMPARE(press(Qt::Key_Tab, Qt::ControlModifier), 0); // wraps to the first
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift, depending on the platform,
        // so both forms have to step back.
        QCOMPARE(press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), 3); // and back to the last
        QCOMPARE(press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier), 2);
        // A Tab without Ctrl must not change the tab, whichever of the two widgets has the keys.
        QCOMPARE(press(Qt::Key_Tab, Qt::NoModifier), 2);
        QCOMPARE(press(Qt::Key_Tab, Qt::AltModifier), 2);
        QStringList seen;
        for (const auto &args : chosen)
            seen << args.at(0).toString();
        // Six announcements for eight key presses: these changes count as choices of the user, and
        // the last two presses changed nothing.
        QCOMPARE(seen, (QStringList{"Contact", "Address", "Postal", "General", "Postal", "Address"}));
    }
};

MERCANTA_TEST_MAIN(tst_InfoPane)
#include "tst_infopane.moc"
