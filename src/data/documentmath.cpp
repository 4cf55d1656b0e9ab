#include "data/documentmath.h"

#include <array>
#include <charconv>

namespace mercanta::documentmath {

namespace {

Money currency(double value)
{
    return Money::fromDouble(value).value_or(Money());
}

// A single-precision value becomes currency through its own shortest
// decimal form (about seven digits), not through the binary digits that a
// widening to double would add.
Money currencyOfSingle(float value)
{
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return Money::parse(QString::fromLatin1(buf.data(), int(r.ptr - buf.data()))).value_or(Money());
}

} // namespace

Money lineTotal(const Line &line)
{
    const Money gross = line.price * line.quantity;
    const float discountAmount = float(line.discount * gross.toDouble() / 100.0);
    return gross - currencyOfSingle(discountAmount);
}

Totals totals(const QList<Line> &lines, float documentDiscount, float taxRate)
{
    Totals t;
    const double docDiscount = documentDiscount;
    const double divisor = (double(taxRate) + 100.0) / 100.0;
    for (const Line &l : lines) {
        const double price = l.price.toDouble();
        const Money net = currency(double(l.quantity) * (price - l.discount * price / 100.0));
        const Money after = net - currency(net.toDouble() * docDiscount / 100.0);
        t.net += net;
        t.total += after;
        t.tax += after - currency(after.toDouble() / divisor);
    }
    t.discount = t.net - t.total;
    return t;
}

} // namespace mercanta::documentmath
