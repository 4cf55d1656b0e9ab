#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

class QSqlQuery;

namespace mercanta {

// Where the data source keeps the data: the embedded file, or a PostgreSQL
// server reached through the same data source name.
enum class Backend { File, Server };

// The one home of what differs between the back ends besides the SQL text
// itself (which datasql spells for each).
namespace dialect {

// The back end of the data source as it was last opened; the file until a
// server has been opened.
Backend current();
void setCurrent(Backend backend);
inline bool isServer()
{
    return current() == Backend::Server;
}

// Whether a driver name (or its library) is the PostgreSQL driver.
bool isServerDriver(const QString &driver);

// The statements that set up an empty server database: the tables, their
// version, then the delivered categories.
QStringList serverSetUp();
// A script's statements, each ended by ";" at the end of a line outside a
// $$-quoted body; comment lines dropped.
QStringList statementsOf(const QString &script);

// The server's five-character state of a statement that failed (on the
// query's own handle, read before it runs anything else); empty when the
// driver gave none.
QString sqlState(const QSqlQuery &failed);
// The error of a failed statement with the server's state as its native
// code, so that the kind of failure is known without reading its words.
QSqlError errorOf(const QSqlQuery &failed);

// The kinds of server failure a state names.
bool isLockTimeout(const QString &state);    // another writer held the lock too long
bool isLostRace(const QString &state);       // deadlock or serialization failure
bool isConnectionLost(const QString &state); // the connection broke or the server ended it

} // namespace dialect
} // namespace mercanta
