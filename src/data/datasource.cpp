#include "data/datasource.h"

#include "data/datasql.h"
#include "data/schemaupgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QAtomicInt>

#include <odbcinst.h>

namespace mercanta {

namespace {

// SQLite's "can't open" and friends come back as the native error of the
// connect; the driver manager's own "data source not found" carries 0.
constexpr const char *UnknownDsnNative = "0";

QString quoteAttribute(const QString &value)
{
    // Braces keep a path with ';' in one attribute.
    if (value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char(' ')) || value.contains(QLatin1Char('{')))
        return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
    return value;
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

} // namespace

QString DataSource::databasePath(const QString &programDir)
{
    return QDir(programDir).filePath(QLatin1String(FileName));
}

QString DataSource::connectText(const QString &programDir)
{
    // FKSupport: the cascades and refusals rely on foreign keys; NoCreat: a
    // missing file is an error, never a new empty database; WAL lets the main
    // connection read while a private one writes (each connection then copies
    // every commit into the file, see openConnection); Timeout is the lock wait, in
    // milliseconds (the driver waits up to twice it), kept to a few seconds so
    // an outside lock is reported busy instead of freezing the window.
    return QLatin1String(Name) + QStringLiteral(";UID=;PWD=;DATABASE=")
           + quoteAttribute(QDir::toNativeSeparators(databasePath(programDir)))
           + QStringLiteral(";FKSupport=1;NoCreat=1;JournalMode=WAL;Timeout=2000;StepAPI=0");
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

bool DataSource::isRegistered()
{
    // The driver manager caches every ini look-up, misses included, for some
    // seconds; a default of our own keeps this look-up out of its entries, so
    // a data source registered after it is still found by the next connect.
    static const char missing[] = "\x01unregistered";
    char value[263] = {0};
    SQLGetPrivateProfileString(Name, "Driver", missing, value, sizeof value, "odbc.ini");
    return qstrcmp(value, missing) != 0 && value[0] != '\0';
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

DataSource::Outcome DataSource::openMain(const QString &programDir)
{
    Outcome out;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        out.status = Status::OdbcMissing;
        out.message = odbcMissingMessage();
        return out;
    }
    const QString path = databasePath(programDir);
    // Checked first so that the driver never sees a path it might create.
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) {
        out.status = Status::Unreachable;
        out.message = unreachableMessage(path, QString());
        return out;
    }
    // Registering before the first connect attempt spares the driver manager
    // a cached miss; the loop below still registers on a "not found".
    if (!isRegistered()) {
        if (registerDataSource(programDir) == RegisterResult::DriverMissing) {
            out.status = Status::DriverMissing;
            out.message = driverMissingMessage();
            return out;
        }
    }
    // Registration is retried a bounded number of times so a driver manager
    // that keeps forgetting the entry cannot hold start-up in a loop.
    for (int attempt = 0;; ++attempt) {
        QSqlError error;
        QSqlDatabase db = openConnection(connectText(programDir), QLatin1String(MainConnection), &error);
        if (db.isOpen()) {
            // A statement alive at close would keep the file open.
            QString notOurs;
            {
                QSqlQuery probe(db);
                probe.setForwardOnly(true);
                if (!probe.exec(datasql::probe()))
                    notOurs = probe.lastError().databaseText();
            }
            if (!notOurs.isNull()) {
                out.status = Status::NotADatabase;
                out.message = QStringLiteral("Mercanta cannot use \"%1\": it is not a Mercanta database.\n\n%2")
                                  .arg(QDir::toNativeSeparators(path), notOurs);
                db.close();
                return out;
            }
            const SchemaUpgrade::Outcome upgrade = SchemaUpgrade::bringUpToDate(db, path);
            if (upgrade.result == SchemaUpgrade::Result::TooNew || upgrade.result == SchemaUpgrade::Result::Failed) {
                out.status = upgrade.result == SchemaUpgrade::Result::TooNew ? Status::TooNew : Status::UpgradeFailed;
                out.message = upgrade.message;
                db.close();
                return out;
            }
            out.connection = db;
            return out;
        }
        if (firstNativeIs(error, UnknownDsnNative) && error.type() == QSqlError::ConnectionError) {
            if (attempt >= 3) {
                out.status = Status::NotRegistered;
                out.message = QStringLiteral("Mercanta could not register its data source \"%1\".\n\n%2")
                                  .arg(QLatin1String(Name), error.databaseText());
                return out;
            }
            QString detail;
            if (registerDataSource(programDir, &detail) == RegisterResult::DriverMissing) {
                out.status = Status::DriverMissing;
                out.message = driverMissingMessage();
                return out;
            }
            continue;
        }
        if (!error.nativeErrorCode().isEmpty() && !firstNativeIs(error, UnknownDsnNative)) {
            out.status = Status::Unreachable;
            out.message = unreachableMessage(path, error.databaseText());
        } else {
            out.status = Status::OtherError;
            out.message = error.text();
        }
        return out;
    }
}

QSqlDatabase DataSource::main()
{
    return QSqlDatabase::database(QLatin1String(MainConnection), false);
}

void DataSource::closeAll()
{
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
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
