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
    // The server's state, where it was read, or its words: its driver's own
    // code says only that the statement failed.
    if (native == QLatin1String("23503"))
        return true;
    if (error.databaseText().contains(QLatin1String("violates foreign key constraint")))
        return true;
    if (native != QLatin1String("19") && native != QLatin1String("787"))
        return false;
    return error.databaseText().contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive);
}

bool isValueTooLong(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    return firstNative(error) == QLatin1String("22001")
        || error.databaseText().contains(QLatin1String("value too long for type"));
}

bool isNotPermitted(const QSqlError &error)
{
    return error.type() != QSqlError::NoError && firstNative(error) == QLatin1String("42501");
}

bool isBusy(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString native = firstNative(error);
    // The server: a lock not had in time (its state, or its words).
    if (native == QLatin1String("55P03") || error.databaseText().contains(QLatin1String("due to lock timeout")))
        return true;
    // 5 busy, 6 locked, and their extended forms (busy in recovery, snapshot, ...).
    bool ok = false;
    const int code = native.toInt(&ok);
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

} // namespace mercanta::sql
