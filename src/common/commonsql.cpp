#include "common/commonsql.h"

namespace mercanta::commonsql {

QString companyRowId()
{
    return QStringLiteral("SELECT MIN(ID) FROM SYSTEMINFO WHERE CompanyName = ?");
}

QString namedCompanies()
{
    // Two rows are enough to know that the name is not the only one.
    return QStringLiteral("SELECT DISTINCT CompanyName FROM SYSTEMINFO "
                          "WHERE CompanyName IS NOT NULL AND CompanyName <> '' ORDER BY CompanyName LIMIT 2");
}

QString adoptUnnamedCompanyRow()
{
    return QStringLiteral("UPDATE SYSTEMINFO SET CompanyName = ? WHERE ID = "
                          "(SELECT MIN(ID) FROM SYSTEMINFO WHERE CompanyName IS NULL OR CompanyName = '')");
}

QString companyCounter(const QString &counterColumn)
{
    // As text: read as a number, the driver would turn a fraction, text or a
    // value beyond 32 bits into some other number.
    return QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM SYSTEMINFO WHERE ID = ?").arg(counterColumn);
}

QString storeCompanyCounter(const QString &counterColumn)
{
    return QStringLiteral("UPDATE SYSTEMINFO SET %1 = ? WHERE ID = ?").arg(counterColumn);
}

} // namespace mercanta::commonsql
