/*
 * Compares what is typed on the page with the data source entry held in m_stored, and writes a new
 * entry on request. load() comes first, since the other methods judge by that copy. store() does
 * not call problem(), so the caller asks it beforehand.
 */
#include "editors/optionsdatabase.h"

#include "data/datasource.h"

#include <QDir>

namespace mercanta {

namespace {

ServerSeat trimmed(ServerSeat seat)
{
    seat.host = seat.host.trimmed();
    seat.port = seat.port.trimmed();
    seat.database = seat.database.trimmed();
    seat.user = seat.user.trimmed();
    return seat;
}

} // namespace

void DatabaseChoice::load()
{
    m_stored = ServerEntry::read();
}

ServerSeat DatabaseChoice::shownSeat() const
{
    return m_stored.kind == Kind::Server ? m_stored.seat : ServerSeat();
}

ServerSeat DatabaseChoice::typed(const QString &host, const QString &port, const QString &database,
                                 const QString &user) const
{
    // Starting from the shown seat keeps its driver, which is not among the arguments.
    ServerSeat seat = shownSeat();
    seat.host = host;
    seat.port = port;
    seat.database = database;
    seat.user = user;
    return seat;
}

bool DatabaseChoice::isChanged(Kind kind, const ServerSeat &seat) const
{
    if (kind != m_stored.kind)
        return true;
    // Spaces around a field do not count as a change, and for the file there is no seat to
    // compare.
    return kind == Kind::Server && trimmed(seat) != trimmed(m_stored.seat);
}

QString DatabaseChoice::problem(Kind kind, const ServerSeat &seat) const
{
    if (kind == Kind::File || !isChanged(kind, seat))
        return QString();
    if (const QString p = ServerEntry::problem(seat); !p.isEmpty())
        return p;
    // The driver is looked for only when moving from the file to a server; an entry that already
    // names a server is not held up by it.
    if (m_stored.kind == Kind::File && !ServerEntry::isDriverInstalled(seat.driver))
        return QStringLiteral("Mercanta did not find the PostgreSQL ODBC driver \"%1\" on this computer, so it "
                              "cannot use a server.\n\nInstall it (psqlODBC, the package odbc-postgresql) and "
                              "try again.")
            .arg(seat.driver);
    return QString();
}

DatabaseChoice::Stored DatabaseChoice::store(Kind kind, const ServerSeat &seat, const QString &programDir)
{
    Stored out;
    QString detail;
    out.ok = kind == Kind::Server ? ServerEntry::writeServer(seat, &detail) : ServerEntry::writeFile(programDir, &detail);
    if (!out.ok) {
        out.message = ServerEntry::writeFailedMessage(detail);
        return out;
    }
    out.message = ServerEntry::changedMessage(kind, seat);
    // Read back so that isChanged() compares with the entry as written; after a failure the old
    // copy stays.
    m_stored = ServerEntry::read();
    return out;
}

QString DatabaseChoice::handEditedNote() const
{
    if (m_stored.kind != Kind::Server)
        return QString();
    // Both parts can apply, and are then joined with "and".
    QStringList parts;
    if (m_stored.seat.driver != QLatin1String(ServerEntry::Driver))
        parts << QStringLiteral("names the driver \"%1\"").arg(m_stored.seat.driver);
    if (!m_stored.otherKeys.isEmpty())
        parts << QStringLiteral("also holds %1").arg(m_stored.otherKeys.join(QStringLiteral(", ")));
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("The entry in \"%1\" %2; Mercanta keeps that as it is.")
        .arg(QDir::toNativeSeparators(DataSource::userOdbcFile()), parts.join(QStringLiteral(" and ")));
}

} // namespace mercanta
