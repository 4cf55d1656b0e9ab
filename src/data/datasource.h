#pragma once

#include "data/dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace mercanta {

// The ODBC data source "mdbMercanta" over the SQLite3 driver, and the
// connections the program opens on it. An entry of the user's that names the
// PostgreSQL driver is kept and used: the data then lives on that server,
// and the password comes from libpq's password file, never from the program.
class DataSource
{
public:
    static constexpr const char *Name = "mdbMercanta";
    static constexpr const char *Driver = "SQLite3";
    static constexpr const char *Description = "Mercanta Distribution Database";
    static constexpr const char *FileName = "Mercanta.mdb";
    static constexpr const char *MainConnection = "main";

    enum class Status {
        Ok,
        OdbcMissing,    // Qt's ODBC plugin or the driver manager is absent
        DriverMissing,  // the SQLite3 driver is not installed
        NotRegistered,  // the data source is still unknown after registering
        Unreachable,    // the driver could not open the file
        NotADatabase,   // the file opened but holds no Mercanta tables
        Damaged,        // an SQLite file that is empty, cut short or corrupt
        ReadOnly,       // usable, but the file or its folder cannot be written
        TooNew,         // made by a newer program's schema
        UpgradeFailed,  // an older schema could not be brought up to date
        Busy,           // another program holds the file's lock; nothing changed
        LoginRefused,   // the server did not accept the login
        NotSetUp,       // an empty server database: it may be set up
        OtherError,
    };

    struct Outcome {
        Status status = Status::Ok;
        QString message; // what the user is told; empty for Ok
        QSqlDatabase connection;
        // For Ok: what an upgrade changed in the user's data, to be told once
        // the program has started (empty when nothing), and the whole of it
        // when the text lists only a part.
        QString notice;
        QString noticeDetails;
        // Whether opening read every page (the file was not known to be as
        // this program left it); otherwise a later check may.
        bool wholeFileChecked = false;
        // For Ok from setUpServer: the schema was created by this call.
        bool setUp = false;
    };

    static QString databasePath(const QString &programDir);
    // Whether the data source's entry names the server's driver, and the
    // back end a connection of ours reaches.
    static bool entryNamesServer();
    static Backend backendOf(const QSqlDatabase &db);
    static bool isServer() { return dialect::isServer(); }
    // The server's database as the user's messages name it: its database
    // and server (socket folder or host, and port), never the password.
    static QString serverDescription();
    static constexpr int LoginTimeoutSeconds = 5;
    // The connect text; Qt's ODBC plugin supplies the leading "DSN=". The file
    // is given as an escaped URI, which also carries read-only access when
    // the program only views the database.
    static QString connectText(const QString &programDir);
    // The same for any other database file (a backup): examined without
    // writing anything to it or beside it, or opened to be changed.
    enum class FileAccess { Examine, ReadWrite };
    static QString fileConnectText(const QString &path, FileAccess access);
    // The file as the engine names it in a statement (an attached copy).
    static QString fileUri(const QString &path, FileAccess access);

    // The shared opening routine: a new open connection under the given name.
    static QSqlDatabase openConnection(const QString &connectText, const QString &connectionName, QSqlError *error);
    // A private connection with a unique name, for windows that hold their
    // own database transaction.
    static QSqlDatabase openPrivateConnection(const QString &programDir, QSqlError *error);

    // Opens the main connection, registering the data source when the driver
    // manager does not know it. On failure the outcome holds the message to show.
    enum class Access { ReadWrite, ViewOnly };
    static Outcome openMain(const QString &programDir, Access access = Access::ReadWrite);
    // For a command that only reads: a file or folder that cannot be written
    // is opened for viewing, without asking.
    static Outcome openMainToRead(const QString &programDir);
    // For an empty server database: creates the schema, its version and the
    // delivered categories in one transaction, then opens it as openMain
    // does. A database that holds Mercanta's tables already is just opened.
    static Outcome setUpServer(const QString &programDir);
    // The set-up's statements on an open connection to an empty server
    // database, in one transaction; false with the reason otherwise.
    static bool createServerSchema(const QSqlDatabase &db, QString *error);
    // The question start-up asks before it sets an empty server database up.
    static QString setUpQuestion();

    // Whether the main connection (and so every private one) only reads.
    static bool isViewOnly();

    enum class RegisterResult { Registered, DriverMissing, Failed };
    static RegisterResult registerDataSource(const QString &programDir, QString *detail = nullptr);
    static bool isDriverInstalled(const QString &driver = QLatin1String(Driver));
    static bool isRegistered();
    // The driver the data source's entry names; empty when there is none.
    static QString registeredDriver();
    static bool isOurDriver(const QString &value);
    // The user's ODBC file, where the data source is registered.
    static QString userOdbcFile();

    // Explain why the database file could not be used, naming it.
    static QString unreachableMessage(const QString &path, const QString &driverText);
    static QString damagedMessage(const QString &path, const QString &reason);
    static QString readOnlyMessage(const QString &path, bool folder);
    // The saves' busy reason, for a file another program has locked.
    static QString busyMessage(const QString &path);
    // Why the data source could not be registered, naming the ODBC file.
    static QString odbcFileMessage(const QString &detail);
    // A server connection that broke or was ended by the server.
    static QString connectionLostMessage();
    // Why nothing can be stored while the database is open for viewing only.
    static QString viewOnlyRefusal();

    static QSqlDatabase main();
    // Closes every connection but a whole-file check's, and records a clean
    // close of the file the main connection wrote.
    static void closeAll();

    // The engine's check of every page of the file, on a read-only connection
    // of its own; it may run on a thread of its own while the program works.
    struct WholeCheck {
        enum class Result { Sound, Damaged, NotRun };
        Result result = Result::Sound;
        QString problem; // what the engine found, or why it could not look
        QString message; // for Damaged: what the user is told
    };
    static WholeCheck checkWholeFile(const QString &programDir);
    // How many whole-file checks this process has run, start-up's included.
    static int wholeFileChecks();
    static QString damageFoundMessage(const QString &path, const QString &problem);
    static QString backupAdvice(const QString &path);


    static QString odbcMissingMessage();
    static QString driverMissingMessage();
};

} // namespace mercanta
