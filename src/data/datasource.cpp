#include "data/datasource.h"

#include "data/cleanclose.h"
#include "data/databasefile.h"
#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "data/editablerecord.h"
#include "data/schemaupgrade.h"
#include "data/sqlrefusal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QAtomicInt>

#include <QSqlDriver>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace mercanta {

namespace {

// SQLite's "can't open" and friends come back as the native error of the
// connect; the driver manager's own "data source not found" carries 0.
constexpr const char *UnknownDsnNative = "0";
// SQLite's own codes for a file that is corrupt or not a database.
constexpr const char *CorruptNative = "11";
constexpr const char *NotADbNative = "26";

// What a read-only connection's file URI carries.
constexpr const char *ReadOnlyQuery = "?mode=ro";

// Whether the main connection was opened for viewing only; the private
// connections follow it.
bool viewOnly = false;

// The file the main connection writes, whose clean close is recorded when
// every connection is closed; empty when it only reads.
QString openedForWriting;
// Set when a check of the whole file found it damaged: its close is then
// not recorded, so the next start checks it again and refuses it.
QAtomicInt damageFound = 0;
QAtomicInt wholeChecks = 0;
// Set when the data source's entry is just what the program registered for
// the file opened: its connections then name the driver, which spares the
// driver manager and the driver their dozens of readings of the ODBC files
// on every connect. An entry the user changed is used as it stands.
QAtomicInt byDriver = 0;
// The whole-file check's own connections, used on its own thread: closing
// all connections leaves them to it.
constexpr const char *WholeCheckPrefix = "wholecheck";

enum class Mode {
    ReadWrite,
    ViewOnly, // read-only and without the engine's side files
    Inspect,  // read-only, reading a log a crash may have left
};

// The file as a URI with every byte outside the unreserved set escaped: the
// connect text then holds no ";", brace or non-ASCII character whatever the
// folder is called, and the engine takes the access mode from it.
QString databaseUri(const QString &path, Mode mode)
{
    const QByteArray bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QString uri = QStringLiteral("file:") + QString::fromLatin1(bytes.toPercentEncoding("/"));
    if (mode == Mode::ViewOnly)
        uri += QLatin1String(ReadOnlyQuery) + QStringLiteral("&immutable=1");
    else if (mode == Mode::Inspect)
        uri += QLatin1String(ReadOnlyQuery);
    return uri;
}

QString connectTextForFile(const QString &path, Mode mode)
{
    // FKSupport: the cascades and refusals rely on foreign keys; NoCreat: a
    // missing file is an error, never a new empty database. (The journal mode
    // is set by openConnection, which hears when a lock keeps it from being
    // set; the driver would wait and say nothing.) Timeout is the lock wait,
    // in milliseconds (the driver waits up to twice it), kept to a few seconds
    // so an outside lock is reported busy instead of freezing the window.
    // StepAPI: a result is read from the file row by row as it is fetched,
    // not copied whole when the statement runs, so a long report streams.
    const QString timeout = QStringLiteral(";Timeout=2000");
    return QLatin1String(DataSource::Name) + QStringLiteral(";UID=;PWD=;DATABASE=")
           + databaseUri(path, mode)
           + QStringLiteral(";FKSupport=1;NoCreat=1") + timeout + QStringLiteral(";StepAPI=1");
}

QString driverConnectText(QString text)
{
    return text.replace(0, qstrlen(DataSource::Name), QStringLiteral("DRIVER={%1}").arg(QLatin1String(DataSource::Driver)));
}

QString connectTextFor(const QString &programDir, Mode mode)
{
    const QString text = connectTextForFile(DataSource::databasePath(programDir), mode);
    return byDriver.loadRelaxed() ? driverConnectText(text) : text;
}

QString installerError()
{
    DWORD code = 0;
    char message[512] = {0};
    WORD length = 0;
    if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_SUCCESS)
        return QString::fromLocal8Bit(message);
    return QString();
}

bool firstNativeIs(const QSqlError &error, const char *code)
{
    return error.nativeErrorCode().split(QLatin1Char(';')).value(0).trimmed() == QLatin1String(code);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString profileString(const char *section, const char *entry, const char *file)
{
    // The installer keeps every look-up, misses included, for some seconds;
    // a default of our own keeps this one apart from the entries the driver
    // manager reads, so a data source written after it is still found.
    static const char missing[] = "\x01missing";
    char value[1024] = {0};
    SQLGetPrivateProfileString(section, entry, missing, value, sizeof value, file);
    if (qstrcmp(value, missing) == 0)
        return QString();
    return QString::fromLocal8Bit(value);
}

} // namespace

// The installer's own answer to where the user's ODBC file is (ODBCINI, or
// .odbc.ini in the home folder); it is exported, but not declared in the
// public headers.
extern "C" BOOL _odbcinst_UserINI(char *pszFileName, BOOL bVerify);

QString DataSource::databasePath(const QString &programDir)
{
    return QDir(programDir).filePath(QLatin1String(FileName));
}

QString DataSource::connectText(const QString &programDir)
{
    // The server's entry holds everything the driver needs; Qt puts "DSN="
    // before it. No user or password is added: the entry names the login,
    // libpq's password file its password.
    if (!byDriver.loadRelaxed() && (dialect::isServer() || entryNamesServer()))
        return QLatin1String(Name);
    return connectTextFor(programDir, viewOnly ? Mode::ViewOnly : Mode::ReadWrite);
}

bool DataSource::entryNamesServer()
{
    const QString driver = registeredDriver();
    return !driver.isEmpty() && dialect::isServerDriver(driver);
}

Backend DataSource::backendOf(const QSqlDatabase &db)
{
    // Every file connection of ours names its file; a server connection
    // only the data source. Any other is asked what it reaches.
    const QString text = db.databaseName();
    if (text == QLatin1String(Name))
        return Backend::Server;
    if (text.contains(QLatin1String(";DATABASE=file:")) || !db.isOpen() || !db.driver())
        return Backend::File;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return Backend::File;
    SQLHDBC dbc = *static_cast<const SQLHDBC *>(handle.data());
    char name[64] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return Backend::File;
    return qstrnicmp(name, "PostgreSQL", 10) == 0 ? Backend::Server : Backend::File;
}

QString DataSource::serverDescription()
{
    QString server = profileString(Name, "Servername", "odbc.ini");
    if (server.isEmpty())
        server = profileString(Name, "Server", "odbc.ini");
    const QString port = profileString(Name, "Port", "odbc.ini");
    QString database = profileString(Name, "Database", "odbc.ini");
    if (database.isEmpty())
        database = profileString(Name, "Username", "odbc.ini");
    const QString where = server.isEmpty() ? QStringLiteral("the server on this computer")
                                           : QStringLiteral("the server \"%1\"").arg(server);
    return QStringLiteral("the database \"%1\" on %2%3")
        .arg(database, where, port.isEmpty() ? QString() : QStringLiteral(" (port %1)").arg(port));
}

QString DataSource::fileConnectText(const QString &path, FileAccess access)
{
    // By the driver, not the data source: on a server seat the data
    // source's entry names the server, and a backup file would be looked
    // for there.
    return driverConnectText(connectTextForFile(path, access == FileAccess::Examine ? Mode::ViewOnly : Mode::ReadWrite));
}

QString DataSource::fileUri(const QString &path, FileAccess access)
{
    return databaseUri(path, access == FileAccess::Examine ? Mode::ViewOnly : Mode::ReadWrite);
}

bool DataSource::isViewOnly()
{
    return viewOnly;
}

QString DataSource::userOdbcFile()
{
    char buffer[4200] = {0};
    _odbcinst_UserINI(buffer, 0);
    return QFile::decodeName(buffer);
}

QSqlDatabase DataSource::openConnection(const QString &connectText, const QString &connectionName, QSqlError *error)
{
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    db.setDatabaseName(connectText);
    const bool server = backendOf(db) == Backend::Server;
    // A server that does not answer is given up after a few seconds, not
    // waited for.
    db.setConnectOptions(server ? QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_WRITE;SQL_ATTR_LOGIN_TIMEOUT=%1")
                                      .arg(LoginTimeoutSeconds)
                                : QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_WRITE"));
    if (!db.open()) {
        if (error)
            *error = db.lastError();
        return db;
    }
    // A session statement refused: the connection is given up with its error.
    auto refused = [&](QSqlQuery &q, const QSqlError &why) {
        if (error)
            *error = why;
        q = QSqlQuery();
        db.close();
        return db;
    };
    if (server) {
        // Amounts come as the server's decimal text, never through a double.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        for (const QString &statement : datasql::serverSession()) {
            QSqlQuery q(db);
            if (!q.exec(statement))
                return refused(q, dialect::errorOf(q));
        }
        if (error)
            *error = QSqlError();
        return db;
    }
    // WAL lets the main connection read while a private one writes (each
    // connection then copies every commit into the file, below). A read-only
    // connection must not set a journal mode, which writes. Another program's
    // lock ends the open at once, so one wait is all the user waits; any other
    // refusal leaves the file's own mode, as the driver did.
    if (!connectText.contains(QLatin1String(ReadOnlyQuery))) {
        QSqlQuery q(db);
        if (!q.exec(datasql::walJournal()) && sql::isBusy(q.lastError()))
            return refused(q, q.lastError());
    }
    {
        QSqlQuery q(db);
        if (!q.exec(datasql::checkpointEveryCommit()))
            return refused(q, q.lastError());
    }
    if (error)
        *error = QSqlError();
    return db;
}

QSqlDatabase DataSource::openPrivateConnection(const QString &programDir, QSqlError *error)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("private%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    return openConnection(connectText(programDir), name, error);
}

QString DataSource::registeredDriver()
{
    return profileString(Name, "Driver", "odbc.ini");
}

bool DataSource::isRegistered()
{
    return !registeredDriver().isEmpty();
}

bool DataSource::isOurDriver(const QString &value)
{
    if (value.compare(QLatin1String(Driver), Qt::CaseInsensitive) == 0)
        return true;
    // An entry may name the driver's library instead of its name.
    const QString library = profileString(Driver, "Driver", "odbcinst.ini");
    return QDir::isAbsolutePath(value) && QFileInfo::exists(value) && !library.isEmpty()
           && QFileInfo(value).fileName() == QFileInfo(library).fileName();
}

bool DataSource::isDriverInstalled(const QString &driver)
{
    char buffer[16384] = {0};
    if (!SQLGetInstalledDrivers(buffer, sizeof buffer - 1, nullptr))
        return false;
    // A list of names, each ended by a zero, the list by another.
    for (const char *p = buffer; *p; p += qstrlen(p) + 1) {
        if (QString::fromLocal8Bit(p).compare(driver, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

DataSource::RegisterResult DataSource::registerDataSource(const QString &programDir, QString *detail)
{
    if (!isDriverInstalled())
        return RegisterResult::DriverMissing;
    SQLSetConfigMode(ODBC_USER_DSN);
    const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(databasePath(programDir)));
    bool ok = SQLWriteDSNToIni(Name, Driver)
              && SQLWritePrivateProfileString(Name, "Description", Description, "odbc.ini")
              && SQLWritePrivateProfileString(Name, "Database", path.constData(), "odbc.ini");
    if (!ok && detail)
        *detail = installerError();
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return ok ? RegisterResult::Registered : RegisterResult::Failed;
}

QString DataSource::unreachableMessage(const QString &path, const QString &driverText)
{
    const QFileInfo info(path);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("The file does not exist.");
    else if (info.isDir())
        reason = QStringLiteral("It is a folder, not a file.");
    else if (!info.isReadable())
        reason = QStringLiteral("You do not have permission to read it.");
    else
        reason = driverText.isEmpty() ? QStringLiteral("The database driver could not open it.") : driverText;
    return QStringLiteral("Mercanta cannot open its database \"%1\".\n\n%2").arg(QDir::toNativeSeparators(path), reason);
}

QString DataSource::odbcFileMessage(const QString &detail)
{
    const QString file = userOdbcFile();
    const QFileInfo info(file);
    QString reason;
    if (info.isDir())
        reason = QStringLiteral("It is a folder, not a file.");
    else if (info.exists() && !DatabaseFile::isWritable(file))
        reason = QStringLiteral("The file is read-only.");
    else if (!info.exists() && !DatabaseFile::isWritable(info.absolutePath()))
        reason = QStringLiteral("Its folder \"%1\" cannot be written.").arg(native(info.absolutePath()));
    else if (info.exists())
        reason = QStringLiteral("Its contents cannot be read as an ODBC settings file.");
    else
        reason = detail.isEmpty() ? QStringLiteral("The driver manager refused to write it.") : detail;
    return QStringLiteral("Mercanta could not register its data source \"%1\" in the ODBC settings file \"%2\".\n\n"
                          "%3 Please correct or remove that file, then start Mercanta again.")
        .arg(QLatin1String(Name), native(file), reason);
}

QString DataSource::backupAdvice(const QString &path)
{
    const QStringList copies = DatabaseFile::backupCopies(path);
    return copies.isEmpty()
               ? QStringLiteral("Replace it with your latest backup copy of %1.").arg(QLatin1String(FileName))
               : QStringLiteral("Replace it with the copy \"%1\" kept beside it, or with your latest backup copy.")
                     .arg(native(copies.first()));
}

QString DataSource::damagedMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Mercanta cannot use its database \"%1\": %2\n\n%3")
        .arg(native(path), reason, backupAdvice(path));
}

QString DataSource::busyMessage(const QString &path)
{
    return QStringLiteral("Mercanta cannot open its database \"%1\" now: %2\n\nNothing in it was changed. %3")
        .arg(native(path), EditableRecord::busyReason(), EditableRecord::busyAdvice());
}

QString DataSource::readOnlyMessage(const QString &path, bool folder)
{
    const QString reason = folder ? QStringLiteral("it lies in a read-only folder, \"%1\".")
                                        .arg(native(QFileInfo(path).absolutePath()))
                                  : QStringLiteral("the file is read-only.");
    return QStringLiteral("Mercanta cannot save anything in its database \"%1\": %2\n\n"
                          "You can open it for viewing only, or end Mercanta.")
        .arg(native(path), reason);
}

namespace {

// The engine's check of every page of the file. Fills damage with what is
// wrong, or failure when the check could not run.
void checkEveryPage(const QSqlDatabase &db, QString *damage, QString *failure, bool *busy)
{
    wholeChecks.fetchAndAddRelaxed(1);
    QSqlQuery check(db);
    check.setForwardOnly(true);
    if (!check.exec(datasql::quickCheck()) || !check.next()) {
        const QSqlError e = check.lastError();
        *busy = sql::isBusy(e);
        if (firstNativeIs(e, CorruptNative) || firstNativeIs(e, NotADbNative))
            *damage = e.databaseText();
        else
            *failure = e.databaseText();
        return;
    }
    // The first few findings say enough of what is wrong.
    QStringList found;
    do {
        QString line = check.value(0).toString();
        if (line == QLatin1String("ok"))
            break;
        // The engine heads its findings with the schema's name, which tells
        // the user nothing.
        line.remove(QStringLiteral("*** in database main ***"));
        line.replace(QLatin1Char('\n'), QStringLiteral("; "));
        while (line.startsWith(QLatin1String("; ")))
            line.remove(0, 2);
        found << line.trimmed();
    } while (found.size() < 3 && check.next());
    *damage = found.join(QStringLiteral("; "));
}

// The few pages every open reads: the schema can be read and the tables
// are ours. Fills damage, notOurs or busy with what stops it.
void probeTables(const QSqlDatabase &db, QString *damage, QString *notOurs, bool *busy)
{
    QSqlQuery probe(db);
    probe.setForwardOnly(true);
    if (probe.exec(datasql::probe()))
        return;
    const QSqlError e = probe.lastError();
    *busy = sql::isBusy(e);
    if (firstNativeIs(e, CorruptNative) || firstNativeIs(e, NotADbNative))
        *damage = e.databaseText();
    else if (!*busy)
        *notOurs = e.databaseText();
}

// Registers the data source when it is missing or names another driver (the
// entry's driver, as read).
bool ensureRegistered(const QString &programDir, const QString &driver, DataSource::Outcome *out)
{
    // An entry naming another driver is put right before the first connect:
    // the driver manager would keep the wrong one for some seconds and fail
    // every retry of this start.
    if (!driver.isEmpty() && DataSource::isOurDriver(driver))
        return true;
    QString detail;
    switch (DataSource::registerDataSource(programDir, &detail)) {
    case DataSource::RegisterResult::Registered:
        return true;
    case DataSource::RegisterResult::DriverMissing:
        out->status = DataSource::Status::DriverMissing;
        out->message = DataSource::driverMissingMessage();
        return false;
    case DataSource::RegisterResult::Failed:
        break;
    }
    out->status = DataSource::Status::NotRegistered;
    out->message = DataSource::odbcFileMessage(detail);
    return false;
}

// Whether the entry, of our driver, holds just what registerDataSource
// writes, for this file.
bool entryIsOursFor(const QString &programDir)
{
    // The entry's names, each ended by a zero, the list by another.
    char names[1024] = {0};
    SQLGetPrivateProfileString(DataSource::Name, nullptr, "", names, sizeof names - 1, "odbc.ini");
    for (const char *p = names; *p; p += qstrlen(p) + 1) {
        if (qstricmp(p, "Driver") != 0 && qstricmp(p, "Description") != 0 && qstricmp(p, "Database") != 0)
            return false;
    }
    const QString database = profileString(DataSource::Name, "Database", "odbc.ini");
    return !database.isEmpty()
           && QFileInfo(database).absoluteFilePath() == QFileInfo(DataSource::databasePath(programDir)).absoluteFilePath();
}

} // namespace

namespace {

// The password file libpq reads, as the user's messages name it.
QString passwordFile()
{
    const QString named = qEnvironmentVariable("PGPASSFILE");
    if (!named.isEmpty())
        return QStringLiteral("\"%1\"").arg(native(named));
    return QStringLiteral("\"%1\"").arg(native(QDir::home().filePath(QStringLiteral(".pgpass"))));
}

QString entryValue(const char *entry)
{
    return profileString(DataSource::Name, entry, "odbc.ini");
}

// What a failed connect to the server tells the user, from libpq's words
// (its codes say only that the connect failed).
void explainServerConnect(const QSqlError &error, DataSource::Outcome *out)
{
    const QString said = error.databaseText().trimmed();
    const QString where = DataSource::serverDescription();
    const QString answer = said.isEmpty() ? QString() : QStringLiteral("\n\nThe server's answer: %1").arg(said);
    QString server = entryValue("Servername");
    if (server.isEmpty())
        server = entryValue("Server");
    if (said.contains(QLatin1String("timeout expired"))) {
        out->status = DataSource::Status::Unreachable;
        out->message = QStringLiteral("Mercanta cannot reach %1: the server did not answer within %2 seconds.\n\n"
                                      "Check that the server is running and that this computer can reach it, "
                                      "then start Mercanta again.")
                           .arg(where)
                           .arg(DataSource::LoginTimeoutSeconds);
    } else if (said.contains(QLatin1String("database \"")) && said.contains(QLatin1String("does not exist"))) {
        out->status = DataSource::Status::Unreachable;
        out->message = QStringLiteral("Mercanta cannot open %1: the server has no such database.\n\n"
                                      "Create it (an empty database will do: Mercanta sets it up), or correct the "
                                      "database's name in the data source \"%2\", then start Mercanta again.")
                           .arg(where, QLatin1String(DataSource::Name));
    } else if (said.contains(QLatin1String("password")) || said.contains(QLatin1String("authentication"))
               || said.contains(QLatin1String("role \"")) || said.contains(QLatin1String("pg_hba.conf"))
               || said.contains(QLatin1String("not permitted to log in"))) {
        out->status = DataSource::Status::LoginRefused;
        const QString user = entryValue("Username");
        out->message = QStringLiteral("The server refused Mercanta's login to %1%2.%3\n\n"
                                      "Mercanta never stores a password: it takes it from the PostgreSQL password "
                                      "file %4. Put the right password for this login there, or ask the server's "
                                      "administrator to let the login in, then start Mercanta again.")
                           .arg(where, user.isEmpty() ? QString() : QStringLiteral(" as \"%1\"").arg(user), answer,
                                passwordFile());
    } else if (error.nativeErrorCode().split(QLatin1Char(';')).value(0).trimmed() == QLatin1String(UnknownDsnNative)
               && said.contains(QLatin1String("Can't open lib"))) {
        out->status = DataSource::Status::DriverMissing;
        out->message = DataSource::driverMissingMessage();
    } else {
        out->status = DataSource::Status::Unreachable;
        out->message = QStringLiteral("Mercanta cannot reach %1: the server is not running, or this computer "
                                      "cannot reach it.%2\n\nStart the server, or correct its name in the data "
                                      "source \"%3\", then start Mercanta again.")
                           .arg(where, answer, QLatin1String(DataSource::Name));
    }
}

QString serverReadOnlyMessage()
{
    const QString user = entryValue("Username");
    return QStringLiteral("Mercanta cannot save anything in %1: the server lets the login%2 only read it.\n\n"
                          "You can open it for viewing only, or end Mercanta.")
        .arg(DataSource::serverDescription(), user.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(user));
}

QString serverNotPermittedMessage()
{
    const QString user = entryValue("Username");
    return QStringLiteral("Mercanta cannot use %1: the server does not let the login%2 read Mercanta's tables.\n\n"
                          "Ask the server's administrator to grant the login the rights on them, or choose "
                          "another login in the data source \"%3\".")
        .arg(DataSource::serverDescription(), user.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(user),
             QLatin1String(DataSource::Name));
}

// A description heading a sentence.
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString notSetUpMessage()
{
    return QStringLiteral("%1 holds no Mercanta data yet.\n\nTo set it up, run \"mercanta --init-database\", or "
                          "start Mercanta and let it set the database up.")
        .arg(capitalised(DataSource::serverDescription()));
}

// The server's database, opened as the file is: empty, someone else's, too
// new, read-only, or brought up to date. With setUp an empty database is
// first given the schema.
DataSource::Outcome openServer(DataSource::Access access, bool setUp)
{
    DataSource::Outcome out;
    dialect::setCurrent(Backend::Server);
    const QString driver = DataSource::registeredDriver();
    if (!QDir::isAbsolutePath(driver) && !DataSource::isDriverInstalled(driver)) {
        out.status = DataSource::Status::DriverMissing;
        out.message = DataSource::driverMissingMessage();
        return out;
    }
    const QString where = DataSource::serverDescription();
    QSqlError error;
    QSqlDatabase db = DataSource::openConnection(DataSource::connectText(QString()),
                                                 QLatin1String(DataSource::MainConnection), &error);
    auto fail = [&](DataSource::Status status, const QString &message) {
        out.status = status;
        out.message = message;
        db.close();
        return out;
    };
    if (!db.isOpen()) {
        explainServerConnect(error, &out);
        return out;
    }
    auto queryFailed = [&](const QSqlQuery &q) {
        const QSqlError e = dialect::errorOf(q);
        return fail(DataSource::Status::OtherError,
                    dialect::isConnectionLost(e.nativeErrorCode())
                        ? DataSource::connectionLostMessage()
                        : QStringLiteral("Mercanta cannot use %1:\n\n%2").arg(where, e.databaseText().trimmed()));
    };
    int tables = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(datasql::serverTableCount()) || !q.next())
            return queryFailed(q);
        tables = q.value(0).toInt();
    }
    if (tables == 0 && !setUp)
        return fail(DataSource::Status::NotSetUp, notSetUpMessage());
    if (tables == 0) {
        QString reason;
        if (!DataSource::createServerSchema(db, &reason))
            return fail(DataSource::Status::OtherError,
                        QStringLiteral("Mercanta could not set up %1. Nothing was stored in it.\n\n%2")
                            .arg(where, reason));
        out.setUp = true;
    }
    {
        QSqlQuery probe(db);
        probe.setForwardOnly(true);
        if (!probe.exec(datasql::probe()) && sql::isNotPermitted(dialect::errorOf(probe)))
            return fail(DataSource::Status::OtherError, serverNotPermittedMessage());
        if (probe.lastError().isValid())
            return fail(DataSource::Status::NotADatabase,
                        QStringLiteral("Mercanta cannot use %1: it holds other tables than Mercanta's.\n\n"
                                       "Give Mercanta a database of its own (an empty one will do) in the data "
                                       "source \"%2\".")
                            .arg(where, QLatin1String(DataSource::Name)));
    }
    QString failure;
    const int version = SchemaUpgrade::version(db, &failure);
    if (version < 0)
        return fail(DataSource::Status::NotADatabase,
                    QStringLiteral("Mercanta cannot use %1: it records no schema version.\n\n%2")
                        .arg(where, failure));
    const int latest = datasql::schemaVersion();
    if (version > latest)
        return fail(DataSource::Status::TooNew, SchemaUpgrade::tooNewMessage(where, version, latest, Backend::Server));
    bool writable = false;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(datasql::serverWriteCheck()) || !q.next())
            return queryFailed(q);
        writable = q.value(0).toInt() == 0 && q.value(1).toString() != QLatin1String("on");
    }
    if (access == DataSource::Access::ReadWrite && !writable)
        return fail(DataSource::Status::ReadOnly, serverReadOnlyMessage());
    if (access == DataSource::Access::ViewOnly && version < latest)
        return fail(DataSource::Status::UpgradeFailed,
                    QStringLiteral("Mercanta cannot show %1: it must first be brought up to date (from version %2 "
                                   "to %3), and that needs a login that may change it.")
                        .arg(where)
                        .arg(version)
                        .arg(latest));
    viewOnly = access == DataSource::Access::ViewOnly;
    if (!viewOnly) {
        const SchemaUpgrade::Outcome upgrade = SchemaUpgrade::bringUpToDate(db, where);
        if (upgrade.result == SchemaUpgrade::Result::Busy)
            return fail(DataSource::Status::Busy,
                        QStringLiteral("Mercanta cannot open %1 now: another seat is writing to it.\n\nNothing in it "
                                       "was changed. %2")
                            .arg(where, EditableRecord::busyAdvice()));
        if (upgrade.result == SchemaUpgrade::Result::TooNew || upgrade.result == SchemaUpgrade::Result::Failed)
            return fail(upgrade.result == SchemaUpgrade::Result::TooNew ? DataSource::Status::TooNew
                                                                         : DataSource::Status::UpgradeFailed,
                        upgrade.message);
        const SharedNumbers::Notice notice = SharedNumbers::notice(upgrade.renumbered, QString());
        out.notice = notice.text;
        out.noticeDetails = notice.details;
    }
    // The server keeps its own pages; nothing of the file's checks applies.
    out.wholeFileChecked = true;
    out.connection = db;
    return out;
}

} // namespace

bool DataSource::createServerSchema(const QSqlDatabase &db, QString *error)
{
    DbTransaction work(db, nullptr);
    if (!work.isActive()) {
        if (error)
            *error = work.lastError().text();
        return false;
    }
    // A second seat setting it up at the same moment waited for the lock
    // above and finds the tables made.
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.exec(datasql::serverTableCount()) && q.next() && q.value(0).toInt() > 0)
            return true;
    }
    for (const QString &statement : dialect::serverSetUp()) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            if (error)
                *error = q.lastError().databaseText().trimmed();
            return false;
        }
    }
    if (!work.commit()) {
        if (error)
            *error = work.lastError().text();
        return false;
    }
    return true;
}

QString DataSource::setUpQuestion()
{
    return QStringLiteral("%1 holds no Mercanta data yet.\n\nSet it up now? Mercanta then creates its tables and "
                          "the delivered categories there; nothing else on the server is changed.")
        .arg(capitalised(serverDescription()));
}

DataSource::Outcome DataSource::setUpServer(const QString &programDir)
{
    if (!entryNamesServer())
        return openMain(programDir);
    viewOnly = false;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        Outcome out;
        out.status = Status::OdbcMissing;
        out.message = odbcMissingMessage();
        return out;
    }
    return openServer(Access::ReadWrite, true);
}

QString DataSource::connectionLostMessage()
{
    return QStringLiteral("The connection to %1 was lost, so nothing of this change was stored.\n\nCheck that the "
                          "server is running and that this computer can reach it, then end Mercanta and start it "
                          "again.")
        .arg(serverDescription());
}

QString DataSource::viewOnlyRefusal()
{
    if (dialect::isServer())
        return QStringLiteral("Mercanta opened its database for viewing only, so nothing can be stored. To make "
                              "changes, ask the server's administrator for a login that may change the data, and "
                              "start Mercanta again.");
    return QStringLiteral("Mercanta opened its database for viewing only, so nothing can be stored. "
                          "To make changes, end Mercanta, make the database file and its folder "
                          "writable, and start Mercanta again.");
}

DataSource::Outcome DataSource::openMainToRead(const QString &programDir)
{
    Outcome opened = openMain(programDir);
    if (opened.status == Status::ReadOnly)
        opened = openMain(programDir, Access::ViewOnly);
    return opened;
}

DataSource::Outcome DataSource::openMain(const QString &programDir, Access access)
{
    Outcome out;
    viewOnly = false;
    byDriver = 0;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        out.status = Status::OdbcMissing;
        out.message = odbcMissingMessage();
        return out;
    }
    // The entry's driver, read once for the whole open.
    const QString driver = registeredDriver();
    if (!driver.isEmpty() && dialect::isServerDriver(driver))
        return openServer(access, false);
    dialect::setCurrent(Backend::File);
    const QString path = databasePath(programDir);

    // The file is read as plain bytes first: nothing the engine would write
    // (a journal mode, a header) may touch a file that is then refused.
    const DatabaseFile::Facts facts = DatabaseFile::inspect(path);
    switch (facts.kind) {
    case DatabaseFile::Kind::Missing:
    case DatabaseFile::Kind::Folder:
    case DatabaseFile::Kind::Unreadable:
        out.status = Status::Unreachable;
        out.message = unreachableMessage(path, QString());
        return out;
    case DatabaseFile::Kind::Empty:
        out.status = Status::Damaged;
        out.message = damagedMessage(path, QStringLiteral("the file is empty (0 bytes)."));
        return out;
    case DatabaseFile::Kind::Zeroed:
        out.status = Status::Damaged;
        out.message = damagedMessage(path, QStringLiteral("the file is damaged: its beginning holds only zeros."));
        return out;
    case DatabaseFile::Kind::Truncated:
        out.status = Status::Damaged;
        out.message = damagedMessage(path, QStringLiteral("the file is damaged: it is shorter than its contents "
                                                          "say, so part of it is missing."));
        return out;
    case DatabaseFile::Kind::Foreign:
        out.status = Status::NotADatabase;
        out.message = QStringLiteral("Mercanta cannot use \"%1\": it is not a Mercanta database.\n\n"
                                     "It is not a database file at all.")
                          .arg(native(path));
        return out;
    case DatabaseFile::Kind::Sqlite:
        break;
    }

    if (!ensureRegistered(programDir, driver, &out))
        return out;
    // Read again after a registration, which rewrites only the keys it writes.
    byDriver = entryIsOursFor(programDir) ? 1 : 0;

    const bool wholeCheck =
        CleanClose::wholeCheckNeeded(CleanClose::recorded(path), CleanClose::stateOf(path), facts.hotLog);
    const int latest = datasql::schemaVersion();
    const bool writable = facts.fileWritable && facts.folderWritable;

    // A file just as this program closed it, in WAL mode and of this schema
    // by its header, is opened once: the main connection makes the checks
    // itself before anything is written. Opening it writes nothing (its
    // journal mode is already set), and closing it leaves its bytes as they
    // were, so a refusal still changes nothing. Anything unexpected is left
    // to the inspection below.
    QSqlDatabase early;
    int version = -1;
    if (access == Access::ReadWrite && writable && !wholeCheck && facts.walMode && facts.userVersion == latest) {
        QSqlError error;
        QString damage, notOurs, failure;
        bool busy = false;
        early = openConnection(connectText(programDir), QLatin1String(MainConnection), &error);
        if (early.isOpen()) {
            probeTables(early, &damage, &notOurs, &busy);
            if (damage.isEmpty() && notOurs.isEmpty() && !busy)
                version = SchemaUpgrade::version(early, &failure, &busy);
        }
        if (busy || sql::isBusy(error)) {
            early.close();
            out.status = Status::Busy;
            out.message = busyMessage(path);
            return out;
        }
        if (!damage.isEmpty() || !notOurs.isEmpty() || version != latest) {
            early.close();
            early = QSqlDatabase();
            QSqlDatabase::removeDatabase(QLatin1String(MainConnection));
            version = -1;
        }
    }

    // Then looked at through a read-only connection: damage, someone else's
    // tables, a newer schema.
    for (int attempt = 0; !early.isOpen(); ++attempt) {
        const QString name = QStringLiteral("inspect");
        QSqlError error;
        QString damage, notOurs, failure;
        bool busy = false;
        {
            // A log left by a crash is read too, where its folder lets the
            // engine keep its index of it.
            const Mode mode = facts.hotLog && facts.folderWritable ? Mode::Inspect : Mode::ViewOnly;
            QSqlDatabase db = openConnection(connectTextFor(programDir, mode), name, &error);
            if (db.isOpen()) {
                // What every start checks costs a few pages: the schema
                // can be read, the tables are ours, the version is known.
                probeTables(db, &damage, &notOurs, &busy);
                if (damage.isEmpty() && notOurs.isEmpty() && !busy)
                    version = SchemaUpgrade::version(db, &failure, &busy);
                // Every page is read only when the file is not known to be
                // as this program left it, and before an upgrade copies it.
                if (damage.isEmpty() && notOurs.isEmpty() && failure.isEmpty() && !busy
                    && (wholeCheck || version < datasql::schemaVersion())) {
                    checkEveryPage(db, &damage, &failure, &busy);
                    out.wholeFileChecked = true;
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (busy || sql::isBusy(error)) {
            out.status = Status::Busy;
            out.message = busyMessage(path);
            return out;
        }
        if (!error.isValid() && damage.isEmpty() && notOurs.isEmpty() && failure.isEmpty() && version >= 0)
            break;
        if (!damage.isEmpty()) {
            out.status = Status::Damaged;
            out.message = damagedMessage(path, QStringLiteral("the file is damaged (%1).").arg(damage.trimmed()));
            return out;
        }
        if (!notOurs.isEmpty()) {
            out.status = Status::NotADatabase;
            out.message = QStringLiteral("Mercanta cannot use \"%1\": it is not a Mercanta database.\n\n%2")
                              .arg(native(path), notOurs);
            return out;
        }
        if (error.isValid() && firstNativeIs(error, UnknownDsnNative)
            && error.type() == QSqlError::ConnectionError && attempt < 3) {
            // Still unknown to the driver manager: registered again, retried
            // a bounded number of times so start-up cannot loop for ever.
            QString detail;
            const RegisterResult r = registerDataSource(programDir, &detail);
            if (r == RegisterResult::DriverMissing) {
                out.status = Status::DriverMissing;
                out.message = driverMissingMessage();
                return out;
            }
            if (r == RegisterResult::Failed) {
                out.status = Status::NotRegistered;
                out.message = odbcFileMessage(detail);
                return out;
            }
            continue;
        }
        if (error.isValid() && firstNativeIs(error, UnknownDsnNative)) {
            out.status = Status::NotRegistered;
            out.message = odbcFileMessage(error.databaseText());
        } else if (error.isValid() && !error.nativeErrorCode().isEmpty()) {
            out.status = Status::Unreachable;
            out.message = unreachableMessage(path, error.databaseText());
        } else {
            out.status = Status::OtherError;
            out.message = error.isValid() ? error.text() : failure;
        }
        return out;
    }
    if (version > latest) {
        out.status = Status::TooNew;
        out.message = SchemaUpgrade::tooNewMessage(path, version, latest);
        return out;
    }
    if (access == Access::ReadWrite && !writable) {
        out.status = Status::ReadOnly;
        out.message = readOnlyMessage(path, !facts.folderWritable);
        return out;
    }
    if (access == Access::ViewOnly && version < latest) {
        out.status = Status::UpgradeFailed;
        out.message = QStringLiteral("Mercanta cannot show its database \"%1\": it must first be brought up to "
                                     "date (from version %2 to %3), and that needs a file and folder that can "
                                     "be written.")
                          .arg(native(path))
                          .arg(version)
                          .arg(latest);
        return out;
    }

    viewOnly = access == Access::ViewOnly;
    QSqlError error;
    QSqlDatabase db =
        early.isOpen() ? early : openConnection(connectText(programDir), QLatin1String(MainConnection), &error);
    if (!db.isOpen()) {
        viewOnly = false;
        if (sql::isBusy(error)) {
            out.status = Status::Busy;
            out.message = busyMessage(path);
            return out;
        }
        out.status = error.nativeErrorCode().isEmpty() ? Status::OtherError : Status::Unreachable;
        out.message = out.status == Status::Unreachable ? unreachableMessage(path, error.databaseText())
                                                        : error.text();
        return out;
    }
    if (!viewOnly) {
        const SchemaUpgrade::Outcome upgrade = SchemaUpgrade::bringUpToDate(db, path);
        if (upgrade.result == SchemaUpgrade::Result::Busy) {
            out.status = Status::Busy;
            out.message = busyMessage(path);
            db.close();
            return out;
        }
        if (upgrade.result == SchemaUpgrade::Result::TooNew || upgrade.result == SchemaUpgrade::Result::Failed) {
            out.status = upgrade.result == SchemaUpgrade::Result::TooNew ? Status::TooNew : Status::UpgradeFailed;
            out.message = upgrade.message;
            db.close();
            return out;
        }
        const SharedNumbers::Notice notice = SharedNumbers::notice(upgrade.renumbered, upgrade.backupPath);
        out.notice = notice.text;
        out.noticeDetails = notice.details;
        // From now until the clean close the file may change under the
        // program: a start after a crash finds no record and checks it.
        CleanClose::forget(path);
        openedForWriting = path;
        damageFound = 0;
    }
    out.connection = db;
    return out;
}

DataSource::WholeCheck DataSource::checkWholeFile(const QString &programDir)
{
    static QAtomicInt counter;
    const QString name = QLatin1String(WholeCheckPrefix) + QString::number(counter.fetchAndAddRelaxed(1) + 1);
    const QString path = databasePath(programDir);
    WholeCheck out;
    if (dialect::isServer()) {
        out.result = WholeCheck::Result::NotRun;
        out.problem = QStringLiteral("The data is on a server, which keeps its own pages.");
        return out;
    }
    QString damage, failure;
    bool busy = false;
    {
        // Read-only, in a read transaction of its own: the user's saves go
        // on meanwhile, and nothing is written to the file.
        QSqlError error;
        QSqlDatabase db = openConnection(connectTextFor(programDir, viewOnly ? Mode::ViewOnly : Mode::Inspect),
                                         name, &error);
        if (db.isOpen())
            checkEveryPage(db, &damage, &failure, &busy);
        else
            failure = error.text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!damage.isEmpty()) {
        damageFound = 1;
        out.result = WholeCheck::Result::Damaged;
        out.problem = damage;
        out.message = damageFoundMessage(path, damage);
    } else if (!failure.isEmpty() || busy) {
        out.result = WholeCheck::Result::NotRun;
        out.problem = busy ? QStringLiteral("busy") : failure;
    }
    return out;
}

int DataSource::wholeFileChecks()
{
    return wholeChecks.loadRelaxed();
}

QString DataSource::damageFoundMessage(const QString &path, const QString &problem)
{
    // The engine's words without the driver's tag and code around them.
    QString what = problem.trimmed();
    what.remove(QRegularExpression(QStringLiteral("^\\[[^\\]]*\\]\\s*")));
    what.remove(QRegularExpression(QStringLiteral("\\s*\\(\\d+\\)$")));
    return QStringLiteral("Mercanta has found that its database \"%1\" is damaged: %2.\n\n"
                          "Nothing was written to it by this check, but what is saved in a damaged file can be "
                          "lost. End Mercanta and restore the file from a backup. %3")
        .arg(native(path), what, backupAdvice(path));
}

QSqlDatabase DataSource::main()
{
    return QSqlDatabase::database(QLatin1String(MainConnection), false);
}

void DataSource::closeAll()
{
    viewOnly = false;
    byDriver = 0;
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String(WholeCheckPrefix)))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Every connection has let go (the engine's log copied in and removed):
    // the file is now as this program leaves it.
    if (!openedForWriting.isEmpty() && !damageFound.loadRelaxed())
        CleanClose::record(openedForWriting);
    openedForWriting.clear();
}

QString DataSource::odbcMissingMessage()
{
    return QStringLiteral("You do not appear to have ODBC correctly installed on your system. Please contact your vendor for assistance.");
}

QString DataSource::driverMissingMessage()
{
    return QStringLiteral("Mercanta did not find the necessary ODBC drivers installed on your system. Please contact your vendor for assistance.");
}

} // namespace mercanta
