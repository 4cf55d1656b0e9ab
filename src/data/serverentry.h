#pragma once

#include <QString>
#include <QStringList>

namespace mercanta {

// Where a server seat finds its database: psqlODBC's keys of the data
// source entry. No password: libpq reads it from the user's password file.
struct ServerSeat {
    QString driver = QStringLiteral("PostgreSQL Unicode");
    QString host; // a host name or address, or the folder of the server's socket
    QString port = QStringLiteral("5432");
    QString database;
    QString user;

    bool operator==(const ServerSeat &) const = default;
};

// The data source "mdbMercanta" in the user's ODBC file, seen as the choice
// between the database file beside the program and a PostgreSQL server.
class ServerEntry
{
public:
    static constexpr const char *Driver = "PostgreSQL Unicode";
    static constexpr const char *DefaultPort = "5432";
    // Seconds a test of a server waits for it to answer.
    static constexpr int LoginTimeout = 5;

    enum class Kind { File, Server };
    struct Entry {
        Kind kind = Kind::File;
        ServerSeat seat;        // for Server: as the entry has it
        QStringList otherKeys;  // for Server: keys beyond the seat's, kept as they are
    };

    // The entry as the user's ODBC file holds it now. An entry naming any
    // other driver, or none, is the file's.
    static Entry read();
    // Whether a Driver value names psqlODBC (its name, or its library).
    static bool isServerDriver(const QString &driver);
    static bool isDriverInstalled(const QString &driver = QLatin1String(Driver));

    // Why the typed seat cannot be used (a field empty, a port that is no
    // port, a character a connect text cannot carry); empty when it can.
    static QString problem(const ServerSeat &seat);
    // The connect text that reaches the seat without the data source; only
    // for a seat without a problem.
    static QString connectText(const ServerSeat &seat);
    // A value in the ODBC braces form, "}" doubled, when it holds a space or
    // one of ";", "=", "{", "}"; plain otherwise.
    static QString quoted(const QString &value);

    // Writes the server's keys. An entry that names psqlODBC already keeps
    // its driver and its other keys; any other is replaced whole.
    static bool writeServer(const ServerSeat &seat, QString *detail = nullptr);
    // Back to the entry of the file beside the program.
    static bool writeFile(const QString &programDir, QString *detail = nullptr);

    // Why the entry could not be written.
    static QString writeFailedMessage(const QString &detail);
    // Told once a changed choice is stored.
    static QString changedMessage(Kind kind, const ServerSeat &seat);

    // A connection to the typed seat, closed again: what the server said.
    struct Answer {
        bool answered = false;
        QString message; // "The server answered: ..." or why it did not
    };
    static Answer test(const ServerSeat &seat, int timeoutSeconds = LoginTimeout);

    // The words for a failed connection: the driver's SQLSTATE and text.
    static QString failureMessage(const ServerSeat &seat, const QString &sqlState, const QString &driverText);
    // The server's name and version as the driver reports them, in the form
    // PostgreSQL gives its releases ("15.0.18" is release 15.18).
    static QString versionText(const QString &dbmsName, const QString &dbmsVersion);
    // The tables a database holds, in the words of the test's answer.
    static QString tablesVerdict(const QStringList &tables);

    // libpq's password file: PGPASSFILE, or .pgpass in the home folder.
    static QString passwordFile();
};

} // namespace mercanta
