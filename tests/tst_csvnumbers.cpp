// The import's own reading of plain numbers against the property sheet's
// reading it stands in for: where it reads a text at all, it must give the
// very value and problem the sheet gives, in every locale.
#include "csv/csvnumbers.h"
#include "data/money.h"
#include "editors/sheetfields.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

using namespace mercanta;

namespace {

// The locales differ in decimal point, group separator, minus sign and digits, which is where two
// ways of reading a number are likely to part.
const QList<QLocale> &locales()
{
    static const QList<QLocale> list = {
        QLocale::c(),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::English, QLocale::SouthAfrica), // "," point, no-break space groups
        QLocale(QLocale::German, QLocale::Germany),      // "." groups
        QLocale(QLocale::German, QLocale::Switzerland),  // "’" groups
        QLocale(QLocale::French, QLocale::France),       // narrow no-break space groups
        QLocale(QLocale::Spanish, QLocale::Spain),
        QLocale(QLocale::Italian, QLocale::Italy),
        QLocale(QLocale::Swedish, QLocale::Sweden),      // "−" minus
        QLocale(QLocale::Hindi, QLocale::India),
        QLocale(QLocale::Arabic, QLocale::Egypt),        // its own digits and point
        QLocale(QLocale::Persian, QLocale::Iran),
        QLocale(QLocale::Japanese, QLocale::Japan),
    };
    return list;
}

// Mixes everyday prices with edges: the limits of 16-bit whole numbers (32767 and 32768), one more
// than a signed 32-bit number holds (2147483648), a fifth decimal, long runs of leading zeros,
// blanks, signs, an exponent, groups and digits of another script.
const QStringList &texts()
{
    static const QStringList list = {
        "0", "7", "007", "112.50", "112.5", "112.5000", ".5", "5.", "0.0001", "0.00005", "1.23456", "12.3.4",
        ".", "", " 5", "5 ", "-5", "+5", "1,5", "1,234.50", "1.234,50", "1e5", "32767", "32768", "-32768",
        "123456789", "1234567890", "2147483648", "99999999999.99", "99999999999.9999", "100000000000",
        "92233720368547.58", "00000000000000000001.5", "0000000000000000000000000000001", "12a", "١٢٣",
        QString::fromUtf8("12\u00a0345"), QString::fromUtf8("12\u2019345.5")};
    return list;
}

// Serves the failure messages only, to name the kind that went wrong.
const char *kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Money: return "money";
    case FieldKind::Whole: return "whole";
    case FieldKind::Units: return "units";
    case FieldKind::Number: return "number";
    default: return "other";
    }
}

} // namespace

class tst_CsvNumbers : public QObject
{
    Q_OBJECT

private slots:
    void plainReadingIsTheSheetsReading()
    {
        // Counts the texts the plain reader accepted; without it, a reader that declined
        // everything would pass.
        int read = 0;
        for (const QLocale &locale : locales()) {
            const CsvNumberReader reader(locale);
            for (const FieldKind kind : {FieldKind::Money, FieldKind::Whole, FieldKind::Units, FieldKind::Number}) {
                for (const QString &text : texts()) {
                    const auto plain = reader.readPlain(text, kind);
                    // No result means the reader leaves the text to the sheet. That is allowed for
                    // any text here, so it is skipped and not counted as a failure.
                    if (!plain)
                        continue;
                    ++read;
                    const fieldtext::Parsed sheet = fieldtext::parse(text, kind, locale);
                    const QString where = QStringLiteral("%1 \"%2\" in %3")
                                              .arg(QLatin1String(kindName(kind)), text, locale.name());
                    // Texts with a problem are compared too: where the plain reader answers, it
                    // must report the same problem as the sheet and not merely the same number.
                    QVERIFY2(plain->parsed.problem == sheet.problem, qPrintable(where));
                    // The type is checked on its own because QVariant compares numbers across
                    // types: a whole 5 and a double 5.0 are equal to it, yet they are different
                    // results.
                    QVERIFY2(plain->parsed.value.typeId() == sheet.value.typeId(), qPrintable(where));
                    QVERIFY2(plain->parsed.value == sheet.value,
                             qPrintable(where + ": " + plain->parsed.value.toString() + " / "
                                        + sheet.value.toString()));
                    // For money the reader hands over the amount beside the value, and it must
                    // equal what Money makes of the sheet's value. For the other kinds an amount
                    // would be wrong, so there must be none.
                    if (kind == FieldKind::Money) {
                        QVERIFY2(plain->amount.has_value(), qPrintable(where));
                        QVERIFY2(*plain->amount == Money::fromVariant(sheet.value), qPrintable(where));
                    } else {
                        QVERIFY2(!plain->amount, qPrintable(where));
                    }
                }
            }
        }
        // The files programs write are read directly where "." is the point.
        const CsvNumberReader c(QLocale::c());
        // These texts must be read directly; the loop above would accept it if the reader declined
        // them.
        QVERIFY(c.readPlain("112.50", FieldKind::Money));
        QVERIFY(c.readPlain("123", FieldKind::Whole));
        QVERIFY(CsvNumberReader(QLocale(QLocale::English, QLocale::UnitedStates)).readPlain("7.25", FieldKind::Money));
        // The loops try 1,976 combinations: 13 locales, 4 kinds and 38 texts. More than 100 of
        // them must have been read for the comparison to mean something.
        QVERIFY(read > 100);
    }

    // Where "." separates groups, the sheet's rules (and the import's check
    // of misplaced groups) decide every text.
    void groupingPointLeavesEveryTextToTheSheet()
    {
        const CsvNumberReader german(QLocale(QLocale::German, QLocale::Germany));
        for (const QString &text : texts()) {
            // Holds even for a text such as "7", which has no point in it: with this locale the
            // reader declines before the content matters.
            QVERIFY2(!german.readPlain(text, FieldKind::Money), qPrintable(text));
            QVERIFY2(!german.readPlain(text, FieldKind::Whole), qPrintable(text));
        }
    }

    void storedAmountsCompareAsTheirMoney_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("the amount's double") << QVariant(112.5);
        // As doubles, 0.1 + 0.2 is slightly more than 0.3, and 2.675 in the next row is stored
        // slightly below its decimal. Cutting off instead of rounding would go wrong on the
        // latter.
        QTest::newRow("a sum's double") << QVariant(0.1 + 0.2);
        QTest::newRow("below its decimal") << QVariant(2.675);
        QTest::newRow("a tiny double") << QVariant(1e-5);
        QTest::newRow("half of the fourth decimal") << QVariant(0.00005);
        QTest::newRow("largest stored") << QVariant(99999999999.99);
        // The very next double above the largest amount, one smallest step away.
        QTest::newRow("next to largest") << QVariant(std::nextafter(99999999999.99, 1e12));
        QTest::newRow("negative") << QVariant(-7.25);
        QTest::newRow("within half a decimal") << QVariant(112.50004);
        QTest::newRow("on half a decimal") << QVariant(112.50005);
        QTest::newRow("just over half a decimal") << QVariant(112.500051);
        QTest::newRow("a thousandth away") << QVariant(112.501);
        QTest::newRow("just under a thousandth away") << QVariant(112.5009999);
        QTest::newRow("a cent away") << QVariant(112.49);
        QTest::newRow("ten billion") << QVariant(1e10 + 0.0003);
        QTest::newRow("beyond ten billion") << QVariant(5e13 + 0.25);
        QTest::newRow("whole number") << QVariant(qlonglong(112));
        QTest::newRow("text") << QVariant(QStringLiteral("112.5000"));
        // A null that still has the type double; the next row is a QVariant without any type. Both
        // can stand for a missing amount but take different ways through a type check.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("invalid") << QVariant();
        // NaN is unequal to everything, itself included, so a comparison built on differences
        // needs to be tried with it.
        QTest::newRow("not a number") << QVariant(std::nan(""));
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity());
    }
    void storedAmountsCompareAsTheirMoney()
    {
        QFETCH(QVariant, stored);
        // Close neighbours such as 1125000, 1125001 and 1125010 units show up a comparison that is
        // too generous; the large amounts try it where doubles have fewer decimals left.
        const QList<Money> amounts = {Money(), Money::fromUnits(1125000), Money::fromUnits(3000),
                                      Money::fromUnits(26750), Money::fromUnits(26750 - 1), Money::fromUnits(1),
                                      Money::fromUnits(0), Money::largestStored(), Money::fromUnits(-72500),
                                      Money::fromUnits(1120000), Money::fromUnits(1125001), Money::fromUnits(1125010),
                                      Money::fromUnits(1124900), Money::fromUnits(100000000003000),
                                      Money::fromUnits(100000000000000), Money::fromUnits(500000000002500)};
        for (const Money amount : amounts) {
            // The full conversion to Money sets the expected answer, with an unreadable value
            // counting as Money(). sameStoredAmount() must agree for unequal pairs as well as
            // equal ones, over 22 stored values and 16 amounts.
            const bool expected = Money::fromVariant(stored).value_or(Money()) == amount;
            QVERIFY2(sameStoredAmount(stored, amount) == expected,
                     qPrintable(QStringLiteral("%1 against %2").arg(stored.toString(), amount.toSqlText())));
        }
    }
};

QTEST_GUILESS_MAIN(tst_CsvNumbers)
#include "tst_csvnumbers.moc"
