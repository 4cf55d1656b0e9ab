/*
 * Searches a list of changes for one table, and signals non-empty lists to the listeners.
 */
#include "data/dataevents.h"

namespace mercanta {

bool touchesTable(const DataChanges &changes, const QString &table)
{
    // The kind and keys play no part; an empty list gives false.
    for (const DataChange &c : changes) {
        if (c.table.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void DataEvents::announce(const DataChanges &changes)
{
    if (!changes.isEmpty())
        emit changed(changes);
}

} // namespace mercanta
