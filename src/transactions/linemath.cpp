/*
 * Provides the window's line arithmetic: points times quantity, document totals through
 * documentmath, and the count of single items.
 */
#include "transactions/linemath.h"

#include <limits>

namespace mercanta {

Decimal4 timesQuantity(Decimal4 value, int quantity)
{
    return Decimal4::fromUnits(value.units() * quantity);
}

DocumentTotals computeTotals(const QList<TotalsLine> &lines, Decimal4 documentDiscount, Decimal4 taxRate)
{
    const documentmath::Totals t = documentmath::totals(lines, documentDiscount, taxRate);
    return {t.total, t.tax};
}

std::optional<std::int16_t> lineUnits(bool caseQty, int caseLot, int quantity)
{
    // Widened before multiplying, so the range test sees the true product: 40 cases of 1,000 give
    // 40,000 and therefore nullopt.
    const std::int64_t units = caseQty ? std::int64_t(caseLot) * quantity : std::int64_t(quantity);
    if (units > std::numeric_limits<std::int16_t>::max() || units < std::numeric_limits<std::int16_t>::min())
        return std::nullopt;
    return static_cast<std::int16_t>(units);
}

} // namespace mercanta
