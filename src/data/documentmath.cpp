#include "data/documentmath.h"

#include <array>
#include <charconv>

namespace mercanta::documentmath {

namespace {

using Wide = __int128;

// num / den rounded half to even; den > 0.
std::int64_t divHalfEven(Wide num, Wide den)
{
    Wide q = num / den;
    Wide r = num % den;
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

// A single-precision value through its own shortest decimal form (about
// seven digits), not through the binary digits a widening would add.
Decimal4 decimalOfSingle(float value)
{
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return Decimal4::parse(QString::fromLatin1(buf.data(), int(r.ptr - buf.data()))).value_or(Decimal4());
}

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

Money percentOf(Money amount, Decimal4 percent)
{
    return Money::fromUnits(divHalfEven(Wide(amount.units()) * percent.units(), Hundred));
}

Money dividedBy(Money amount, int divisor)
{
    return divisor > 0 ? Money::fromUnits(divHalfEven(Wide(amount.units()), divisor)) : amount;
}

Money lineNet(qint64 quantity, Money price, Decimal4 discount)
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
    return amount - Money::fromUnits(divHalfEven(Wide(amount.units()) * Hundred, den));
}

Money lineTotal(const Line &line)
{
    return lineNet(line.quantity, line.price, Decimal4::fromDouble(line.discount).value_or(Decimal4()));
}

Totals totals(const QList<Line> &lines, Decimal4 documentDiscount, Decimal4 taxRate)
{
    Totals t;
    for (const Line &l : lines) {
        const Money net = lineTotal(l);
        const Money after = afterDocumentDiscount(net, documentDiscount);
        t.net += net;
        t.total += after;
        t.tax += containedTax(after, taxRate);
    }
    t.discount = t.net - t.total;
    return t;
}

Totals totals(const QList<Line> &lines, float documentDiscount, float taxRate)
{
    return totals(lines, decimalOfSingle(documentDiscount), decimalOfSingle(taxRate));
}

} // namespace mercanta::documentmath
