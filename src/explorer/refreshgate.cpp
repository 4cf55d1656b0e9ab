/*
 * Decides whether stored changes concern the listed table, and whether the list refreshes now or
 * after a running command. offer() filters changes through listShows() and, while a Hold is alive,
 * only sets the pending flag, which the command can collect with takePending(). rowsToRead()
 * separately reduces the same changes to row codes.
 */
#include "explorer/refreshgate.h"

#include "explorer/categorynodes.h"

#include <QSet>

#include <utility>

namespace mercanta {

bool RefreshGate::Hold::takePending()
{
    // Reads and clears in one step, so a second call returns false until another change is held.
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

RefreshGate::Rows RefreshGate::rowsToRead(const DataChanges &changes, const QString &shownKey)
{
    Rows out;
    if (!listShows(changes, shownKey))
        return out;
    const QString table = CategoryNodes::kindOfKey(shownKey);
    QSet<qint64> seen;
    for (const DataChange &c : changes) {
        if (c.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // Writes that do not know their rows one by one (a category deleted
        // with its items) leave nothing to go by but the whole list.
        if (c.keys.isEmpty())
            return {true, {}};
        for (const QVariant &key : c.keys) {
            bool whole = false;
            const qint64 code = key.toLongLong(&whole);
            // A key that is no whole number cannot name a row, so the codes gathered so far are
            // given up for a full relist.
            if (!whole)
                return {true, {}};
            if (!seen.contains(code)) {
                seen.insert(code);
                out.keys.append(code);
            }
        }
    }
    return out;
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
