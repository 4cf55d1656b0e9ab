/*
 * Reads and rewrites the user's ODBC entry that says which database the program opens, tries out a
 * PostgreSQL server, and puts the results into sentences for the user. A ServerSeat carries the
 * connection's fields between these steps: read() fills it from the entry, and writeServer()
 * stores it through the driver manager's installer. test() sends it through problem() and
 * connectText() to a direct ODBC connection, whose result goes to failureMessage() or
 * tablesVerdict(). writeServer() and connectText() trim the fields but do not check them, so
 * problem() has to come first.
 */
#include "data/serverentry.h"

#include "data/datasource.h"
#include "data/dialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace mercanta {

namespace {

// psqlODBC's own keys in an entry.
constexpr const char *HostKey = "Servername";
constexpr const char *PortKey = "Port";
constexpr const char *DatabaseKey = "Database";
constexpr const char *UserKey = "Username";

// The tables a Mercanta database holds, whatever the letter case.
const QStringList OurTables = {QStringLiteral("CATEGORIES"), QStringLiteral("PRODUCTS"),
                               QStringLiteral("RECIPIENTS"), QStringLiteral("TRANSACTIONS"),
                               QStringLiteral("TRXITEMS"),   QStringLiteral("SYSTEMINFO")};

// Only the user's file: that is where the program writes, and where the
// driver manager looks first.
class UserFileMode
{
public:
    // The mode belongs to the whole process, not to one call. The destructor sets it to both
    // files, whatever it was before, so these objects are not made to be nested.
    UserFileMode() { SQLSetConfigMode(ODBC_USER_DSN); }
    ~UserFileMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
};

// The data source's section of the user's ODBC file as it is now, in file
// order. Read from the file itself: the installer keeps what it read for
// some seconds, so an entry the user edited meanwhile would look unchanged.
QList<std::pair<QString, QString>> entryOnFile()
{
    QList<std::pair<QString, QString>> keys;
    // A file that cannot be opened gives an empty list, the same as a file without the section;
    // read() then reports no server.
    QFile file(DataSource::userOdbcFile());
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inside = false;
    bool seen = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const QString name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed();
            // The first section of that name is the one the driver manager uses.
            inside = !seen && name.compare(QLatin1String(DataSource::Name), Qt::CaseInsensitive) == 0;
            seen = seen || inside;
            continue;
        }
        // Split at the first "=", so "a=b=c" gives the key "a" and the value "b=c". A line without
        // "=", or with nothing before it, is passed over.
        const int eq = line.indexOf(QLatin1Char('='));
        if (inside && eq > 0)
            keys.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return keys;
}

// The first key of that name wins, whatever its letter case. A key that is absent and one without
// a value both come back as an empty text, so callers cannot tell them apart.
QString valueOf(const QList<std::pair<QString, QString>> &keys, const char *key)
{
    for (const auto &[name, value] : keys) {
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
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

bool writeKey(const char *key, const QString &value)
{
    const QByteArray bytes = value.toLocal8Bit();
    return SQLWritePrivateProfileString(DataSource::Name, key, bytes.constData(), "odbc.ini");
}

// What a connect text value cannot hold: psqlODBC takes braces around a
// server, database or user name as part of the name, so a value that would
// need them cannot be carried at all.
bool breaksConnectText(const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString where(const ServerSeat &seat)
{
    // Both values go in by one arg() call, so a "%2" inside the host name is not taken for a place
    // marker. The phrase begins small for use within a sentence; capitalised() serves the start of
    // one.
    return QStringLiteral("the PostgreSQL server \"%1\" (port %2)").arg(seat.host, seat.port);
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A password file line's field: ":" and "\" are escaped there.
QString passwordField(QString value)
{
    // The backslashes go first; done second, this would double the ones just put before the
    // colons. The field a:b\c becomes a\:b\\c.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return value;
}

// The driver's words without the driver manager's tags.
QString serverWords(const QString &text)
{
    QString words = text;
    // Takes out each bracketed tag and then folds runs of white space: "[unixODBC]FATAL:  no
    // entry" becomes "FATAL: no entry".
    words.remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")));
    return words.simplified();
}

QString fromWide(const SQLWCHAR *text, qsizetype length = -1)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

// Points into the text's own buffer, so the QString has to stay alive and unchanged for as long as
// ODBC uses the pointer. test() and tableNames() keep theirs in named variables for that.
const SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

void firstDiagnostic(SQLSMALLINT type, SQLHANDLE handle, QString *state, QString *text)
{
    SQLWCHAR sqlState[8] = {0};
    SQLINTEGER native = 0;
    SQLWCHAR message[2048] = {0};
    SQLSMALLINT length = 0;
    // The size here is counted in characters, hence the division, while SQLGetInfoW() and
    // SQLGetData() below take theirs in bytes. When there is no record, `state` and `text` keep
    // what they held.
    const SQLRETURN r = SQLGetDiagRecW(type, handle, 1, sqlState, &native, message,
                                       SQLSMALLINT(sizeof message / sizeof message[0]), &length);
    if (!SQL_SUCCEEDED(r))
        return;
    *state = fromWide(sqlState);
    *text = fromWide(message);
}

QString infoText(SQLHDBC dbc, SQLUSMALLINT what)
{
    SQLWCHAR value[256] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, what, value, sizeof value, &length)))
        return QString();
    return fromWide(value);
}

// The names of the tables the connection's user can see, from the catalogue.
bool tableNames(SQLHDBC dbc, QStringList *names, QString *state, QString *text)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
        return false;
    // "%" matches any table name, and the null catalogue and schema set no limit. The type "TABLE"
    // leaves views out, so a view named like one of the program's tables is not counted.
    static const QString all = QStringLiteral("%");
    static const QString tableType = QStringLiteral("TABLE");
    SQLRETURN r = SQLTablesW(stmt, nullptr, 0, nullptr, 0, const_cast<SQLWCHAR *>(wide(all)), SQL_NTS,
                             const_cast<SQLWCHAR *>(wide(tableType)), SQL_NTS);
    bool ok = SQL_SUCCEEDED(r);
    while (ok && SQL_SUCCEEDED(r = SQLFetch(stmt))) {
        SQLWCHAR name[256] = {0};
        SQLLEN length = 0;
        // Column 3 of this result is the table's name. A null name reports a negative length, so
        // the test for more than 0 drops it along with an empty one.
        if (SQL_SUCCEEDED(SQLGetData(stmt, 3, SQL_C_WCHAR, name, sizeof name, &length)) && length > 0)
            *names << fromWide(name);
    }
    // The loop ends at the last row and also on a failed fetch; only SQL_NO_DATA means that the
    // list is complete. The diagnostic is read before the statement's handle is freed, as it goes
    // with the handle.
    if (!ok || r != SQL_NO_DATA) {
        firstDiagnostic(SQL_HANDLE_STMT, stmt, state, text);
        ok = false;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

} // namespace

bool ServerEntry::isServerDriver(const QString &driver)
{
    // As start-up decides.
    return dialect::isServerDriver(driver.trimmed());
}

bool ServerEntry::isDriverInstalled(const QString &driver)
{
    return DataSource::isDriverInstalled(driver);
}

ServerEntry::Entry ServerEntry::read()
{
    // Returned at its defaults when the file, the section or a server driver is absent, so the
    // seat means something only when the kind is Server.
    Entry entry;
    const auto keys = entryOnFile();
    const QString driver = valueOf(keys, "Driver");
    if (!isServerDriver(driver))
        return entry;
    entry.kind = Kind::Server;
    entry.seat.driver = driver;
    entry.seat.host = valueOf(keys, HostKey);
    // psqlODBC's own default when the key is absent.
    const QString port = valueOf(keys, PortKey);
    entry.seat.port = port.isEmpty() ? QString::fromLatin1(DefaultPort) : port;
    entry.seat.database = valueOf(keys, DatabaseKey);
    entry.seat.user = valueOf(keys, UserKey);
    // Gathers the names of the keys this class does not handle, so a caller can see what else the
    // entry holds. A key repeated in another letter case is listed once, in its first spelling.
    for (const auto &[key, value] : keys) {
        bool ours = key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0;
        for (const char *k : {HostKey, PortKey, DatabaseKey, UserKey})
            ours = ours || key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
        if (!ours && !entry.otherKeys.contains(key, Qt::CaseInsensitive))
            entry.otherKeys << key;
    }
    return entry;
}

// Gives the first thing wrong with the seat as a sentence for the user, or an empty text when
// there is nothing. Empty fields are looked for in all four before the port's range and the
// characters are checked.
QString ServerEntry::problem(const ServerSeat &seat)
{
    const std::pair<QString, const char *> fields[] = {
        {seat.host, "server (a host name, or the folder of its socket)"},
        {seat.port, "port"},
        {seat.database, "database"},
        {seat.user, "user"}};
    for (const auto &[value, what] : fields) {
        if (value.trimmed().isEmpty())
            return QStringLiteral("Please enter the %1 of the PostgreSQL server.").arg(QLatin1String(what));
    }
    bool number = false;
    // " 5432 " passes, since the spaces are trimmed here and again when the value is used. "0",
    // "65536" and "54a" are refused.
    const int port = seat.port.trimmed().toInt(&number);
    if (!number || port < 1 || port > 65535)
        return QStringLiteral("The port \"%1\" is not a port number: enter a whole number from 1 to 65535 "
                              "(PostgreSQL's own is 5432).")
            .arg(seat.port);
    for (const auto &[value, what] : fields) {
        // The field's name is cut at its first blank, so the long "server (a host name, ...)"
        // appears here as just "server".
        if (breaksConnectText(value))
            return QStringLiteral("The %1 \"%2\" holds a character Mercanta cannot pass to the server's driver "
                                  "(\";\", \"{\", \"}\" or a control character). Please enter it without.")
                .arg(QString::fromLatin1(what).section(QLatin1Char(' '), 0, 0), value);
    }
    return QString();
}

QString ServerEntry::quoted(const QString &value)
{
    // Braces are needed for an empty value and for one with white space or a character that means
    // something in a connect text. A closing brace inside is doubled: "a}b" becomes "{a}}b}", and
    // an empty value "{}".
    bool plain = !value.isEmpty();
    for (const QChar c : value)
        plain = plain && !c.isSpace() && c != QLatin1Char(';') && c != QLatin1Char('{') && c != QLatin1Char('}')
                && c != QLatin1Char('=');
    if (plain)
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

// The driver "PostgreSQL Unicode" with db1, 5432, shop and ann gives "DRIVER={PostgreSQL
// Unicode};Servername=db1;Port=5432;Database=shop;Username=ann;". No password is put in; the
// PostgreSQL client looks it up in the password file.
QString ServerEntry::connectText(const ServerSeat &seat)
{
    // The driver's name in braces; the other values go as they are, checked
    // by problem() to need none.
    return QStringLiteral("DRIVER=%1;Servername=%2;Port=%3;Database=%4;Username=%5;")
        .arg(quoted(seat.driver), seat.host.trimmed(),
             seat.port.trimmed(), seat.database.trimmed(), seat.user.trimmed());
}

bool ServerEntry::writeServer(const ServerSeat &seat, QString *detail)
{
    // An entry that already names a server keeps its driver and its other keys; only the four
    // fields are written over. For any other entry the program's own driver is used, and it has to
    // be installed before the old entry is replaced.
    const Entry before = read();
    const bool keep = before.kind == Kind::Server;
    const QString driver = keep ? before.seat.driver : QString::fromLatin1(Driver);
    if (!keep && !isDriverInstalled(driver)) {
        if (detail)
            *detail = QStringLiteral("the ODBC driver \"%1\" is not installed").arg(driver);
        return false;
    }
    bool ok = true;
    {
        // Has to live through the installer calls below, so that they write the user's file and
        // not the system's. The block ends it, and with it the mode, before the return.
        const UserFileMode user;
        // Replaced whole: nothing of the file's entry may reach the server.
        if (!keep)
            ok = SQLWriteDSNToIni(DataSource::Name, driver.toLocal8Bit().constData());
        ok = ok && writeKey(HostKey, seat.host.trimmed()) && writeKey(PortKey, seat.port.trimmed())
             && writeKey(DatabaseKey, seat.database.trimmed()) && writeKey(UserKey, seat.user.trimmed());
        if (!ok && detail)
            *detail = installerError();
    }
    return ok;
}

bool ServerEntry::writeFile(const QString &programDir, QString *detail)
{
    return DataSource::registerDataSource(programDir, detail) == DataSource::RegisterResult::Registered;
}

QString ServerEntry::changedMessage(Kind kind, const ServerSeat &seat)
{
    if (kind == Kind::Server)
        return QStringLiteral("Mercanta will use the database \"%1\" on %2 as the user \"%3\". This takes effect "
                              "the next time Mercanta starts.")
            .arg(seat.database.trimmed(), where(seat), seat.user.trimmed());
    return QStringLiteral("Mercanta will use the database file beside the program. This takes effect the next time "
                          "Mercanta starts.");
}

QString ServerEntry::writeFailedMessage(const QString &detail)
{
    const QString file = DataSource::userOdbcFile();
    const QFileInfo info(file);
    // The state of the file goes before the installer's words: a folder or a read-only file is
    // named as the reason whatever `detail` says. Otherwise `detail` is made a sentence, "access
    // denied" becoming "Access denied."
    QString reason = detail.trimmed();
    if (info.isDir())
        reason = QStringLiteral("It is a folder, not a file.");
    else if (info.exists() && !info.isWritable())
        reason = QStringLiteral("The file is read-only.");
    else if (reason.isEmpty())
        reason = QStringLiteral("The driver manager refused to write it.");
    else
        reason = capitalised(reason) + (reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
    return QStringLiteral("Mercanta could not store the database choice in the ODBC settings file \"%1\".\n\n%2 "
                          "Please correct that file, then choose again.")
        .arg(QDir::toNativeSeparators(file), reason);
}

QString ServerEntry::passwordFile()
{
    // The same order the PostgreSQL client library follows: the environment variable first, then
    // the file in the home folder. The messages would otherwise send the user to a file that is
    // not read.
    const QString named = qEnvironmentVariable("PGPASSFILE");
    if (!named.isEmpty())
        return named;
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

// Picks the advice by the ODBC state or by phrases in the driver's text. The first match wins, so
// narrow phrases come before wide ones: "password authentication failed" also contains
// "authentication failed" and would get the general refusal if that test came first. The text is
// compared in small letters, so a new phrase has to be written in small letters too.
QString ServerEntry::failureMessage(const ServerSeat &seat, const QString &sqlState, const QString &driverText)
{
    const QString said = serverWords(driverText);
    const QString text = said.toLower();
    const QString server = where(seat);
    const QString db = seat.database.trimmed();
    const QString user = seat.user.trimmed();
    const QString file = QDir::toNativeSeparators(passwordFile());
    QString message;
    if (sqlState == QLatin1String("IM002") || sqlState == QLatin1String("IM003")
        || text.contains(QLatin1String("can't open lib"))) {
        message = QStringLiteral("Mercanta did not find the PostgreSQL ODBC driver \"%1\" on this computer.\n\n"
                                 "Install it (psqlODBC, the package odbc-postgresql) and try again.")
                      .arg(seat.driver);
    } else if (text.contains(QLatin1String("no password supplied"))) {
        // For db1, 5432, shop and ann the line shown is "db1:5432:shop:ann:password". The fields
        // are escaped, so a name with a colon in it still gives a line that can be pasted as it
        // is.
        message = QStringLiteral("%1 asks for a password for the user \"%2\" on the database \"%3\", and the password "
                                 "file \"%4\" has none for it.\n\n"
                                 "Add this line to that file, with the password at its end, and make the file "
                                 "readable by you alone (chmod 600):\n%5:%6:%7:%8:password\n"
                                 "Mercanta never stores the password itself.")
                      .arg(capitalised(server), user, db, file, passwordField(seat.host.trimmed()),
                           passwordField(seat.port.trimmed()), passwordField(db), passwordField(user));
        // The client library passes over a password file open to the group or to others, so adding
        // the line would not help by itself. The file's rights are looked at to say so in the same
        // message.
        const QFileInfo info(passwordFile());
        if (info.exists()
            && (info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)))
            message += QStringLiteral("\n\nThe file can be read by others, so it is not used: make it readable by "
                                      "you alone (chmod 600 \"%1\").")
                           .arg(file);
    } else if (text.contains(QLatin1String("password authentication failed"))) {
        message = QStringLiteral("%1 refused the login of the user \"%2\" to the database \"%3\": the password is "
                                 "wrong.\n\nCorrect the password in this server's line of the password file \"%4\", "
                                 "or ask the server's administrator for the right one.")
                      .arg(capitalised(server), user, db, file);
    } else if (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist"))) {
        message = QStringLiteral("%1 refused the login: it knows no user \"%2\".\n\nCheck the user name, or ask the "
                                 "server's administrator to create that user.")
                      .arg(capitalised(server), user);
    } else if (text.contains(QLatin1String("no pg_hba.conf entry")) || text.contains(QLatin1String("authentication failed"))
               || text.contains(QLatin1String("permission denied for database"))) {
        message = QStringLiteral("%1 refused the login of the user \"%2\" to the database \"%3\".\n\nAsk the "
                                 "server's administrator to let this user in from this computer.")
                      .arg(capitalised(server), user, db);
    } else if (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist"))) {
        message = QStringLiteral("%1 has no database \"%2\".\n\nCheck the database's name, or create it on the server "
                                 "(see \"Using a database server\" in the help), then try again.")
                      .arg(capitalised(server), db);
    } else if (text.contains(QLatin1String("could not translate host name"))) {
        message = QStringLiteral("Mercanta could not find the server \"%1\": no computer of that name is known to "
                                 "this one.\n\nCheck the server's name, or enter its address, then try again.")
                      .arg(seat.host.trimmed());
    } else if (text.contains(QLatin1String("expected authentication request"))
               || text.contains(QLatin1String("received invalid response"))) {
        message = QStringLiteral("Something answered at %1, but it is not a PostgreSQL server, so the database \"%2\" "
                                 "cannot be reached there.\n\nCheck the server's name and port, then try again.")
                      .arg(server, db);
    } else if (text.contains(QLatin1String("no such file or directory")) || text.contains(QLatin1String("connection refused"))
               || text.contains(QLatin1String("timeout expired")) || text.contains(QLatin1String("timed out"))
               || text.contains(QLatin1String("is the server running")) || text.contains(QLatin1String("unreachable"))
               || text.contains(QLatin1String("no route to host")) || text.contains(QLatin1String("starting up"))
               || text.contains(QLatin1String("shutting down")) || text.contains(QLatin1String("could not connect"))) {
        message = QStringLiteral("%1 did not answer, so the database \"%2\" cannot be reached.\n\nCheck that the "
                                 "server is running and that the server's name (or socket folder) and port are "
                                 "right, then try again.")
                      .arg(capitalised(server), db);
    } else {
        message = QStringLiteral("Mercanta could not open the database \"%1\" on %2.").arg(db, server);
    }
    // Added to recognised failures as well, so the exact cause stays visible when the advice above
    // does not fit.
    if (!said.isEmpty())
        message += QStringLiteral("\n\nThe driver said: %1").arg(said);
    return message;
}

QString ServerEntry::versionText(const QString &dbmsName, const QString &dbmsVersion)
{
    static const QRegularExpression parts(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)$"));
    QString version = dbmsVersion.trimmed();
    if (const auto m = parts.match(version); m.hasMatch()) {
        // Reading the parts as numbers drops leading zeros. "14.0.5" becomes "14.5" and
        // "09.06.0003" becomes "9.6.3"; from 10 on, a middle part other than 0 keeps three
        // numbers. A version of another shape is shown as it came.
        const int major = m.captured(1).toInt(), middle = m.captured(2).toInt(), last = m.captured(3).toInt();
        // From release 10 on, a release has two numbers; the driver still gives three.
        version = major >= 10 && middle == 0 ? QStringLiteral("%1.%2").arg(major).arg(last)
                                             : QStringLiteral("%1.%2.%3").arg(major).arg(middle).arg(last);
    }
    return (dbmsName.trimmed() + QLatin1Char(' ') + version).trimmed();
}

QString ServerEntry::tablesVerdict(const QStringList &tables)
{
    QStringList missing;
    // Compared without letter case, because PostgreSQL turns unquoted names into small letters:
    // "products" counts as PRODUCTS.
    for (const QString &t : OurTables) {
        if (!tables.contains(t, Qt::CaseInsensitive))
            missing << t;
    }
    if (missing.isEmpty())
        return QStringLiteral("it holds Mercanta's tables.");
    // Tested before the count of missing tables, because an empty database misses the whole list
    // too and would be called a foreign one. Past both tests, at least one of the program's tables
    // is there and at least one is not.
    if (tables.isEmpty())
        return QStringLiteral("it is empty. Run \"mercanta --init-database\" once to create Mercanta's tables in it.");
    if (missing.size() == OurTables.size())
        return QStringLiteral("it holds %1 other table(s) but none of Mercanta's: it is not a Mercanta database.")
            .arg(tables.size());
    return QStringLiteral("it holds only some of Mercanta's tables (%1 missing).").arg(missing.join(QStringLiteral(", ")));
}

// Opens a connection of its own, apart from the one the program works on, and stores nothing.
// `answered` is set only when the tables could be listed as well; a server that let the user in
// but refused the list gives a message without it.
ServerEntry::Answer ServerEntry::test(const ServerSeat &seat, int timeoutSeconds)
{
    Answer answer;
    if (const QString p = problem(seat); !p.isEmpty()) {
        answer.message = p;
        return answer;
    }
    // Straight through the driver manager: a connection of Qt's would read a
    // ".dsn" anywhere in the text as a file data source.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        answer.message = DataSource::odbcMissingMessage();
        return answer;
    }
    // The version has to be set before a connection handle is allocated from the environment, and
    // the login timeout below before the connect, or neither takes effect for this attempt.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);
    const QString text = connectText(seat);
    // SQL_DRIVER_NOPROMPT keeps the driver from opening a window of its own to ask for missing
    // values; the attempt fails instead and failureMessage() explains it.
    const SQLRETURN r = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR *>(wide(text)), SQL_NTS, nullptr, 0,
                                          nullptr, SQL_DRIVER_NOPROMPT);
    QString state, said;
    if (!SQL_SUCCEEDED(r)) {
        firstDiagnostic(SQL_HANDLE_DBC, dbc, &state, &said);
        answer.message = failureMessage(seat, state, said);
    } else {
        const QString version = versionText(infoText(dbc, SQL_DBMS_NAME), infoText(dbc, SQL_DBMS_VER));
        QStringList tables;
        if (tableNames(dbc, &tables, &state, &said)) {
            answer.answered = true;
            answer.message = QStringLiteral("The server answered: %1. The database \"%2\": %3")
                                 .arg(version, seat.database.trimmed(), tablesVerdict(tables));
        } else {
            answer.message = QStringLiteral("The server answered (%1), but the tables of the database \"%2\" could "
                                            "not be listed.\n\nThe driver said: %3")
                                 .arg(version, seat.database.trimmed(), serverWords(said));
        }
        // A connection has to be closed before its handle can be freed, and the connection's
        // handle freed before the environment's. After a failed connect there is nothing to close,
        // so this stands in the branch of success.
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return answer;
}

} // namespace mercanta
