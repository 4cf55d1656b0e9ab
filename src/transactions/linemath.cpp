#include "transactions/linemath.h"

#include <limits>

namespace mercanta {

Decimal4 timesQuantity(Decimal4 value, int quantity)
{
    return Decimal4::fromUnits(value.units() * quantity);
}

Money lineTotal(int quantity, Money price, Decimal4 discount)
{
    return documentmath::lineNet(quantity, price, discount);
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
    const std::int64_t units = caseQty ? std::int64_t(caseLot) * quantity : std::int64_t(quantity);
    if (units > std::numeric_limits<std::int16_t>::max() || units < std::numeric_limits<std::int16_t>::min())
        return std::nullopt;
    return static_cast<std::int16_t>(units);
}

} // namespace mercanta
