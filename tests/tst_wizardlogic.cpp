/*
 * Checks the rules behind the wizards without showing a window: date periods, summary and
 * introduction texts, the two table models and the database look-ups. The tests up to
 * searchResults work on plain values or settings; those after it open a sandbox database through
 * the shared m_session, add rows and compare what the wizardsql functions hand back. Many expected
 * values are lists in a fixed order, so they test the sorting as well as the content. Look-ups
 * return a success flag and fill a caller's list and error text, and several tests reuse one list
 * to see that old content goes.
 */
#include "common/session.h"
#include "common/settingsstore.h"
#include "support/explorerharness.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "wizards/introduction.h"
#include "wizards/periods.h"
#include "wizards/productentrymodel.h"
#include "wizards/searchresultmodel.h"
#include "wizards/wizardsql.h"
#include "wizards/wizardtexts.h"
#include "data/datasql.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace mercanta;
using namespace mercanta::test;

// QTest can only carry these enums through addColumn and QFETCH once they are known as metatypes.
Q_DECLARE_METATYPE(mercanta::PeriodPreset)
Q_DECLARE_METATYPE(mercanta::SearchKind)

namespace {

// Keeps the order of the rows, so comparing the result also tests how the query sorts.
QStringList companiesOf(const QList<RecipientChoice> &rows)
{
    QStringList out;
    for (const RecipientChoice &r : rows)
        out.append(r.company);
    return out;
}

// Writes each row as type/number, so invoice 1 followed by credit note 2 reads "1/1 -1/2". Rows
// are neither sorted nor merged here: a document returned twice shows up twice.
QString found(const QList<FoundTransaction> &rows)
{
    QStringList out;
    for (const FoundTransaction &t : rows)
        out.append(QStringLiteral("%1/%2").arg(t.type).arg(t.number));
    return out.join(QLatin1Char(' '));
}

// Stores a document header and one line for each entry in products, so a code given twice makes
// two lines. Returns the new TrxID, or -1 when the header could not be stored.
int addDocument(int type, int number, int recipient, const QList<int> &products, const QString &date = {})
{
    // Without a date the column gets a NULL that still has the string type, not an empty text.
    if (!exec(QStringLiteral("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxDate) VALUES (?, ?, ?, ?)"),
              {number, type, recipient, date.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(date)}))
        return -1;
    // The header just added is taken to be the one with the highest TrxID, which holds as long as
    // ids rise and nothing else adds documents in between.
    const int id = scalar(QStringLiteral("SELECT MAX(TrxID) FROM TRANSACTIONS")).toInt();
    for (int p : products)
        exec(QStringLiteral("INSERT INTO TRXITEMS (TrxID, Code) VALUES (?, ?)"), {id, p});
    return id;
}

} // namespace

class TestWizardLogic : public QObject
{
    Q_OBJECT
private slots:
    void periods_data();
    void periods();
    void customKeepsDates();
    void summary_data();
    void summary();
    void introduction_data();
    void introduction();
    void introductionStored();
    void productEntries();
    void searchResults();

    void recipientsByType();
    void categoriesAndProductsByType();
    void searchNamesByKind();
    void searchNamesBeginningWith_data();
    void searchNamesBeginningWith();
    void searchNamesReadAPageThroughAnIndex();
    void nameSearchIgnoresCaseWhereLikeIsExact();
    void searchFindsExactlyTheName_data();
    void searchFindsExactlyTheName();
    void searchResultOrder();
    void sameCompanyTwice();
    void existingProducts();
    void failedLookUpSaysWhy();

private:
    // Shared by the database tests, each of which starts with openSandboxSession. They need a
    // database without the rows of the test before: product codes are used again, and expected
    // recipient codes count from 1.
    Session m_session;
};

void TestWizardLogic::periods_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<PeriodPreset>("preset");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const QDate mar15(2024, 3, 15);
    QTest::newRow("year to date") << mar15 << PeriodPreset::ThisYearToDate << QDate(2024, 1, 1) << mar15;
    QTest::newRow("last year") << mar15 << PeriodPreset::LastYear << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    QTest::newRow("month to date") << mar15 << PeriodPreset::ThisMonthToDate << QDate(2024, 3, 1) << mar15;
    // The end has to come from the length of the month: February 2024 has 29 days, while the rows
    // below expect 28 for 2023 and 2100.
    QTest::newRow("last month in a leap year") << mar15 << PeriodPreset::LastMonth << QDate(2024, 2, 1)
                                               << QDate(2024, 2, 29);
    // Going back from January must change the year as well, from 2024 to December 2023.
    QTest::newRow("last month in January") << QDate(2024, 1, 10) << PeriodPreset::LastMonth << QDate(2023, 12, 1)
                                           << QDate(2023, 12, 31);
    // Today is the 31st, a day February does not have, so keeping the day number while stepping
    // back a month would not work.
    QTest::newRow("last month, common year") << QDate(2023, 3, 31) << PeriodPreset::LastMonth << QDate(2023, 2, 1)
                                             << QDate(2023, 2, 28);
    // 2100 can be divided by 100 but not by 400, so it is no leap year; 2000 in the next row can
    // be divided by 400 and is one.
    QTest::newRow("last month, century not leap") << QDate(2100, 3, 2) << PeriodPreset::LastMonth
                                                  << QDate(2100, 2, 1) << QDate(2100, 2, 28);
    QTest::newRow("last month, 2000 leap") << QDate(2000, 3, 2) << PeriodPreset::LastMonth << QDate(2000, 2, 1)
                                           << QDate(2000, 2, 29);
    QTest::newRow("year to date on 1 January") << QDate(2024, 1, 1) << PeriodPreset::ThisYearToDate
                                               << QDate(2024, 1, 1) << QDate(2024, 1, 1);
    QTest::newRow("last year on 31 December") << QDate(2024, 12, 31) << PeriodPreset::LastYear << QDate(2023, 1, 1)
                                              << QDate(2023, 12, 31);
    QTest::newRow("custom, nothing set") << mar15 << PeriodPreset::Custom << mar15 << mar15;
}

void TestWizardLogic::periods()
{
    QFETCH(QDate, today);
    QFETCH(PeriodPreset, preset);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    // No earlier period is passed, which is why the custom row expects today at both ends.
    const Period p = periodFor(preset, today);
    QCOMPARE(p.start, start);
    QCOMPARE(p.end, end);
}

// The third argument of periodFor is the period already entered. Custom keeps the dates it finds
// there and fills gaps with today, while a preset works from today alone.
void TestWizardLogic::customKeepsDates()
{
    const QDate today(2024, 3, 15);
    const Period lastYear = periodFor(PeriodPreset::LastYear, today);
    QCOMPARE(periodFor(PeriodPreset::Custom, today, lastYear), lastYear);
    // Only the missing end is filled.
    const Period half{QDate(2022, 5, 1), QDate()};
    QCOMPARE(periodFor(PeriodPreset::Custom, today, half), (Period{QDate(2022, 5, 1), today}));
    // A preset replaces what was there.
    QCOMPARE(periodFor(PeriodPreset::ThisMonthToDate, today, lastYear), (Period{QDate(2024, 3, 1), today}));
    // Only a start after the end runs backwards; one day is a period, half a period is not yet either.
    QVERIFY((Period{QDate(2024, 3, 16), today}).backwards());
    QVERIFY(!(Period{today, today}).backwards());
    QVERIFY(!half.backwards());
}

// The type decides two words: 1 and -1 give "Invoice" and "Credit Note" with "Customer", 0 gives
// "Order" with "Supplier". The codes stay in the order chosen, so 3, 1, 2 must not come out
// sorted.
void TestWizardLogic::summary_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("lines");
    const QString click = QStringLiteral("Click 'Finish' to create this transaction, or 'Back' to make changes.");
    const QString head = QStringLiteral("You have chosen to add the following transaction:");
    QTest::newRow("invoice") << 1 << "Acme" << QStringList{"101", "205"}
                             << QStringList{head, "Invoice", "Customer: Acme", "Products: 101, 205.", "", click};
    QTest::newRow("credit note") << -1 << "O'Neil" << QStringList{"7"}
                                 << QStringList{head, "Credit Note", "Customer: O'Neil", "Products: 7.", "", click};
    QTest::newRow("order") << 0 << "Orvel Supply" << QStringList{"3", "1", "2"}
                           << QStringList{head, "Order", "Supplier: Orvel Supply", "Products: 3, 1, 2.", "", click};
}

void TestWizardLogic::summary()
{
    QFETCH(int, type);
    QFETCH(QString, company);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, lines);
    // Splitting at the line breaks turns the blank line before the closing sentence into an empty
    // entry of its own, and a stray break at the end of the text would add one and fail.
    QCOMPARE(wizardtext::transactionSummary(type, company, codes).split(QLatin1Char('\n')), lines);
}

// Only text that reads as the number zero hides the introduction, so " 00 " hides it while "1",
// "True" and an empty text show it. A setting that was never stored is another case, tested in
// introductionStored.
void TestWizardLogic::introduction_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("-1 shows") << "-1" << true;
    QTest::newRow("0 skips") << "0" << false;
    QTest::newRow("0 as a number") << " 00 " << false;
    QTest::newRow("other numbers show") << "1" << true;
    QTest::newRow("other text shows") << "True" << true;
    QTest::newRow("empty shows") << "" << true;
}

void TestWizardLogic::introduction()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QCOMPARE(introductionShownFor(stored), shown);
}

void TestWizardLogic::introductionStored()
{
    // The first check in the loop is about a setting with nothing stored, so values left by
    // earlier runs have to go first.
    TestEnv::resetSettings();
    const Setting<bool> *settings[3] = {&settings::TRXWizardIntroduction, &settings::SearchWizardIntroduction,
                                        &settings::StatsWizardIntroduction};
    // Entry i must name the section of settings[i]; the loop writes raw text through the one and
    // reads it back through the other.
    const char *sections[3] = {"TRXWizard", "SearchWizard", "StatsWizard"};
    for (int i = 0; i < 3; ++i) {
        const QString s = QString::fromLatin1(sections[i]);
        QVERIFY2(!introductionShown(*settings[i]), sections[i]); // nothing stored: skipped
        storeIntroductionShown(*settings[i], true);
        QCOMPARE(SettingsStore::read(s, QStringLiteral("ShowIntroduction")), QStringLiteral("-1"));
        QVERIFY(introductionShown(*settings[i]));
        SettingsStore::write(s, QStringLiteral("ShowIntroduction"), QStringLiteral("00"));
        QVERIFY(!introductionShown(*settings[i])); // compared as a number
        SettingsStore::write(s, QStringLiteral("ShowIntroduction"), QStringLiteral("yes"));
        QVERIFY(introductionShown(*settings[i]));
    }
    // The loop left "yes" in all three sections. Turning off the second alone must therefore store
    // "0" there and leave the first one showing.
    storeIntroductionShown(*settings[1], false);
    QCOMPARE(SettingsStore::read(QStringLiteral("SearchWizard"), QStringLiteral("ShowIntroduction")), QStringLiteral("0"));
    QVERIFY(!introductionShown(*settings[1]));
    QVERIFY(introductionShown(*settings[0])); // each wizard keeps its own
}

void TestWizardLogic::productEntries()
{
    ProductEntryModel m;
    // The tester listens to the model's signals and reports broken row counts, indexes or signal
    // order as test failures during the changes below.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setEntries({{"101", "Soap"}, {"102", "Shampoo"}, {"103", "Lotion"}, {"104", "Cream"}});
    QVERIFY(m.containsCode("103"));
    // All the codes start with "10", so this fails if a code is compared by its beginning instead
    // of as a whole.
    QVERIFY(!m.containsCode("10"));
    // The rows are given out of order and one of them twice. Row 1 (102) and row 3 (104) must each
    // leave once and come back in table order, and 101 and 103 must stay, which goes wrong if
    // removing one row shifts the next.
    const QList<ProductEntry> taken = m.take({3, 1, 1});
    QCOMPARE(taken, (QList<ProductEntry>{{"102", "Shampoo"}, {"104", "Cream"}}));
    QCOMPARE(m.codes(), (QStringList{"101", "103"}));
    m.append({"104", "Cream"});
    QCOMPARE(m.data(m.index(2, 1)).toString(), QStringLiteral("Cream"));
    QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));
    m.clear();
    QCOMPARE(m.rowCount(), 0);
}

void TestWizardLogic::searchResults()
{
    // A fixed locale makes the expected day/month/year dates independent of the machine's own
    // settings.
    SearchResultModel m(nullptr, QLocale(QLocale::English, QLocale::UnitedKingdom));
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The date may arrive as a QDate, as ISO text or as NULL. The first two must look alike in the
    // table, and NULL must give an empty cell.
    m.setRows({{1, 12, QVariant(QDate(2024, 3, 15))}, {0, 3, QVariant(QStringLiteral("2024-02-29"))},
               {-1, 4, QVariant()}});
    QCOMPARE(m.columnCount(), 4);
    QCOMPARE(m.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Type"));
    const QStringList expected[3] = {{"Invoice", "12", "15/03/2024", "1"}, {"Order", "3", "29/02/2024", "0"},
                                     {"Credit", "4", "", "-1"}};
    for (int r = 0; r < 3; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row.append(m.data(m.index(r, c)).toString());
        QCOMPARE(row, expected[r]);
    }
}

void TestWizardLogic::recipientsByType()
{
    QVERIFY(openSandboxSession(m_session));
    const int supplier = addRecipient("SA", "Orvel Supply Centre");
    addRecipient("CA", "Acme");
    addRecipient("DA", "Down Line");
    // Added after the first supplier though its name sorts before it, so the expected list shows
    // that recipients come by code and not by name.
    const int supplier2 = addRecipient("SA", "Orvel North");
    QVERIFY(exec("UPDATE RECIPIENTS SET Contact = 'Jo' WHERE Code = ?", {supplier}));
    QList<RecipientChoice> rows;
    QString error;
    QVERIFY(wizardsql::recipients(m_session.db(), trxtype::Order, &rows, &error));
    QCOMPARE(companiesOf(rows), (QStringList{"Orvel Supply Centre", "Orvel North"}));
    QCOMPARE(rows.at(0).code, supplier);
    QCOMPARE(rows.at(0).contact, QStringLiteral("Jo"));
    QCOMPARE(rows.at(1).contact, QString()); // null reads as empty
    QCOMPARE(rows.at(1).code, supplier2);
    for (qint32 type : {trxtype::Invoice, trxtype::CreditNote}) {
        // On entry rows still holds the result of the call before, so the comparison also proves
        // that the list is replaced and not added to.
        QVERIFY(wizardsql::recipients(m_session.db(), type, &rows, &error));
        QCOMPARE(companiesOf(rows), (QStringList{"Acme", "Down Line"}));
    }
}

void TestWizardLogic::categoriesAndProductsByType()
{
    QVERIFY(openSandboxSession(m_session));
    // The products are added with the highest code first, so the rising order expected below has
    // to come from the query.
    QVERIFY(addProduct(300, "BA", "Brochure"));
    QVERIFY(addProduct(200, "AB", "Polish"));
    QVERIFY(addProduct(100, "AA", "Soap"));
    QList<CategoryChoice> cats;
    QString error;
    QVERIFY(wizardsql::categories(m_session.db(), trxtype::Invoice, &cats, &error));
    QStringList ids;
    for (const CategoryChoice &c : cats)
        ids.append(c.id);
    QCOMPARE(ids, (QStringList{"AA", "AB", "AC", "AD"}));
    QVERIFY(wizardsql::categories(m_session.db(), trxtype::Order, &cats, &error));
    QCOMPARE(cats.size(), 11);
    QCOMPARE(cats.last().id, QStringLiteral("BG"));

    // A failed query gives a list holding -1, which keeps it apart from an empty answer; two of
    // the checks below expect exactly that empty answer.
    auto codes = [&](qint32 type, const QString &id) {
        QList<ProductChoice> rows;
        QString e;
        if (!wizardsql::products(m_session.db(), type, id, &rows, &e))
            return QList<int>{-1};
        QList<int> out;
        for (const ProductChoice &p : rows)
            out.append(p.code);
        return out;
    };
    // An empty category ID asks for the products of all categories the type may use. Product 300
    // is in BA, which is open to orders but not to invoices or credit notes.
    QCOMPARE(codes(trxtype::Invoice, QString()), (QList<int>{100, 200}));
    QCOMPARE(codes(trxtype::CreditNote, QString()), (QList<int>{100, 200}));
    QCOMPARE(codes(trxtype::Order, QString()), (QList<int>{100, 200, 300}));
    QCOMPARE(codes(trxtype::Invoice, "AB"), (QList<int>{200}));
    QCOMPARE(codes(trxtype::Order, "BA"), (QList<int>{300}));
    // A category ID is matched exactly, never as a pattern.
    QCOMPARE(codes(trxtype::Order, "A%"), QList<int>());
    // Read as a LIKE pattern this would fit AA and AB and bring back 100 and 200.
    QCOMPARE(codes(trxtype::Order, "A_"), QList<int>());
}

void TestWizardLogic::searchNamesByKind()
{
    QVERIFY(openSandboxSession(m_session));
    addRecipient("DA", "Down Line");
    addRecipient("SA", "Orvel Supply");
    addRecipient("CA", "Acme");
    addRecipient("CD", "Prospect Ltd");
    QVERIFY(addProduct(5, "BA", "Brochure"));
    QVERIFY(addProduct(9, "AA", "Soap"));
    QVERIFY(addProduct(2, "AB", "Polish"));
    auto names = [this](SearchKind kind) {
        QList<NameChoice> rows;
        QString error;
        // A failure is only printed here; the list then stays empty and the comparison in the
        // caller fails, with the reason in the log.
        if (!wizardsql::namesBeginningWith(m_session.db(), kind, QString(), wizardsql::NamePageSize, &rows, &error))
            qWarning() << error;
        QStringList out;
        for (const NameChoice &r : rows)
            out << r.name;
        return out;
    };
    QCOMPARE(names(SearchKind::Client), (QStringList{"Down Line", "Acme", "Prospect Ltd"}));
    QCOMPARE(names(SearchKind::Supplier), (QStringList{"Orvel Supply"}));
    // Products come by category first: AA (9), AB (2), BA (5). Sorting by code or by name would
    // give another order.
    QCOMPARE(names(SearchKind::Product), (QStringList{"Soap", "Polish", "Brochure"}));
}

// Each decoy is a name that a mishandled search could land on: the apostrophes doubled, the quotes
// dropped, or the % or _ taken as a wildcard, as when "50% Off" also fits "50X Off".
void TestWizardLogic::searchFindsExactlyTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("decoy");
    QTest::newRow("apostrophe") << "O'Neil's Shop" << "O''Neil''s Shop";
    QTest::newRow("double quotes") << "The \"Best\" Store" << "The Best Store";
    QTest::newRow("percent") << "50% Off" << "50X Off";
    QTest::newRow("underscore") << "A_B Traders" << "AXB Traders";
    QTest::newRow("statement text") << "x'; DELETE FROM TRANSACTIONS; --" << "x";
}

void TestWizardLogic::searchFindsExactlyTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, decoy);
    QVERIFY(openSandboxSession(m_session));
    // The decoy is stored first and so gets the lower code. As the search takes the first row, a
    // decoy that matched by mistake would be picked ahead of the real name.
    const int decoyCode = addRecipient("CA", decoy);
    const int code = addRecipient("CA", name);
    QVERIFY(addProduct(10, "AA", decoy));
    QVERIFY(addProduct(11, "AA", name));
    addDocument(1, 1, decoyCode, {10});
    addDocument(1, 2, code, {11});
    QString error;
    // The first item whose name begins with the whole name typed.
    auto codeOf = [&](SearchKind kind, const QString &typed) {
        // Three outcomes stay apart: -1 when the look-up failed, 0 when no name fits, otherwise
        // the code of the first match.
        QList<NameChoice> rows;
        if (!wizardsql::namesBeginningWith(m_session.db(), kind, typed, wizardsql::NamePageSize, &rows, &error))
            return -1;
        return rows.isEmpty() ? 0 : int(rows.first().code);
    };
    qint32 found = codeOf(SearchKind::Client, name);
    QCOMPARE(found, code);
    QList<FoundTransaction> rows;
    QVERIFY(wizardsql::transactions(m_session.db(), SearchKind::Client, found, &rows, &error));
    // The local variable found hides the helper of the same name, hence the leading colons.
    QCOMPARE(::found(rows), QStringLiteral("1/2"));
    found = codeOf(SearchKind::Product, name);
    QCOMPARE(found, 11);
    QVERIFY(wizardsql::transactions(m_session.db(), SearchKind::Product, found, &rows, &error));
    QCOMPARE(::found(rows), QStringLiteral("1/2"));
    // Both documents are still there, so the typed text with DELETE in it was treated as a name
    // and not run.
    QCOMPARE(countOf("SELECT COUNT(*) FROM TRANSACTIONS"), 2);
    // A name that matches no row gives code 0.
    QCOMPARE(codeOf(SearchKind::Client, name + QLatin1Char('x')), 0);
}

void TestWizardLogic::searchResultOrder()
{
    QVERIFY(openSandboxSession(m_session));
    const int client = addRecipient("CA", "Acme");
    QVERIFY(addProduct(101, "AA", "Soap"));
    QVERIFY(addProduct(102, "AA", "Shampoo"));
    addDocument(-1, 1, client, {101});
    addDocument(1, 2, client, {102});
    addDocument(0, 1, client, {101});
    addDocument(1, 1, client, {101, 102, 101}); // the product on two lines
    // A credit note without lines: the search by client must list it, the search by product
    // cannot.
    addDocument(-1, 2, client, {});
    QList<FoundTransaction> rows;
    QString error;
    QVERIFY(wizardsql::transactions(m_session.db(), SearchKind::Client, client, &rows, &error));
    // Invoices first, then orders, then credit notes.
    QCOMPARE(found(rows), QStringLiteral("1/1 1/2 0/1 -1/1 -1/2"));
    QVERIFY(wizardsql::transactions(m_session.db(), SearchKind::Product, 101, &rows, &error));
    // The search by product gives a row for each matching line, so invoice 1, with product 101 on
    // two lines, appears twice. The search by client above lists it once.
    QCOMPARE(found(rows), QStringLiteral("1/1 1/1 0/1 -1/1"));
}

void TestWizardLogic::sameCompanyTwice()
{
    QVERIFY(openSandboxSession(m_session));
    // The supplier shares the name and has the lowest code, so it would come first among the
    // clients if the kind were not part of the condition.
    const int supplier = addRecipient("SA", "Twin");
    const int first = addRecipient("CA", "Twin");
    addRecipient("CB", "Twin");
    QString error;
    QList<NameChoice> rows;
    // Each of one name is offered with its own code, the first first.
    QVERIFY(wizardsql::namesBeginningWith(m_session.db(), SearchKind::Client, "Twin", 10, &rows, &error));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first().code, first);
    QVERIFY(rows.last().code != first && rows.last().code != supplier);
    QVERIFY(wizardsql::namesBeginningWith(m_session.db(), SearchKind::Supplier, "Twin", 10, &rows, &error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().code, supplier);
}

void TestWizardLogic::existingProducts()
{
    QVERIFY(openSandboxSession(m_session));
    QVERIFY(addProduct(1, "AA", "One"));
    QVERIFY(addProduct(3, "BA", "Three"));
    QSet<qint32> existing;
    QString error;
    QVERIFY(wizardsql::existingProducts(m_session.db(), {3, 2, 1, 4}, &existing, &error));
    QCOMPARE(existing, (QSet<qint32>{1, 3}));
    // More codes than one statement binds: every statement's answer counts.
    QList<qint32> many;
    // This makes two full statements' worth of codes plus three, and code 1 is put in front later.
    // The two products that exist are the first and the last code asked for, so an answer lost
    // from the first or the last statement shows.
    for (int code = 2000; code < 2000 + 2 * wizardsql::CodesPerStatement + 3; ++code)
        many.append(code);
    QVERIFY(addProduct(many.last(), "AA", "Last"));
    many.prepend(1);
    QVERIFY(wizardsql::existingProducts(m_session.db(), many, &existing, &error));
    // The set still held 1 and 3 from the call before. Code 3 is not asked for this time, so it
    // must be gone.
    QCOMPARE(existing, (QSet<qint32>{1, many.last()}));
    // Asking for no codes at all is no error: the call succeeds and empties the set.
    QVERIFY(wizardsql::existingProducts(m_session.db(), {}, &existing, &error));
    QVERIFY(existing.isEmpty());
    QString category;
    const int r = addRecipient("SA", "Supply");
    QVERIFY(wizardsql::categoryOfRecipient(m_session.db(), r, &category, &error));
    QCOMPARE(category, QStringLiteral("SA"));
    // An unknown recipient is not a failure either. The call returns true and clears the "SA" left
    // in category.
    QVERIFY(wizardsql::categoryOfRecipient(m_session.db(), r + 1, &category, &error));
    QCOMPARE(category, QString());
}

void TestWizardLogic::failedLookUpSaysWhy()
{
    QVERIFY(openSandboxSession(m_session));
    QVERIFY(exec("ALTER TABLE RECIPIENTS RENAME TO RECIPIENTS_GONE"));
    // Starts with a row in it, to show that a failed look-up empties the list and leaves nothing
    // old to be taken for an answer.
    QList<RecipientChoice> rows{{1, "x", "y"}};
    QString error;
    QVERIFY(!wizardsql::recipients(m_session.db(), trxtype::Invoice, &rows, &error));
    QVERIFY(rows.isEmpty());
    QVERIFY2(error.contains(QStringLiteral("RECIPIENTS"), Qt::CaseInsensitive), qPrintable(error));
    QList<NameChoice> names;
    // Cleared so that the last check cannot pass on the message of the first failure.
    error.clear();
    QVERIFY(!wizardsql::namesBeginningWith(m_session.db(), SearchKind::Client, "A", 10, &names, &error));
    QVERIFY(!error.isEmpty());
}

void TestWizardLogic::searchNamesBeginningWith_data()
{
    QTest::addColumn<SearchKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected"); // code:name, in the kind's order
    const SearchKind P = SearchKind::Product, C = SearchKind::Client, S = SearchKind::Supplier;
    // Category order puts 8 and 9 (AA) before 1 (AB), and within a category the lower code comes
    // first. The limit of 3 cuts off the rest.
    QTest::newRow("product, nothing typed: the first page in category order")
        << P << "" << 3 << "8:soap flakes 9:Soap 1:axb";
    QTest::newRow("product, either case") << P << "SOAP" << 10 << "8:soap flakes 9:Soap";
    QTest::newRow("product, only the beginning") << P << "flakes" << 10 << "";
    QTest::newRow("product, a limit") << P << "so" << 1 << "8:soap flakes";
    // As a wildcard the percent sign would also let in "500 Offers", code 3, ahead of this row. In
    // the next row an underscore would let in "axb", code 1.
    QTest::newRow("product, percent is no wildcard") << P << "50%" << 10 << "4:50% Off";
    QTest::newRow("product, underscore is no wildcard") << P << "a_b" << 10 << "6:a_b";
    QTest::newRow("product, apostrophe") << P << "O'N" << 10 << "7:O'Neil's Polish";
    QTest::newRow("client, in code order, clients and distributors")
        << C << "" << 10 << "1:Down Line 3:Acme 4:acme west 5:Acme";
    QTest::newRow("client, two of one name stay apart") << C << "acme" << 10 << "3:Acme 4:acme west 5:Acme";
    QTest::newRow("supplier, only suppliers") << S << "a" << 10 << "6:Acme Supply";
    QTest::newRow("client, not a supplier") << C << "Acme S" << 10 << "";
}

void TestWizardLogic::searchNamesBeginningWith()
{
    QFETCH(SearchKind, kind);
    QFETCH(QString, typed);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QVERIFY(openSandboxSession(m_session));
    // Recipients get their codes in the order they are added, from 1 for "Down Line" to 6 for
    // "Acme Supply". The expected texts name these codes, so a recipient added in between would
    // shift them.
    addRecipient("DA", "Down Line");
    addRecipient("SA", "Orvel Supply");
    addRecipient("CA", "Acme");
    addRecipient("CB", "acme west");
    addRecipient("CA", "Acme");
    addRecipient("SA", "Acme Supply");
    QVERIFY(addProduct(9, "AA", "Soap"));
    QVERIFY(addProduct(8, "AA", "soap flakes"));
    QVERIFY(addProduct(2, "AB", "Polish"));
    QVERIFY(addProduct(4, "AB", "50% Off"));
    QVERIFY(addProduct(3, "AB", "500 Offers"));
    QVERIFY(addProduct(6, "AB", "a_b"));
    QVERIFY(addProduct(1, "AB", "axb"));
    QVERIFY(addProduct(7, "BA", "O'Neil's Polish"));
    QList<NameChoice> rows;
    QString error;
    QVERIFY2(wizardsql::namesBeginningWith(m_session.db(), kind, typed, limit, &rows, &error), qPrintable(error));
    QStringList got;
    for (const NameChoice &r : rows)
        got << QStringLiteral("%1:%2").arg(r.code).arg(r.name);
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

// A page of names is found through an index, not by reading every row.
void TestWizardLogic::searchNamesReadAPageThroughAnIndex()
{
    QVERIFY(openSandboxSession(m_session));
    // One transaction around the 3000 inserts saves a commit for each row.
    QVERIFY(m_session.db().transaction());
    for (int i = 1; i <= 3000; ++i)
        QVERIFY(exec(QStringLiteral("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (?, 'AA', ?)"),
                     {i, QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0'))}));
    QVERIFY(m_session.db().commit());
    for (const QString &typed : {QString(), QStringLiteral("Item 0299")}) {
        // The plan is read in the file's own words; the server's planner
        // is checked only for the page it returns.
        if (!TestEnv::isServer()) {
        QSqlQuery q(m_session.db());
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ")
                          + (typed.isEmpty() ? wizardsql::firstNames(SearchKind::Product)
                                             : wizardsql::namesBeginning(SearchKind::Product))));
        // Only the statement for typed text has a place for the pattern, and it comes before the
        // limit, so the binding order matters.
        if (!typed.isEmpty())
            q.addBindValue(typed + QLatin1Char('%'));
        q.addBindValue(wizardsql::NamePageSize);
        QVERIFY(q.exec());
        QStringList plan;
        // Column 3 of SQLite's EXPLAIN QUERY PLAN holds the readable description of the step.
        while (q.next())
            plan << q.value(3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QLatin1String("USING INDEX PRODUCTS_")) || text.contains(QLatin1String("USING COVERING INDEX PRODUCTS_")),
                 qPrintable(text));
        // Reading an index from end to end would pass the check above. The range on Description
        // shows that only the names with the typed beginning are visited.
        if (!typed.isEmpty())
            QVERIFY2(text.contains(QLatin1String("PRODUCTS_Description (Description>? AND Description<?)")),
                     qPrintable(text));
        }
        QList<NameChoice> rows;
        QString error;
        QVERIFY(wizardsql::namesBeginningWith(m_session.db(), SearchKind::Product, typed, wizardsql::NamePageSize,
                                              &rows, &error));
        // The numbers are padded to five digits, so "Item 0299" fits Item 02990 to Item 02999, ten
        // rows. With nothing typed the page is full.
        QCOMPARE(rows.size(), typed.isEmpty() ? wizardsql::NamePageSize : 10);
    }
}

// A server's LIKE tells the cases apart, where the file's does not: the
// search's condition there compares both sides in upper case. The file's
// LIKE is made exact for the while, as a server's is.
void TestWizardLogic::nameSearchIgnoresCaseWhereLikeIsExact()
{
    QVERIFY(openSandboxSession(m_session));
    QSqlDatabase db = m_session.db();
    const bool server = dialect::isServer();
    if (!server)
        QVERIFY(exec(db, QStringLiteral("PRAGMA case_sensitive_like = ON")));
    addRecipient("CA", "Acme");
    addRecipient("CB", "acme west");
    addRecipient("CA", "Beta");
    // Runs the condition built for the given backend on whichever database is open, so the
    // server's form can be tried on the file too. A failed query returns its error text as the
    // only row, which then shows in the comparison.
    const auto companies = [&](Backend backend, const QString &typed) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COMPANY FROM RECIPIENTS WHERE %1 ORDER BY CODE")
                      .arg(datasql::likeAnyCase(backend, QStringLiteral("COMPANY"))));
        q.addBindValue(typed);
        QStringList out;
        if (!q.exec())
            return QStringList{q.lastError().text()};
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const QStringList both{"Acme", "acme west"};
    QCOMPARE(companies(Backend::Server, "ACME%"), both);
    QCOMPARE(companies(Backend::Server, "acme%"), both);
    // The pattern that arrives is a\%, where the backslash makes the percent sign an ordinary
    // character. No company is called "a%", whereas a wildcard would have found both names.
    QCOMPARE(companies(Backend::Server, "a\\%"), QStringList{});
    // The file's own condition leans on its LIKE ignoring case.
    QCOMPARE(companies(Backend::File, "ACME%"), QStringList{});
    // The setting lasts as long as the connection, and the search below needs the file's usual
    // LIKE, so it has to be put back first.
    if (!server)
        QVERIFY(exec(db, QStringLiteral("PRAGMA case_sensitive_like = OFF")));
    // And the search itself, on the database in use.
    QList<NameChoice> rows;
    QString error;
    QVERIFY2(wizardsql::namesBeginningWith(db, SearchKind::Client, "ACME", 10, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 2);
}

MERCANTA_TEST_MAIN(TestWizardLogic)
#include "tst_wizardlogic.moc"
