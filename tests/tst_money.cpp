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
        QTest::newRow("half rounds to even (down)") << "0.00005" << true << 0LL;
        QTest::newRow("half rounds to even (up)") << "0.00015" << true << 2LL;
        QTest::newRow("above half") << "0.000051" << true << 1LL;
        QTest::newRow("negative half") << "-2.00005" << true << -20000LL;
        QTest::newRow("negative odd half") << "-2.00015" << true << -20002LL;
        QTest::newRow("leading point") << ".5" << true << 5000LL;
        QTest::newRow("exponent") << "1e3" << true << 10000000LL;
        QTest::newRow("blanks around") << "  7.25 " << true << 72500LL;
        QTest::newRow("empty") << "" << false << 0LL;
        QTest::newRow("letters") << "12a" << false << 0LL;
        QTest::newRow("two points") << "1.2.3" << false << 0LL;
        QTest::newRow("sign only") << "-" << false << 0LL;
        QTest::newRow("too large") << "99999999999999999999" << false << 0LL;
        // Exponent forms, as the shortest text of a double or a driver gives them.
        QTest::newRow("tiny exponent") << "1e-05" << true << 0LL;
        QTest::newRow("tiny above half") << "6e-05" << true << 1LL;
        QTest::newRow("exponent half to even") << "5e-05" << true << 0LL;
        QTest::newRow("exponent odd half") << "1.5E-4" << true << 2LL;
        QTest::newRow("smallest normal") << "2.2250738585072014e-308" << true << 0LL;
        QTest::newRow("negative tiny") << "-1e-308" << true << 0LL;
        QTest::newRow("mantissa with point") << "1.23456e2" << true << 1234560LL;
        QTest::newRow("positive exponent sign") << "2.5e+3" << true << 25000000LL;
        QTest::newRow("exponent beyond range") << "1e400" << false << 0LL;
        QTest::newRow("huge negative exponent") << "3e-99999999999999999999" << true << 0LL;
        QTest::newRow("huge positive exponent") << "3e99999999999999999999" << false << 0LL;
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
        QTest::newRow("0.1+0.2") << (0.1 + 0.2) << 3000LL;
        QTest::newRow("negative") << -19.99 << -199900LL;
    }
    void fromDoubleUsesDecimalValue()
    {
        QFETCH(double, value);
        QFETCH(qlonglong, units);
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
        QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min() << true << 0LL;
        QTest::newRow("negative tiny") << -1e-300 << true << 0LL;
        QTest::newRow("negative zero") << -0.0 << true << 0LL;
        QTest::newRow("large exponent form") << 1.5e13 << true << 150000000000000000LL;
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << false << 0LL;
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
        const auto v = Money::fromVariant(QVariant(value));
        QCOMPARE(v.has_value(), valid);
    }

    void fromVariant()
    {
        QCOMPARE(Money::fromVariant(QVariant(12.5))->units(), 125000);
        QCOMPARE(Money::fromVariant(QVariant(3))->units(), 30000);
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("4.25")))->units(), 42500);
        QVERIFY(!Money::fromVariant(QVariant()).has_value());
        QVERIFY(!Money::fromVariant(QVariant(QMetaType(QMetaType::Double))).has_value());
    }

    void format_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouping") << "1234567.891" << "en_US" << "1,234,567.89";
        QTest::newRow("two decimals") << "5" << "en_US" << "5.00";
        QTest::newRow("cent half to even") << "0.125" << "en_US" << "0.12";
        QTest::newRow("cent half to even up") << "0.135" << "en_US" << "0.14";
        QTest::newRow("negative") << "-1000.5" << "en_US" << "-1,000.50";
        QTest::newRow("german symbols") << "1234.5" << "de_DE" << "1.234,50";
    }
    void format()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QCOMPARE(Money::parse(text)->format(QLocale(locale)), shown);
    }

    void arithmetic()
    {
        const Money a = *Money::parse("10.10");
        const Money b = *Money::parse("0.05");
        QCOMPARE((a + b).toSqlText(), QStringLiteral("10.1500"));
        QCOMPARE((a - b * 3).toSqlText(), QStringLiteral("9.9500"));
        QCOMPARE((-a).toSqlText(), QStringLiteral("-10.1000"));
        QVERIFY(b < a);
        QCOMPARE(Money::parse("1.00005")->rounded(4).units(), 10000); // already at 4 places
        QCOMPARE(Money::parse("2.5")->rounded(0).units(), 20000);
        QCOMPARE(Money::parse("3.5")->rounded(0).units(), 40000);
        QCOMPARE(Money::fromUnits(5).scaled(0.5).units(), 2); // 2.5 units -> 2
        QCOMPARE(Money::fromUnits(7).scaled(0.5).units(), 4); // 3.5 units -> 4
    }
};

QTEST_APPLESS_MAIN(tst_Money)
#include "tst_money.moc"
