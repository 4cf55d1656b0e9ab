#include "data/sqlrefusal.h"

#include <QStringList>

namespace mercanta::sql {

bool isReferenceRefusal(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    // The driver manager may join several diagnostics with ";"; the first is the statement's own.
    const QString native = error.nativeErrorCode().split(QLatin1Char(';')).value(0).trimmed();
    if (native != QLatin1String("19") && native != QLatin1String("787"))
        return false;
    return error.databaseText().contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive);
}

} // namespace mercanta::sql
