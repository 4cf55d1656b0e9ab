#include "explorer/ui/frmexplorerrefresh.h"

#include "explorer/categorynodes.h"

namespace mercanta {

bool frmExplorer::listShows(const DataChanges &changes) const
{
    // A category lists its items, a master those of all its categories.
    if (!CategoryNodes::isCategoryKey(m_shownKey) && !CategoryNodes::isCategoryMaster(m_shownKey))
        return false;
    const QString table = CategoryNodes::kindOfKey(m_shownKey);
    if (table != QLatin1String("Products") && table != QLatin1String("Recipients"))
        return false;
    return touchesTable(changes, table);
}

void frmExplorer::dataStored(const DataChanges &changes)
{
    if (!listShows(changes))
        return;
    if (m_refreshHold > 0) {
        m_refreshPending = true;
        return;
    }
    reloadShownNode();
}

} // namespace mercanta
