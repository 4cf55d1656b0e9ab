// The document arithmetic on its own: each rounding step by a table of
// hand-checked values, the tie at the fifth decimal above all.
#include "data/documentmath.h"

#include <QTest>

using namespace mercanta;
using namespace mercanta::documentmath;

namespace {

// The parsed value is dereferenced unchecked, so a table may hold only text that Money accepts.
Money m(const QString &text)
{
    return *Money::parse(text);
}

Decimal4 d(const QString &text)
{
    return *Decimal4::parse(text);
}

} // namespace

// Lets QList<Line> be a column of the data table, which keeps its cells as variants; the macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(mercanta::documentmath::Line)

class tst_DocumentMath : public QObject
{
    Q_OBJECT
private slots:
    void percentOf_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("result");
        QTest::newRow("plain") << "120" << "12.5" << "15.0000";
        // Amounts are counted in units of 0.0001. 10 % of 100945 units is 10094.5, and the tie
        // goes to the even neighbour 10094; the next row has 10095.5 and goes up to 10096.
        QTest::newRow("tie, even below") << "10.0945" << "10" << "1.0094";  // 1.00945
        QTest::newRow("tie, odd below") << "10.0955" << "10" << "1.0096";   // 1.00955
        QTest::newRow("half a unit, even") << "0.0005" << "50" << "0.0002"; // 2.5 units
        QTest::newRow("half a unit, odd") << "0.0007" << "50" << "0.0004";  // 3.5 units
        // Negative ties go to the even neighbour too: -2.5 units become -2 and -3.5 become -4,
        // mirroring the positive rows.
        QTest::newRow("negative tie, even") << "-0.0005" << "50" << "-0.0002";
        QTest::newRow("negative tie, odd") << "-0.0007" << "50" << "-0.0004";
        QTest::newRow("a third, down") << "1" << "33.3333" << "0.3333";     // 0.333333
        QTest::newRow("two thirds, up") << "2" << "33.3333" << "0.6667";    // 0.666666
        QTest::newRow("zero percent") << "99.99" << "0" << "0.0000";
        // In units of 0.0001 the two factors are about 10^15 and 10^6, so their product of about
        // 10^21 does not fit a 64-bit integer, although the result does.
        QTest::newRow("all of it") << "99999999999.99" << "100" << "99999999999.9900";
        QTest::newRow("beyond single precision") << "998999990.01" << "10" << "99899999.0010";
        QTest::newRow("above 100") << "10" << "150" << "15.0000";
    }
    void percentOf()
    {
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(QString, result);
        QCOMPARE(documentmath::percentOf(m(amount), d(percent)).toSqlText(), result);
    }

    void dividedBy_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<QString>("result");
        QTest::newRow("exact") << "60" << 6 << "10.0000";
        QTest::newRow("sixths up") << "10" << 6 << "1.6667";
        QTest::newRow("thirds down") << "100" << 3 << "33.3333";
        QTest::newRow("thirds up") << "200" << 3 << "66.6667";
        QTest::newRow("tie, even") << "0.0005" << 2 << "0.0002";
        QTest::newRow("tie, odd") << "0.0007" << 2 << "0.0004";
        QTest::newRow("negative tie, even") << "-0.0005" << 2 << "-0.0002";
        QTest::newRow("negative tie, odd") << "-0.0007" << 2 << "-0.0004";
        QTest::newRow("below half a unit") << "0.0001" << 32767 << "0.0000";
        // Zero and negative divisors return the amount unchanged, so a caller gets no division by
        // zero and no change of sign.
        QTest::newRow("no divisor keeps the amount") << "10" << 0 << "10.0000";
        QTest::newRow("negative divisor keeps the amount") << "10" << -2 << "10.0000";
    }
    void dividedBy()
    {
        QFETCH(QString, amount);
        QFETCH(int, divisor);
        QFETCH(QString, result);
        QCOMPARE(documentmath::dividedBy(m(amount), divisor).toSqlText(), result);
    }

    // The tax held in a price that includes it: amount - amount × 100 / (100 + rate).
    void containedTax_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("tax");
        QTest::newRow("14 % of 114") << "114" << "14" << "14.0000";
        QTest::newRow("14 % in 1") << "1" << "14" << "0.1228";            // 1 - 0.877192..
        QTest::newRow("worked total") << "307.8" << "14" << "37.8000";
        QTest::newRow("no rate") << "100" << "0" << "0.0000";
        // It is the amount without tax that is rounded, and the tax is what is left. Here 2.5
        // units go down to 2, leaving 4 - 2 = 2; in the next row 7.5 go up to 8, leaving 12 - 8 =
        // 4.
        QTest::newRow("tie, even") << "0.0004" << "60" << "0.0002";       // 4 × 100 / 160 = 2.5 units
        QTest::newRow("tie, odd") << "0.0012" << "60" << "0.0004";        // 7.5 units
        // 1 × 100 / 200 = 0.5 units goes to 0 and leaves the whole unit as tax; in the next row
        // 1.5 units goes to 2 and leaves 3 - 2 = 1.
        QTest::newRow("half the amount, even") << "0.0001" << "100" << "0.0001"; // 0.5 units
        QTest::newRow("half the amount, odd") << "0.0003" << "100" << "0.0001";  // 1.5 units
        QTest::newRow("credit") << "-114" << "14" << "-14.0000";
        QTest::newRow("negative tie") << "-0.0004" << "60" << "-0.0002";
        QTest::newRow("largest stored") << "99999999999.99" << "15" << "13043478260.8683";
        // 100 + rate would be zero here, so this rate is answered with no tax instead of a
        // division.
        QTest::newRow("rate of -100 has no tax") << "50" << "-100" << "0.0000";
    }
    void containedTax()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, tax);
        QCOMPARE(documentmath::containedTax(m(amount), d(rate)).toSqlText(), tax);
    }

    // The line total rounds the discount amount and takes it off the gross;
    // the line's share of the document total rounds once.
    void lineTotalAndAmount_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("amount");
        QTest::newRow("three cases less 10 %") << 3 << "120" << "10" << "324.0000" << "324.0000";
        QTest::newRow("no discount") << 4 << "12.35" << "0" << "49.4000" << "49.4000";
        QTest::newRow("all of it") << 5 << "10" << "100" << "0.0000" << "0.0000";
        // 10.0945 - 1.0094(5) = 9.0851; 9.0850(5) rounds to 9.0850.
        QTest::newRow("discount on a half, even") << 1 << "10.0945" << "10" << "9.0851" << "9.0850";
        // 10.0955 - 1.0095(5) = 9.0859; 9.0859(5) rounds to 9.0860.
        QTest::newRow("discount on a half, odd") << 1 << "10.0955" << "10" << "9.0859" << "9.0860";
        // 10.0055 - 1.0005(5) = 9.0049; 9.0049(5) rounds to 9.0050.
        QTest::newRow("tie across the cent") << 1 << "10.0055" << "10" << "9.0049" << "9.0050";
        // The discount is taken on the whole line: 20.1890 - 2.0189 = 18.1701. Working per piece
        // and multiplying would give 2 × 9.0851 = 18.1702.
        QTest::newRow("two of them, no tie") << 2 << "10.0945" << "10" << "18.1701" << "18.1701";
        // The two figures part ways here. Half of 1 unit is 0.5, which rounds to 0: the total
        // keeps 1 - 0 = 1 unit while the amount is 0. With 3 units the discount of 1.5 rounds to
        // 2, so the total is 1 and the amount 2.
        QTest::newRow("smallest, half to even down") << 1 << "0.0001" << "50" << "0.0001" << "0.0000";
        QTest::newRow("smallest, half to even up") << 1 << "0.0003" << "50" << "0.0001" << "0.0002";
        // A tie on which both agree: 93.31 less 11.66375 is 81.64625. The discount rounds up to
        // 11.6638 and leaves 81.6462, and the amount rounds down to 81.6462.
        QTest::newRow("eighth of a percent") << 7 << "13.33" << "12.5" << "81.6462" << "81.6462";
        QTest::newRow("a third off") << 1 << "1" << "33.3333" << "0.6667" << "0.6667";
        QTest::newRow("largest line") << 999 << "999999.99" << "10" << "899099991.0090" << "899099991.0090";
    }
    void lineTotalAndAmount()
    {
        QFETCH(int, quantity);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, total);
        QFETCH(QString, amount);
        QCOMPARE(lineTotal(quantity, m(price), d(discount)).toSqlText(), total);
        QCOMPARE(lineAmount(quantity, m(price), d(discount)).toSqlText(), amount);
    }

    void totals_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("documentDiscount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("figures"); // net, discount, total, tax
        QTest::newRow("3 cases at 120 less 10 %, 5 % off, 14 %")
            << QList<Line>{{3, m("120"), d("10")}} << "5" << "14"
            << QStringList{"324.0000", "16.2000", "307.8000", "37.8000"};
        // The net figure adds up what lineAmount() gives, 9.0850, not the line total of 9.0851.
        QTest::newRow("tie in the line's discount")
            << QList<Line>{{1, m("10.0945"), d("10")}} << "0" << "14"
            << QStringList{"9.0850", "0.0000", "9.0850", "1.1157"}; // 9.0850 - 7.9693 (7.969298..)
        // The document discount is rounded per line and then added, 0.9085 + 0.4542 = 1.3627; 5 %
        // of the net sum 27.2551 would round to 1.3628.
        QTest::newRow("ties in both lines, document discount")
            << QList<Line>{{2, m("10.0945"), d("10")}, {1, m("10.0945"), d("10")}} << "5" << "15"
            // 18.1701 + 9.0850 = 27.2551; 5 %: 0.908505 -> 0.9085, 0.45425 -> 0.4542
            << QStringList{"27.2551", "1.3627", "25.8924", "3.3773"};
        QTest::newRow("no lines") << QList<Line>{} << "5" << "14"
                                  << QStringList{"0.0000", "0.0000", "0.0000", "0.0000"};
    }
    void totals()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, documentDiscount);
        QFETCH(QString, rate);
        QFETCH(QStringList, figures);
        const Totals t = documentmath::totals(lines, d(documentDiscount), d(rate));
        QCOMPARE((QStringList{t.net.toSqlText(), t.discount.toSqlText(), t.total.toSqlText(), t.tax.toSqlText()}),
                 figures);
    }

    void retailPrice_data()
    {
        QTest::addColumn<bool>("byCase");
        QTest::addColumn<int>("lot");
        QTest::addColumn<QString>("casePrice");
        QTest::addColumn<QString>("singlePrice");
        QTest::addColumn<QString>("price");
        // A case price of zero counts as missing. For a lot of one the single price then stands
        // in, as a case and a piece are the same thing.
        QTest::newRow("case of one without a case price") << true << 1 << "0" << "2.5" << "2.5000";
        QTest::newRow("lot 0 counts as one") << true << 0 << "0" << "2.5" << "2.5000";
        QTest::newRow("negative lot counts as one") << true << -3 << "0" << "2.5" << "2.5000";
        QTest::newRow("case of one with a case price") << true << 1 << "9" << "2.5" << "9.0000";
        QTest::newRow("case of one, no prices") << true << 1 << "0" << "0" << "0.0000";
        // No case price is made up for a larger lot: the result is 0, not 6 × 2.5 = 15.
        QTest::newRow("case of six without a case price") << true << 6 << "0" << "2.5" << "0.0000";
        QTest::newRow("case of six") << true << 6 << "9" << "2.5" << "9.0000";
        // Sold singly, an item takes the single price even when a case price is there, whatever
        // the lot.
        QTest::newRow("single item") << false << 6 << "9" << "2.5" << "2.5000";
        QTest::newRow("single item of a case of one") << false << 1 << "9" << "2.5" << "2.5000";
    }
    void retailPrice()
    {
        QFETCH(bool, byCase);
        QFETCH(int, lot);
        QFETCH(QString, casePrice);
        QFETCH(QString, singlePrice);
        QFETCH(QString, price);
        QCOMPARE(documentmath::retailPrice(byCase, lot, m(casePrice), m(singlePrice)).toSqlText(), price);
    }
};

// Plain arithmetic needs no application object, so the test runs without one.
QTEST_APPLESS_MAIN(tst_DocumentMath)
#include "tst_documentmath.moc"
