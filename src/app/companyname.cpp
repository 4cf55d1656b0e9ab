/*
 * Reads and writes the company name through the settings entry, and looks the name up in the
 * SYSTEMINFO table.
 */
#include "app/companyname.h"

#include "common/settings.h"

#include <QSqlQuery>

namespace mercanta {

bool CompanyName::isStored()
{
    return settings::CompanyName.isStored();
}

QString CompanyName::stored()
{
    return settings::CompanyName.read();
}

void CompanyName::store(const QString &name)
{
    settings::CompanyName.write(name);
}

QString CompanyName::promptText()
{
    return QStringLiteral("Please enter the name of your business. It appears on your documents and reports.");
}

bool CompanyName::hasSystemInfoRow(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID FROM SYSTEMINFO WHERE CompanyName = ?"));
    q.addBindValue(name.isNull() ? QStringLiteral("") : name); // a null would bind as NULL
    // A query that fails gives false just as a missing row does; the caller cannot tell the two
    // apart.
    return q.exec() && q.next();
}

} // namespace mercanta
