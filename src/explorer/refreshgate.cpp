#include "explorer/refreshgate.h"

#include "explorer/categorynodes.h"

#include <utility>

namespace mercanta {

bool RefreshGate::Hold::takePending()
{
    return std::exchange(m_gate.m_pending, false);
}

bool RefreshGate::listShows(const DataChanges &changes, const QString &shownKey)
{
    if (!CategoryNodes::isCategoryKey(shownKey) && !CategoryNodes::isCategoryMaster(shownKey))
        return false;
    const QString table = CategoryNodes::kindOfKey(shownKey);
    if (table != QLatin1String("Products") && table != QLatin1String("Recipients"))
        return false;
    return touchesTable(changes, table);
}

RefreshGate::Offer RefreshGate::offer(const DataChanges &changes, const QString &shownKey)
{
    if (!listShows(changes, shownKey))
        return Offer::Ignored;
    if (m_holds > 0) {
        m_pending = true;
        return Offer::Held;
    }
    return Offer::Now;
}

} // namespace mercanta
