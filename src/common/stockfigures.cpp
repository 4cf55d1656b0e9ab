/*
 * Works out re-order quantities within the maximum and line limit, and reads stored figures as
 * whole numbers.
 */
#include "common/stockfigures.h"

#include <algorithm>
#include <cmath>

namespace mercanta {

std::int64_t StockFigures::reorderQuantity(std::int64_t lineLimit) const
{
    // With a maximum of 100, 30 on hand and 20 on order, room is 50, so a re-order quantity of 80
    // becomes 50; negative room ends as 0.
    const std::int64_t room = maximum - (onHand + onOrder);
    std::int64_t qty = reorderQty > 0 ? reorderQty : (maximum > 0 ? room : 0);
    if (maximum > 0)
        qty = std::min(qty, room);
    return std::clamp<std::int64_t>(qty, 0, lineLimit);
}

std::optional<std::int64_t> storedFigure(const QVariant &value)
{
    if (value.isNull())
        return 0;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    // A whole number stored as a real ("5.0").
    const double real = text.toDouble(&ok);
    if (ok && real == double(qlonglong(real)) && std::abs(real) < 9.0e15)
        return qlonglong(real);
    return std::nullopt;
}

} // namespace mercanta
