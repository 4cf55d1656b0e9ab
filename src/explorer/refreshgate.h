#pragma once

#include "data/dataevents.h"

#include <QList>
#include <QString>

namespace mercanta {

// Decides what a stored change does to the explorer's list. Changes reach
// the list only when it shows their table; while one of the explorer's own
// commands runs (a Hold is alive), they wait for the command's end, and the
// command decides whether to refresh.
class RefreshGate
{
public:
    enum class Offer {
        Ignored, // the list does not show what changed
        Held,    // a command runs: the change waits for it
        Now,     // the list is to be shown afresh at once
    };

    // Holds the list still while a command writes or shows sheets. At its
    // end the command may take what arrived meanwhile; what it does not take
    // is dropped, for commands that refresh by their own rule.
    class Hold
    {
    public:
        explicit Hold(RefreshGate &gate) : m_gate(gate) { ++m_gate.m_holds; }
        ~Hold()
        {
            if (--m_gate.m_holds == 0)
                m_gate.m_pending = false;
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

        // Whether a change the list shows arrived since the outermost hold began.
        bool takePending();

    private:
        RefreshGate &m_gate;
    };

    // What the list does about changes it shows: read some rows again by
    // their codes, or everything when a change names no rows.
    struct Rows {
        bool relist = false;
        QList<qint64> keys; // each once, in the order told
    };

    // What a change does to a list showing the node of that key.
    Offer offer(const DataChanges &changes, const QString &shownKey);

    bool held() const { return m_holds > 0; }
    bool pending() const { return m_pending; }

    // A category lists its items, a master those of all its categories; of
    // the items, only products and recipients are ever stored while listed.
    static bool listShows(const DataChanges &changes, const QString &shownKey);

    // The rows of the listed table that the changes name.
    static Rows rowsToRead(const DataChanges &changes, const QString &shownKey);

private:
    int m_holds = 0;
    bool m_pending = false;
};

} // namespace mercanta
