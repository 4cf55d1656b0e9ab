#pragma once

#include "data/serverentry.h"

#include <QString>

namespace mercanta {

// The options dialog's Database page: which database the next start uses,
// the file beside the program or a PostgreSQL server, as the data source
// entry says. Nothing is written unless the choice changed.
class DatabaseChoice
{
public:
    using Kind = ServerEntry::Kind;

    void load();
    const ServerEntry::Entry &stored() const { return m_stored; }
    // The seat the page starts from: the entry's, or an empty one with the
    // usual driver and port.
    ServerSeat shownSeat() const;
    // A seat as typed, with the entry's driver where it names one.
    ServerSeat typed(const QString &host, const QString &port, const QString &database, const QString &user) const;

    bool isChanged(Kind kind, const ServerSeat &seat) const;
    // Why the typed choice cannot be stored; empty when it can.
    QString problem(Kind kind, const ServerSeat &seat) const;

    struct Stored {
        bool ok = false;
        QString message; // the restart notice, or why the entry could not be written
    };
    Stored store(Kind kind, const ServerSeat &seat, const QString &programDir);

    // What the page says of an entry edited by hand: its driver where it is
    // not the usual one, and the keys it keeps (their names only).
    QString handEditedNote() const;

private:
    ServerEntry::Entry m_stored;
};

} // namespace mercanta
