#include "common/commonsql.h"

namespace mercanta::commonsql {

QString companyRowId()
{
    return QStringLiteral("SELECT MIN(ID) FROM SYSTEMINFO WHERE CompanyName = ?");
}

QString adoptUnnamedCompanyRow()
{
    return QStringLiteral("UPDATE SYSTEMINFO SET CompanyName = ? WHERE ID = "
                          "(SELECT MIN(ID) FROM SYSTEMINFO WHERE CompanyName IS NULL OR CompanyName = '')");
}

QString companyCounter(const QString &counterColumn)
{
    return QStringLiteral("SELECT %1 FROM SYSTEMINFO WHERE ID = ?").arg(counterColumn);
}

QString storeCompanyCounter(const QString &counterColumn)
{
    return QStringLiteral("UPDATE SYSTEMINFO SET %1 = ? WHERE ID = ?").arg(counterColumn);
}

} // namespace mercanta::commonsql
