/*
 * Holds the program-wide choice of back end, cuts the server's set-up scripts into single
 * statements, and gives ODBC failures a code that can be tested. errorOf() asks sqlState() for the
 * diagnostic state of the failed statement and stores it as the error's native code, which is the
 * text the three predicates at the end compare. The back end stays as setCurrent() last left it;
 * nothing here derives it from a connection.
 */
#include "data/dialect.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace mercanta::dialect {

namespace {

#include "serverscripts.inc"

Backend currentBackend = Backend::File;

} // namespace

Backend current()
{
    return currentBackend;
}

void setCurrent(Backend backend)
{
    currentBackend = backend;
}

bool isServerDriver(const QString &driver)
{
    // "PostgreSQL Unicode", "PostgreSQL ANSI", or their libraries
    // (psqlodbcw.so, psqlodbca.so) named by path.
    if (driver.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return true;
    // Only the file name counts, so a library path in any directory matches while a directory of
    // that name does not.
    return QFileInfo(driver).fileName().startsWith(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}

QStringList statementsOf(const QString &script)
{
    QStringList out;
    QString current;
    bool inBody = false;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Blank and comment lines are dropped only outside a body; inside one they are part of the
        // quoted text and are kept as written.
        if (!inBody && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        // Each "$$" opens or closes a body.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        current += line + QLatin1Char('\n');
        // A ";" inside a body or in the middle of a line does not end the statement. The final ";"
        // is cut off, so "a;" is handed on as "a".
        if (!inBody && trimmed.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    // A last statement without its ";" is still returned.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QStringList serverSetUp()
{
    return statementsOf(QString::fromUtf8(ServerSchemaScript)) + statementsOf(QString::fromUtf8(CategoriesScript));
}

QString sqlState(const QSqlQuery &failed)
{
    const QSqlResult *result = failed.result();
    const QVariant handle = result ? result->handle() : QVariant();
    // The handle's type depends on the driver. Without this check the cast below would read
    // another driver's handle as an ODBC one.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return {};
    SQLHANDLE stmt = *static_cast<const SQLHANDLE *>(handle.data());
    if (!stmt)
        return {};
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Record 1 is the first diagnostic. No buffer is given for the message, which makes ODBC
    // answer "success with info"; SQL_SUCCEEDED accepts that too.
    if (!SQL_SUCCEEDED(SQLGetDiagRecA(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length)))
        return {};
    return QString::fromLatin1(reinterpret_cast<const char *>(state));
}

QSqlError errorOf(const QSqlQuery &failed)
{
    const QSqlError e = failed.lastError();
    const QString state = sqlState(failed);
    // Without a state the driver's own native code is kept.
    if (state.isEmpty())
        return e;
    return QSqlError(e.driverText(), e.databaseText(), e.type(), state);
}

bool isLockTimeout(const QString &state)
{
    return state == QLatin1String("55P03");
}

bool isLostRace(const QString &state)
{
    return state == QLatin1String("40001") || state == QLatin1String("40P01");
}

bool isConnectionLost(const QString &state)
{
    // Class 08 (connection exception) and the server's own ending of it
    // (57P01 admin shutdown, 57P02 crash shutdown, 57P03 cannot connect now).
    return state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0"));
}

} // namespace mercanta::dialect
