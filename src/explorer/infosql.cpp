/*
 * Builds the statement that reads one item by its bound code.
 */
#include "explorer/infosql.h"

namespace mercanta::infosql {

QString itemRow(const QString &table)
{
    return QStringLiteral("SELECT DISTINCT * FROM ") + table + QStringLiteral(" WHERE CODE = ?;");
}

} // namespace mercanta::infosql
