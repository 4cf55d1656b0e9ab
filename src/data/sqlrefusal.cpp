#include "data/sqlrefusal.h"

#include <QStringList>

namespace mercanta::sql {

namespace {

// The driver manager may join several diagnostics with ";"; the first is the statement's own.
QString firstNative(const QSqlError &error)
{
    return error.nativeErrorCode().split(QLatin1Char(';')).value(0).trimmed();
}

} // namespace

bool isReferenceRefusal(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString native = firstNative(error);
    if (native == QLatin1String("19") || native == QLatin1String("787"))
        return error.databaseText().contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive);
    // A server's driver gives every failed statement the same native code;
    // the server's own message names the broken reference.
    return error.databaseText().contains(QLatin1String("violates foreign key constraint"), Qt::CaseInsensitive);
}

bool isBusy(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString native = firstNative(error);
    // 5 busy, 6 locked, and their extended forms (busy in recovery, snapshot, ...).
    bool ok = false;
    const int code = native.toInt(&ok);
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

} // namespace mercanta::sql
