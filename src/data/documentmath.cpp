/*
 * Works out prices, discounts and contained tax in whole ten-thousandths, with 128-bit
 * intermediate products and divHalfEven() as the one rounding step. totals() takes each line
 * through its own discount, the document discount and the tax, in that order, and adds up the
 * rounded results, so the sums agree with the single figures.
 */
#include "data/documentmath.h"

namespace mercanta::documentmath {

namespace {

using Wide = __int128;

// num / den rounded half to even; den > 0.
std::int64_t divHalfEven(Wide num, Wide den)
{
    Wide q = num / den;
    Wide r = num % den;
    // Division truncates toward zero, so a negative remainder is moved to the floor first. For -7
    // / 2 the quotient -3 and remainder -1 become -4 and 1; that is a half, and the even -4 stays.
    if (r < 0) {
        r += den;
        --q;
    }
    const Wide twice = 2 * r;
    if (twice > den || (twice == den && (q % 2 != 0)))
        ++q;
    return static_cast<std::int64_t>(q);
}

constexpr Wide Hundred = Wide(100) * Decimal4::Scale; // 100 %, in units

} // namespace

int caseLotOf(int lot)
{
    return lot < 1 ? 1 : lot;
}

int caseLotOf(const QVariant &stored)
{
    bool ok = false;
    const int lot = stored.toInt(&ok);
    return stored.isNull() || !ok ? 1 : caseLotOf(lot);
}

Money retailPrice(bool byCase, int caseLot, Money casePrice, Money singlePrice)
{
    if (!byCase)
        return singlePrice;
    return casePrice.isZero() && caseLotOf(caseLot) == 1 ? singlePrice : casePrice;
}

Money percentOf(Money amount, Decimal4 percent)
{
    return Money::fromUnits(divHalfEven(Wide(amount.units()) * percent.units(), Hundred));
}

Money dividedBy(Money amount, int divisor)
{
    // A divisor of zero or less leaves the amount as it is.
    return divisor > 0 ? Money::fromUnits(divHalfEven(Wide(amount.units()), divisor)) : amount;
}

Money lineTotal(qint64 quantity, Money price, Decimal4 discount)
{
    const Money gross = price * quantity;
    return gross - percentOf(gross, discount);
}

Money lineAmount(qint64 quantity, Money price, Decimal4 discount)
{
    // quantity × price × (100 - discount) / 100, with the price and the
    // percentage in ten-thousandths: one rounding, at the end.
    const Wide exact = Wide(quantity) * price.units() * (Hundred - discount.units());
    return Money::fromUnits(divHalfEven(exact, Hundred));
}

Money afterDocumentDiscount(Money lineAmount, Decimal4 documentDiscount)
{
    return lineAmount - percentOf(lineAmount, documentDiscount);
}

Money containedTax(Money amount, Decimal4 taxRate)
{
    // A rate of -100 % or below would make the divisor zero or negative; the tax is then zero.
    const Wide den = Hundred + taxRate.units();
    if (den <= 0)
        return Money();
    // At 25 %, 100.00 is 1000000 units: times 1000000 over 1250000 gives 800000, so 20.00 is tax.
    return amount - Money::fromUnits(divHalfEven(Wide(amount.units()) * Hundred, den));
}

Totals totals(const QList<Line> &lines, Decimal4 documentDiscount, Decimal4 taxRate)
{
    Totals t;
    for (const Line &l : lines) {
        const Money net = lineAmount(l.quantity, l.price, l.discount);
        const Money after = afterDocumentDiscount(net, documentDiscount);
        t.net += net;
        t.total += after;
        t.tax += containedTax(after, taxRate);
    }
    // Taken as the difference, not rounded anew, so net less discount is exactly the total.
    t.discount = t.net - t.total;
    return t;
}

} // namespace mercanta::documentmath
