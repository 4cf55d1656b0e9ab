/*
 * Computes line and document amounts in whole units of the fourth decimal. Percent and tax
 * products are widened to 128 bits, then rounded by one shared division. Document totals chain the
 * steps line by line: price times quantity, line discount, document discount, then the tax inside
 * the result.
 */
#include "data/linemath.h"

#include <limits>

namespace mercanta {

namespace {

using Wide = __int128;

// num / den rounded half to even; den > 0.
std::int64_t divHalfEven(Wide num, Wide den)
{
    Wide q = num / den;
    Wide r = num % den;
    // Division truncates toward zero, so a negative remainder is shifted to make q the floor: -5 /
    // 2 gives q -3 and r 1, a tie, and the odd q goes up to -2.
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

Money percentOf(Money amount, Decimal4 percent)
{
    return Money::fromUnits(divHalfEven(Wide(amount.units()) * percent.units(), Hundred));
}

Decimal4 timesQuantity(Decimal4 value, int quantity)
{
    return Decimal4::fromUnits(value.units() * quantity);
}

Money dividedBy(Money amount, int divisor)
{
    return divisor > 0 ? Money::fromUnits(divHalfEven(Wide(amount.units()), divisor)) : amount;
}

Money lineTotal(int quantity, Money price, Decimal4 discount)
{
    const Money gross = price * quantity;
    return gross - percentOf(gross, discount);
}

Money afterDocumentDiscount(Money lineAmount, Decimal4 documentDiscount)
{
    return lineAmount - percentOf(lineAmount, documentDiscount);
}

Money containedTax(Money amount, Decimal4 taxRate)
{
    const Wide den = Hundred + taxRate.units();
    if (den <= 0)
        return Money();
    // At 10 %, 110 has net 110 × 100 / 110 = 100 and tax 10; subtracting the rounded net keeps net
    // plus tax equal to the amount.
    const Money net = Money::fromUnits(divHalfEven(Wide(amount.units()) * Hundred, den));
    return amount - net;
}

DocumentTotals computeTotals(const QList<TotalsLine> &lines, Decimal4 documentDiscount, Decimal4 taxRate)
{
    DocumentTotals t;
    for (const TotalsLine &l : lines) {
        const Money after = afterDocumentDiscount(lineTotal(l.quantity, l.price, l.discount), documentDiscount);
        t.total += after;
        t.tax += containedTax(after, taxRate);
    }
    return t;
}

std::optional<std::int16_t> lineUnits(bool caseQty, int caseLot, int quantity)
{
    // Widened before multiplying, so a lot of 12 × 3000 = 36000 is seen as too large.
    const std::int64_t units = caseQty ? std::int64_t(caseLot) * quantity : std::int64_t(quantity);
    if (units > std::numeric_limits<std::int16_t>::max() || units < std::numeric_limits<std::int16_t>::min())
        return std::nullopt;
    return static_cast<std::int16_t>(units);
}

} // namespace mercanta
