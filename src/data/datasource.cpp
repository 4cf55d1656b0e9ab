#include "data/datasource.h"

#include "data/cleanclose.h"
#include "data/databasefile.h"
#include "data/datasql.h"
#include "data/editablerecord.h"
#include "data/schemaupgrade.h"
#include "data/sqlrefusal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QAtomicInt>

#include <odbcinst.h>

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

QString connectTextFor(const QString &programDir, Mode mode)
{
    return connectTextForFile(DataSource::databasePath(programDir), mode);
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
    return connectTextFor(programDir, viewOnly ? Mode::ViewOnly : Mode::ReadWrite);
}

QString DataSource::fileConnectText(const QString &path, FileAccess access)
{
    return connectTextForFile(path, access == FileAccess::Examine ? Mode::ViewOnly : Mode::ReadWrite);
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
    db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_WRITE"));
    if (!db.open()) {
        if (error)
            *error = db.lastError();
        return db;
    }
    // WAL lets the main connection read while a private one writes (each
    // connection then copies every commit into the file, below). A read-only
    // connection must not set a journal mode, which writes. Another program's
    // lock ends the open at once, so one wait is all the user waits; any other
    // refusal leaves the file's own mode, as the driver did.
    if (!connectText.contains(QLatin1String(ReadOnlyQuery))) {
        QSqlQuery q(db);
        if (!q.exec(datasql::walJournal()) && sql::isBusy(q.lastError())) {
            if (error)
                *error = q.lastError();
            q = QSqlQuery();
            db.close();
            return db;
        }
    }
    {
        QSqlQuery q(db);
        if (!q.exec(datasql::checkpointEveryCommit())) {
            if (error)
                *error = q.lastError();
            q = QSqlQuery();
            db.close();
            return db;
        }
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

bool DataSource::isDriverInstalled()
{
    char buffer[16384] = {0};
    if (!SQLGetInstalledDrivers(buffer, sizeof buffer - 1, nullptr))
        return false;
    // A list of names, each ended by a zero, the list by another.
    for (const char *p = buffer; *p; p += qstrlen(p) + 1) {
        if (QString::fromLocal8Bit(p).compare(QLatin1String(Driver), Qt::CaseInsensitive) == 0)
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

// Registers the data source when it is missing or names another driver.
bool ensureRegistered(const QString &programDir, DataSource::Outcome *out)
{
    // An entry naming another driver is put right before the first connect:
    // the driver manager would keep the wrong one for some seconds and fail
    // every retry of this start.
    const QString driver = DataSource::registeredDriver();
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

} // namespace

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
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        out.status = Status::OdbcMissing;
        out.message = odbcMissingMessage();
        return out;
    }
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

    if (!ensureRegistered(programDir, &out))
        return out;

    const bool wholeCheck =
        CleanClose::wholeCheckNeeded(CleanClose::recorded(path), CleanClose::stateOf(path), facts.hotLog);

    // Then looked at through a read-only connection: damage, someone else's
    // tables, a newer schema.
    int version = -1;
    for (int attempt = 0;; ++attempt) {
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
                {
                    QSqlQuery probe(db);
                    probe.setForwardOnly(true);
                    if (!probe.exec(datasql::probe())) {
                        const QSqlError e = probe.lastError();
                        busy = sql::isBusy(e);
                        if (firstNativeIs(e, CorruptNative) || firstNativeIs(e, NotADbNative))
                            damage = e.databaseText();
                        else if (!busy)
                            notOurs = e.databaseText();
                    }
                }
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
    const int latest = datasql::schemaVersion();
    if (version > latest) {
        out.status = Status::TooNew;
        out.message = SchemaUpgrade::tooNewMessage(path, version, latest);
        return out;
    }
    const bool writable = facts.fileWritable && facts.folderWritable;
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
    QSqlDatabase db = openConnection(connectText(programDir), QLatin1String(MainConnection), &error);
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
