/*
 * Checks Money, an amount held as a whole number of ten-thousandths, so 12 is 120000 units. Text,
 * doubles and variants are turned into units by parse, fromDouble and fromVariant, which give an
 * empty optional for input they refuse. Two rounding rules meet here: reading an amount and
 * rounded() take halves to the even neighbour, while format takes halves away from zero for
 * display. Results are compared as units or as text, so no comparison depends on floating point.
 */
#include "data/money.h"

#include <QLocale>
#include <QTest>
#include <limits>

using mercanta::Money;

class tst_Money : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qlonglong>("units");
        QTest::newRow("whole") << "12" << true << 120000LL;
        QTest::newRow("four decimals") << "1234.5678" << true << 12345678LL;
        // 0.00005 is half a unit and goes to the even 0; in the next row 0.00015 is one and a half
        // units and goes to the even 2.
        QTest::newRow("half rounds to even (down)") << "0.00005" << true << 0LL;
        QTest::newRow("half rounds to even (up)") << "0.00015" << true << 2LL;
        // 0.51 of a unit is past the half, so it rounds up. Digits after the fifth decimal must
        // therefore not be dropped before rounding.
        QTest::newRow("above half") << "0.000051" << true << 1LL;
        // -20000.5 units go to the even -20000, and the next row's -20001.5 to -20002: the sign
        // does not change the rule.
        QTest::newRow("negative half") << "-2.00005" << true << -20000LL;
        QTest::newRow("negative odd half") << "-2.00015" << true << -20002LL;
        QTest::newRow("leading point") << ".5" << true << 5000LL;
        QTest::newRow("exponent") << "1e3" << true << 10000000LL;
        QTest::newRow("blanks around") << "  7.25 " << true << 72500LL;
        QTest::newRow("empty") << "" << false << 0LL;
        QTest::newRow("letters") << "12a" << false << 0LL;
        QTest::newRow("two points") << "1.2.3" << false << 0LL;
        QTest::newRow("sign only") << "-" << false << 0LL;
        // About 10^24 units, far beyond a 64-bit integer, so the text is refused rather than
        // wrapped round.
        QTest::newRow("too large") << "99999999999999999999" << false << 0LL;
        // Exponent forms, as the shortest text of a double or a driver gives them.
        QTest::newRow("tiny exponent") << "1e-05" << true << 0LL;
        // 6e-05 is 0.6 of a unit and becomes 1, while 1e-05 above it is 0.1 of a unit and becomes
        // a valid 0.
        QTest::newRow("tiny above half") << "6e-05" << true << 1LL;
        QTest::newRow("exponent half to even") << "5e-05" << true << 0LL;
        QTest::newRow("exponent odd half") << "1.5E-4" << true << 2LL;
        // Too small to count is not an error: the result is a valid zero, unlike a number that is
        // too large.
        QTest::newRow("smallest normal") << "2.2250738585072014e-308" << true << 0LL;
        QTest::newRow("negative tiny") << "-1e-308" << true << 0LL;
        QTest::newRow("mantissa with point") << "1.23456e2" << true << 1234560LL;
        QTest::newRow("positive exponent sign") << "2.5e+3" << true << 25000000LL;
        QTest::newRow("exponent beyond range") << "1e400" << false << 0LL;
        // The exponent itself does not fit an integer type. Its sign still decides: a huge
        // negative one gives zero, a huge positive one is refused.
        QTest::newRow("huge negative exponent") << "3e-99999999999999999999" << true << 0LL;
        QTest::newRow("huge positive exponent") << "3e99999999999999999999" << false << 0LL;
        // With a zero mantissa the exponent does not matter, so this is zero and not an overflow.
        QTest::newRow("zero with huge exponent") << "0e99999999999999999999" << true << 0LL;
        QTest::newRow("largest that fits") << "9.2233720368547e13" << true << 922337203685470000LL;
        QTest::newRow("just beyond") << "9.2233720368548e13" << false << 0LL;
        QTest::newRow("exponent without digits") << "1e" << false << 0LL;
        QTest::newRow("exponent without mantissa") << "e5" << false << 0LL;
        QTest::newRow("two exponents") << "1e2e3" << false << 0LL;
        QTest::newRow("not a number") << "nan" << false << 0LL;
        QTest::newRow("infinity") << "inf" << false << 0LL;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qlonglong, units);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), valid);
        // The units may be read only when there is a value; an empty optional must not be
        // dereferenced.
        if (valid)
            QCOMPARE(qlonglong(m->units()), units);
    }

    void fromDoubleUsesDecimalValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qlonglong>("units");
        // Binary doubles just below the decimal half still round as the decimal.
        QTest::newRow("2.00005") << 2.00005 << 20000LL;
        QTest::newRow("2.00015") << 2.00015 << 20002LL;
        // The sum is slightly more than 0.3 in binary, but the difference is far below one unit,
        // so it gives exactly 3000.
        QTest::newRow("0.1+0.2") << (0.1 + 0.2) << 3000LL;
        QTest::newRow("negative") << -19.99 << -199900LL;
    }
    void fromDoubleUsesDecimalValue()
    {
        QFETCH(double, value);
        QFETCH(qlonglong, units);
        // Dereferenced without a check, so rows added to this table must hold values that convert.
        // Refused values belong in the next table.
        QCOMPARE(qlonglong(Money::fromDouble(value)->units()), units);
    }

    // Every double converts or is refused; none may recurse or overflow.
    void fromDoubleTakesEveryDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qlonglong>("units");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("1e-05") << 1e-05 << true << 0LL;
        QTest::newRow("6e-05") << 6e-05 << true << 1LL;
        QTest::newRow("1e-308") << 1e-308 << true << 0LL;
        // The smallest positive double of all, which still converts to zero units.
        QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min() << true << 0LL;
        QTest::newRow("negative tiny") << -1e-300 << true << 0LL;
        QTest::newRow("negative zero") << -0.0 << true << 0LL;
        // 1.5e13 times 10000 is 1.5e17 units, which a 64-bit integer holds.
        QTest::newRow("large exponent form") << 1.5e13 << true << 150000000000000000LL;
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << false << 0LL;
        // 1e15 would need 1e19 units, and a signed 64-bit integer ends near 9.22e18.
        QTest::newRow("just too large") << 1e15 << false << 0LL;
        QTest::newRow("infinity") << inf << false << 0LL;
        QTest::newRow("negative infinity") << -inf << false << 0LL;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0LL;
    }
    void fromDoubleTakesEveryDouble()
    {
        QFETCH(double, value);
        QFETCH(bool, valid);
        QFETCH(qlonglong, units);
        const auto m = Money::fromDouble(value);
        QCOMPARE(m.has_value(), valid);
        if (valid)
            QCOMPARE(qlonglong(m->units()), units);
        // The same double inside a variant must be accepted or refused just as fromDouble does.
        const auto v = Money::fromVariant(QVariant(value));
        QCOMPARE(v.has_value(), valid);
    }

    void fromVariant()
    {
        QCOMPARE(Money::fromVariant(QVariant(12.5))->units(), 125000);
        // An integer variant counts whole amounts, not units: 3 becomes 30000.
        QCOMPARE(Money::fromVariant(QVariant(3))->units(), 30000);
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("4.25")))->units(), 42500);
        QVERIFY(!Money::fromVariant(QVariant()).has_value());
        // A null variant that still has the type double, as SQL drivers give for NULL. Converted
        // blindly it would read as 0.0, so it must be refused, not taken for a zero amount.
        QVERIFY(!Money::fromVariant(QVariant(QMetaType(QMetaType::Double))).has_value());
    }

    // Shown amounts round half away from zero, as the printed pattern does;
    // the amount itself keeps its four decimals.
    void format_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouping") << "1234567.891" << "en_US" << 2 << "1,234,567.89";
        QTest::newRow("two decimals") << "5" << "en_US" << 2 << "5.00";
        QTest::newRow("negative") << "-1000.5" << "en_US" << 2 << "-1,000.50";
        QTest::newRow("german symbols") << "1234.5" << "de_DE" << 2 << "1.234,50";
        // Exactly half a cent above 196.24. Rounding to even would show 196.24; away from zero
        // gives 196.25.
        QTest::newRow("half, even cent below") << "196.245" << "en_US" << 2 << "196.25";
        QTest::newRow("half, odd cent below") << "20.545" << "en_US" << 2 << "20.55";
        QTest::newRow("half of a cent") << "0.005" << "en_US" << 2 << "0.01";
        QTest::newRow("negative half of a cent") << "-0.005" << "en_US" << 2 << "-0.01";
        QTest::newRow("one and a half cents") << "0.015" << "en_US" << 2 << "0.02";
        // As a binary double 2.675 lies just below the half and would show as 2.67. Working from
        // the stored units, 26750, gives 2.68.
        QTest::newRow("2.675") << "2.675" << "en_US" << 2 << "2.68";
        QTest::newRow("0.125") << "0.125" << "en_US" << 2 << "0.13";
        QTest::newRow("just below half") << "0.0049" << "en_US" << 2 << "0.00";
        // The amount rounds to zero, and the minus sign has to go with it; "-0.00" would be wrong.
        QTest::newRow("negative below half shows no sign") << "-0.0049" << "en_US" << 2 << "0.00";
        QTest::newRow("negative half, odd cent") << "-20.545" << "en_US" << 2 << "-20.55";
        QTest::newRow("largest stored") << "99999999999.99" << "en_US" << 2 << "99,999,999,999.99";
        QTest::newRow("large half") << "123456789012.345" << "en_US" << 2 << "123,456,789,012.35";
        // The carry runs through all the nines, so the grouping has to be worked out after
        // rounding.
        QTest::newRow("half to the next thousand") << "999999.995" << "en_US" << 2 << "1,000,000.00";
        QTest::newRow("whole, half up") << "2.5" << "en_US" << 0 << "3";
        QTest::newRow("whole, negative half") << "-2.5" << "en_US" << 0 << "-3";
        QTest::newRow("four decimals as they are") << "0.0001" << "en_US" << 4 << "0.0001";
        // 1.0005 is 10005 units, half way between 1.000 and 1.001, and the half goes up although
        // 1.000 is the even choice.
        QTest::newRow("three decimals, half") << "1.0005" << "en_US" << 3 << "1.001";
        QTest::newRow("german half") << "1234.565" << "de_DE" << 2 << "1.234,57";
    }
    void format()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        const auto m = Money::parse(text);
        QVERIFY(m);
        QCOMPARE(m->format(QLocale(locale), decimals), shown);
        // Calling format without a count must give the same as asking for two decimals.
        if (decimals == 2)
            QCOMPARE(m->format(QLocale(locale)), shown);
    }

    // The ends of the range show without overflowing.
    void formatExtremes()
    {
        // The smallest 64-bit value has no positive counterpart, so a format that simply negates
        // the units would overflow on it.
        const QLocale us(QStringLiteral("en_US"));
        QCOMPARE(Money::fromUnits(std::numeric_limits<std::int64_t>::max()).format(us),
                 QStringLiteral("922,337,203,685,477.58"));
        QCOMPARE(Money::fromUnits(std::numeric_limits<std::int64_t>::min()).format(us),
                 QStringLiteral("-922,337,203,685,477.58"));
        // The dropped part is .5807, which is above the half, so the last digit goes from 7 to 8.
        QCOMPARE(Money::fromUnits(std::numeric_limits<std::int64_t>::max()).format(us, 0),
                 QStringLiteral("922,337,203,685,478"));
    }

    void arithmetic()
    {
        const Money a = *Money::parse("10.10");
        const Money b = *Money::parse("0.05");
        QCOMPARE((a + b).toSqlText(), QStringLiteral("10.1500"));
        // 0.05 times 3 is 0.15, and 10.10 less 0.15 is 9.95. The SQL text writes all four
        // decimals, also when they are zeros.
        QCOMPARE((a - b * 3).toSqlText(), QStringLiteral("9.9500"));
        QCOMPARE((-a).toSqlText(), QStringLiteral("-10.1000"));
        QVERIFY(b < a);
        QCOMPARE(Money::parse("1.00005")->rounded(4).units(), 10000); // already at 4 places
        // Halves go to the even neighbour here: 2.5 becomes 2 and 3.5 becomes 4. format would show
        // 3 for the first, so the two must not be swapped.
        QCOMPARE(Money::parse("2.5")->rounded(0).units(), 20000);
        QCOMPARE(Money::parse("3.5")->rounded(0).units(), 40000);
    }
};

// No application object is created, so these tests cannot rely on an event loop or widgets.
QTEST_APPLESS_MAIN(tst_Money)
#include "tst_money.moc"
