/*
 * Drives the product sheet as a user would and checks both what it shows and what ends up in the
 * PRODUCTS table. The first tests call the text conversion and tab switching functions directly;
 * the others open a frmProducts through show() or showNew(), which hand a lambda to whenShown
 * before the sheet is opened. That lambda works the fields and buttons while the sheet is up, and
 * the test then reads the database once the call has returned. Rows are set up afresh by init()
 * and connections closed by cleanup(), so a test can change or delete products freely. Message
 * boxes are met by a ModalResponder, which has to exist before the step that raises them.
 */
#include "common/session.h"
#include "common/tabswitch.h"
#include "data/datasource.h"
#include "data/money.h"
#include "data/rowreader.h"
#include "editors/productrecord.h"
#include "editors/ui/frmproducts.h"
#include "support/keyboardfocus.h"
#include "support/modalresponder.h"
#include "support/sheetfixture.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "support/whenshown.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTest>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::activate;
using mercanta::test::focusedName;
using mercanta::test::inVisualOrder;
using mercanta::test::pressKey;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;
using mercanta::test::whenShown;
using namespace mercanta::test::sheet;

namespace {

// The columns a new product must hold as 0 and not as NULL; newProductWithCodeGetsZeros goes
// through this list. A numeric column added to the table belongs here as well.
const QStringList NumericColumns = {"CaseLot", "CSRP", "CBV",     "CPV",     "CDP",     "CMP",     "SRP",
                                    "BV",      "PV",   "DP",      "MP",      "OnHand",  "ReOrderLvl", "ReOrderQty",
                                    "Maximum", "OnOrder", "Reserved", "HTD", "YTD",     "MTD",     "Status"};

QStringList rowOf(QSqlDatabase db, int code)
{
    // The call is qualified because a plain rowOf inside this function would find the two-argument
    // function itself first and would not compile.
    return test::rowOf(db, QStringLiteral("PRODUCTS"), code);
}

QImage headerImage(QWidget *sheet)
{
    return sheet->findChild<QLabel *>(QStringLiteral("picHeader"))->pixmap().toImage();
}

QStringList enabledPanels(QWidget *sheet)
{
    // The names are the tab captions in tab order. Tests compare the result with a single-entry
    // list to show that one panel alone is enabled.
    return test::sheet::enabledPanels(sheet, {"General", "Information", "Cases", "Single", "Inventory", "Statistics"});
}

// The column name goes into the SQL text because a placeholder cannot stand for an identifier, so
// pass fixed column names. The result is an optional: a test that compares it with Money::parse
// should know that the parse worked, since two empty optionals are equal.
std::optional<Money> moneyIn(QSqlDatabase db, const QString &column, int code)
{
    return Money::fromVariant(scalar(db, QStringLiteral("SELECT %1 FROM PRODUCTS WHERE Code = %2").arg(column).arg(code)));
}

} // namespace

// QObject has to stay first in the base list, as moc requires for a class with several bases.
class tst_ProductSheet : public QObject, public mercanta::test::SheetFixture
{
    Q_OBJECT

    int productCount() const { return scalar(db(), "SELECT COUNT(*) FROM PRODUCTS").toInt(); }

    // Returns what ShowProduct returns: true when the sheet was cancelled, false after OK. The
    // action runs while ShowProduct is still busy, so what it captures by reference must outlive
    // this call.
    bool show(const QString &code, std::function<void(frmProducts *)> action)
    {
        // Registered first because ShowProduct does not return until the sheet has been dealt
        // with; an action set up afterwards would come too late.
        whenShown<frmProducts>(std::move(action));
        // The sheet lives only for this call. A test that wants to look at a field later has to
        // copy its text inside the action.
        frmProducts sheet(m_session, nullptr);
        return sheet.ShowProduct(code);
    }
    // The counterpart of show() for a product that does not exist yet. It gives no cancelled flag,
    // so tests look at the table or at the window's visibility instead.
    void showNew(const QString &category, std::function<void(frmProducts *)> action)
    {
        whenShown<frmProducts>(std::move(action));
        frmProducts sheet(m_session, nullptr);
        sheet.NewProduct(category);
    }

private slots:
    void initTestCase()
    {
        watchStores(this);
        // Expected texts such as "2,000.00" and "99,999,999,999.99" depend on this default locale.
        // Without it the results would follow the settings of the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Qt Test calls this before each test and before each data row, so three products are there
    // every time: 100 with all figures, 200 with just a single price, 300 with NULL case figures.
    // Tests that expect nothing to be added compare productCount() with 3.
    void init()
    {
        QVERIFY(openSession());
        // There is no column list, so the values follow the table's column order: 12 is CaseLot,
        // 2000 is CSRP, 250.5 is SRP, and the stock figures begin with 5 on hand. A change to the
        // table's columns breaks this statement first.
        QVERIFY(exec(db(), "INSERT INTO PRODUCTS VALUES (100, 'AA', 'Lotion', 12, 2000, 150.25, 150, 1800, 1900, "
                           "250.5, 12.5, 12.5, 200, 210, 5, 2, 10, 50, 0, 1, 30, 20, 3, 1)"));
        QVERIFY(exec(db(), "INSERT INTO PRODUCTS (Code, Category, Description, SRP) VALUES (200, 'AB', 'Polish', 9)"));
        QVERIFY(exec(db(), "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP) "
                           "VALUES (300, 'BA', 'Brochure', NULL, NULL)"));
    }

    // Runs after a failed test too, so the next init() does not start on connections left open.
    void cleanup() { DataSource::closeAll(); }

    // --- Logic without a display -------------------------------------------------

    void showsColumnValues_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // The field kinds travel through the table as plain int and are cast back to FieldKind in
        // the test.
        const int money = int(FieldKind::Money), number = int(FieldKind::Number), whole = int(FieldKind::Whole);
        QTest::newRow("price 250.5") << "en_US" << money << QVariant(250.5) << "250.50";
        QTest::newRow("price 2000") << "en_US" << money << QVariant(2000.0) << "2,000.00";
        QTest::newRow("price stored whole") << "en_US" << money << QVariant(2000) << "2,000.00";
        // A price may arrive as text as well as a number. It is cut to cents for display,
        // 1234567.891 becoming 1,234,567.89.
        QTest::newRow("price as text") << "en_US" << money << QVariant("1234567.891") << "1,234,567.89";
        // 0.125 is exact in binary, so this is a true tie: away from zero gives 0.13, where
        // rounding to even would give 0.12. Parsing follows the other rule, as the "half to even"
        // rows of readsNumbersBack show.
        QTest::newRow("price rounds half away from zero") << "en_US" << money << QVariant(0.125) << "0.13";
        QTest::newRow("price German") << "de_DE" << money << QVariant(2000.0) << "2.000,00";
        // Qt's C locale leaves out group separators by default, so the display code has to see to
        // the grouping itself.
        QTest::newRow("price C locale groups") << "C" << money << QVariant(2000.0) << "2,000.00";
        QTest::newRow("point value 12.5") << "en_US" << number << QVariant(12.5) << "12.5";
        QTest::newRow("point value 12") << "en_US" << number << QVariant(12.0) << "12";
        // Point values are shown without grouping and without an exponent, unlike prices: 1000000
        // stays as it is and does not become 1e+06.
        QTest::newRow("point value large") << "en_US" << number << QVariant(1000000.0) << "1000000";
        QTest::newRow("point value German") << "de_DE" << number << QVariant(12.5) << "12,5";
        QTest::newRow("whole") << "en_US" << whole << QVariant(1000000) << "1000000";
        // NULL is shown as an empty field, not as 0.00, so the user can tell a missing price from
        // a price of nothing.
        QTest::newRow("null") << "en_US" << money << QVariant() << "";
    }
    void showsColumnValues()
    {
        QFETCH(QString, locale);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(fieldtext::display(value, FieldKind(kind), QLocale(locale)), shown);
    }

    void readsNumbersBack_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("problem");
        const int money = int(FieldKind::Money), number = int(FieldKind::Number), whole = int(FieldKind::Whole);
        // The problems also travel as int. Rows with a problem carry an empty QVariant, which the
        // test does not look at.
        const int none = int(fieldtext::Problem::None), nan = int(fieldtext::Problem::NotANumber),
                  notWhole = int(fieldtext::Problem::NotWhole), tooLarge = int(fieldtext::Problem::TooLarge),
                  outOfRange = int(fieldtext::Problem::OutOfRange), units = int(FieldKind::Units);
        // Amounts come back as text with exactly four decimals, not as a double, so the decimals
        // typed are kept exactly up to the driver.
        QTest::newRow("formatted amount") << "en_US" << money << "2,000.00" << QVariant("2000.0000") << none;
        // A fifth decimal of 5 goes to the even neighbour. In 1.23455 the fourth decimal is 5,
        // which is odd, so it rises to 6; in 1.23445 it is 4, already even, and stays.
        QTest::newRow("half to even, up") << "en_US" << money << "1.23455" << QVariant("1.2346") << none;
        QTest::newRow("half to even, down") << "en_US" << money << "1.23445" << QVariant("1.2344") << none;
        QTest::newRow("negative amount") << "en_US" << money << "-12.5" << QVariant("-12.5000") << none;
        // Emptying a price means 0 when it is read back, although a NULL price is shown as an
        // empty field. The two directions are not mirror images.
        QTest::newRow("empty amount is 0") << "en_US" << money << "" << QVariant("0.0000") << none;
        QTest::newRow("German amount") << "de_DE" << money << "2.000,00" << QVariant("2000.0000") << none;
        QTest::newRow("German decimals") << "de_DE" << money << "12,5" << QVariant("12.5000") << none;
        // The French group separator is a kind of no-break space that is hard to type, so an
        // ordinary space has to be taken as well.
        QTest::newRow("French typed space") << "fr_FR" << money << "2 000,50" << QVariant("2000.5000") << none;
        // The French decimal sign is a comma, yet a point is read as a decimal sign too: "12.5"
        // gives 12.5 and not 125.
        QTest::newRow("plain point elsewhere") << "fr_FR" << money << "12.5" << QVariant("12.5000") << none;
        QTest::newRow("amount letters") << "en_US" << money << "12x" << QVariant() << nan;
        // A general number reader would take 1e5 as 100000. For an amount the exponent form is
        // refused.
        QTest::newRow("amount exponent") << "en_US" << money << "1e5" << QVariant() << nan;
        QTest::newRow("amount two points") << "en_US" << money << "1.2.3" << QVariant() << nan;
        QTest::newRow("amount too large") << "en_US" << money << "99999999999999999" << QVariant() << tooLarge;
        QTest::newRow("largest amount") << "en_US" << money << "99,999,999,999.99" << QVariant("99999999999.9900")
                                        << none;
        QTest::newRow("largest negative amount") << "en_US" << money << "-99999999999.99"
                                                 << QVariant("-99999999999.9900") << none;
        // The limit is held against the typed value, not the value cut to cents. 99999999999.991
        // is above 99,999,999,999.99 by a tenth of a cent and is refused, although it would round
        // down to the limit.
        QTest::newRow("a fraction beyond the largest") << "en_US" << money << "99999999999.991" << QVariant()
                                                       << tooLarge;
        QTest::newRow("12 integer digits") << "en_US" << money << "999999999999.9999" << QVariant() << tooLarge;
        QTest::newRow("negative beyond") << "en_US" << money << "-100000000000" << QVariant() << tooLarge;
        QTest::newRow("whole") << "en_US" << whole << "12" << QVariant(12) << none;
        QTest::newRow("whole negative") << "en_US" << whole << "-4" << QVariant(-4) << none;
        // A fraction made of zeros does not spoil a whole number, so "12.00" gives 12, while "1.5"
        // in the next row is refused.
        QTest::newRow("whole with zero decimals") << "en_US" << whole << "12.00" << QVariant(12) << none;
        QTest::newRow("whole with fraction") << "en_US" << whole << "1.5" << QVariant() << notWhole;
        // 3000000000 is above 2147483647, the largest 32-bit signed number.
        QTest::newRow("whole too large") << "en_US" << whole << "3000000000" << QVariant() << tooLarge;
        QTest::newRow("whole words") << "en_US" << whole << "ten" << QVariant() << nan;
        // Units are whole numbers held to the signed 16-bit range, -32768 to 32767. Grouping is
        // allowed, and the result is still an int variant.
        QTest::newRow("units largest") << "en_US" << units << "32,767" << QVariant(32767) << none;
        QTest::newRow("units smallest") << "en_US" << units << "-32768" << QVariant(-32768) << none;
        QTest::newRow("units one beyond") << "en_US" << units << "32768" << QVariant() << outOfRange;
        QTest::newRow("units one below") << "en_US" << units << "-32769" << QVariant() << outOfRange;
        // For units a number of any excess is reported as out of range, even one far past 32 bits,
        // so the user is told the permitted range and not merely that the number is too large.
        QTest::newRow("units far beyond") << "en_US" << units << "99999999999999" << QVariant() << outOfRange;
        QTest::newRow("units fraction") << "en_US" << units << "2.5" << QVariant() << notWhole;
        QTest::newRow("units empty is 0") << "en_US" << units << "" << QVariant(0) << none;
        // A field holding nothing but a blank counts as empty.
        QTest::newRow("empty whole is 0") << "en_US" << whole << " " << QVariant(0) << none;
        QTest::newRow("number") << "en_US" << number << "12.5" << QVariant(12.5) << none;
        QTest::newRow("German number") << "de_DE" << number << "12,5" << QVariant(12.5) << none;
        QTest::newRow("number sign only") << "en_US" << number << "-" << QVariant() << nan;
    }
    void readsNumbersBack()
    {
        QFETCH(QString, locale);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        QFETCH(int, problem);
        const fieldtext::Parsed p = fieldtext::parse(text, FieldKind(kind), QLocale(locale));
        QCOMPARE(int(p.problem), problem);
        // The value is compared only when the parse is expected to succeed; for a refused text the
        // problem code alone counts.
        if (problem == int(fieldtext::Problem::None)) {
            // QVariant equality converts between numeric types, so an int 12 would equal a double
            // 12.0. Comparing the type ids keeps Whole and Number results apart.
            QCOMPARE(p.value.typeId(), stored.typeId());
            QCOMPARE(p.value, stored);
        }
    }

    void tabKeysWrap_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The index expected out of six tabs, 0 to 5, or -1 when the key must leave the tab alone.
        QTest::addColumn<int>("selected");
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
        QTest::newRow("next") << 2 << int(Qt::Key_Tab) << ctrl << 3;
        QTest::newRow("last to first") << 5 << int(Qt::Key_Tab) << ctrl << 0;
        QTest::newRow("previous") << 2 << int(Qt::Key_Tab) << (ctrl | shift) << 1;
        QTest::newRow("first to last") << 0 << int(Qt::Key_Tab) << (ctrl | shift) << 5;
        // Qt usually reports Shift+Tab as Key_Backtab, but the row above sends Key_Tab with Shift.
        // Both forms have to step back, here from 0 round to 5.
        QTest::newRow("backtab") << 0 << int(Qt::Key_Backtab) << (ctrl | shift) << 5;
        // Alt held down as well makes no difference: from 5 the next tab is still 0.
        QTest::newRow("alt ignored") << 5 << int(Qt::Key_Tab) << (ctrl | alt) << 0;
        QTest::newRow("plain tab") << 2 << int(Qt::Key_Tab) << 0 << -1;
        QTest::newRow("other key") << 2 << int(Qt::Key_A) << ctrl << -1;
    }
    void tabKeysWrap()
    {
        QFETCH(int, current);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, selected);
        // -1: not a switching key, the tab stays.
        QCOMPARE(tabSwitchIndex(6, current, key, Qt::KeyboardModifiers(modifiers)), selected < 0 ? current : selected);
    }

    // --- The sheet ---------------------------------------------------------------

    void showsProduct_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        QTest::newRow("code") << 100 << "Code" << "100";
        QTest::newRow("description") << 100 << "Description" << "Lotion";
        QTest::newRow("case lot") << 100 << "CaseLot" << "12";
        QTest::newRow("case price grouped") << 100 << "CSRP" << "2,000.00";
        QTest::newRow("case volume") << 100 << "CBV" << "150.25";
        // The case points are a plain number and so lose their decimals when whole, while the case
        // volume above is an amount with two decimals.
        QTest::newRow("case points") << 100 << "CPV" << "150";
        QTest::newRow("single price two decimals") << 100 << "SRP" << "250.50";
        QTest::newRow("single points as stored") << 100 << "PV" << "12.5";
        // Captions and column names are crossed here: ReOrderLvl is the "Minimum Quantity" on the
        // sheet and ReOrderQty is the "Reorder Level". The refusal messages checked further down
        // use the same pairs, so do not swap them by name.
        QTest::newRow("minimum quantity") << 100 << "ReOrderLvl" << "2";
        QTest::newRow("reorder level") << 100 << "ReOrderQty" << "10";
        QTest::newRow("month to date") << 100 << "MTD" << "3";
        QTest::newRow("status") << 100 << "Status" << "1";
        // Product 300 stores NULL in both case columns, and the sheet has to leave them empty and
        // not fill in 0.
        QTest::newRow("empty price") << 300 << "CSRP" << "";
        QTest::newRow("empty whole number") << 300 << "CaseLot" << "";
    }
    void showsProduct()
    {
        QFETCH(int, code);
        QFETCH(QString, column);
        QFETCH(QString, shown);
        QString seen;
        const bool cancelled = show(QString::number(code), [&](frmProducts *s) {
            // The text is copied out because the sheet is gone by the time show() returns and the
            // comparison is made.
            seen = edit(s, column)->text();
            button(s, "cmdOK")->click();
        });
        QCOMPARE(seen, shown);
        QCOMPARE(cancelled, false);
    }

    void opensOnGeneralWithHeader()
    {
        // A failed check inside the lambda leaves just the lambda, and a lambda that did not run
        // fails nothing. The flag, set after the last check, lets the test notice both cases.
        bool checked = false;
        show("100", [&](frmProducts *s) {
            QCOMPARE(s->windowTitle(), QStringLiteral("Product Properties"));
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("Lotion"));
            QVERIFY(edit(s, "Header")->isReadOnly());
            QVERIFY(!headerImage(s).isNull());
            // The list holds product categories alone. Ids such as "CA" exist too, but
            // newProductWithoutCategory shows that the sheet does not offer them.
            QCOMPARE(categoryList(s)->count(), 11);
            QCOMPARE(categoryList(s)->itemText(0), QStringLiteral("Personal Care"));
            QCOMPARE(categoryList(s)->currentText(), QStringLiteral("Personal Care"));
            QStringList names;
            for (int i = 0; i < tabs(s)->count(); ++i)
                names << tabs(s)->tabText(i);
            QCOMPARE(names, QStringList({"General", "Information", "Cases", "Single", "Inventory", "Statistics"}));
            QCOMPARE(tabs(s)->currentIndex(), 0);
            QCOMPARE(enabledPanels(s), QStringList{"General"});
            // The same limit of 50 characters decides how long the sample text in
            // specialCharactersRoundTrip may be.
            QCOMPARE(edit(s, "Description")->maxLength(), 50);
            QVERIFY(edit(s, "SRP")->alignment() & Qt::AlignRight);
            // Filling the fields on opening must not count as a change, or Apply would be enabled
            // before the user has touched anything.
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            QVERIFY(!s->isDirty());
            QCOMPARE(button(s, "cmdApply")->text(), QStringLiteral("&Apply"));
            QVERIFY(button(s, "cmdOK")->isDefault());
            QCOMPARE(s->height(), 401);
            QVERIFY(s->width() >= 361);
            QVERIFY(tabs(s)->sizeHint().width() <= tabs(s)->width()); // every tab in sight
            // A click on a tab shows its panel alone.
            tabs(s)->setCurrentIndex(3);
            QCOMPARE(enabledPanels(s), QStringList{"Single"});
            checked = true;
            button(s, "cmdOK")->click();
        });
        QVERIFY(checked);
    }

    void okUntouchedWritesNothing()
    {
        const QStringList before = rowOf(db(), 100);
        // In SQLite total_changes() counts the rows this connection has changed since it was
        // opened. Writing the same values back would raise it, so an equal count proves more than
        // an equal row does.
        const qlonglong changes = scalar(db(), "SELECT total_changes()").toLongLong();
        const bool cancelled = show("100", [&](frmProducts *s) { button(s, "cmdOK")->click(); });
        QCOMPARE(cancelled, false);
        QCOMPARE(scalar(db(), "SELECT total_changes()").toLongLong(), changes);
        QCOMPARE(rowOf(db(), 100), before);
        // Other windows would be told to refresh for nothing if an untouched OK counted as a
        // store.
        QCOMPARE(m_stored, false);
    }

    void editAndOkStores()
    {
        const bool cancelled = show("100", [&](frmProducts *s) {
            edit(s, "Description")->setText("Body Lotion");
            // Five decimals are typed but four are kept. The dropped 5 is a tie and the fourth
            // decimal 8 is even, so 1,234.56785 is stored as 1234.5678.
            edit(s, "SRP")->setText("1,234.56785");
            edit(s, "PV")->setText("7.25");
            // An emptied stock figure is stored as 0, as checked below, and the save is not
            // refused for it.
            edit(s, "OnHand")->setText("");
            // The list shows names while the table holds ids: "Home Care" has to arrive as "AB".
            categoryList(s)->setCurrentIndex(categoryList(s)->findText("Home Care"));
            button(s, "cmdOK")->click();
            // The sheet is hidden as soon as the click returns, which shows that the save is
            // finished by then and not put off.
            QVERIFY(!s->isVisible());
        });
        QCOMPARE(cancelled, false);
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(),
                 QStringLiteral("Body Lotion"));
        QCOMPARE(scalar(db(), "SELECT Category FROM PRODUCTS WHERE Code = 100").toString(), QStringLiteral("AB"));
        QCOMPARE(moneyIn(db(), "SRP", 100), Money::parse("1234.5678"));
        QCOMPARE(scalar(db(), "SELECT PV FROM PRODUCTS WHERE Code = 100").toDouble(), 7.25);
        QCOMPARE(scalar(db(), "SELECT OnHand FROM PRODUCTS WHERE Code = 100").toInt(), 0);
        QCOMPARE(moneyIn(db(), "CSRP", 100), Money::parse("2000")); // untouched
        QCOMPARE(m_stored, true);
    }

    void untouchedAmountKeepsItsDecimals()
    {
        // SRP gets more decimals than the sheet displays. If a save wrote back the shown text of
        // every field, 1.2345 would turn into 1.23 although the user changed only the description.
        QVERIFY(exec(db(), "UPDATE PRODUCTS SET SRP = 1.2345 WHERE Code = 100"));
        show("100", [&](frmProducts *s) {
            QCOMPARE(edit(s, "SRP")->text(), QStringLiteral("1.23"));
            edit(s, "Description")->setText("Lotion 2");
            button(s, "cmdOK")->click();
        });
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(), QStringLiteral("Lotion 2"));
        // The full value survives because a field left as shown keeps its stored amount.
        QCOMPARE(moneyIn(db(), "SRP", 100), Money::parse("1.2345"));
    }

    // Beside the stored figures: on hand less reserved plus on order, as
    // stored, read-only, worked out again after a save.
    void inventoryShowsAvailable()
    {
        // Product 100 starts with 5 on hand, 1 reserved and 0 on order, so 5 - 1 + 0 gives 4.
        // After the save it is 9 - 1 + 3, which is 11.
        bool checked = false;
        show("100", [&](frmProducts *s) { // 5 on hand, 1 reserved, 0 on order
            QLineEdit *available = edit(s, "Available");
            QCOMPARE(available->text(), QStringLiteral("4"));
            QVERIFY(available->isReadOnly());
            QVERIFY(!s->isDirty());
            edit(s, "OnHand")->setText("9");
            edit(s, "OnOrder")->setText("3");
            QCOMPARE(available->text(), QStringLiteral("4")); // until stored
            button(s, "cmdApply")->click();
            QCOMPARE(available->text(), QStringLiteral("11"));
            // The sheet rewrites the available figure after storing, and that must not set the
            // dirty mark again.
            QVERIFY(!s->isDirty());
            checked = true;
            button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
        // The derived figure has no column of its own; the save must leave Reserved at 1 and not
        // write anything worked out from it.
        QCOMPARE(scalar(db(), "SELECT Reserved FROM PRODUCTS WHERE Code = 100").toInt(), 1);
        // Empty figures count as 0; a figure that is no number leaves it empty.
        show("300", [&](frmProducts *s) {
            QCOMPARE(edit(s, "Available")->text(), QStringLiteral("0"));
            button(s, "cmdOK")->click();
        });
        // The server's number column cannot hold a text.
        if (!TestEnv::isServer()) {
            // SQLite accepts a text in a number column when it cannot be converted, so a figure
            // that is no number can really turn up there.
            QVERIFY(exec(db(), "UPDATE PRODUCTS SET Reserved = 'x' WHERE Code = 200"));
            show("200", [&](frmProducts *s) {
                QCOMPARE(edit(s, "Available")->text(), QString());
                button(s, "cmdCancel")->click();
            });
        }
        // A new product has no stored figures to work from, so the field is empty and not 0 as for
        // product 300, which has a row.
        showNew("AA", [&](frmProducts *s) {
            QCOMPARE(edit(s, "Available")->text(), QString());
            button(s, "cmdCancel")->click();
        });
    }

    void applyStoresAndMirrorsDirtyMark()
    {
        // The lambda is called at once. It opens the sheet a first time just to keep the header
        // picture of category "AA", to be compared after the category has changed.
        const QImage before = [&] {
            QImage img;
            show("100", [&](frmProducts *s) { img = headerImage(s); });
            return img;
        }();
        const bool cancelled = show("100", [&](frmProducts *s) {
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            // Real key presses are used here and not setText(), so that the dirty mark is seen to
            // follow typing. The cursor stands behind the loaded text, which makes it "Lotion XL".
            QTest::keyClicks(edit(s, "Description"), " XL");
            QVERIFY(s->isDirty());
            QVERIFY(button(s, "cmdApply")->isEnabled());
            categoryList(s)->setCurrentIndex(categoryList(s)->findText("Nutrition"));
            button(s, "cmdApply")->click();
            // For an existing product Apply stores and keeps the sheet open, where OK would close
            // it; newProductByApplyCloses shows the other case.
            QVERIFY(s->isVisible());
            QVERIFY(!s->isDirty());
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            // The header takes up the new description on saving, without the field having to lose
            // the focus.
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("Lotion XL"));
            QVERIFY(headerImage(s) != before); // the new category's picture
            QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(),
                     QStringLiteral("Lotion XL"));
            QCOMPARE(m_stored, true);
            // Choosing the category already shown is no change.
            categoryList(s)->setCurrentIndex(categoryList(s)->findText("Nutrition"));
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            button(s, "cmdCancel")->click();
        });
        // Cancel after Apply still reports true, but it undoes nothing: the two checks that follow
        // find the applied description and category in the table.
        QCOMPARE(cancelled, true);
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(), QStringLiteral("Lotion XL"));
        QCOMPARE(scalar(db(), "SELECT Category FROM PRODUCTS WHERE Code = 100").toString(), QStringLiteral("AC"));
    }

    void descriptionLeavingFocusUpdatesHeader()
    {
        show("100", [&](frmProducts *s) {
            // Focus events are delivered properly only in an active window, so the test waits for
            // that; otherwise moving the focus might not be noticed by the field.
            s->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(s));
            edit(s, "Description")->setFocus();
            edit(s, "Description")->setText("Hand Lotion");
            // Changing the text is not enough. The header keeps the old name until the focus
            // leaves the description, so it does not flicker with each letter typed.
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("Lotion"));
            edit(s, "Code")->setFocus();
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("Hand Lotion"));
            button(s, "cmdCancel")->click();
        });
    }

    void cancelStoresNothing_data()
    {
        // Both ways of leaving have to end alike: ShowProduct reports true and the row is as
        // before.
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("close box") << true;
    }
    void cancelStoresNothing()
    {
        QFETCH(bool, closeBox);
        const QStringList before = rowOf(db(), 100);
        const bool cancelled = show("100", [&](frmProducts *s) {
            edit(s, "Description")->setText("Changed");
            edit(s, "CSRP")->setText("1");
            // Product 100 has the category at index 0, so index 2 is a real change that must be
            // dropped together with the two texts.
            categoryList(s)->setCurrentIndex(2);
            if (closeBox)
                s->close();
            else
                button(s, "cmdCancel")->click();
            QVERIFY(!s->isVisible());
        });
        QCOMPARE(cancelled, true);
        QCOMPARE(rowOf(db(), 100), before);
        QCOMPARE(m_stored, false);
    }

    void oneSheetForSeveralProducts()
    {
        // The same sheet object is used for several products in turn, so lists and marks from one
        // showing could spill over into the next.
        frmProducts sheet(m_session, nullptr);
        QStringList shown;
        int listed = 0;
        for (const QString code : {"100", "200", "300"}) {
            whenShown<frmProducts>([&](frmProducts *s) {
                shown << edit(s, "Code")->text();
                listed = categoryList(s)->count();
                // OK on "100" lets the loop go on and Cancel on "200" makes ShowProduct return
                // true, which ends it. Product "300" is therefore not in the list of shown codes.
                button(s, code == "100" ? "cmdOK" : "cmdCancel")->click();
            });
            if (sheet.ShowProduct(code))
                break;
        }
        QCOMPARE(shown, QStringList({"100", "200"}));
        QCOMPARE(listed, 11); // each category once, also on the second showing
    }

    void missingProductIsReported()
    {
        // Without the responder the message box would wait for a user and the test would hang.
        ModalResponder responder;
        frmProducts sheet(m_session, nullptr);
        // The result is false although no product could be shown, so it means "not cancelled" and
        // not "stored". A caller going through several codes carries on with the next one.
        QCOMPARE(sheet.ShowProduct("999"), false);
        QCOMPARE(responder.texts(), QStringList{ProductRecord(db()).missingMessage()});
    }

    void newProductWithCodeGetsZeros()
    {
        bool checked = false;
        showNew("AB", [&](frmProducts *s) {
            // The header names the category by its list text, "Home Care" for "AB", until there is
            // a description to show.
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("New product of Home Care"));
            QCOMPARE(categoryList(s)->currentText(), QStringLiteral("Home Care"));
            QVERIFY(!headerImage(s).isNull());
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            QCOMPARE(edit(s, "Code")->text(), QString());
            QCOMPARE(enabledPanels(s), QStringList{"General"});
            edit(s, "Code")->setText("555");
            edit(s, "Description")->setText("Glass Cleaner");
            button(s, "cmdOK")->click();
            QVERIFY(!s->isVisible());
            checked = true;
        });
        QVERIFY(checked);
        QCOMPARE(scalar(db(), "SELECT Category FROM PRODUCTS WHERE Code = 555").toString(), QStringLiteral("AB"));
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 555").toString(),
                 QStringLiteral("Glass Cleaner"));
        for (const QString &column : NumericColumns) {
            const QVariant v = scalar(db(), QStringLiteral("SELECT %1 FROM PRODUCTS WHERE Code = 555").arg(column));
            QVERIFY2(!v.isNull() && v.toDouble() == 0.0, qPrintable(column));
        }
        QCOMPARE(m_stored, true);
    }

    void newProductByApplyCloses()
    {
        // With a new product Apply stores and closes the sheet, as OK does.
        showNew("BA", [&](frmProducts *s) {
            edit(s, "Code")->setText("42");
            edit(s, "Description")->setText("Leaflet");
            edit(s, "SRP")->setText("0.5");
            button(s, "cmdApply")->click();
            QVERIFY(!s->isVisible());
        });
        // "0.5" was typed in SRP; the other figures were left empty and did not hinder the save.
        QCOMPARE(moneyIn(db(), "SRP", 42), Money::parse("0.5"));
    }

    void newProductWithoutCategory()
    {
        // An empty id selects nothing: index -1, no picture, and a header that ends after "of ".
        showNew("", [&](frmProducts *s) {
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("New product of "));
            QCOMPARE(categoryList(s)->currentIndex(), -1);
            QVERIFY(headerImage(s).isNull());
            button(s, "cmdCancel")->click();
        });
        // "CA" is used for recipients, as in caseLotChangeShowsTheMovedFigures. An id the list
        // does not hold is treated like an empty one and not added to the list.
        showNew("CA", [&](frmProducts *s) { // not a product category
            QCOMPARE(categoryList(s)->currentIndex(), -1);
            QVERIFY(headerImage(s).isNull());
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("New product of "));
            button(s, "cmdCancel")->click();
        });
        QCOMPARE(productCount(), 3);
    }

    void newProductChecks_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        // The name of the widget that must have the focus after the message, so the user can put
        // right what was missing.
        QTest::addColumn<QString>("focus");
        const QString cat = ProductRecord::noCategoryMessage();
        // The checks run in a fixed order: category, then code, then description. With everything
        // empty the user hears about the category alone, one message per click.
        QTest::newRow("nothing") << "" << "" << "" << "cmdOK" << cat << "cmbCategory";
        QTest::newRow("category comes first") << "" << "5" << "Soap" << "cmdOK" << cat << "cmbCategory";
        QTest::newRow("no description") << "AA" << "5" << "" << "cmdOK"
                                        << "You need to enter a description. Please check." << "txtDescription";
        QTest::newRow("no code") << "AA" << "" << "Soap" << "cmdOK"
                                 << "You need to capture a product code. Please check." << "txtCode";
        // Code and description are both missing here, and the message about the code wins. This
        // row settles the order of those two.
        QTest::newRow("category only") << "AA" << "" << "" << "cmdOK"
                                       << "You need to capture a product code. Please check." << "txtCode";
        QTest::newRow("no description, Apply") << "AA" << "5" << "" << "cmdApply"
                                               << "You need to enter a description. Please check."
                                               << "txtDescription";
    }
    void newProductChecks()
    {
        QFETCH(QString, category);
        QFETCH(QString, code);
        QFETCH(QString, description);
        // This local name hides the helper function button(), which is why the calls below are
        // written ::button.
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ModalResponder responder;
        bool checked = false;
        showNew(category, [&](frmProducts *s) {
            edit(s, "Code")->setText(code);
            edit(s, "Description")->setText(description);
            edit(s, "CSRP")->setText("3");
            // The sheet is moved to the Cases tab first. Otherwise the later check for tab 0 would
            // pass without the sheet having gone back to General by itself.
            s->findChild<QTabBar *>("tbsProperties")->setCurrentIndex(2);
            ::button(s, button)->click();
            QCOMPARE(responder.texts(), QStringList{message});
            QCOMPARE(responder.icons().value(0), QMessageBox::NoIcon);
            QVERIFY(s->isVisible());
            QCOMPARE(tabs(s)->currentIndex(), 0);
            QCOMPARE(focusName(s), focus);
            // After a refused new product the dirty mark is off and Apply disabled, though the
            // typed text stays. For an existing product it is the other way round, see
            // notANumberIsRefused.
            QVERIFY(!s->isDirty());
            QVERIFY(!::button(s, "cmdApply")->isEnabled());
            QCOMPARE(edit(s, "Description")->text(), description); // what was typed stays
            checked = true;
            ::button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
        QCOMPARE(productCount(), 3);
        // Row count and store flag are both checked: the first shows that nothing was inserted,
        // the second that nobody was told of a store.
        QCOMPARE(m_stored, false);
    }

    void notANumberIsRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("message");
        // Cases and Single carry fields with the same caption, "Suggested Retail Price" among
        // them, so the message has to name the tab as well.
        QTest::newRow("case price") << "CSRP" << "12x" << "cmdOK" << 2
                                    << "\"Suggested Retail Price\" on the Cases tab needs a number. Please check.";
        QTest::newRow("single price") << "SRP" << "abc" << "cmdOK" << 3
                                      << "\"Suggested Retail Price\" on the Single tab needs a number. Please check.";
        QTest::newRow("points, two points") << "CPV" << "1.2.3" << "cmdApply" << 2
                                            << "\"Point Value\" on the Cases tab needs a number. Please check.";
        // CaseLot is a whole number, so "1.5" is refused with other words than a text that is no
        // number, such as "12x" above.
        QTest::newRow("case lot fraction") << "CaseLot" << "1.5" << "cmdOK" << 2
                                           << "\"Quantity\" on the Cases tab needs a whole number. Please check.";
        QTest::newRow("on hand words") << "OnHand" << "ten" << "cmdApply" << 4
                                       << "\"On Hand\" on the Inventory tab needs a whole number. Please check.";
        QTest::newRow("minimum sign only") << "ReOrderLvl" << "-" << "cmdOK" << 4
                                           << "\"Minimum Quantity\" on the Inventory tab needs a whole number. "
                                              "Please check.";
        // 99999999999 is a proper whole number but does not fit 32 bits, hence the separate
        // wording for size.
        QTest::newRow("history too large") << "HTD" << "99999999999" << "cmdOK" << 5
                                           << "\"Historical to Date\" on the Statistics tab holds a number that "
                                              "is too large. Please check.";
        // Status is asked for "a number" and not "a whole number", so a fraction would be a valid
        // entry. It is the letter that spoils "1,5x".
        QTest::newRow("status") << "Status" << "1,5x" << "cmdOK" << 5
                                << "\"Status\" on the Statistics tab needs a number. Please check.";
        QTest::newRow("code letters") << "Code" << "12a" << "cmdOK" << 0
                                      << "\"Code\" on the General tab needs a whole number. Please check.";
        // An empty code is not read as 0 like other empty whole numbers. It gets the same message
        // as a new product without a code.
        QTest::newRow("code emptied") << "Code" << "" << "cmdApply" << 0
                                      << "You need to capture a product code. Please check.";
    }
    void notANumberIsRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(int, tab);
        QFETCH(QString, message);
        const QStringList before = rowOf(db(), 100);
        ModalResponder responder;
        bool checked = false;
        const bool cancelled = show("100", [&](frmProducts *s) {
            // A valid change goes along with the bad one. The row comparison at the end then shows
            // that a refused save stores nothing at all, not even the good field.
            edit(s, "Description")->setText("Not stored");
            edit(s, column)->setText(text);
            ::button(s, button)->click();
            QCOMPARE(responder.texts(), QStringList{message});
            QVERIFY(s->isVisible());
            QCOMPARE(tabs(s)->currentIndex(), tab);
            // Switching to the tab of the bad field must also switch the panels, leaving one
            // enabled.
            QCOMPARE(enabledPanels(s).size(), 1);
            // Edit fields are named "txt" plus the column name, so the focus can be checked from
            // the column in the data row.
            QCOMPARE(focusName(s), "txt" + column);
            QCOMPARE(edit(s, column)->text(), text);
            // The entry is still unsaved after the refusal, so the dirty mark and Apply stay on
            // and the user can correct it and try again.
            QVERIFY(s->isDirty());
            QVERIFY(::button(s, "cmdApply")->isEnabled());
            checked = true;
            ::button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
        QCOMPARE(cancelled, true);
        QCOMPARE(rowOf(db(), 100), before);
        QCOMPARE(m_stored, false);
    }

    void refusedAppliesLeaveNoWaitPointer()
    {
        ModalResponder responder;
        bool checked = false;
        show("100", [&](frmProducts *s) {
            edit(s, "SRP")->setText("abc");
            // Three refusals in a row, since an hourglass left behind each time would pile up on
            // the stack of override cursors.
            for (int i = 0; i < 3; ++i) {
                ::button(s, "cmdApply")->click();
                QCOMPARE(mercanta::test::overrideDepth(), 0); // back to the user: normal pointer
            }
            checked = true;
            ::button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
        QCOMPARE(responder.count(), 3);
        // The depth recorded while each message was open. It must be 0 then too, or the user would
        // read the message under a wait pointer.
        QCOMPARE(responder.waitPointers(), (QList<int>{0, 0, 0})); // each message lifts the hourglass
        QCOMPARE(mercanta::test::overrideDepth(), 0);
    }

    void amountsBeyondTheExactRangeAreRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        const QString single = "on the Single tab", cases = "on the Cases tab";
        QTest::newRow("SRP, 12 integer digits") << "SRP" << "999999999999.9999" << 3 << "\"Suggested Retail Price\" " + single;
        QTest::newRow("CSRP, 10^11") << "CSRP" << "100,000,000,000.00" << 2 << "\"Suggested Retail Price\" " + cases;
        // Half a cent above the largest amount is already too much. The value must not be rounded
        // first and then judged.
        QTest::newRow("CBV, just beyond") << "CBV" << "99999999999.995" << 2 << "\"Business Volume\" " + cases;
        // The limit holds for the size of the amount whatever its sign, so large negative amounts
        // are refused with the same message.
        QTest::newRow("CDP, negative") << "CDP" << "-123456789012" << 2 << "\"Distributor Price\" " + cases;
        QTest::newRow("CMP") << "CMP" << "123,456,789,012.00" << 2 << "\"Member Price\" " + cases;
        QTest::newRow("BV") << "BV" << "500000000000" << 3 << "\"Business Volume\" " + single;
        QTest::newRow("DP") << "DP" << "777777777777.77" << 3 << "\"Distributor Price\" " + single;
        QTest::newRow("MP") << "MP" << "-999999999999" << 3 << "\"Member Price\" " + single;
    }
    void amountsBeyondTheExactRangeAreRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, tab);
        QFETCH(QString, field);
        const QStringList before = rowOf(db(), 100);
        ModalResponder responder;
        bool checked = false;
        show("100", [&](frmProducts *s) {
            edit(s, column)->setText(text);
            ::button(s, "cmdApply")->click();
            QVERIFY(s->isVisible());
            QCOMPARE(tabs(s)->currentIndex(), tab);
            QCOMPARE(focusName(s), "txt" + column);
            checked = true;
            ::button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
        // One message for one click: the first bad field stops the save.
        QCOMPARE(responder.count(), 1);
        if (!field.isEmpty())
            QCOMPARE(responder.texts()[0], field + " holds an amount that is too large. The largest amount allowed "
                                                   "is 99,999,999,999.99. Please check.");
        // The row as a whole is compared, so an amount cut down to the limit and stored would be
        // noticed too.
        QCOMPARE(rowOf(db(), 100), before);
    }

    void storedAmountsReadBackAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("largest") << "99999999999.99";
        QTest::newRow("largest negative") << "-99999999999.99";
        // Eleven digits and four decimals make 15 significant digits, as many as a double can be
        // relied on to carry.
        QTest::newRow("eleven digits, four decimals") << "12345678901.2345";
        QTest::newRow("just under the largest") << "99999999999.9899";
        QTest::newRow("one ten-thousandth") << "0.0001";
        // 2.675 has no exact binary form; the nearest double lies slightly below it. Rounding by
        // way of a double could show here.
        QTest::newRow("binary-unfriendly") << "2.675";
        QTest::newRow("grouped") << "1,234,567.8901";
        QTest::newRow("cents") << "0.01";
    }
    void storedAmountsReadBackAsTyped()
    {
        // Through the real driver: stored by the sheet, read back from the file.
        QFETCH(QString, text);
        // Money::parse is given the plain form, without grouping: "1,234,567.8901" becomes
        // "1234567.8901" first.
        const auto typed = fieldtext::normalised(text, QLocale());
        QVERIFY(typed);
        const std::optional<Money> expected = Money::parse(*typed);
        // Needed before the comparisons below: if the parse failed, an empty optional would equal
        // an empty one read from the table and the test would prove nothing.
        QVERIFY(expected);
        ModalResponder responder;
        showNew("AA", [&](frmProducts *s) {
            edit(s, "Code")->setText("900");
            edit(s, "Description")->setText("Dear");
            // These are the eight amount columns. CPV and PV are missing because they are plain
            // numbers and not amounts.
            for (const char *c : {"CSRP", "CBV", "CDP", "CMP", "SRP", "BV", "DP", "MP"})
                edit(s, c)->setText(text);
            ::button(s, "cmdOK")->click();
        });
        // A message would mean that an amount within the limits was refused.
        QCOMPARE(responder.count(), 0);
        for (const char *c : {"CSRP", "CBV", "CDP", "CMP", "SRP", "BV", "DP", "MP"})
            QCOMPARE(moneyIn(db(), c, 900), expected);
        // A fresh connection reads the file, not what the first one cached.
        DataSource::closeAll();
        // Reopened in the same directory, because db() has no open connection to work on after
        // closeAll().
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        QCOMPARE(moneyIn(db(), "SRP", 900), expected);
        // The sheet shows it again to the cent, and OK stores nothing new.
        const QStringList row = rowOf(db(), 900);
        show("900", [&](frmProducts *s) {
            // The sheet shows two decimals while the table keeps four: 12345678901.2345 appears as
            // 12,345,678,901.23. OK must then leave the stored row as it is.
            QCOMPARE(edit(s, "SRP")->text(), expected->format(QLocale()));
            ::button(s, "cmdOK")->click();
        });
        QCOMPARE(rowOf(db(), 900), row);
    }

    void stockFiguresStayWithin16Bits_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        // Tells whether the figure is accepted. Accepted rows leave the last column empty, since
        // no message is expected for them.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("field");
        QTest::newRow("on hand 99999") << "OnHand" << "99999" << false << "\"On Hand\"";
        // The two ends of the range, 32767 and -32768, are valid; the rows one step beyond are
        // refused.
        QTest::newRow("on hand largest") << "OnHand" << "32767" << true << "";
        QTest::newRow("on hand smallest") << "OnHand" << "-32768" << true << "";
        QTest::newRow("on hand one below") << "OnHand" << "-32769" << false << "\"On Hand\"";
        QTest::newRow("minimum") << "ReOrderLvl" << "32768" << false << "\"Minimum Quantity\"";
        QTest::newRow("reorder") << "ReOrderQty" << "40000" << false << "\"Reorder Level\"";
        QTest::newRow("maximum") << "Maximum" << "1,000,000" << false << "\"Maximum Quantity\"";
        QTest::newRow("maximum grouped fits") << "Maximum" << "32,000" << true << "";
        // Cut to 16 bits 65536 would become 0, so without a range check the wrong figure would
        // look perfectly normal.
        QTest::newRow("on order") << "OnOrder" << "65536" << false << "\"On Order\"";
        QTest::newRow("reserved") << "Reserved" << "-40000" << false << "\"Reserved\"";
        QTest::newRow("reserved far beyond") << "Reserved" << "99999999999999" << false << "\"Reserved\"";
    }
    void stockFiguresStayWithin16Bits()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(QString, field);
        const QStringList before = rowOf(db(), 100);
        ModalResponder responder;
        bool checked = false;
        show("100", [&](frmProducts *s) {
            edit(s, column)->setText(text);
            ::button(s, "cmdApply")->click();
            // An accepted figure clears the dirty mark, a refused one leaves it set, so one
            // comparison covers both kinds of row.
            QCOMPARE(s->isDirty(), !stored);
            if (!stored) {
                // All the columns in this table are on the Inventory tab, index 4. The sheet opens
                // on General, so the change of tab is the work of the refusal.
                QCOMPARE(tabs(s)->currentIndex(), 4);
                QCOMPARE(focusName(s), "txt" + column);
            }
            checked = true;
            ::button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
        if (stored) {
            QCOMPARE(responder.count(), 0);
            // The typed text is read with the default locale, because "32,000" has a group
            // separator that a plain toInt() would not accept.
            QCOMPARE(scalar(db(), QStringLiteral("SELECT %1 FROM PRODUCTS WHERE Code = 100").arg(column)).toInt(),
                     QLocale().toInt(text));
            return;
        }
        // The message states the range in full and with grouping, whether the figure was just
        // beyond it or far away.
        QCOMPARE(responder.texts(), QStringList{field + " on the Inventory tab must be a whole number from -32,768 to "
                                                        "32,767. Please check."});
        QCOMPARE(rowOf(db(), 100), before);
    }

    void caseLotChangeShowsTheMovedFigures()
    {
        // Product 100 holds 12 a case; an open invoice has 2 cases of it.
        QVERIFY(exec(db(), "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores')"));
        // The keys of the recipient and of the transaction are fetched by SELECT, so the test need
        // not know what numbers the database gave them.
        QVERIFY(exec(db(), "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TRXSTATUS) "
                           "SELECT 1, 1, Code, 0 FROM RECIPIENTS"));
        // CaseQty 1 marks the quantity as cases, so Quantity 2 stands for 2 x 12 = 24 pieces of
        // product 100.
        QVERIFY(exec(db(), "INSERT INTO TRXITEMS (TrxID, Code, CaseQty, Quantity) SELECT TrxID, 100, 1, 2 FROM TRANSACTIONS"));
        // Set by hand to agree with the invoice line, since plain SQL does not go through the code
        // that keeps Reserved up to date.
        QVERIFY(exec(db(), "UPDATE PRODUCTS SET Reserved = 24 WHERE Code = 100"));
        ModalResponder responder;
        bool checked = false;
        show("100", [&](frmProducts *s) {
            edit(s, "CaseLot")->setText("10");
            ::button(s, "cmdApply")->click();
            QVERIFY(!s->isDirty());
            // The 2 open cases now hold 10 each, so 2 x 10 = 20 pieces are reserved. The sheet has
            // to show the moved figure at once, although the user did not touch that field.
            QCOMPARE(edit(s, "Reserved")->text(), QStringLiteral("20"));
            // A later save writes what is shown, not the figure before.
            edit(s, "Description")->setText("Lotion, new lot");
            ::button(s, "cmdApply")->click();
            QVERIFY(!s->isDirty());
            checked = true;
            ::button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
        QCOMPARE(responder.count(), 0);
        // If the sheet had kept 24 as its own figure, the second save would have brought it back
        // or been refused as a conflict.
        QCOMPARE(scalar(db(), "SELECT Reserved FROM PRODUCTS WHERE Code = 100").toInt(), 20);
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(), "Lotion, new lot");
    }

    // Loads a text of 1048576 backslashes with "{end}" behind them, 1048581 characters. The ending
    // shows whether the tail arrived, and the backslashes would come out doubled or halved if
    // escaping went wrong on the way.
    void longTextLoadsWhole()
    {
        // Read through the reader that costs two driver calls per value.
        const QString text = QString(1 << 20, QLatin1Char('\\')) + QStringLiteral("{end}");
        if (TestEnv::isServer())
            QSKIP("the server refuses a text longer than its column at the insert");
        // The text is bound as a parameter and not written into the statement, so the insert
        // itself needs no escaping.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (500, 'AA', ?)", {text}));
        ProductRecord record(db());
        QVERIFY(record.load("500"));
        // QVERIFY with == is used for the long text, as QCOMPARE would try to print it on failure.
        QVERIFY(record.texts().value("Description") == text);
        // Saving another field leaves the long one as it is.
        FieldTexts typed = record.texts();
        typed["SRP"] = "2.50";
        // The category is passed by the name in the list, not by its id "AA".
        QVERIFY(record.save(typed, "Personal Care").saved());
        RowReader stored(db());
        // Works without the 50-character limit of the sheet's field, since record and reader are
        // used here without a window.
        QVERIFY(stored.exec("SELECT Description FROM PRODUCTS WHERE Code = 500") && stored.next());
        QVERIFY(stored.cell(0) == text);
        QCOMPARE(moneyIn(db(), "SRP", 500), Money::parse("2.5"));
    }

    void notANumberInNewProduct()
    {
        ModalResponder responder;
        showNew("AA", [&](frmProducts *s) {
            edit(s, "Code")->setText("77");
            edit(s, "Description")->setText("Soap");
            edit(s, "DP")->setText("cheap");
            button(s, "cmdOK")->click();
            QVERIFY(s->isVisible());
            QCOMPARE(tabs(s)->currentIndex(), 3);
            // The same sheet is used again after the refusal. What was typed in the other fields
            // is still there, so correcting the price is enough for the second OK.
            edit(s, "DP")->setText("3.5");
            button(s, "cmdOK")->click();
            QVERIFY(!s->isVisible());
        });
        // Exactly one message: the second click raised none.
        QCOMPARE(responder.texts(),
                 QStringList{"\"Distributor Price\" on the Single tab needs a number. Please check."});
        QCOMPARE(moneyIn(db(), "DP", 77), Money::parse("3.5"));
    }

    void duplicateCodeOfExistingProduct()
    {
        // Kept to show that the product already owning the code is not overwritten.
        const QStringList polish = rowOf(db(), 200);
        ModalResponder responder;
        const bool cancelled = show("100", [&](frmProducts *s) {
            // Another tab is chosen first, so that the return to General and to the code field is
            // seen to be done by the sheet.
            s->findChild<QTabBar *>("tbsProperties")->setCurrentIndex(4);
            edit(s, "Code")->setText("200");
            button(s, "cmdOK")->click();
            QCOMPARE(responder.texts(), QStringList{"A product exists with this code. Please try again"});
            QVERIFY(s->isVisible());
            QCOMPARE(tabs(s)->currentIndex(), 0);
            QCOMPARE(focusName(s), QStringLiteral("txtCode"));
            QCOMPARE(edit(s, "Code")->text(), QStringLiteral("200"));
            // Apply has to refuse the same code as OK does, which makes two messages, and product
            // 100 is still stored under its own code.
            button(s, "cmdApply")->click();
            QCOMPARE(responder.count(), 2);
            QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(),
                     QStringLiteral("Lotion"));
            QCOMPARE(m_stored, false);
            // Put right, it goes through.
            edit(s, "Code")->setText("150");
            button(s, "cmdOK")->click();
            QVERIFY(!s->isVisible());
        });
        QCOMPARE(cancelled, false);
        QCOMPARE(rowOf(db(), 200), polish);
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 150").toString(), QStringLiteral("Lotion"));
        // A changed code renames the row and does not copy it: 150 now holds the lotion and 100 is
        // gone.
        QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM PRODUCTS WHERE Code = 100").toInt(), 0);
    }

    void duplicateCodeOfNewProduct()
    {
        ModalResponder responder;
        showNew("AA", [&](frmProducts *s) {
            edit(s, "Code")->setText("100");
            edit(s, "Description")->setText("Second Lotion");
            button(s, "cmdOK")->click();
            QCOMPARE(responder.texts(), QStringList{"A product exists with this code. Please try again"});
            QVERIFY(s->isVisible());
            // Still the three products from init(), so the refused insert left no row behind.
            QCOMPARE(productCount(), 3);
            QCOMPARE(edit(s, "Description")->text(), QStringLiteral("Second Lotion"));
            // A free code is all it takes; the description typed earlier is stored with it.
            edit(s, "Code")->setText("101");
            button(s, "cmdOK")->click();
            QVERIFY(!s->isVisible());
        });
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(), QStringLiteral("Lotion"));
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 101").toString(),
                 QStringLiteral("Second Lotion"));
    }

    void concurrentChangeIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("deleted");
        // The other user changes OnHand, a column this sheet does not touch. The save is refused
        // all the same, so the check covers the row and not just the edited fields.
        QTest::newRow("changed") << "UPDATE PRODUCTS SET OnHand = 7 WHERE Code = 100" << false;
        QTest::newRow("deleted") << "DELETE FROM PRODUCTS WHERE Code = 100" << true;
    }
    void concurrentChangeIsRefused()
    {
        QFETCH(QString, statement);
        QFETCH(bool, deleted);
        QSqlError error;
        // A second connection plays the other user. Writing through db() would not show that
        // changes from outside are noticed.
        QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &error);
        QVERIFY2(other.isOpen(), qPrintable(error.text()));
        // Used just for its message texts; no product is loaded into it.
        const ProductRecord rules(db());
        const QString expected = deleted ? rules.deletedMessage() : rules.changedMessage();
        ModalResponder responder;
        const bool cancelled = show("100", [&](frmProducts *s) {
            edit(s, "Description")->setText("Body Lotion");
            edit(s, "SRP")->setText("260");
            // This has to happen after the sheet has loaded the product and before OK. Done
            // earlier, the sheet would simply load the changed row and find no conflict.
            QVERIFY(exec(other, statement));
            button(s, "cmdOK")->click();
            QCOMPARE(responder.texts(), QStringList{expected});
            QVERIFY(s->isVisible());
            QCOMPARE(edit(s, "Description")->text(), QStringLiteral("Body Lotion"));
            QCOMPARE(edit(s, "SRP")->text(), QStringLiteral("260"));
            QVERIFY(button(s, "cmdApply")->isEnabled());
            // A second try is refused too. The sheet does not quietly take the newer row as its
            // starting point, which would let the next click overwrite the other user's work.
            button(s, "cmdApply")->click();
            QCOMPARE(responder.count(), 2);
            QVERIFY(s->isVisible());
            button(s, "cmdCancel")->click();
        });
        QCOMPARE(cancelled, true);
        if (deleted) {
            QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM PRODUCTS WHERE Code = 100").toInt(), 0);
        } else {
            QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(),
                     QStringLiteral("Lotion"));
            // The other user's 7 is still there and the price typed here was not stored, so
            // neither change was mixed with the other.
            QCOMPARE(scalar(db(), "SELECT OnHand FROM PRODUCTS WHERE Code = 100").toInt(), 7);
            QCOMPARE(moneyIn(db(), "SRP", 100), Money::parse("250.5"));
        }
        QCOMPARE(m_stored, false);
    }

    void specialCharactersRoundTrip()
    {
        // Quotes, a backslash, the LIKE wildcards % and _, and letters outside Latin-1. In the
        // source "\\n" is a backslash followed by n, so the text has no line break.
        const QString text = QStringLiteral("O'Brien \"Best\" C:\\x\\n 100% _ Ünïcødé 日本語 Ωμέγα");
        // The description field holds 50 characters and setText() cuts off the rest, which would
        // look like a storage fault. The text has 46, so the extra quote added below fits as well.
        QVERIFY(text.size() <= 50);
        show("100", [&](frmProducts *s) {
            edit(s, "Description")->setText(text);
            button(s, "cmdOK")->click();
        });
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 100").toString(), text);
        showNew("BB", [&](frmProducts *s) {
            edit(s, "Code")->setText("9");
            // The quote at the very end checks the insert of a new row, where the text above went
            // through an update.
            edit(s, "Description")->setText(text + "'");
            button(s, "cmdOK")->click();
        });
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 9").toString(), text + "'");
        QString shown, header;
        show("100", [&](frmProducts *s) {
            shown = edit(s, "Description")->text();
            header = edit(s, "Header")->text();
            button(s, "cmdOK")->click();
        });
        // The texts are read in a new sheet, so this also covers the way back from the table into
        // the field and the header.
        QCOMPARE(shown, text);
        QCOMPARE(header, text);
    }

    void ctrlTabSwitchesAndWraps()
    {
        bool checked = false;
        show("100", [&](frmProducts *s) {
            edit(s, "Code")->setFocus();
            auto press = [s](Qt::KeyboardModifiers modifiers) {
                // The key goes to the widget that has the focus within the sheet, as a real key
                // press would, and to the sheet itself if there is none. The sheet must catch it
                // before the field does.
                QWidget *target = s->focusWidget() ? s->focusWidget() : s;
                QTest::keyClick(target, Qt::Key_Tab, modifiers);
            };
            // One step back from General, index 0, goes round to Statistics, index 5; the next
            // step forward comes back to 0.
            press(Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(tabs(s)->currentIndex(), 5);
            QCOMPARE(enabledPanels(s), QStringList{"Statistics"});
            press(Qt::ControlModifier);
            QCOMPARE(tabs(s)->currentIndex(), 0);
            QCOMPARE(enabledPanels(s), QStringList{"General"});
            for (int i = 1; i <= 5; ++i) {
                press(Qt::ControlModifier);
                QCOMPARE(tabs(s)->currentIndex(), i);
            }
            // The loop ended on tab 5, so this step wraps to 0, and Alt does not get in the way.
            press(Qt::ControlModifier | Qt::AltModifier);
            QCOMPARE(tabs(s)->currentIndex(), 0);
            // The keys went to the sheet, not into a field.
            QCOMPARE(edit(s, "Code")->text(), QStringLiteral("100"));
            QVERIFY(!s->isDirty());
            checked = true;
            button(s, "cmdOK")->click();
        });
        QVERIFY(checked);
    }

    void ctrlTabFocusesFirstField_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("start"); // where the focus is before the keys
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("afterTab"); // one plain Tab later
        // Information has no fields, so the focus goes to the tab strip. The next plain Tab
        // reaches OK, as there is nothing in the panel to stop at.
        QTest::newRow("General to Information, no field") << 0 << "txtDescription" << false << 1 << "tbsProperties"
                                                          << "cmdOK";
        QTest::newRow("Information to Cases") << 1 << "tbsProperties" << false << 2 << "txtCaseLot" << "txtCSRP";
        QTest::newRow("Cases to Single") << 2 << "txtCMP" << false << 3 << "txtSRP" << "txtBV";
        QTest::newRow("Single to Inventory") << 3 << "txtDP" << false << 4 << "txtOnHand" << "txtReOrderLvl";
        QTest::newRow("Inventory to Statistics") << 4 << "txtReserved" << false << 5 << "txtHTD" << "txtYTD";
        QTest::newRow("Statistics wraps to General") << 5 << "txtStatus" << false << 0 << "txtCode"
                                                     << "cmbCategory";
        // The focus starts on a button outside the panels. Switching still takes it into the new
        // panel and does not leave it on the button.
        QTest::newRow("from a button") << 2 << "cmdOK" << false << 3 << "txtSRP" << "txtBV";
        QTest::newRow("back: General wraps to Statistics") << 0 << "txtCode" << true << 5 << "txtHTD" << "txtYTD";
        // Stepping back also lands on the first field of the panel, not on its last one.
        QTest::newRow("back: Single to Cases") << 3 << "txtMP" << true << 2 << "txtCaseLot" << "txtCSRP";
        QTest::newRow("back: Cases to Information") << 2 << "txtCaseLot" << true << 1 << "tbsProperties" << "cmdOK";
        QTest::newRow("back: Information to General") << 1 << "tbsProperties" << true << 0 << "txtCode"
                                                      << "cmbCategory";
    }
    void ctrlTabFocusesFirstField()
    {
        QFETCH(int, from);
        QFETCH(QString, start);
        QFETCH(bool, back);
        QFETCH(int, to);
        QFETCH(QString, focus);
        QFETCH(QString, afterTab);
        bool checked = false;
        show("100", [&](frmProducts *s) {
            // focusedName() looks at the focus of the whole application, which needs an active
            // window.
            QVERIFY(activate(s));
            tabs(s)->setCurrentIndex(from);
            s->findChild<QWidget *>(start)->setFocus();
            // Makes sure of the starting point: setFocus() has no effect on a widget in a hidden
            // or disabled panel, so a wrong row would be caught here.
            QCOMPARE(focusedName(), start);
            if (back)
                pressKey(s, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            else
                pressKey(s, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(tabs(s)->currentIndex(), to);
            QCOMPARE(focusedName(), focus);
            // Panels are named "fra" plus the tab's caption, for example "fraCases", so a changed
            // caption breaks this lookup.
            QWidget *panel = s->findChild<QWidget *>("fra" + tabs(s)->tabText(to));
            if (focus != QLatin1String("tbsProperties"))
                QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
            // One plain Tab shows that the focus is properly in the tab chain: from txtCaseLot it
            // has to go on to txtCSRP.
            pressKey(s, Qt::Key_Tab);
            QCOMPARE(focusedName(), afterTab);
            QVERIFY(!s->isDirty());
            checked = true;
            button(s, "cmdOK")->click();
        });
        QVERIFY(checked);
    }

    void opensWithFocusOnFirstField_data()
    {
        QTest::addColumn<QString>("code");     // empty: a new product
        QTest::addColumn<QString>("category"); // for a new product
        QTest::newRow("existing") << "100" << "";
        QTest::newRow("existing without case figures") << "300" << "";
        QTest::newRow("new with category") << "" << "AA";
        QTest::newRow("new without category") << "" << "";
    }
    void opensWithFocusOnFirstField()
    {
        QFETCH(QString, code);
        QFETCH(QString, category);
        bool checked = false;
        // One lambda for both kinds of opening, so new and existing products are held to the same
        // rules.
        auto check = [&](frmProducts *s) {
            QCOMPARE(focusName(s), QStringLiteral("txtCode")); // before the window is active too
            QVERIFY(activate(s));
            QCOMPARE(focusedName(), QStringLiteral("txtCode"));
            QCOMPARE(tabs(s)->currentIndex(), 0);
            // As when tabbing into it: the code stands selected and typing replaces it.
            QCOMPARE(edit(s, "Code")->selectedText(), edit(s, "Code")->text());
            // The code was selected, so "7" replaces "100" and does not give "1007". For a new
            // product the field was empty, with the same result.
            pressKey(s, Qt::Key_7);
            QCOMPARE(edit(s, "Code")->text(), QStringLiteral("7"));
            checked = true;
            button(s, "cmdCancel")->click();
        };
        if (code.isEmpty())
            showNew(category, check);
        else
            show(code, check);
        QVERIFY(checked);
        QCOMPARE(m_stored, false);
    }

    void reusedSheetFocusesFirstFieldAgain()
    {
        // With a reused sheet the focus of the last showing could remain. The second product must
        // start on the code field again.
        frmProducts sheet(m_session, nullptr);
        QStringList focused;
        for (const QString code : {"100", "200"}) {
            whenShown<frmProducts>([&](frmProducts *s) {
                QVERIFY(activate(s));
                focused << focusedName();
                // Leave the focus elsewhere for the next product.
                pressKey(s, Qt::Key_Tab, Qt::ControlModifier);
                // Two steps lead from General by way of Information to Cases, whose first field is
                // txtCaseLot.
                pressKey(s, Qt::Key_Tab, Qt::ControlModifier);
                QCOMPARE(focusedName(), QStringLiteral("txtCaseLot"));
                button(s, "cmdOK")->click();
            });
            // OK on an unchanged product reports false, which shows that leaving the sheet on
            // another tab did not count as cancelling.
            QCOMPARE(sheet.ShowProduct(code), false);
        }
        QCOMPARE(focused, QStringList({"txtCode", "txtCode"}));
    }

    void tabWalksFieldsInVisualOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("General") << 0 << QStringList{"txtCode", "cmbCategory", "txtDescription"};
        // With no fields the cycle shrinks to OK, Cancel and the tab strip.
        QTest::newRow("Information") << 1 << QStringList{};
        QTest::newRow("Cases") << 2 << QStringList{"txtCaseLot", "txtCSRP", "txtCBV", "txtCPV", "txtCDP", "txtCMP"};
        QTest::newRow("Single") << 3 << QStringList{"txtSRP", "txtBV", "txtPV", "txtDP", "txtMP"};
        QTest::newRow("Inventory") << 4 << QStringList{"txtOnHand", "txtReOrderLvl", "txtReOrderQty", "txtMaximum",
                                                        "txtOnOrder", "txtReserved"};
        QTest::newRow("Statistics") << 5 << QStringList{"txtHTD", "txtYTD", "txtMTD", "txtStatus"};
    }
    void tabWalksFieldsInVisualOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, fields);
        bool checked = false;
        show("100", [&](frmProducts *s) {
            QVERIFY(activate(s));
            tabs(s)->setCurrentIndex(tab);
            tabs(s)->setFocus();
            // From the tab strip through the panel's fields and the buttons back
            // to the strip; Apply is disabled while nothing changed.
            const QStringList cycle = fields + QStringList{"cmdOK", "cmdCancel", "tbsProperties"};
            QStringList forward;
            for (int i = 0; i < cycle.size(); ++i) {
                pressKey(s, Qt::Key_Tab);
                forward << focusedName();
            }
            QCOMPARE(forward, cycle);
            // The tab order could match the list while the fields are laid out differently, so
            // their positions on the sheet are checked too.
            QVERIFY(inVisualOrder(s, fields));
            QStringList backward;
            for (int i = 0; i < cycle.size(); ++i) {
                pressKey(s, Qt::Key_Backtab, Qt::ShiftModifier);
                // Each name is put in front, so the backward walk ends up in forward order and can
                // be compared with the cycle.
                backward.prepend(focusedName());
            }
            // Starting from the strip, the first step back is Cancel and the last one the strip
            // itself. Put in front, the strip now leads the list, followed by the cycle without
            // its last entry.
            QCOMPARE(backward, QStringList{"tbsProperties"} + cycle.first(cycle.size() - 1));
            // Plain Tab and Shift+Tab move the focus alone; switching tabs needs Ctrl.
            QCOMPARE(tabs(s)->currentIndex(), tab);
            QVERIFY(!s->isDirty());
            checked = true;
            button(s, "cmdOK")->click();
        });
        QVERIFY(checked);
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
MERCANTA_TEST_MAIN(tst_ProductSheet)
#include "tst_productsheet.moc"
